#include "platform/velkor/VelkorServer.h"

#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorCertificateStore.h"
#include "platform/velkor/VelkorSigner.h"

namespace zeb::velkor {

const char* const kServerVersion = "5.0.0.0";

namespace {
constexpr long E_NOTIMPL = static_cast<long>(0x80004001);

TStringList ToStringList(const std::vector<std::string>& items) {
    TStringList list;
    for (const auto& s : items) list.Add(s);
    return list;
}
}  // namespace

void NotSupported(const char* operation) {
    throw EServerError(std::string(operation) + " is not supported by this server", E_NOTIMPL);
}

void TVelkorServer::ReportsNotSupported(const char* operation) {
    throw EServerError(std::string(operation) + ": reports are not supported on this platform yet",
                       E_NOTIMPL);
}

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
      fXmlSigner(std::make_unique<TXmlSigner>()) {}

TVelkorServer::~TVelkorServer() = default;

int TVelkorServer::Advise(const std::string& eventIid, IEventSink* sink) {
    return fEvents.Advise(eventIid, sink);
}

void TVelkorServer::Unadvise(int cookie) { fEvents.Unadvise(cookie); }

std::string TVelkorServer::SignXmlById(WStr aXml, WStr aId) {
    return fXmlSigner->SignXmlById(aXml, aId, fSigner->Data());
}

// The certificate operations work on the signer's certificate selection.
TCertificateStore TVelkorServer::Store() const {
    TCertificateStore store(fSigner->Data().Certificate);
    return store;
}

TStringList TVelkorServer::ListCertificates() { return ToStringList(Store().ListCertificates()); }

TStringList TVelkorServer::ListCertificatesWithSerial() {
    return ToStringList(Store().ListCertificatesWithSerial());
}

TDateTime TVelkorServer::CertificateExpiration() { return Store().CertificateExpiration(); }

TDateTime TVelkorServer::CertificateValidFrom() { return Store().CertificateValidFrom(); }

void TVelkorServer::CheckCertificate() {
    TCertificateStore store = Store();
    store.OnCheckCertificate = [this](const std::string& name) {
        Fire(DISPID_zebVelkor_OnCheckCertificate, {name});
    };
    store.CheckCertificate();
}

bool TVelkorServer::RemoveCertificate(WStr aName) { return Store().RemoveCertificate(aName); }

std::string TVelkorServer::CertificateNameByPath(WStr aPath, WStr aPassword) {
    return Store().CertificateNameByPath(aPath, aPassword);
}

std::string TVelkorServer::Configure(WStr aPropertyName, WStr aValue) {
    const std::string name = UpperCase(Trim(aPropertyName));
    if (name.empty()) throw EServerError("Configure: the option name is empty", E_INVALIDARG);
    fOptions[name] = aValue;
    return aValue;
}

std::string TVelkorServer::Option(const std::string& name) const {
    auto it = fOptions.find(UpperCase(Trim(name)));
    return it == fOptions.end() ? std::string() : it->second;
}

void TVelkorServer::SendEmail(WStr, WStr) { NotSupported("SendEmail"); }

std::string TVelkorServer::PostSOAP(WStr, WStr, WStr, WStr, WStr) { NotSupported("PostSOAP"); }

void TVelkorServer::UpdateResource(WStr, WStr) { NotSupported("UpdateResource"); }

std::string TVelkorServer::RequestAutoUpdaterLocal(WStr, WStr, WStr, WStr, WStr, int, int) {
    NotSupported("RequestAutoUpdaterLocal");
}

// ---- registration ---------------------------------------------------------------------------

namespace {

template <class T>
TComObjectFactory FactoryOf() {
    return [] { return TInterfacePtr(std::make_shared<T>()); };
}

}  // namespace

void RegisterVelkorServer() {
    RegisterComClass(CLASS_zebVelkor, FactoryOf<TVelkorServer>());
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
