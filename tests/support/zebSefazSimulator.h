#pragma once
// A local stand-in for the tax authority's NF-e 4.00 web services (and those of layouts
// 1.10 and 2.00 of the older manual versions) on 127.0.0.1, over TLS with a client
// certificate from the test CA. It checks what it receives as strictly as the real
// services: every request document against its official schema (where one is at hand) and
// every signature on its own with xmlsec1, answering "215" and "297" as they do. Endpoints of
// every state, the contingency authorisers and the national environment are written into a
// server list of a per-run folder, together with the CA that issued the server certificate.
// The services of layout 2.00 (the older manual versions, and SCAN at section "AN" of its own
// list) have no official schema at hand: their requests are checked for well-formedness, their
// root element, versao and header only, and every signature on its own. The DPEC declaration
// is checked against the project's own schema (schemas/vm50/DPEC), with the simulator's own
// validation.
//
//   TSefazSimulator sim;
//   component.SetArquivoServidoresHom(sim.ServersFile());
//   ... sim.Requests() holds every call with the document it carried and the answer.
#include <memory>
#include <string>
#include <vector>

#include "zebSefazServices.h"
#include "zebTestHttpServer.h"
#include "zebTestSupport.h"

namespace zeb::test {

enum class TSefazService {
    Status,         // consStatServ -> retConsStatServ: 107
    Authorisation,  // enviNFe -> retEnviNFe: 103 and a receipt; indSinc 1: 104 with the protNFe
    ReceiptQuery,   // consReciNFe -> retConsReciNFe: 104, a protNFe per note; unknown receipt 106
    ProtocolQuery,  // consSitNFe -> retConsSitNFe: 100 with the protNFe of an authorised note, else 217
    Voiding,        // inutNFe -> retInutNFe: 102
    Registry,       // ConsCad -> retConsCad: 111
    Gtin,           // consGTIN -> retConsGTIN: 9490
    Events,         // envEvento -> retEnvEvento: 128, 135 per event
    Distribution,   // distDFeInt -> retDistDFeInt: 138 with the documents asked for, else 137
    AddressedNotes, // consNFeDest -> retConsNFeDest: 137 (the service is retired)
    Download,       // downloadNFe -> retDownloadNFe: 139, a retNFe per key (140 for a note it authorised)
    Cle,            // cleCadastroLote/cleDadosMsg/enviCLe -> retCadCLe: 129 and chvCLe, 225 when invalid
    DpecReception,  // sceDadosMsg/envDPEC -> retDPEC: 124 with nRegDPEC and dhRegDPEC; 225 invalid, 297 signature
    DpecQuery,      // sceDadosMsg/consDPEC -> retConsDPEC: 125 with the registration of the key or number, else 126
};

// The server lists the simulator writes under their default names.
enum class TSefazList {
    NFe,   // every service in every section ("nfeServidoresHom.ini")
    Scan,  // the layout 2.00 services at section "AN" ("nfeServidoresHomSCAN.ini")
    Dpec,  // the DPEC reception and query at section "AN" ("nfeServidoresHomDPEC.ini")
};

// One SOAP call that reached a service.
struct TSefazRequest {
    TSefazService Service = TSefazService::Status;
    std::string Section;  // server-list section of the endpoint ("SP", "SVCAN", "AN", ...)
    std::string Path;
    std::string Action;
    std::string ClientSubject;  // of the TLS client certificate
    std::string Envelope;       // the posted SOAP envelope
    std::string Body;           // the request document of nfeDadosMsg (inflated from nfeDadosMsgZip)
    bool Zipped = false;
    std::string HeaderCUF;  // cUF of the nfeCabecMsg header, for the envelopes that carry one
    std::string SchemaErrors;  // "" when the document is valid
    std::string Answer;        // the answer document, or the SOAP fault
};

class TSefazSimulator {
public:
    explicit TSefazSimulator(THttpServerOptions options = {});
    ~TSefazSimulator();
    TSefazSimulator(const TSefazSimulator&) = delete;
    TSefazSimulator& operator=(const TSefazSimulator&) = delete;

    const std::string& ConfigDir() const { return fDir.Path(); }  // with trailing "/"
    // The server list of the simulator's endpoints (both files hold the same endpoints).
    std::string ServersFile(bool production = false) const;
    // The server list of that kind, written beside the NF-e lists.
    std::string ServersFile(TSefazList kind, bool production = false) const;
    // The CL-e server list: "CleCadastro" in every state's section.
    std::string CleServersFile(bool production = false) const;
    // The server list of a deployment of the older manual versions (3.0 to 5.0): a key that
    // a service of layout 2.00 also has ("NfeConsulta2") names that service.
    std::string LegacyServersFile() const;
    // How the CL-e answers carry their document (CDATA by default).
    void SetCleAnswerForm(sefaz::TCleAnswerForm form);
    // The root of the server certificate under the test PKI (ca.pem of ConfigDir).
    std::string CAFile() const;
    // The endpoint of the service (of layout 4.00) in a section.
    std::string Url(const std::string& section, TSefazService service) const;

    std::vector<TSefazRequest> Requests() const;
    // The calls of one service, in order.
    std::vector<TSefazRequest> Requests(TSefazService service) const;

    // The next note (or event, or voiding request, or DPEC) whose signature is sound gets this
    // status instead of being authorised; calls queue up.
    void RejectNextNote(const std::string& cStat, const std::string& xMotivo);
    // The next call of the service is answered with this document instead.
    void SetNextAnswer(TSefazService service, const std::string& document);
    // A document for the DF-e distribution under the next NSU (docZip of that schema name),
    // beside the notes it authorised and the events it registered, each after its summary.
    void AddDistributionDocument(const std::string& schema, const std::string& xml);
    // The first docZip of the next distribution answer that carries documents holds this
    // text instead of its document (a damaged one, or a gzip bomb).
    void SetNextDocZip(const std::string& content);
    // The form of the notes in the next download answer, and the chNFe of its retNFe ("" =
    // the keys asked for).
    void ScriptNextDownload(sefaz::TDownloadForm form, const std::string& key = "");

    // The next count requests, whatever their service, get this HTTP status and no SOAP.
    void FailNextRequests(int httpStatus, int count = 1);
    // The next request gets this body as it stands (200, not SOAP).
    void SetNextRawBody(const std::string& body);
    // The next event answer: its retEvento in reverse order, or every chNFe set to key.
    void ReverseNextEventAnswer();
    void SetNextEventAnswerKey(const std::string& key);
    // Every event registered (answered 135, 136 or 155), in order, with its retEvento.
    struct TEvent {
        std::string Evento, RetEvento;
    };
    std::vector<TEvent> RegisteredEvents() const;
    // Writes the server lists again without this key in any section.
    void OmitServerListKey(const std::string& key);

    THttpTestServer& Server() { return *fServer; }

private:
    THttpResponse Handle(const THttpRequest& request);
    void WriteConfig() const;

    TTempDir fDir;
    std::unique_ptr<sefaz::TSefazState> fState;
    mutable std::mutex fMutex;  // guards the two members below
    std::vector<TSefazRequest> fRequests;
    std::vector<std::pair<TSefazService, std::string>> fNextAnswers;
    std::vector<int> fNextStatuses;
    std::vector<std::string> fNextRawBodies;
    std::vector<std::string> fOmittedKeys;
    std::unique_ptr<THttpTestServer> fServer;  // last: stops before the rest goes
};

}  // namespace zeb::test
