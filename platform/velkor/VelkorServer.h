/*
 * Joins interface objects to plain structures of values. A settings object holds its values
 * through a shared pointer; its setters write straight into them, and TVelkorServer reads them
 * when an operation runs, so callers set properties first and call the operation afterwards.
 * TVelkorServer hands out the settings objects it owns, not copies, and keeps certificates and
 * connections between calls. TVelkorGovUtils stands apart from it, with its state behind fCore.
 * Both main classes derive from an "Unsupported" base, override the methods they implement and
 * raise events through their own sinks.
 */
#pragma once
// The server's classes: the main object (signing, SOAP, certificates, e-mail, downloads,
// reports, configuration) with the settings objects that live inside it, the utility object
// (logs, XML, schemas, files, encodings), and the registration of every class under its
// class id, made when the server library is loaded.
#include <map>
#include <memory>
#include <string>

#include "binding/NFeVelkor_TLB.h"
#include "platform/velkor/VelkorReportEngine.h"
#include "platform/velkor/VelkorUnsupported.h"
#include "platform/velkor/VelkorSettings.h"

namespace zeb::velkor {

// The version text the main object reports.
inline constexpr char kServerVersion[] = "5.0.0.0";

// ---- settings objects ---------------------------------------------------------------------
// A property read and written straight from the settings values.
#define VELKOR_FIELD(T, Name, Field)                            \
    T Name() override { return fData->Field; }                  \
    void Set##Name(TArg<T> value) override { fData->Field = value; }

// Settings values shared with the object that reads them.
template <class Values>
class TSettingsObject {
public:
    // With no argument the object gets values of its own; given a pointer, it becomes a second
    // view of values owned elsewhere, as the invoke options are. The pointer must not be null,
    // because Data() and the properties dereference it unchecked.
    explicit TSettingsObject(std::shared_ptr<Values> data = std::make_shared<Values>())
        : fData(std::move(data)) {}
    // Gives the live values: what is written through the reference is seen by the properties, and
    // the other way round. Code that needs fixed values for a whole operation takes a copy, as
    // RunReport does.
    Values& Data() { return *fData; }
    const Values& Data() const { return *fData; }

protected:
    std::shared_ptr<Values> fData;
};

// Selects the certificate for signing and for the certificate operations of the main object. The
// HTTP settings have a selection of their own, so choosing a certificate here does not choose one
// for SOAP posts.
class TVelkorSignerSettings : public ISignerSettings, public TSettingsObject<TSignerSettingsData> {
public:
    using TSettingsObject::TSettingsObject;
    // Each entry makes a getter and a setter: an entry named IdTag gives IdTag() and SetIdTag().
    // The last argument is pasted behind fData->, so it may be a nested path such as
    // Certificate.Pincode. Setters store the value as given, without checking it.
    VELKOR_FIELD(std::string, AllowedElementsFile, AllowedElementsFile)
    VELKOR_FIELD(std::string, CertificateName, Certificate.CertificateName)
    VELKOR_FIELD(std::string, IdTag, IdTag)
    VELKOR_FIELD(std::string, XmlElement, XmlElement)
    VELKOR_FIELD(std::string, XPathParentNodeSign, XPathParentNodeSign)
    VELKOR_FIELD(int, AdditionalData, AdditionalData)
    VELKOR_FIELD(int, AllowedTransformations, AllowedTransformations)
    VELKOR_FIELD(std::string, Pincode, Certificate.Pincode)
    VELKOR_FIELD(int, CertificateType, Certificate.CertificateType)
    VELKOR_FIELD(std::string, CertificatePath, Certificate.CertificatePath)
    VELKOR_FIELD(std::string, CertificatePassword, Certificate.CertificatePassword)
};

// Read once at the start of a report action. A property set while the action runs counts from the
// next one on.
class TVelkorPrintSettings : public IPrintSettings, public TSettingsObject<TPrintSettingsData> {
public:
    using TSettingsObject::TSettingsObject;
    VELKOR_FIELD(std::string, RTMFile, RTMFile)
    VELKOR_FIELD(std::string, PrinterName, PrinterName)
    VELKOR_FIELD(std::string, SaveAs, SaveAs)
    VELKOR_FIELD(std::string, XML, XML)
    VELKOR_FIELD(std::string, Params, Params)
    VELKOR_FIELD(int, Copies, Copies)
    VELKOR_FIELD(std::string, DataSources, DataSources)
    VELKOR_FIELD(int, ReportFormat, ReportFormat)
    VELKOR_FIELD(std::string, Logo, Logo)
    VELKOR_FIELD(int, ReportDuplex, ReportDuplex)
};

// Used in two ways: created on its own by the registered factory, with separate values, or by
// TVelkorHttpSettings over the values inside the HTTP data.
class TVelkorInvokeOptions : public IInvokeOptions, public TSettingsObject<TInvokeOptionsData> {
public:
    using TSettingsObject::TSettingsObject;
    // IgnoreInvalidCerts here and IgnoreInvalidCertificates in the HTTP settings are separate
    // fields; setting one does not change the other.
    VELKOR_FIELD(bool, NoValueForEmptySOAPAction, NoValueForEmptySOAPAction)
    VELKOR_FIELD(bool, IgnoreInvalidCerts, IgnoreInvalidCerts)
    VELKOR_FIELD(bool, NoSOAPActionHeader, NoSOAPActionHeader)
    VELKOR_FIELD(bool, AutoCheckAccessPointViaUDDI, AutoCheckAccessPointViaUDDI)
};

// LastResponse has no setter: PostSOAP writes it through Data(). The CAFile and CAPath values have
// no property here either; they are set through Configure on the main object.
class TVelkorHttpSettings : public IHttpSettings, public TSettingsObject<THttpSettingsData> {
public:
    // Written out instead of inherited, because the invoke options must be built over the data
    // once the base holds it.
    explicit TVelkorHttpSettings(std::shared_ptr<THttpSettingsData> data =
                                     std::make_shared<THttpSettingsData>());
    VELKOR_FIELD(std::string, ContentTypeUTF8, ContentTypeUTF8)
    std::string LastResponse() override { return fData->LastResponse; }
    VELKOR_FIELD(int, Timeout, Timeout)
    VELKOR_FIELD(bool, RemoveBOM, RemoveBOM)
    VELKOR_FIELD(bool, IgnoreInvalidCertificates, IgnoreInvalidCertificates)
    VELKOR_FIELD(std::string, CertificateName, Certificate.CertificateName)
    std::shared_ptr<IInvokeOptions> InvokeOptions() override { return fInvokeOptions; }
    VELKOR_FIELD(std::string, Pincode, Certificate.Pincode)
    VELKOR_FIELD(bool, Retry, Retry)
    VELKOR_FIELD(std::string, Proxy, Proxy)
    VELKOR_FIELD(std::string, ProxyUser, ProxyUser)
    VELKOR_FIELD(std::string, ProxyPassword, ProxyPassword)
    VELKOR_FIELD(bool, SecuredConnection, SecuredConnection)
    VELKOR_FIELD(int, CertificateType, Certificate.CertificateType)
    VELKOR_FIELD(std::string, CertificatePath, Certificate.CertificatePath)
    VELKOR_FIELD(std::string, CertificatePassword, Certificate.CertificatePassword)
    VELKOR_FIELD(std::string, Encoding, Encoding)

private:
    // InvokeOptions() returns this same object each time, so an option set through it lands in the
    // HTTP values that the next post receives.
    std::shared_ptr<TVelkorInvokeOptions> fInvokeOptions;  // its values live in fData
};

// Nickname can be read but not set through this class. The values also hold a CAFile, which
// Configure fills along with the one for HTTP.
class TVelkorEmailSettings : public IEmailSettings, public TSettingsObject<TEmailSettingsData> {
public:
    using TSettingsObject::TSettingsObject;
    VELKOR_FIELD(std::string, Server, Server)
    VELKOR_FIELD(bool, Authentication, Authentication)
    VELKOR_FIELD(std::string, SenderEmail, SenderEmail)
    VELKOR_FIELD(std::string, Subject, Subject)
    VELKOR_FIELD(std::string, Message, Message)
    VELKOR_FIELD(std::string, Login, Login)
    VELKOR_FIELD(std::string, Password, Password)
    VELKOR_FIELD(int, Port, Port)
    VELKOR_FIELD(int, Timeout, Timeout)
    std::string Nickname() override { return fData->Nickname; }
    VELKOR_FIELD(bool, isContentHTML, isContentHTML)
    VELKOR_FIELD(std::string, CC, CC)
    VELKOR_FIELD(std::string, BCC, BCC)
    VELKOR_FIELD(bool, UseSecureBlackBox, UseSecureBlackBox)
    VELKOR_FIELD(int, QtdeTentativasEmail, QtdeTentativasEmail)
    VELKOR_FIELD(int, UseTLS, UseTLS)
};

// ---- the main object ----------------------------------------------------------------------
class TXmlSigner;
// Only declared here, so users of this header need not include their definitions. For the
// unique_ptr members this means that constructors and destructors have to be defined in a source
// file that knows the complete types.
class TCertificateCache;
class TConnectionPool;
// A declaration is enough even though Store() returns this type by value; the complete type is
// needed just where that method is defined or called.
class TCertificateStore;
class TGovUtilsCore;

// The methods take no lock of their own, and several change shared state: PostSOAP writes
// LastResponse, Configure writes options and settings. Calls on one object from several threads
// therefore have to be serialised by the caller.
class TVelkorServer : public TzebVelkorUnsupported, public IEventSource {
public:
    TVelkorServer();
    ~TVelkorServer() override;

    // The number returned identifies the connection and is what Unadvise expects.
    int Advise(const std::string& eventIid, IEventSink* sink) override;
    void Unadvise(int cookie) override;

    std::string SignXmlById(WStr aXml, WStr aId) override;
    // This and the next three getters return the object in use, so a change made through the
    // result applies to later operations. Shared ownership lets a caller keep it beyond the life
    // of the server object.
    std::shared_ptr<ISignerSettings> SignerSettings() override { return fSigner; }
    std::shared_ptr<IPrintSettings> PrintSettings() override { return fPrint; }
    std::shared_ptr<IHttpSettings> HttpSettings() override { return fHttp; }
    std::shared_ptr<IEmailSettings> EmailSettings() override { return fEmail; }
    void SendEmail(WStr aEmailAddress, WStr aAttachments) override;
    TStringList ListCertificates() override;
    // The reply is returned and also left in the HTTP settings. When the call throws, LastResponse
    // is empty.
    std::string PostSOAP(WStr aURL, WStr aContent, WStr aSoapAction, WStr aResultTag,
                         WStr aTargetNamespace) override;
    TDateTime CertificateExpiration() override;
    // Raises OnCheckCertificate with the name that the store reports. The certificate is the one
    // selected in the signer settings.
    void CheckCertificate() override;
    // The report engine's actions on a snapshot of the print settings; OnAfterLoadDataReport
    // fires once per action, after the data is read.
    void PrintReport() override;
    void PreviewReport() override;
    void EditReport() override;
    void ExportReport() override;
    // Also drops the cached certificates and kept connections, so the next signature or post has
    // to open them again.
    bool RemoveCertificate(WStr aName) override;
    TStringList ListCertificatesWithSerial() override;
    std::string Componente() override { return fComponente; }
    void SetComponente(WStr value) override { fComponente = value; }
    std::string CertificateHash() override { return fCertificateHash; }
    void SetCertificateHash(WStr value) override { fCertificateHash = value; }
    void UpdateResource(WStr aUrlResource, WStr aResourceFilename) override;
    TDateTime CertificateValidFrom() override;
    bool DiagnosticMode() override { return fDiagnosticMode; }
    void SetDiagnosticMode(bool value) override { fDiagnosticMode = value; }
    std::string Version() override { return kServerVersion; }
    // Returns the value it was given, not the previous one. An empty name raises an error; an
    // unknown one is stored.
    std::string Configure(WStr aPropertyName, WStr aValue) override;
    std::string RequestAutoUpdaterLocal(WStr aVersao, WStr aDocumento, WStr aContent,
                                        WStr aMethod, WStr aURL, int aTimeout,
                                        int aPid) override;
    std::string CertificateNameByPath(WStr aPath, WStr aPassword) override;
    void VerifyXmlSignatures(WStr aXml) override;

    // A named option set through Configure ("" when never set).
    std::string Option(const std::string& name) const;

private:
    using TReportAction = void (IReportEngine::*)(const TPrintSettingsData&, const TReportEvents&);
    // Takes a pointer to one of the engine's methods, all of which have the signature above, so
    // engine choice, snapshot and event are handled in one place.
    void RunReport(TReportAction action);
    TCertificateStore Store() const;
    void Fire(int dispId, const TEventArgs& args) { fEvents.Fire(dispId, args); }

    std::shared_ptr<TVelkorSignerSettings> fSigner;
    std::shared_ptr<TVelkorPrintSettings> fPrint;
    std::shared_ptr<TVelkorHttpSettings> fHttp;
    std::shared_ptr<TVelkorEmailSettings> fEmail;
    // Must stay declared before fXmlSigner, which receives a raw pointer to it: members are built
    // in this order and destroyed in reverse, so the cache exists for as long as the signer does.
    std::unique_ptr<TCertificateCache> fCertificates;  // the opened certificate, kept
    std::unique_ptr<TXmlSigner> fXmlSigner;            // signs with fCertificates
    std::unique_ptr<TConnectionPool> fConnections;     // kept SOAP connections
    // Set in the constructor and used when no engine is scoped, so a report action has an engine
    // to call in either case.
    std::shared_ptr<IReportEngine> fReportEngine;  // the built-in one, unless scoped
    // Configure and Option() both normalise names before using this map; an entry added under
    // another spelling would not be found.
    std::map<std::string, std::string> fOptions;  // by upper-case name
    std::string fComponente;
    std::string fCertificateHash;
    bool fDiagnosticMode = false;
    TEventSinks fEvents{DIID_IzebVelkorEvents};
};

// ---- the utility object -------------------------------------------------------------------
class TVelkorGovUtils : public TzebGovUtilsUnsupported, public IEventSource {
public:
    // Connects the core's log callbacks to this object's event sinks. The callbacks hold this
    // object's address, so it has to stay in place for its whole life.
    TVelkorGovUtils();
    ~TVelkorGovUtils() override;

    int Advise(const std::string& eventIid, IEventSink* sink) override;
    void Unadvise(int cookie) override;

    void Log(WStr aContent, WStr aSufix, WStr aId, WStr aFilename, WStr aLogFolder) override;
    std::string GetLogFileName(WStr aSufix, WStr aId) override;
    std::string GetValueTag(WStr aTag, WStr aXml, WStr aParentTag, int aIndex) override;
    TDateTime XsdDateTimeToDateTime(WStr aXsdDateTime) override;
    std::string ExpandPath(WStr aPath) override;
    // The value comes back in aValue, which is emptied first; the result tells whether the query
    // selected something.
    bool XPathSelectSingleNode(WStr aXml, WStr aXpath, std::string& aValue, WStr aNamespace,
                               bool aTextContent) override;
    std::string ValidateSchemaByDirectory(WStr aXml, WStr aSchemaDirectory) override;
    std::string ValidateSchema(WStr aXml, WStr aURI, WStr aXsdFileName) override;
    // The list is replaced, not extended.
    bool XPathSelectNodes(WStr aXml, WStr aXpath, TStringList& aNodesXml, WStr aNamespace,
                          bool aTextContent) override;
    std::string GetActualDir() override;
    std::string DynamicRemoveAccents(WStr aText, WStr aCharacters) override;
    std::string RemoveBOM(WStr aXml) override;
    std::string RemoveAccents(WStr aText) override;
    std::string Czro(WStr aText, int aLength) override;
    std::string Escape(WStr aXml) override;
    std::string Unescape(WStr aXml) override;
    bool IsValidXml(WStr aXml) override;
    std::string GetValueParam(WStr aParams, WStr aParamName) override;
    std::string LoadFromFile(WStr aFilename) override;
    void SaveToFile(WStr aContent, WStr aFilename) override;
    std::string GetNodeBaseName(WStr aXml) override;
    void AppendToFile(WStr aContent, WStr aFilename) override;
    std::string FixSlash(WStr aPath) override;
    std::string GetNodeNamespaceURI(WStr aXml) override;
    bool ValidateCPF(WStr aCPF) override;
    bool ValidateCNPJ(WStr aCNPJ) override;
    std::string DecompressBase64Gz(WStr aSource, bool aUseBase64, WStr aSaveAs) override;
    std::string GetSpecialDirectories(int aFolder) override;
    std::string GetXMLAttributeByIndex(WStr aXml, WStr aNamespace, int aIndex) override;
    // The result differs at each call, so two protected texts cannot be compared to find out
    // whether their contents are equal; decrypt them first.
    std::string Encrypt(WStr aValue) override;
    // Text without the prefix passes through, so settings stored in plain form can be read with
    // the same call.
    std::string Decrypt(WStr aValue) override;
    std::string ValidatorErrors() override;
    std::string GetTempDir() override;
    TStringList ParseString(WStr aDelimitedText, WStr aDelimiter) override;
    std::string GZipString(WStr aText) override;
    std::string UnGZipString(WStr aText) override;
    std::string EncodeBase64(WStr aText) override;
    std::string DecodeBase64(WStr aText) override;
    std::string HashSha1(WStr aText) override;
    std::string GetXMLNamespace(WStr aXml) override;
    // Does the same as LoadFromFile, errors included.
    std::string LoadFromFileCached(WStr aFilename) override;
    bool SaveLogToFile() override;
    void SetSaveLogToFile(bool value) override;
    void PreAddXPathCache(WStr aXml) override;
    void RemovePreAddedXPathCache(WStr aXml) override;
    std::string LoadFromFileUTF8(WStr aFilename) override;
    void SaveToFileUtf8(WStr aContent, WStr aFilename) override;
    void InstallCertificate(WStr aFilename, WStr aPassword) override;
    std::string HashSha1Base64(WStr aString) override;
    std::string CompressBase64Gz(WStr aText) override;
    std::string ReplaceAmpersandToEntity(WStr aValue) override;

private:
    // Holds what has to last between calls, such as the log switch and the validator's errors.
    // Operations that need no such state go to free functions instead.
    std::unique_ptr<TGovUtilsCore> fCore;  // the capabilities' state
    TEventSinks fEvents{DIID_IGovUtilsEvents};
};

// Registers every class of the server under its class id (done once when the library is
// loaded; callable again, e.g. after a test unregistered a class).
void RegisterVelkorServer();

}  // namespace zeb::velkor
