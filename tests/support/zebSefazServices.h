#pragma once
// What the tax-authority simulator answers to each request document: the services' rules
// and their answer documents (layout 4.00; registry 2.00; events, GTIN, download 1.00; DF-e
// and addressed notes 1.01; the services of the older layouts answer in the layout of the
// request). The distribution holds every note authorised and every event registered, each
// with its summary, as the national environment delivers them.
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "zebSefazXml.h"

namespace zeb::test::sefaz {

struct TRejection {
    std::string CStat, XMotivo;
};

// How the CL-e service carries its answer document inside cleCadastroLoteResponse.
enum class TCleAnswerForm { CData, Escaped, Markup };

// A document the distribution holds: its NSU, the schema it is valid against, its key
// ("" when it names none) and the document.
struct TDistributionDoc {
    std::string Nsu, Schema, Xml, Key = "";
};

// How the download service carries a note in its retNFe.
enum class TDownloadForm {
    Zip,                 // procNFeGrupoZip: NFeZip and protNFeZip (the protocol with a declaration)
    ZipWithDeclaration,  // the same, the NFe document with an XML declaration as well
    ProcNFe,             // procNFe: the nfeProc as markup
    ProcNFeZip,          // procNFeZip: the whole nfeProc zipped
};

// What a test asks of the next download answer.
struct TDownloadScript {
    TDownloadForm Form = TDownloadForm::Zip;
    std::string Key;  // chNFe of every retNFe, when not empty
};

// An event the event service registered: the signed evento and the retEvento it answered.
struct TRegisteredEvent {
    std::string Evento, RetEvento;
};

// A declaration the DPEC service registered.
struct TDpec {
    std::string Registration, DateTime;  // nRegDPEC (15 digits), dhRegDPEC
    std::vector<std::string> Keys;       // chNFe of its notes
};

// What a test asks of the next event answer.
struct TEventScript {
    bool ReverseOrder = false;  // retEvento elements in the reverse order of the events
    std::string Key;            // chNFe of every retEvento, when not empty
};

// Everything the services remember between calls.
struct TSefazState {
    std::mutex Mutex;
    std::string CAFile;   // trusted root of the signatures
    std::string WorkDir;  // with trailing "/"
    long long Receipts = 0, Protocols = 0, Nsu = 0;
    std::map<std::string, std::string> Lots;        // receipt -> the protNFe of its notes
    std::map<std::string, std::string> Authorised;  // access key -> protNFe
    std::map<std::string, std::string> Notes;       // access key -> the signed NFe it authorised
    std::deque<TRejection> Rejections;                     // for the next notes or events
    std::vector<TDistributionDoc> Distribution;            // every document held, by NSU
    std::deque<std::string> DocZipScripts;                 // first docZip of the next answers with documents
    std::deque<TDownloadScript> DownloadScripts;           // for the next download answers
    TCleAnswerForm CleForm = TCleAnswerForm::CData;
    std::vector<TRegisteredEvent> Events;                  // every event registered
    std::deque<TEventScript> EventScripts;                 // for the next event answers
    long long DpecCount = 0;
    std::vector<TDpec> Dpecs;                              // every declaration registered
};

// One request document as the services see it.
struct TServiceCall {
    std::string Section;  // of the endpoint called
    xmlDoc* Doc = nullptr;
    std::string Text;         // the document as markup
    std::string SchemaError;  // "" when it is valid against the service's schema
    std::string Layout;       // answer layout of an older service (the request's versao); "" = 4.00
};

using TServiceAnswer = std::string (*)(TSefazState&, const TServiceCall&);

std::string AnswerStatus(TSefazState&, const TServiceCall&);
std::string AnswerBatch(TSefazState&, const TServiceCall&);
std::string AnswerReceipt(TSefazState&, const TServiceCall&);
std::string AnswerProtocol(TSefazState&, const TServiceCall&);
std::string AnswerVoiding(TSefazState&, const TServiceCall&);
std::string AnswerRegistry(TSefazState&, const TServiceCall&);
std::string AnswerGtin(TSefazState&, const TServiceCall&);
std::string AnswerEvents(TSefazState&, const TServiceCall&);
std::string AnswerDistribution(TSefazState&, const TServiceCall&);
std::string AnswerAddressedNotes(TSefazState&, const TServiceCall&);
std::string AnswerDownload(TSefazState&, const TServiceCall&);
// Queues a document for the distribution under the next NSU (state locked).
void Distribute(TSefazState& state, const std::string& schema, const std::string& xml, const std::string& key);
std::string AnswerCle(TSefazState&, const TServiceCall&);
std::string AnswerDpecReception(TSefazState&, const TServiceCall&);
std::string AnswerDpecQuery(TSefazState&, const TServiceCall&);

// The server-list sections of the simulator: every state, "SVCAN", "SVCRS" and "AN".
std::vector<std::string> Sections();
// IBGE code of a state ("SP" -> "35"); "" for other sections.
std::string StateCode(const std::string& uf);
// The answers' time stamp: now in Brasília time, "2024-01-15T10:00:05-03:00".
std::string AnswerTime();

}  // namespace zeb::test::sefaz
