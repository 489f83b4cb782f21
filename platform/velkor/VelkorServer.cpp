/*
 * Carries out the calls of the main object by passing each to a capability of the library, with
 * parameters taken from the settings objects and failures turned into EServerError by ServerCall.
 * Signing, SOAP posts and the queries on certificate dates share one certificate cache, which is
 * emptied when a certificate is removed or a smart card post fails. Configure stores named options
 * and copies the trust anchor ones into the HTTP and e-mail settings, where later calls find them.
 * A static initialiser at the end registers the factories when the library is loaded.
 */
#include "platform/velkor/VelkorServer.h"

#include <cstdlib>

#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorCertificateCache.h"
#include "platform/velkor/VelkorCurl.h"
#include "platform/velkor/VelkorCertificateStore.h"
#include "platform/velkor/VelkorDownload.h"
#include "platform/velkor/VelkorMail.h"
#include "platform/velkor/VelkorServerCall.h"
#include "platform/velkor/VelkorSigner.h"
#include "platform/velkor/VelkorSoap.h"
#include "platform/velkor/VelkorVerifier.h"

namespace zeb::velkor {

namespace {
TStringList ToStringList(const std::vector<std::string>& items) {
    TStringList list;
    for (const auto& s : items) list.Add(s);
    return list;
}

// An unset variable gives an empty text, so callers need not tell unset from empty.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Options of Configure that set extra trust anchors for the servers' certificates.
const char* const kOptionCAFile = "CAFILE";
// Option names are written in upper case here because Configure compares them with its upper-cased
// argument.
const char* const kOptionCAPath = "CAPATH";
}  // namespace

// Shared body of the four report actions, which differ only in the engine method passed in. An
// engine given by the current scope takes precedence over the object's own.
void TVelkorServer::RunReport(TReportAction action) {
    std::shared_ptr<IReportEngine> engine = ScopedReportEngine();
    if (!engine) engine = fReportEngine;
    // Copied by value, so an event handler that changes the print settings during the action
    // affects the next action, not this one.
    const TPrintSettingsData settings = fPrint->Data();  // the action's snapshot
    const TReportEvents events{[this] { Fire(DISPID_zebVelkor_OnAfterLoadDataReport, {}); }};
    ServerCall([&] { ((*engine).*action)(settings, events); });
}

void TVelkorServer::PrintReport() { RunReport(&IReportEngine::Print); }
void TVelkorServer::PreviewReport() { RunReport(&IReportEngine::Preview); }
void TVelkorServer::EditReport() { RunReport(&IReportEngine::Edit); }
void TVelkorServer::ExportReport() { RunReport(&IReportEngine::Export); }

// The options object gets an aliasing pointer: it points at the InvokeOptions values inside the
// HTTP data but shares ownership of the whole data, so it stays valid even if a caller keeps it
// longer than these settings. It must be built from fData, as the data parameter has already been
// moved into the base.
TVelkorHttpSettings::TVelkorHttpSettings(std::shared_ptr<THttpSettingsData> data)
    : TSettingsObject(std::move(data)),
      fInvokeOptions(std::make_shared<TVelkorInvokeOptions>(
          std::shared_ptr<TInvokeOptionsData>(fData, &fData->InvokeOptions))) {}

// ---- main object ----------------------------------------------------------------------------

TVelkorServer::TVelkorServer()
    : fSigner(std::make_shared<TVelkorSignerSettings>()),
      fPrint(std::make_shared<TVelkorPrintSettings>()),
      fHttp(std::make_shared<TVelkorHttpSettings>()),
      fEmail(std::make_shared<TVelkorEmailSettings>()),
      fCertificates(std::make_unique<TCertificateCache>()),
      fXmlSigner(std::make_unique<TXmlSigner>(fCertificates.get())),
      fConnections(std::make_unique<TConnectionPool>()),
      fReportEngine(std::make_shared<TBuiltInReportEngine>()) {
    // Extra trust anchors (e.g. the ICP-Brasil roots) may come from the environment.
    for (const auto& [option, variable] : {std::pair{kOptionCAFile, "ZEB_CA_FILE"},
                                           std::pair{kOptionCAPath, "ZEB_CA_PATH"}}) {
        // Going through Configure records the value for Option() as well as in the settings. This
        // has to happen in the body, after the settings objects exist.
        std::string value = Environment(variable);
        if (!value.empty()) Configure(option, value);
    }
}

// Defined here rather than in the header because destroying the unique_ptr members needs their
// complete types.
TVelkorServer::~TVelkorServer() = default;

int TVelkorServer::Advise(const std::string& eventIid, IEventSink* sink) {
    return fEvents.Advise(eventIid, sink);
}

void TVelkorServer::Unadvise(int cookie) { fEvents.Unadvise(cookie); }

std::string TVelkorServer::SignXmlById(WStr aXml, WStr aId) {
    return ServerCall([&] { return fXmlSigner->SignXmlById(aXml, aId, fSigner->Data()); });
}

// The reply of the last successful post stays in the HTTP settings' LastResponse.
std::string TVelkorServer::PostSOAP(WStr aURL, WStr aContent, WStr aSoapAction, WStr aResultTag,
                                    WStr aTargetNamespace) {
    // A reference to the live values, not a copy. LastResponse is cleared first, so after a failed
    // post it is empty and does not show an earlier reply.
    THttpSettingsData& http = fHttp->Data();
    http.LastResponse.clear();
    std::string reply = ServerCall([&] {
        // Without a selected certificate the post gets a null pointer. Otherwise the pointer
        // refers to the cache's own entry, so it must not be used after the cache is cleared in
        // the handler below.
        const TCertificateHandle* certificate =
            HasCertificate(http.Certificate) ? &fCertificates->Get(http.Certificate) : nullptr;
        try {
            return velkor::PostSOAP(aURL, aContent, aSoapAction, aResultTag, aTargetNamespace,
                                    http, certificate, fConnections.get());
        } catch (const Exception&) {
            // A card that was taken out ends its session: the next call opens it again.
            if (http.Certificate.CertificateType == ctSmartCard) fCertificates->Clear();
            // Rethrown unchanged: ServerCall, outside this lambda, does the conversion to
            // EServerError.
            throw;
        }
    });
    http.LastResponse = reply;
    return reply;
}

void TVelkorServer::SendEmail(WStr aEmailAddress, WStr aAttachments) {
    ServerCall([&] { velkor::SendEmail(aEmailAddress, aAttachments, fEmail->Data()); });
}

void TVelkorServer::UpdateResource(WStr aUrlResource, WStr aResourceFilename) {
    ServerCall([&] { velkor::UpdateResource(aUrlResource, aResourceFilename, fHttp->Data()); });
}

std::string TVelkorServer::RequestAutoUpdaterLocal(WStr aVersao, WStr aDocumento, WStr aContent,
                                                   WStr aMethod, WStr aURL, int aTimeout,
                                                   int aPid) {
    return ServerCall([&] {
        return velkor::RequestAutoUpdaterLocal(aVersao, aDocumento, aContent, aMethod, aURL,
                                               aTimeout, aPid);
    });
}

// The certificate operations work on the signer's certificate selection.
TCertificateStore TVelkorServer::Store() const {
    // Built anew for each call, so a change of the signer's selection takes effect at the next
    // certificate operation.
    TCertificateStore store(fSigner->Data().Certificate);
    return store;
}

TStringList TVelkorServer::ListCertificates() {
    return ServerCall([&] { return ToStringList(Store().ListCertificates()); });
}

TStringList TVelkorServer::ListCertificatesWithSerial() {
    return ServerCall([&] { return ToStringList(Store().ListCertificatesWithSerial()); });
}

TDateTime TVelkorServer::CertificateExpiration() {
    // The date comes from the certificate in the cache, so repeated queries go through the same
    // cache as signing.
    return ServerCall(
        [&] { return CertificateNotAfter(fCertificates->Get(fSigner->Data().Certificate).Certificate()); });
}

TDateTime TVelkorServer::CertificateValidFrom() {
    return ServerCall(
        [&] { return CertificateNotBefore(fCertificates->Get(fSigner->Data().Certificate).Certificate()); });
}

void TVelkorServer::CheckCertificate() {
    TCertificateStore store = Store();
    // Must be set before either form of check below. The store is local to this call, so the
    // captured object outlives the callback.
    store.OnCheckCertificate = [this](const std::string& name) {
        Fire(DISPID_zebVelkor_OnCheckCertificate, {name});
    };
    // A card is asked again at each check (it may have been taken out); other kinds use the
    // certificate kept open.
    ServerCall([&] {
        if (store.Selection().CertificateType == ctSmartCard) store.CheckCertificate();
        else store.CheckCertificate(fCertificates->Get(store.Selection()));
    });
}

bool TVelkorServer::RemoveCertificate(WStr aName) {
    // Both are emptied before the removal, so neither a cached certificate nor a kept connection
    // goes on using the one removed. This happens even if the removal then fails, in which case
    // they are simply filled again by later calls.
    fCertificates->Clear();
    fConnections->Clear();
    return ServerCall([&] { return Store().RemoveCertificate(aName); });
}

std::string TVelkorServer::CertificateNameByPath(WStr aPath, WStr aPassword) {
    return ServerCall([&] { return Store().CertificateNameByPath(aPath, aPassword); });
}

void TVelkorServer::VerifyXmlSignatures(WStr aXml) {
    ServerCall([&] { velkor::VerifyXmlSignatures(aXml); });
}

std::string TVelkorServer::Configure(WStr aPropertyName, WStr aValue) {
    // Names are compared without regard to case or outer blanks: " cafile " becomes "CAFILE". A
    // name of blanks alone ends up empty and is refused.
    const std::string name = UpperCase(Trim(aPropertyName));
    if (name.empty()) throw EServerError("Configure: the option name is empty", E_INVALIDARG);
    // Unknown names are stored too and raise no error; Option() returns them.
    fOptions[name] = aValue;
    // The file of trust anchors serves both HTTP and e-mail, while the folder below goes to HTTP
    // alone. An empty value replaces an earlier setting.
    if (name == kOptionCAFile) fHttp->Data().CAFile = fEmail->Data().CAFile = aValue;
    if (name == kOptionCAPath) fHttp->Data().CAPath = aValue;
    return aValue;
}

// Normalises the name as Configure does, or the look-up would miss. An empty result means either
// never set or set to an empty text.
std::string TVelkorServer::Option(const std::string& name) const {
    auto it = fOptions.find(UpperCase(Trim(name)));
    return it == fOptions.end() ? std::string() : it->second;
}

// ---- registration ---------------------------------------------------------------------------

namespace {

// Makes a factory that creates a new, default-constructed object at each call, so objects made
// through it share no settings.
template <class T>
TComObjectFactory FactoryOf() {
    return [] { return TInterfacePtr(std::make_shared<T>()); };
}

}  // namespace

void RegisterVelkorServer() {
    RegisterComClass(CLASS_zebVelkor, FactoryOf<TVelkorServer>());
    RegisterComClass(CLASS_zebGovUtils, FactoryOf<TVelkorGovUtils>());
    RegisterComClass(CLASS_SignerSettings, FactoryOf<TVelkorSignerSettings>());
    RegisterComClass(CLASS_PrintSettings, FactoryOf<TVelkorPrintSettings>());
    RegisterComClass(CLASS_HttpSettings, FactoryOf<TVelkorHttpSettings>());
    RegisterComClass(CLASS_EmailSettings, FactoryOf<TVelkorEmailSettings>());
    RegisterComClass(CLASS_InvokeOptions, FactoryOf<TVelkorInvokeOptions>());
}

namespace {
// The server's classes are registered as soon as the library is loaded.
[[maybe_unused]] const bool kRegistered = (RegisterVelkorServer(), true);
}  // namespace

}  // namespace zeb::velkor
