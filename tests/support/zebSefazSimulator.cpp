#include "zebSefazSimulator.h"

#include <strings.h>

#include <algorithm>

#include "zebSefazServices.h"
#include "zebTestSmtpSink.h"
#include "zebXmlText.h"

namespace zeb::test {

namespace {

using namespace sefaz;

// Prefix of both the message namespaces and the SOAP actions. A row's Wsdl is appended to get the
// namespace, and "/" plus an operation to get the action, for example NFeStatusServico4 and then
// NFeStatusServico4/nfeStatusServicoNF.
const std::string kWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/";
const char* const kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
const char* const kNFeNs = "http://www.portalfiscal.inf.br/nfe";
// Upper bound of 8 MiB (8388608 bytes) for an inflated nfeDadosMsgZip, so a small compressed body
// cannot expand without limit in the test process.
const size_t kMaxInflated = 8 * 1024 * 1024;

// Selects the elements Wrap puts around an answer document. A row with wResultElement must also
// fill in Result, because the element name is taken from there; the other forms have fixed names.
enum TWrap { wResultMsg, wDistribution, wGtin, wCle, wResultElement };

// One endpoint with its contract. The table fills these fields by position, so a new field belongs
// at the end with a default; inserted in the middle, it would shift the values of the rows that
// spell out later fields. A non-empty Root marks a service of the older layouts and selects a
// different way of reading the envelope, a different priority in the server lists and a place in
// the SCAN list.
struct TServiceInfo {
    TSefazService Service;
    std::string Name;  // of the endpoint's path
    std::string Wsdl;  // service of the message namespace and of the actions
    std::vector<std::string> IniKeys;
    // Accepted SOAP actions: W/op, the bare W for "", any action ending so for "*suffix".
    std::vector<std::string> Operations;
    // A bare file name that SchemaFile completes with a folder. Empty means no validation, except
    // for the CL-e row, whose schema is found through the Cle flag.
    std::string Schema;
    // Rows of different layouts may share one function: AnswerStatus serves both NFeStatusServico4
    // and NfeStatusServico2. Handle passes the request's versao as Layout for rows with a Root,
    // which lets the function tell them apart.
    TServiceAnswer Answer;
    TWrap Wrap;
    // Used only for the envelope form without nfeCabecMsg. The two branches of RequestDocument
    // that handle the header look for nfeDadosMsg by its fixed name.
    std::string Message = "nfeDadosMsg";  // element of the message namespace that carries the document
    bool Cle = false;                     // a CL-e service: its own server list and schema
    // The service of the envelope with the nfeCabecMsg header (layouts before 4.00), its
    // action after that service and its versaoDados; "" when the service has none.
    std::string LegacyWsdl = "", LegacyOperation = "", LegacyVersion = "";
    // The services of the older layouts (2.00, and 1.10 for the batch of manual 3.0): no
    // official schema of them is at hand, so the request must be well-formed, be this
    // element of the NF-e namespace and state in its SOAP header (nfeCabecMsg) the state code
    // and its own versao as versaoDados; the answer comes in this result element.
    std::string Root = "";
    std::string Result = "";
    bool Dpec = false;  // a DPEC service: only in the DPEC list
};

// The CL-e has no official schema: the project's own, shipped with the system, is the contract.
std::string CleSchema() { return std::string(ZEB_SOURCE_DIR) + "/schemas/Cle/enviCLe_zeb_v1.00.xsd"; }

// The schema file of a service's requests; "" for none.
std::string SchemaFile(const TServiceInfo& info);

// The order of the rows matters. Info returns the first row of a service, so the current layout
// must stand before the older one, and WriteConfig gives a shared key to the first row it meets in
// each pass. Name must be unique, since the request path is matched against it.
const std::vector<TServiceInfo>& Services() {
    using S = TSefazService;
    // A function-local static is initialised once even when threads race for it, so the test
    // thread and the server's handler can share the table without a lock.
    static const std::vector<TServiceInfo> services = {
        {S::Status, "NFeStatusServico4", "NFeStatusServico4", {"NfeStatusServico4"}, {"nfeStatusServicoNF"},
         "consStatServ_v4.00.xsd", AnswerStatus, wResultMsg},
        {S::Authorisation, "NFeAutorizacao4", "NFeAutorizacao4", {"NfeRecepcao4"},
         {"nfeAutorizacaoLote", "nfeAutorizacaoLoteZip"}, "enviNFe_v4.00.xsd", AnswerBatch, wResultMsg},
        {S::ReceiptQuery, "NFeRetAutorizacao4", "NFeRetAutorizacao4", {"NfeRetRecepcao4"}, {"nfeRetAutorizacaoLote"},
         "consReciNFe_v4.00.xsd", AnswerReceipt, wResultMsg},
        {S::ProtocolQuery, "NFeConsultaProtocolo4", "NFeConsultaProtocolo4", {"NfeConsulta4", "NfeConsulta2"}, {"nfeConsultaNF"},
         "consSitNFe_v4.00.xsd", AnswerProtocol, wResultMsg},
        {S::Voiding, "NFeInutilizacao4", "NFeInutilizacao4", {"NfeInutilizacao4"}, {"nfeInutilizacaoNF"},
         "inutNFe_v4.00.xsd", AnswerVoiding, wResultMsg},
        {S::Registry, "CadConsultaCadastro4", "CadConsultaCadastro4", {"CadConsulta4"}, {"consultaCadastro"},
         "consCad_v2.00.xsd", AnswerRegistry, wResultMsg},
        {S::Gtin, "ccgConsGTIN", "ccgConsGtin", {"GTINConsulta1"}, {"ccgConsGTIN", "*/ws/ccgConsGTIN/ccgConsGTIN"},
         "consGTIN_v1.00.xsd", AnswerGtin, wGtin},
        {S::Events, "NFeRecepcaoEvento4", "NFeRecepcaoEvento4",
         {"nfeRecepcaoEvento4", "nfeRecepcaoEvento3", "nfeRecepcaoEvento"}, {"nfeRecepcaoEvento", "NFeRecepcaoEvento4"},
         "envEvento_v1.00.xsd", AnswerEvents, wResultMsg, "nfeDadosMsg", false, "RecepcaoEvento", "nfeRecepcaoEvento", "1.00"},
        {S::Distribution, "NFeDistribuicaoDFe", "NFeDistribuicaoDFe", {"nfeConsultaDFe", "nfeDistDFeInteresse"},
         {"nfeDistDFeInteresse", ""}, "distDFeInt_v1.01.xsd", AnswerDistribution, wDistribution},
        // The retired addressed-notes query and the download keep their older services, whose
        // envelope states the state code in its header only in the national form.
        {S::AddressedNotes, "NFeConsultaDest", "NfeConsultaDest", {"nfeConsultaNFDest"}, {"nfeConsultaNFDest"},
         "consNFeDest_v1.01.xsd", AnswerAddressedNotes, wResultElement, "nfeDadosMsg", false, "NfeConsultaDest",
         "nfeConsultaNFDest", "1.01", "", "nfeConsultaNFDestResult"},
        {S::Download, "NfeDownloadNF", "NfeDownloadNF", {"NFeDownloadNf"}, {"nfeDownloadNF"}, "downloadNFe_v1.00.xsd",
         AnswerDownload, wResultElement, "nfeDadosMsg", false, "NfeDownloadNF", "nfeDownloadNF", "1.00", "",
         "nfeDownloadNFResult"},
        {S::Cle, "CleCadastro", "CleCadastro", {"CleCadastro"}, {"cleCadastroLote"}, "", AnswerCle, wCle,
         "cleDadosMsg", true},
        // Manual versions 3.0 (server-list keys without the "2"), 4.0 and 5.0.
        {S::Status, "NfeStatusServico2", "NfeStatusServico2", {"NfeStatusServico2", "NfeStatusServico"},
         {"nfeStatusServicoNF2"}, "", AnswerStatus, wResultElement, "nfeDadosMsg", false, "", "", "", "consStatServ",
         "nfeStatusServicoNF2Result"},
        {S::Authorisation, "NfeRecepcao2", "NfeRecepcao2", {"NfeRecepcao2", "NfeRecepcao"}, {"nfeRecepcaoLote2"}, "",
         AnswerBatch, wResultElement, "nfeDadosMsg", false, "", "", "", "enviNFe", "nfeRecepcaoLote2Result"},
        {S::ReceiptQuery, "NfeRetRecepcao2", "NfeRetRecepcao2", {"NfeRetRecepcao2", "NfeRetRecepcao"},
         {"nfeRetRecepcao2"}, "", AnswerReceipt, wResultElement, "nfeDadosMsg", false, "", "", "", "consReciNFe", "nfeRetRecepcao2Result"},
        {S::ProtocolQuery, "NfeConsulta2", "NfeConsulta2", {"NfeConsulta2", "NfeConsulta"}, {"nfeConsultaNF2"}, "",
         AnswerProtocol, wResultElement, "nfeDadosMsg", false, "", "", "", "consSitNFe", "nfeConsultaNF2Result"},
        {S::Voiding, "NfeInutilizacao2", "NfeInutilizacao2", {"NfeInutilizacao2", "NfeInutilizacao"},
         {"nfeInutilizacaoNF2"}, "", AnswerVoiding, wResultElement, "nfeDadosMsg", false, "", "", "", "inutNFe", "nfeInutilizacaoNF2Result"},
        {S::Registry, "CadConsultaCadastro2", "CadConsultaCadastro2", {"CadConsulta2", "CadConsulta"}, {""},
         "consCad_v2.00.xsd", AnswerRegistry, wResultElement, "nfeDadosMsg", false, "", "", "", "ConsCad", "CadConsultaCadastroNF2Result"},
        // The national DPEC services (the project's own schema of the declaration).
        {S::DpecReception, "SCERecepcaoRFB", "SCERecepcaoRFB", {"NfeRecepcao"}, {"sceRecepcaoDPEC"},
         "envDPEC_zeb_v1.01.xsd", AnswerDpecReception, wResultElement, "sceDadosMsg", false, "", "", "", "",
         "sceRecepcaoDPECResult", true},
        {S::DpecQuery, "SCEConsultaRFB", "SCEConsultaRFB", {"NfeConsulta"}, {"sceConsultaDPEC"}, "", AnswerDpecQuery,
         wResultElement, "sceDadosMsg", false, "", "", "", "", "sceConsultaDPECResult", true},
    };
    return services;
}

// The CL-e test comes first because that row leaves Schema empty and would otherwise be taken for
// a service without a schema. The empty test precedes the DPEC one because the DPEC query has no
// schema: building a path for it would yield the bare folder.
std::string SchemaFile(const TServiceInfo& info) {
    if (info.Cle) return CleSchema();
    if (info.Schema.empty()) return "";
    if (info.Dpec) return std::string(ZEB_SOURCE_DIR) + "/schemas/vm50/DPEC/" + info.Schema;
    return ReferenceSchemaDir() + info.Schema;
}

// Finds only the first row of a service, so Status gives NFeStatusServico4 and never
// NfeStatusServico2. Code that needs an older row has to walk Services() itself. A service without
// a row falls back to the first one.
const TServiceInfo& Info(TSefazService service) {
    for (const TServiceInfo& info : Services())
        if (info.Service == service) return info;
    return Services().front();
}

// Compares case-sensitively and in full, except for the "*suffix" form. The older action is an
// extra alternative: Events accepts RecepcaoEvento/nfeRecepcaoEvento as well as
// NFeRecepcaoEvento4/nfeRecepcaoEvento. An empty action matches no row, so a request without one
// ends in a fault.
bool ActionAccepted(const TServiceInfo& info, const std::string& action) {
    if (!info.LegacyWsdl.empty() && action == kWsdl + info.LegacyWsdl + "/" + info.LegacyOperation) return true;
    for (const std::string& op : info.Operations) {
        if (!op.empty() && op[0] == '*') {
            std::string suffix = op.substr(1);
            // The size test keeps the subtraction from wrapping around when the action is shorter
            // than the suffix.
            if (action.size() >= suffix.size() && action.compare(action.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        } else if (action == kWsdl + info.Wsdl + (op.empty() ? "" : "/" + op)) {
            return true;
        }
    }
    return false;
}

// The action parameter of a SOAP 1.2 content type; false for another media type.
bool SoapAction(const std::string& contentType, std::string& action) {
    // The 20 is the length of "application/soap+xml". Media types are case-insensitive, hence
    // strncasecmp.
    if (strncasecmp(contentType.c_str(), "application/soap+xml", 20) != 0) return false;
    action.clear();
    // Walks the parameters after each ";", skipping those with another name such as charset. A
    // missing action is not a failure here: the result is true with an empty action, which
    // ActionAccepted then refuses, so the client gets a SOAP fault rather than a 415.
    for (size_t at = contentType.find(';'); at != std::string::npos; at = contentType.find(';', at + 1)) {
        size_t name = contentType.find_first_not_of(" \t", at + 1);
        if (name == std::string::npos || strncasecmp(contentType.c_str() + name, "action=", 7) != 0) continue;
        std::string value = contentType.substr(name + 7);
        value = value.substr(0, value.find(';'));
        // Removes the quotes. For "abc" in quotes the closing one is at index 4, so 3 characters
        // are taken from index 1. Without a closing quote the rest of the value is kept.
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.find('"', 1) - 1);
        action = value;
    }
    return true;
}

const char* const kEnvelopeStart =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>";
const char* const kEnvelopeEnd = "</soap:Body></soap:Envelope>";

// Encloses a body that relies on the soap prefix declared in kEnvelopeStart. Faults use this too,
// with status 500.
THttpResponse SoapReply(int status, const std::string& body) {
    return HttpReply(status, kEnvelopeStart + body + kEnvelopeEnd,
                     {{"Content-Type", "application/soap+xml; charset=utf-8"}});
}

// The namespace is that of the row that was called, so one answer document comes back under
// NFeStatusServico4 or NfeStatusServico2 depending on the endpoint. cleForm matters only for wCle.
std::string Wrap(const TServiceInfo& info, const std::string& document, TCleAnswerForm cleForm) {
    std::string ns = " xmlns=\"" + kWsdl + info.Wsdl + "\"";
    switch (info.Wrap) {
        case wCle: {
            // With CDATA or escaping the client finds the document as text and must parse it a
            // second time; in the remaining form it finds child elements.
            std::string payload = cleForm == TCleAnswerForm::CData     ? "<![CDATA[" + document + "]]>"
                                  : cleForm == TCleAnswerForm::Escaped ? XmlEscape(document)
                                                                       : document;
            return "<cleCadastroLoteResponse" + ns + ">" + payload + "</cleCadastroLoteResponse>";
        }
        case wResultElement:
            return "<" + info.Result + ns + ">" + document + "</" + info.Result + ">";
        case wDistribution:
            return "<nfeDistDFeInteresseResponse" + ns + ">" + Tag("nfeDistDFeInteresseResult", document) +
                   "</nfeDistDFeInteresseResponse>";
        case wGtin:
            return "<ccgConsGTINResponse" + ns + ">" + Tag("nfeResultMsg", document) + "</ccgConsGTINResponse>";
        default:
            return "<nfeResultMsg" + ns + ">" + document + "</nfeResultMsg>";
    }
}

// Produces only the fault element, whose soap prefix is undeclared until SoapReply adds the
// envelope. The reason is escaped because it can quote text from the request, such as the action
// or a versao.
std::string Fault(const std::string& reason) {
    return "<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code><soap:Reason>"
           "<soap:Text xml:lang=\"pt-BR\">" + XmlEscape(reason) + "</soap:Text></soap:Reason></soap:Fault>";
}

// The empty test is needed because sections without a state code yield an empty StateCode, which
// would otherwise match a missing cUF.
bool IsStateCode(const std::string& code) {
    for (const std::string& section : Sections())
        if (!code.empty() && StateCode(section) == code) return true;
    return false;
}

// The request document carried by the envelope, or "" and the reason.
TXmlDocPtr RequestDocument(const TServiceInfo& info, const std::string& envelope, bool& zipped, std::string& cUF,
                           std::string& error) {
    // The parsed envelope is owned by this function and is freed on return. The branches below
    // therefore hand out a copy of the request element in a document of its own, which also makes
    // it the root for serialising and validating.
    TXmlDocPtr soap = ParseXml(envelope, &error);
    if (!soap) return nullptr;
    xmlNode* root = xmlDocGetRootElement(soap.get());
    xmlNode* body = IsElement(root, "Envelope", kSoap12) ? FirstChild(root, "Body") : nullptr;
    if (!IsElement(body, "Body", kSoap12)) {
        error = "not a SOAP 1.2 envelope with a body";
        return nullptr;
    }
    std::string ns = kWsdl + info.Wsdl;
    // Older layouts: header, root element, version and state code are checked in turn, and the
    // first mismatch becomes the fault text. Nothing falls through to the forms below, so these
    // services accept neither a missing header nor a zipped message.
    if (!info.Root.empty()) {
        xmlNode* header = FirstChild(root, "Header");
        xmlNode* cabec = header ? FindDescendant(header, "nfeCabecMsg", ns.c_str()) : nullptr;
        if (!cabec) {
            error = "no nfeCabecMsg of " + ns + " in the SOAP header";
            return nullptr;
        }
        xmlNode* msg = FindDescendant(body, "nfeDadosMsg", ns.c_str());
        xmlNode* document = msg ? FirstChild(msg) : nullptr;
        const std::string versao = document ? Attribute(document, "versao") : "";
        if (!IsElement(document, info.Root.c_str(), kNFeNs)) {
            error = "nfeDadosMsg carries no " + info.Root + " of the NF-e namespace";
            return nullptr;
        }
        // The version is stated twice and must agree: a header with versaoDados 2.00 around a
        // message with versao 1.10 is refused. No fixed version is demanded, since one service
        // takes more than one layout.
        if (ChildText(cabec, "versaoDados") != versao) {
            error = "versaoDados " + ChildText(cabec, "versaoDados") + " differs from the message's versao " + versao;
            return nullptr;
        }
        if (!IsStateCode(ChildText(cabec, "cUF"))) {
            error = "the cUF of nfeCabecMsg is no state code: " + ChildText(cabec, "cUF");
            return nullptr;
        }
        zipped = false;
        cUF = ChildText(cabec, "cUF");
        return CopyToDocument(document);
    }
    std::string legacy = info.LegacyWsdl.empty() ? "" : kWsdl + info.LegacyWsdl;
    // Tried before the current form. Where both forms share one namespace, as for the download and
    // the addressed-notes query, an nfeDadosMsg is always found here, so the branch further down
    // never sees it.
    if (xmlNode* msg = legacy.empty() ? nullptr : FindDescendant(body, "nfeDadosMsg", legacy.c_str())) {
        // The older envelope: its header names the state and the version of the data. A
        // service whose two forms share one namespace also takes the form without it.
        xmlNode* header = IsElement(FirstChild(root), "Header", kSoap12) ? FirstChild(root) : nullptr;
        xmlNode* cabec = header ? FindDescendant(header, "nfeCabecMsg", legacy.c_str()) : nullptr;
        cUF = ChildText(cabec, "cUF");
        // The header may be missing only when the two namespaces are equal, and once present it is
        // checked like any other. Events uses RecepcaoEvento against NFeRecepcaoEvento4, so its
        // older form always needs the header.
        const bool optional = info.LegacyWsdl == info.Wsdl && !cabec;
        if (!optional && (!cabec || cUF.size() != 2 || ChildText(cabec, "versaoDados") != info.LegacyVersion)) {
            error = "nfeCabecMsg of " + legacy + " with cUF and versaoDados " + info.LegacyVersion + " expected";
            return nullptr;
        }
        zipped = false;
        if (xmlNode* document = FirstChild(msg)) return CopyToDocument(document);
        error = "nfeDadosMsg carries no document";
        return nullptr;
    }
    if (xmlNode* msg = FindDescendant(body, info.Message.c_str(), ns.c_str())) {
        zipped = false;
        // FindDescendant accepts any depth, so the CL-e wrapper element has to be verified
        // separately through the parent.
        if (info.Cle && !IsElement(msg->parent, "cleCadastroLote", ns.c_str())) {
            error = "cleDadosMsg outside cleCadastroLote";
            return nullptr;
        }
        if (xmlNode* document = FirstChild(msg)) return CopyToDocument(document);
        error = "nfeDadosMsg carries no document";
        return nullptr;
    }
    // Reached only when no plain message was found. The zipped form depends on the element alone,
    // not on which action the request named.
    xmlNode* zip = FindDescendant(body, "nfeDadosMsgZip", ns.c_str());
    if (!zip) {
        error = "no " + info.Message + " of " + ns + " in the body";
        return nullptr;
    }
    // Set before decoding, so the log shows a zipped request even when its content turns out to be
    // unreadable.
    zipped = true;
    std::string inflated;
    if (!Gunzip(Base64Decode(Text(zip)), inflated, kMaxInflated)) {
        error = "nfeDadosMsgZip is not Base64 of gzip data (or inflates too far)";
        return nullptr;
    }
    return ParseXml(inflated, &error);
}

}  // namespace

// The state must exist before the server, whose handler uses it, and the server before
// WriteConfig, which asks it for its address. The CA path in the state points into the test PKI,
// while CAFile() names the copy WriteConfig places beside the server lists.
TSefazSimulator::TSefazSimulator(THttpServerOptions options)
    : fDir("zebsefaz"), fState(std::make_unique<TSefazState>()) {
    fState->CAFile = TestPki().File("ca.pem");
    fState->WorkDir = fDir.Path();
    fServer = std::make_unique<THttpTestServer>([this](const THttpRequest& r) { return Handle(r); }, options);
    WriteConfig();
}

TSefazSimulator::~TSefazSimulator() { fServer.reset(); }

std::string TSefazSimulator::ServersFile(bool production) const { return ServersFile(TSefazList::NFe, production); }

std::string TSefazSimulator::ServersFile(TSefazList kind, bool production) const {
    // Indexed by the value of TSefazList, so a new list kind needs its suffix at the same
    // position. Scan with production false gives nfeServidoresHomSCAN.ini.
    static const char* const kSufixo[] = {"", "SCAN", "DPEC"};
    return fDir / (std::string(production ? "nfeServidoresProd" : "nfeServidoresHom") +
                   kSufixo[static_cast<int>(kind)] + ".ini");
}

std::string TSefazSimulator::LegacyServersFile() const { return fDir / "nfeServidoresLegado.ini"; }

std::string TSefazSimulator::CleServersFile(bool production) const {
    return fDir / (production ? "cleServidoresProd.ini" : "cleServidoresHom.ini");
}

// Stays in force until it is changed, unlike the queued scripts, which serve one answer each.
void TSefazSimulator::SetCleAnswerForm(TCleAnswerForm form) {
    std::lock_guard<std::mutex> lock(fState->Mutex);
    fState->CleForm = form;
}

std::string TSefazSimulator::CAFile() const { return fDir / "ca.pem"; }

// Resolves the service through Info and so yields the first row's endpoint. WriteConfig builds the
// addresses of the NF-e lists from the row's own Name, because going through here would send the
// older rows to the current services.
std::string TSefazSimulator::Url(const std::string& section, TSefazService service) const {
    return fServer->Url("/" + section + "/" + Info(service).Name + ".asmx");
}

// Rewrites every list from the table and the omitted keys, so it can be called again at any time.
// The production and test files receive identical content.
void TSefazSimulator::WriteConfig() const {
    // A key that two services share names the first one: the newest layout's, or in the
    // list of the older manual versions that of layout 2.00.
    std::string ini, legado, cle;
    for (const std::string& section : Sections()) {
        // Limits the CL-e list to sections with a state code, leaving out the national
        // environment; the NF-e lists get every section.
        const bool state = !StateCode(section).empty() && section != "AN";
        for (std::string* lista : {&ini, &legado}) {
            *lista += "[" + section + "]\n";
            std::vector<std::string> escritas;
            for (bool primeiras : {true, false})
                for (const TServiceInfo& info : Services())
                    for (const std::string& key : info.IniKeys) {
                        // The first pass writes the rows this list prefers, those without a Root
                        // for ini and those with one for legado; the second adds keys not yet
                        // taken. NfeConsulta2 thus names NFeConsultaProtocolo4 in ini but the
                        // NfeConsulta2 endpoint in legado. The DPEC rows are kept out because
                        // their keys NfeRecepcao and NfeConsulta also belong to layout 2.00
                        // services.
                        const bool preferida = info.Root.empty() != (lista == &legado);
                        if (info.Cle || info.Dpec || preferida != primeiras ||
                            std::find(fOmittedKeys.begin(), fOmittedKeys.end(), key) != fOmittedKeys.end() ||
                            std::find(escritas.begin(), escritas.end(), key) != escritas.end())
                            continue;
                        escritas.push_back(key);
                        *lista += key + "=" + fServer->Url("/" + section + "/" + info.Name + ".asmx") + "\n";
                    }
            *lista += "\n";
        }
        if (!state) continue;
        cle += "[" + section + "]\n";
        for (const TServiceInfo& info : Services())
            for (const std::string& key : info.IniKeys)
                if (info.Cle && std::find(fOmittedKeys.begin(), fOmittedKeys.end(), key) == fOmittedKeys.end())
                    cle += key + "=" + Url(section, info.Service) + "\n";
        cle += "\n";
    }
    // SCAN: the national environment's services of layout 2.00; DPEC: its two services.
    std::string scan = "[AN]\n", dpec = "[AN]\n";
    for (const TServiceInfo& info : Services())
        for (const std::string& key : info.IniKeys)
            if (std::find(fOmittedKeys.begin(), fOmittedKeys.end(), key) == fOmittedKeys.end()) {
                const std::string linha = key + "=" + fServer->Url("/AN/" + info.Name + ".asmx") + "\n";
                if (!info.Root.empty()) scan += linha;
                if (info.Dpec) dpec += linha;
            }
    WriteFile(ServersFile(false), ini);
    WriteFile(ServersFile(true), ini);
    WriteFile(ServersFile(TSefazList::Scan, false), scan);
    WriteFile(ServersFile(TSefazList::Scan, true), scan);
    WriteFile(ServersFile(TSefazList::Dpec, false), dpec);
    WriteFile(ServersFile(TSefazList::Dpec, true), dpec);
    WriteFile(LegacyServersFile(), legado);
    WriteFile(CleServersFile(false), cle);
    WriteFile(CleServersFile(true), cle);
    WriteFile(CAFile(), ReadFile(TestPki().File("ca.pem")));
}

// Returns a copy taken under the lock, so the caller can inspect it while further requests arrive.
std::vector<TSefazRequest> TSefazSimulator::Requests() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fRequests;
}

std::vector<TSefazRequest> TSefazSimulator::Requests(TSefazService service) const {
    std::vector<TSefazRequest> out;
    // The lock is taken inside Requests(). Taking it here as well would deadlock, as std::mutex is
    // not recursive.
    for (const TSefazRequest& r : Requests())
        if (r.Service == service) out.push_back(r);
    return out;
}

// Queued in the shared state rather than in the simulator, because the answer functions decide
// when a rejection applies, not Handle.
void TSefazSimulator::RejectNextNote(const std::string& cStat, const std::string& xMotivo) {
    std::lock_guard<std::mutex> lock(fState->Mutex);
    fState->Rejections.push_back({cStat, xMotivo});
}

// Entries wait until a readable request for that service arrives; calls to other services leave
// them in place. An empty document is used up but has no effect, since Handle takes an empty
// answer as the sign to compute the normal one.
void TSefazSimulator::SetNextAnswer(TSefazService service, const std::string& document) {
    std::lock_guard<std::mutex> lock(fMutex);
    fNextAnswers.emplace_back(service, document);
}

// Distribute is called with the state's mutex already held.
void TSefazSimulator::AddDistributionDocument(const std::string& schema, const std::string& xml) {
    std::lock_guard<std::mutex> lock(fState->Mutex);
    Distribute(*fState, schema, xml, "");
}

void TSefazSimulator::SetNextDocZip(const std::string& content) {
    std::lock_guard<std::mutex> lock(fState->Mutex);
    fState->DocZipScripts.push_back(content);
}

void TSefazSimulator::ScriptNextDownload(TDownloadForm form, const std::string& key) {
    std::lock_guard<std::mutex> lock(fState->Mutex);
    fState->DownloadScripts.push_back({form, key});
}

// Appends count copies behind those already waiting. A status of 0 uses up a request but lets it
// through normally, so two zeros followed by 503 make the third request fail.
void TSefazSimulator::FailNextRequests(int httpStatus, int count) {
    std::lock_guard<std::mutex> lock(fMutex);
    fNextStatuses.insert(fNextStatuses.end(), count, httpStatus);
}

void TSefazSimulator::SetNextRawBody(const std::string& body) {
    std::lock_guard<std::mutex> lock(fMutex);
    fNextRawBodies.push_back(body);
}

// Each call adds an entry of its own with the key left empty. A reversal and a changed key are
// therefore two separate entries in the queue, not one combined script.
void TSefazSimulator::ReverseNextEventAnswer() {
    std::lock_guard<std::mutex> lock(fState->Mutex);
    fState->EventScripts.push_back({true, ""});
}

void TSefazSimulator::SetNextEventAnswerKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(fState->Mutex);
    fState->EventScripts.push_back({false, key});
}

std::vector<TSefazSimulator::TEvent> TSefazSimulator::RegisteredEvents() const {
    std::lock_guard<std::mutex> lock(fState->Mutex);
    std::vector<TEvent> out;
    for (const TRegisteredEvent& e : fState->Events) out.push_back({e.Evento, e.RetEvento});
    return out;
}

// Omissions accumulate and cannot be withdrawn. Only the lists change: the endpoint itself keeps
// answering, so a client that already knows its address still reaches it.
void TSefazSimulator::OmitServerListKey(const std::string& key) {
    fOmittedKeys.push_back(key);
    WriteConfig();
}

// Runs on the server's side for each request. An unknown path or a method other than POST is
// answered before any script is consumed and leaves no entry in the log; every later outcome,
// faults included, is recorded.
THttpResponse TSefazSimulator::Handle(const THttpRequest& request) {
    // Without a "?" find returns npos and the whole target is kept.
    std::string path = request.Target.substr(0, request.Target.find('?'));
    const TServiceInfo* info = nullptr;
    TSefazRequest record;
    for (const std::string& section : Sections())
        for (const TServiceInfo& s : Services())
            if (path == "/" + section + "/" + s.Name + ".asmx") info = &s, record.Section = section;
    if (!info) return HttpReply(404, "no service at " + path);
    if (request.Method != "POST") return HttpReply(405, "");
    record.Service = info->Service;
    record.Path = path;
    record.ClientSubject = request.ClientSubject;
    record.Envelope = request.Body;
    THttpResponse response;
    int status = 0;
    std::string raw;
    bool scripted = false;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // At most one script is taken per request, and statuses go before raw bodies, so a waiting
        // body survives until the statuses are used up. The choice is copied out to keep the lock
        // short.
        if (!fNextStatuses.empty()) status = fNextStatuses.front(), fNextStatuses.erase(fNextStatuses.begin());
        else if (!fNextRawBodies.empty())
            raw = fNextRawBodies.front(), fNextRawBodies.erase(fNextRawBodies.begin()), scripted = true;
    }
    // Scripted replies come before any look at the SOAP content, so the Action, Body and
    // SchemaErrors of their log entries stay empty; the envelope is kept.
    if (status) {
        response = HttpReply(status, "");
        record.Answer = "HTTP " + std::to_string(status);
    } else if (scripted) {
        response = HttpReply(200, raw, {{"Content-Type", "text/plain"}});
        record.Answer = raw;
    } else if (!SoapAction(request.Header("Content-Type"), record.Action)) {
        response = HttpReply(415, "SOAP 1.2 (application/soap+xml) expected");
        record.Answer = response.Body;
    } else if (!ActionAccepted(*info, record.Action)) {
        record.Answer = Fault("Unknown SOAP action: " + record.Action);
        response = SoapReply(500, record.Answer);
    } else {
        std::string error;
        TXmlDocPtr doc = RequestDocument(*info, request.Body, record.Zipped, record.HeaderCUF, error);
        if (!doc) {
            record.Answer = Fault("The message could not be read: " + error);
            response = SoapReply(500, record.Answer);
        } else {
            // The call borrows the parsed document, which doc keeps alive until the answer has
            // been produced.
            TServiceCall call{record.Section, doc.get(), Serialize(doc.get()), "", ""};
            if (!info->Root.empty()) call.Layout = Attribute(xmlDocGetRootElement(doc.get()), "versao");
            // Schema errors do not stop the request here. They are handed to the answer function,
            // which decides on the reply. A service without a schema file leaves the text empty,
            // just as a valid document does.
            if (const std::string xsd = SchemaFile(*info); !xsd.empty()) call.SchemaError = SchemaErrors(doc.get(), xsd);
            record.Body = call.Text;
            record.SchemaErrors = call.SchemaError;
            record.Answer = "";
            {
                std::lock_guard<std::mutex> lock(fMutex);
                // Takes the oldest entry of this service. A scripted document replaces the call to
                // the answer function altogether, so the simulator's state does not register the
                // request.
                for (auto it = fNextAnswers.begin(); it != fNextAnswers.end(); ++it)
                    if (it->first == info->Service) {
                        record.Answer = it->second;
                        fNextAnswers.erase(it);
                        break;
                    }
            }
            // Called without holding fMutex or fState->Mutex, so other threads can add scripts or
            // read the log while the answer is computed.
            if (record.Answer.empty()) record.Answer = info->Answer(*fState, call);
            TCleAnswerForm form;
            {
                std::lock_guard<std::mutex> lock(fState->Mutex);
                form = fState->CleForm;
            }
            response = SoapReply(200, Wrap(*info, record.Answer, form));
        }
    }
    // Logged before the response is returned, so a client that has its reply will find the call in
    // Requests(). Concurrent requests therefore appear in the order they were finished, not the
    // order they arrived.
    std::lock_guard<std::mutex> lock(fMutex);
    fRequests.push_back(record);
    return response;
}

}  // namespace zeb::test
