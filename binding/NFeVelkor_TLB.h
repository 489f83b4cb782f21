/*
 * Generates an abstract C++ interface and a binding class from one member table per interface, and
 * adds a factory for each server class. A table is a macro that receives four row macros: the
 * ZEB_INTF_ set turns its rows into pure virtual functions, the ZEB_WRAP_ set into wrappers that
 * hand a lambda to Call. A caller either constructs a binding class and uses its wrappers, or asks
 * a TCoClass alias for the interface itself. Event members and the emptying of out arguments
 * belong to the binding classes alone. A binding object knows its server class through
 * fServerData, which its constructor fills before a wrapper can run.
 */
#pragma once
// Typed binding to the outside server's type library NFeVelkor: the class and interface
// ids, the server's interfaces, one binding class and one class factory per server class.
//
// A binding object contacts no server when it is created; its first operation creates the
// server object by class id. Each operation forwards to the server object and raises
// EServerError with the server's text and code when the call fails. Events of the server
// object reach the binding object's std::function members by dispatch id.
//
// The member tables below list every operation and property in the interface's order;
// the same table declares the interface and its binding wrappers, so the two cannot differ.
#include <memory>
#include <string>
#include <type_traits>

#include "platform/objects/zebOleServer.h"
#include "platform/runtime/zebClasses.h"
#include "platform/runtime/zebDateUtils.h"

namespace zeb {

// ---- ids ---------------------------------------------------------------------------------
inline constexpr char LIBID_NFeVelkor[] = "{290C5094-F6B2-427D-8386-5EBB57DB261B}";

// The part after IID_ has to equal the interface's class name, because ZEB_BINDING_CLASS pastes
// the constant's name together: IID_##Intf with Intf = IzebVelkor gives IID_IzebVelkor. If an
// interface is renamed without its constant, the binding class no longer compiles.
inline constexpr char IID_IzebVelkor[] = "{1CC1BF72-D1EF-4E38-B6E1-FE7E0E61CD43}";
// Event interface ids are handed to ZEB_BINDING_CLASS explicitly as EventIid and not pasted from a
// name, so the macros depend on no naming rule here: the one for TzebGovUtils is
// DIID_IGovUtilsEvents, without the "zeb" of IID_IzebGovUtils. The compiler cannot notice two
// swapped ids, since both are plain character arrays.
inline constexpr char DIID_IzebVelkorEvents[] = "{627DC302-503F-4854-8CB6-B82B171646EE}";
inline constexpr char IID_IzebGovUtils[] = "{47216E49-4D4D-466A-8CA2-F1B083BADB19}";
inline constexpr char DIID_IGovUtilsEvents[] = "{2AEE9E3A-16F0-400F-A877-0BC2DCD19FB4}";
// From here on the interfaces have no event counterpart. Their binding classes expand an empty
// ZEB_BINDING_EVENTS_ macro and so declare neither an InvokeEvent override nor std::function
// members.
inline constexpr char IID_ISignerSettings[] = "{1806FCE0-1311-4437-915C-12EE77A83A68}";
inline constexpr char IID_IPrintSettings[] = "{C3921F41-EB46-45B9-AF48-8C94172736ED}";
inline constexpr char IID_IHttpSettings[] = "{D472E89E-2251-4D30-9F35-8DB96C72AC4A}";
inline constexpr char IID_IEmailSettings[] = "{87CFA735-89A3-433F-8A47-3811953BF38D}";
inline constexpr char IID_IInvokeOptions[] = "{97D54915-E904-4E25-8264-0B165DC9EA6F}";

// The class ids serve as template arguments of TCoClass, whose first parameter is a const char*. A
// string literal is not allowed there, but the address of a named array is. Being inline, each
// array has one address in the whole program, so TCoClass<CLASS_zebVelkor, IzebVelkor> is the same
// type in every source file that includes this header.
inline constexpr char CLASS_zebVelkor[] = "{B223263A-021F-419C-B305-D139D4459E2C}";
inline constexpr char CLASS_zebGovUtils[] = "{8A479F14-999C-4C55-9E77-55250BB95819}";
inline constexpr char CLASS_SignerSettings[] = "{771ED8EA-3034-4991-A2D5-6B09BB5FBEBB}";
inline constexpr char CLASS_PrintSettings[] = "{3B19FCA9-75E4-4E7B-B0D0-090633F2BCB3}";
inline constexpr char CLASS_HttpSettings[] = "{70BDA342-FA13-4D43-AAEA-BF54CB776C6B}";
inline constexpr char CLASS_EmailSettings[] = "{5D9CCAB0-59CC-44A2-9592-9E1B3815ACE3}";
inline constexpr char CLASS_InvokeOptions[] = "{4D7E7FB3-6D77-4C49-8334-C6BE4DB1820C}";

// Goes into the last field of fServerData for each binding class, because they all describe the
// same type library. The TCoClass factories do not use it: they create by class id alone.
inline constexpr int kNFeVelkorVersion = 500;

// Dispatch ids of the event interfaces.
enum TzebVelkorEventsDispId {
    // These numbers arrive from the server as the dispId argument of InvokeEvent, so they have to
    // stay equal to the ids of its event interface. Renumbering them still compiles, but an event
    // would then reach the wrong member or none.
    DISPID_zebVelkor_OnProgress = 201,
    // The value is spelled out because the ids have a gap. After 201 an enumerator without a value
    // would become 202, and a log event that arrives as 205 would match nothing.
    DISPID_zebVelkor_OnLog = 205,
    DISPID_zebVelkor_OnAfterLoadDataReport = 206,
    DISPID_zebVelkor_OnCheckCertificate = 207,
};
// These ids are separate from TzebVelkorEventsDispId and overlap with it: 201 is OnLog here but
// OnProgress there. A number therefore means something only together with the class whose
// InvokeEvent receives it, and the two enumerations must not be merged or compared with each
// other.
enum TGovUtilsEventsDispId {
    DISPID_GovUtils_OnLog = 201,
    // Carries the same three texts as OnLog plus the logged content as a fourth. TzebCle listens
    // to this one and passes all four texts on to its host.
    DISPID_GovUtils_OnLogContent = 202,
};

// A setter's argument: scalars by value, texts and the rest by reference.
template <class T>
using TArg = std::conditional_t<std::is_scalar_v<T>, T, const T&>;
using WStr = const std::string&;

// Empties an out argument before the call, so that a failed call leaves nothing of an earlier one.
inline void ClearOut(std::string& aOut) { aOut.clear(); }
// There is one overload for each out type the tables use: std::string for XPathSelectSingleNode,
// TStringList for XPathSelectNodes. An OUT row with another type needs its own overload before
// ZEB_WRAP_OUT compiles for it. Because the clearing happens before the server reads its inputs,
// and texts are passed by reference, a caller must not pass the same string as input and as out
// argument: the server would receive it already emptied.
inline void ClearOut(TStringList& aOut) { aOut.Clear(); }

// The tables return these interfaces only inside std::shared_ptr, and a function returning
// std::shared_ptr<T> can be declared while T is still incomplete. These declarations are thus
// enough for the table rows, whichever order the interfaces are generated in further down.
class ISignerSettings;
class IPrintSettings;
class IHttpSettings;
class IEmailSettings;
class IInvokeOptions;

// ---- member tables -----------------------------------------------------------------------
// OP(result, name, (parameters), (arguments))   an operation
// OUT(result, name, (parameters), (arguments), out)  an operation with an out argument,
//                                               cleared before the call
// RW(type, name)                                a property: name() and Set<name>(value)
// RO(type, name)                                a read-only property

#define ZEB_ISIGNERSETTINGS_MEMBERS(OP, OUT, RW, RO) \
    RW(std::string, AllowedElementsFile)             \
    RW(std::string, CertificateName)                 \
    RW(std::string, IdTag)                           \
    RW(std::string, XmlElement)                      \
    RW(std::string, XPathParentNodeSign)             \
    RW(int, AdditionalData)                          \
    RW(int, AllowedTransformations)                  \
    RW(std::string, Pincode)                         \
    RW(int, CertificateType)                         \
    RW(std::string, CertificatePath)                 \
    RW(std::string, CertificatePassword)

// Each row yields code twice. RW(int, Copies) becomes the pure virtuals "int Copies()" and "void
// SetCopies(int value)" in IPrintSettings, and two wrappers of the same signatures in
// TPrintSettings. RW(std::string, Logo) differs only in the setter, which takes a const
// std::string& through TArg. The settings tables accept OP and OUT without having such rows,
// because ZEB_INTERFACE and ZEB_BINDING_CLASS pass the same four macros to every table.
#define ZEB_IPRINTSETTINGS_MEMBERS(OP, OUT, RW, RO) \
    RW(std::string, RTMFile)                        \
    RW(std::string, PrinterName)                    \
    RW(std::string, SaveAs)                         \
    RW(std::string, XML)                            \
    RW(std::string, Params)                         \
    RW(int, Copies)                                 \
    RW(std::string, DataSources)                    \
    RW(int, ReportFormat)                           \
    RW(std::string, Logo)                           \
    RW(int, ReportDuplex)

// These options are reached through IHttpSettings::InvokeOptions. That property is read-only, so
// the options object cannot be replaced, yet its flags can still be written through the returned
// pointer. IgnoreInvalidCerts here and IgnoreInvalidCertificates of IHttpSettings are two separate
// flags: TzebCle::PushSettings writes the one in IHttpSettings and does not touch this one.
#define ZEB_IINVOKEOPTIONS_MEMBERS(OP, OUT, RW, RO) \
    RW(bool, NoValueForEmptySOAPAction)             \
    RW(bool, IgnoreInvalidCerts)                    \
    RW(bool, NoSOAPActionHeader)                    \
    RW(bool, AutoCheckAccessPointViaUDDI)

// The certificate name, type, path, password and PIN exist here and again in ISignerSettings. They
// are properties of two different interfaces, so a caller that wants the same certificate for
// transport and for signing has to set it on both, as TzebCle::PushSettings does with name, type
// and PIN. LastResponse and InvokeOptions get no setter.
#define ZEB_IHTTPSETTINGS_MEMBERS(OP, OUT, RW, RO)        \
    RW(std::string, ContentTypeUTF8)                      \
    RO(std::string, LastResponse)                         \
    RW(int, Timeout)                                      \
    RW(bool, RemoveBOM)                                   \
    RW(bool, IgnoreInvalidCertificates)                   \
    RW(std::string, CertificateName)                      \
    RO(std::shared_ptr<IInvokeOptions>, InvokeOptions)    \
    RW(std::string, Pincode)                              \
    RW(bool, Retry)                                       \
    RW(std::string, Proxy)                                \
    RW(std::string, ProxyUser)                            \
    RW(std::string, ProxyPassword)                        \
    RW(bool, SecuredConnection)                           \
    RW(int, CertificateType)                              \
    RW(std::string, CertificatePath)                      \
    RW(std::string, CertificatePassword)                  \
    RW(std::string, Encoding)

// Set is pasted in front of the row's name exactly as written, so isContentHTML gets the setter
// SetisContentHTML, with a lower-case i. Rows must not carry // comments: the backslash joins the
// lines before comments are removed, so such a comment would swallow all rows below it. Each line
// but the last needs its backslash, otherwise the table ends there and the remaining rows stand as
// stray code.
#define ZEB_IEMAILSETTINGS_MEMBERS(OP, OUT, RW, RO) \
    RW(std::string, Server)                         \
    RW(bool, Authentication)                        \
    RW(std::string, SenderEmail)                    \
    RW(std::string, Subject)                        \
    RW(std::string, Message)                        \
    RW(std::string, Login)                          \
    RW(std::string, Password)                       \
    RW(int, Port)                                   \
    RW(int, Timeout)                                \
    RO(std::string, Nickname)                       \
    RW(bool, isContentHTML)                         \
    RW(std::string, CC)                             \
    RW(std::string, BCC)                            \
    RW(bool, UseSecureBlackBox)                     \
    RW(int, QtdeTentativasEmail)                    \
    RW(int, UseTLS)

// The last member, VerifyXmlSignatures, is this server's own addition: it raises when any
// XML signature of the document does not verify against the certificate it carries.
#define ZEB_IZEBVELKOR_MEMBERS(OP, OUT, RW, RO)                                                  \
    OP(std::string, SignXmlById, (WStr aXml, WStr aId), (aXml, aId))                              \
    RO(std::shared_ptr<ISignerSettings>, SignerSettings)                                          \
    RO(std::shared_ptr<IPrintSettings>, PrintSettings)                                            \
    RO(std::shared_ptr<IHttpSettings>, HttpSettings)                                              \
    OP(std::string, SignXml, (WStr aXml), (aXml))                                                 \
    RO(std::shared_ptr<IEmailSettings>, EmailSettings)                                            \
    OP(std::string, SignXmlNfse, (WStr aXml, WStr aId), (aXml, aId))                              \
    OP(std::string, SignMessage, (WStr aMessage), (aMessage))                                     \
    OP(void, SendEmail, (WStr aEmailAddress, WStr aAttachments), (aEmailAddress, aAttachments))   \
    OP(TStringList, ListCertificates, (), ())                                                     \
    OP(std::string, PostSOAP,                                                                     \
       (WStr aURL, WStr aContent, WStr aSoapAction, WStr aResultTag, WStr aTargetNamespace),      \
       (aURL, aContent, aSoapAction, aResultTag, aTargetNamespace))                               \
    OP(TDateTime, CertificateExpiration, (), ())                                                  \
    OP(void, CheckCertificate, (), ())                                                            \
    OP(void, PrintReport, (), ())                                                                 \
    OP(void, PreviewReport, (), ())                                                               \
    OP(void, EditReport, (), ())                                                                  \
    OP(void, ExportReport, (), ())                                                                \
    OP(bool, RemoveCertificate, (WStr aName), (aName))                                            \
    OP(TStringList, ListCertificatesWithSerial, (), ())                                           \
    RW(std::string, Componente)                                                                   \
    OP(std::string, SignMessageSAT, (WStr aMessage), (aMessage))                                  \
    RW(std::string, CertificateHash)                                                              \
    OP(std::string, SignXmlByIdSHA256, (WStr aXml, WStr aId), (aXml, aId))                        \
    OP(void, TelemetryPageView, (WStr aPage, WStr aTitle), (aPage, aTitle))                       \
    OP(void, TelemetryEvent, (WStr aCategory, WStr aAction, WStr aLabel, int aValue),             \
       (aCategory, aAction, aLabel, aValue))                                                      \
    OP(void, TelemetryPing, (), ())                                                               \
    OP(void, TelemetryTiming, (WStr aCategory, WStr aVariable, int aTime, WStr aLabel),           \
       (aCategory, aVariable, aTime, aLabel))                                                     \
    OP(void, TelemetryCommunicationResult, (WStr aOperation, WStr aUF, WStr aResult),             \
       (aOperation, aUF, aResult))                                                                \
    OP(void, TelemetryException, (WStr aDescription, bool aFatal), (aDescription, aFatal))        \
    OP(void, TelemetryCommunicationResultXpath,                                                   \
       (WStr aOperation, WStr aUF, WStr aXml, WStr aXpath), (aOperation, aUF, aXml, aXpath))      \
    OP(void, UpdateResource, (WStr aUrlResource, WStr aResourceFilename),                         \
       (aUrlResource, aResourceFilename))                                                         \
    OP(void, TelemetryGenericHit, (WStr aParams), (aParams))                                      \
    OP(TDateTime, CertificateValidFrom, (), ())                                                   \
    OP(void, TelemetrySystemMachine, (WStr aInfo), (aInfo))                                       \
    OP(void, TelemetryDataBaseInfo, (WStr aInfo), (aInfo))                                        \
    OP(void, TelemetryTimingObs,                                                                  \
       (WStr aCategory, WStr aVariable, int aTime, WStr aLabel, WStr aObs),                       \
       (aCategory, aVariable, aTime, aLabel, aObs))                                               \
    RW(bool, DiagnosticMode)                                                                      \
    RO(std::string, Version)                                                                      \
    OP(std::string, SignMessageRsaSha1Base64, (WStr aMessage), (aMessage))                        \
    OP(std::string, Configure, (WStr aPropertyName, WStr aValue), (aPropertyName, aValue))        \
    OP(std::string, RequestAutoUpdaterLocal,                                                      \
       (WStr aVersao, WStr aDocumento, WStr aContent, WStr aMethod, WStr aURL, int aTimeout,      \
        int aPid),                                                                                \
       (aVersao, aDocumento, aContent, aMethod, aURL, aTimeout, aPid))                            \
    OP(std::string, CertificateNameByPath, (WStr aPath, WStr aPassword), (aPath, aPassword))   \
    OP(void, VerifyXmlSignatures, (WStr aXml), (aXml))

// The second bracket of a row has to repeat the parameters of the first in the same order, because
// the wrapper passes it unchanged to the server's interface. The compiler catches a missing
// argument, but not two swapped texts: the five arguments of Log are all WStr. The two OUT rows
// return bool and deliver their result through the reference named in the last field, which must
// be one of the row's own parameters. ValidatorErrors is a property to read after a schema
// validation has raised, as TzebCle::ValidarXmlCLe does.
#define ZEB_IZEBGOVUTILS_MEMBERS(OP, OUT, RW, RO)                                                 \
    OP(void, Log, (WStr aContent, WStr aSufix, WStr aId, WStr aFilename, WStr aLogFolder),        \
       (aContent, aSufix, aId, aFilename, aLogFolder))                                            \
    OP(std::string, GetLogFileName, (WStr aSufix, WStr aId), (aSufix, aId))                       \
    OP(std::string, GetValueTag, (WStr aTag, WStr aXml, WStr aParentTag, int aIndex),             \
       (aTag, aXml, aParentTag, aIndex))                                                          \
    OP(bool, IsNumber, (WStr aValue), (aValue))                                                   \
    OP(TDateTime, XsdDateTimeToDateTime, (WStr aXsdDateTime), (aXsdDateTime))                     \
    OP(std::string, ExpandPath, (WStr aPath), (aPath))                                            \
    OUT(bool, XPathSelectSingleNode,                                                              \
        (WStr aXml, WStr aXpath, std::string & aValue, WStr aNamespace, bool aTextContent),       \
        (aXml, aXpath, aValue, aNamespace, aTextContent), aValue)                                 \
    OP(std::string, ValidateSchemaByDirectory, (WStr aXml, WStr aSchemaDirectory),                \
       (aXml, aSchemaDirectory))                                                                  \
    OP(std::string, ValidateSchema, (WStr aXml, WStr aURI, WStr aXsdFileName),                    \
       (aXml, aURI, aXsdFileName))                                                                \
    OUT(bool, XPathSelectNodes,                                                                   \
        (WStr aXml, WStr aXpath, TStringList & aNodesXml, WStr aNamespace, bool aTextContent),    \
        (aXml, aXpath, aNodesXml, aNamespace, aTextContent), aNodesXml)                           \
    OP(std::string, GetActualDir, (), ())                                                         \
    OP(std::string, DynamicRemoveAccents, (WStr aText, WStr aCharacters), (aText, aCharacters))   \
    OP(bool, ValidateTimeZone, (WStr aTimeZone), (aTimeZone))                                     \
    OP(std::string, LoadLog, (WStr aSufix, WStr aId, WStr aLogFolder), (aSufix, aId, aLogFolder)) \
    OP(std::string, RemoveBOM, (WStr aXml), (aXml))                                               \
    OP(std::string, RemoveAccents, (WStr aText), (aText))                                         \
    OP(bool, CompareDigValLogs, (WStr aXml1, WStr aXml2), (aXml1, aXml2))                         \
    OP(std::string, Czro, (WStr aText, int aLength), (aText, aLength))                            \
    OP(std::string, FormatEventDate, (TDateTime aDate, WStr aTimeZone), (aDate, aTimeZone))       \
    OP(std::string, CleanXml, (WStr aXml), (aXml))                                                \
    OP(std::string, Escape, (WStr aXml), (aXml))                                                  \
    OP(std::string, Unescape, (WStr aXml), (aXml))                                                \
    OP(std::string, CompressXml, (WStr aXml), (aXml))                                             \
    OP(bool, IsValidXml, (WStr aXml), (aXml))                                                     \
    OP(std::string, GetValueParam, (WStr aParams, WStr aParamName), (aParams, aParamName))        \
    OP(std::string, LoadFromFile, (WStr aFilename), (aFilename))                                  \
    OP(void, SaveToFile, (WStr aContent, WStr aFilename), (aContent, aFilename))                  \
    OP(std::string, ReformatXML, (WStr aXml), (aXml))                                             \
    OP(std::string, GetNodeBaseName, (WStr aXml), (aXml))                                         \
    OP(void, AppendToFile, (WStr aContent, WStr aFilename), (aContent, aFilename))                \
    OP(std::string, FixSlash, (WStr aPath), (aPath))                                              \
    OP(std::string, GetNodeNamespaceURI, (WStr aXml), (aXml))                                     \
    OP(bool, ValidateCPF, (WStr aCPF), (aCPF))                                                    \
    OP(bool, ValidateCNPJ, (WStr aCNPJ), (aCNPJ))                                                 \
    OP(std::string, DecompressBase64Gz, (WStr aSource, bool aUseBase64, WStr aSaveAs),            \
       (aSource, aUseBase64, aSaveAs))                                                            \
    OP(std::string, GetSpecialDirectories, (int aFolder), (aFolder))                              \
    OP(std::string, GetXMLAttributeByIndex, (WStr aXml, WStr aNamespace, int aIndex),             \
       (aXml, aNamespace, aIndex))                                                                \
    OP(std::string, Encrypt, (WStr aValue), (aValue))                                             \
    OP(std::string, Decrypt, (WStr aValue), (aValue))                                             \
    OP(int, PosStr, (WStr aSubStr, WStr aStr), (aSubStr, aStr))                                   \
    RO(std::string, ValidatorErrors)                                                              \
    OP(std::string, GetTempDir, (), ())                                                           \
    OP(std::string, BrowseDialog, (WStr aTitle), (aTitle))                                        \
    OP(TStringList, ParseString, (WStr aDelimitedText, WStr aDelimiter),                          \
       (aDelimitedText, aDelimiter))                                                              \
    OP(std::string, GZipString, (WStr aText), (aText))                                            \
    OP(std::string, UnGZipString, (WStr aText), (aText))                                          \
    OP(std::string, EncodeBase64, (WStr aText), (aText))                                          \
    OP(std::string, DecodeBase64, (WStr aText), (aText))                                          \
    OP(std::string, HashSha1, (WStr aText), (aText))                                              \
    OP(std::string, GetXMLNamespace, (WStr aXml), (aXml))                                         \
    OP(std::string, LoadFromFileCached, (WStr aFilename), (aFilename))                            \
    OP(bool, isXmlUTF8, (WStr aXml), (aXml))                                                      \
    RW(bool, SaveLogToFile)                                                                       \
    OP(void, PreAddXPathCache, (WStr aXml), (aXml))                                               \
    OP(void, RemovePreAddedXPathCache, (WStr aXml), (aXml))                                       \
    OP(std::string, LoadFromFileUTF8, (WStr aFilename), (aFilename))                              \
    OP(std::string, DecodeBase64EmuladorSAT, (WStr aText), (aText))                               \
    OP(bool, RegexIsMatch, (WStr aText, WStr aPattern), (aText, aPattern))                        \
    OP(std::string, RegexMatch, (WStr aText, WStr aPattern), (aText, aPattern))                   \
    OP(std::string, RegexMatchInsensitive, (WStr aText, WStr aPattern), (aText, aPattern))        \
    OP(std::string, RegexMatchInsensitiveMultiline, (WStr aText, WStr aPattern),                  \
       (aText, aPattern))                                                                         \
    OP(bool, RegexIsMatchInsensitive, (WStr aText, WStr aPattern), (aText, aPattern))             \
    OP(void, SaveToFileUtf8, (WStr aContent, WStr aFilename), (aContent, aFilename))              \
    OP(void, InstallCertificate, (WStr aFilename, WStr aPassword), (aFilename, aPassword))        \
    OP(void, DownloadFile, (WStr aURL, WStr aFilename), (aURL, aFilename))                        \
    OP(void, UnZipFile, (WStr aZipFile, WStr aDestFolder), (aZipFile, aDestFolder))               \
    OP(std::string, HashSha1Base64, (WStr aString), (aString))                                    \
    OP(std::string, CompressBase64Gz, (WStr aText), (aText))                                      \
    OP(std::string, ReplaceAmpersandToEntity, (WStr aValue), (aValue))                            \
    OP(std::string, RegexReplace, (WStr aText, WStr aPattern, WStr aReplacement),                 \
       (aText, aPattern, aReplacement))

// ---- interfaces --------------------------------------------------------------------------
// Every member may raise EServerError with the server's text and code.
#define ZEB_INTF_OP(R, Name, Params, Args) virtual R Name Params = 0;
// Out is dropped here: the interface declares the function like any other operation, and the
// clearing is added only by ZEB_WRAP_OUT. Code that calls through an interface pointer, such as
// one from TCoClass::Create, gets no clearing from this header and should pass an empty out
// argument itself.
#define ZEB_INTF_OUT(R, Name, Params, Args, Out) virtual R Name Params = 0;
// One row gives a getter named like the property and a setter with Set in front. TArg picks the
// setter's parameter: for bool and int the value itself, for std::string a const reference. The
// getters are not const, so they cannot be called through a pointer or reference to a const
// interface.
#define ZEB_INTF_RW(T, Name)      \
    virtual T Name() = 0;         \
    virtual void Set##Name(TArg<T> value) = 0;
// Without a setter an attempt to assign the property fails at compile time. For the settings
// objects only the pointer is protected: HttpSettings()->SetTimeout(30) is still valid, because it
// changes the object behind the pointer.
#define ZEB_INTF_RO(T, Name) virtual T Name() = 0;
// TABLE is passed as a bare macro name and expands only here, where it is followed by its
// brackets. Inside the table the names OP, OUT, RW and RO then stand for the four ZEB_INTF_
// macros. The base is virtual, so that an object implementing several of these interfaces has a
// single IInterface part and its conversion to IInterface stays unambiguous.
#define ZEB_INTERFACE(Name, TABLE)                                               \
    class Name : public virtual IInterface {                                     \
    public:                                                                      \
        TABLE(ZEB_INTF_OP, ZEB_INTF_OUT, ZEB_INTF_RW, ZEB_INTF_RO)               \
    };

// This line turns the eleven RW rows of the table into 22 pure virtual functions. A row added to a
// table adds pure virtuals to the interface, so each class that implements the interface has to
// define them too, or it becomes abstract and can no longer be created. The binding class gets its
// wrappers from the same row and needs no edit.
ZEB_INTERFACE(ISignerSettings, ZEB_ISIGNERSETTINGS_MEMBERS)
ZEB_INTERFACE(IPrintSettings, ZEB_IPRINTSETTINGS_MEMBERS)
ZEB_INTERFACE(IInvokeOptions, ZEB_IINVOKEOPTIONS_MEMBERS)
ZEB_INTERFACE(IHttpSettings, ZEB_IHTTPSETTINGS_MEMBERS)
ZEB_INTERFACE(IEmailSettings, ZEB_IEMAILSETTINGS_MEMBERS)
ZEB_INTERFACE(IzebVelkor, ZEB_IZEBVELKOR_MEMBERS)
ZEB_INTERFACE(IzebGovUtils, ZEB_IZEBGOVUTILS_MEMBERS)

// ---- binding classes ---------------------------------------------------------------------
// Each member connects on first use, calls the server object and raises on failure.
#define ZEB_WRAP_OP(R, Name, Params, Args) \
    R Name Params { return this->Call([&](auto& i) -> R { return i.Name Args; }); }
#define ZEB_WRAP_OUT(R, Name, Params, Args, Out) \
    R Name Params {                              \
        ClearOut(Out);                           \
        return this->Call([&](auto& i) -> R { return i.Name Args; }); \
    }
#define ZEB_WRAP_RW(T, Name)                                                     \
    T Name() { return this->Call([](auto& i) -> T { return i.Name(); }); }       \
    void Set##Name(TArg<T> value) {                                              \
        this->Call([&](auto& i) { i.Set##Name(value); });                        \
    }
#define ZEB_WRAP_RO(T, Name) \
    T Name() { return this->Call([](auto& i) -> T { return i.Name(); }); }

// A binding class: its server data and the wrappers of its default interface.
#define ZEB_BINDING_CLASS(Name, Intf, TABLE, ClassId, EventIid)                  \
    class Name : public TOleServer<Intf> {                                       \
    public:                                                                      \
        Name() { InitServerData(); }                                             \
        TABLE(ZEB_WRAP_OP, ZEB_WRAP_OUT, ZEB_WRAP_RW, ZEB_WRAP_RO)               \
                                                                                 \
    protected:                                                                   \
        void InitServerData() override {                                         \
            fServerData = {ClassId, IID_##Intf, EventIid, kNFeVelkorVersion};    \
        }                                                                        \
        ZEB_BINDING_EVENTS_##Name                                                \
    };

class TzebVelkor;
// Declared ahead because of a circle: the event types below take a TzebGovUtils* as Sender, while
// the class holds members of those very types. A pointer to an incomplete class is enough for the
// signatures.
class TzebGovUtils;

// Event types: the sender, then the event's texts.
using TzebVelkorOnProgress = std::function<void(TzebVelkor* Sender, const std::string& aLogMessage)>;
using TzebVelkorOnLog = std::function<void(TzebVelkor* Sender, const std::string& aSufix,
                                           const std::string& aId, const std::string& aFilename)>;
using TzebVelkorOnAfterLoadDataReport = std::function<void(TzebVelkor* Sender)>;  // notify
using TzebVelkorOnCheckCertificate =
    std::function<void(TzebVelkor* Sender, const std::string& aCertificateName)>;
using TzebGovUtilsOnLog = std::function<void(TzebGovUtils* Sender, const std::string& aName,
                                             const std::string& aId, const std::string& aFilename)>;
using TzebGovUtilsOnLogContent =
    std::function<void(TzebGovUtils* Sender, const std::string& aName, const std::string& aId,
                       const std::string& aFilename, const std::string& aContent)>;

// Event members of the two classes with events; unassigned ones are empty.
#define ZEB_BINDING_EVENTS_TzebVelkor                                            \
    void InvokeEvent(int dispId, const TEventArgs& args) override;               \
                                                                                 \
public:                                                                          \
    TzebVelkorOnProgress OnProgress;                                             \
    TzebVelkorOnLog OnLog;                                                       \
    TzebVelkorOnAfterLoadDataReport OnAfterLoadDataReport;                       \
    TzebVelkorOnCheckCertificate OnCheckCertificate;
// ZEB_BINDING_CLASS finds this macro by pasting the class name, and expands it last, in the
// protected section. InvokeEvent therefore stays protected, and the "public:" that follows opens
// the event members to assignment by the owner. Calling an empty std::function throws
// std::bad_function_call, so a member has to be tested before it is called. A handler that
// captures its owner has to be detached, or the binding object destroyed, before that owner goes
// away.
#define ZEB_BINDING_EVENTS_TzebGovUtils                                          \
    void InvokeEvent(int dispId, const TEventArgs& args) override;               \
                                                                                 \
public:                                                                          \
    TzebGovUtilsOnLog OnLog;                                                     \
    TzebGovUtilsOnLogContent OnLogContent;
#define ZEB_BINDING_EVENTS_TSignerSettings
#define ZEB_BINDING_EVENTS_TPrintSettings
#define ZEB_BINDING_EVENTS_THttpSettings
#define ZEB_BINDING_EVENTS_TEmailSettings
#define ZEB_BINDING_EVENTS_TInvokeOptions

// The constructor calls the virtual InitServerData. During construction this reaches the version
// generated for the class itself, so a further derived class cannot change the server data by
// overriding it. A new binding class needs, besides its table and ids, a macro named
// ZEB_BINDING_EVENTS_ plus the class name, even an empty one, because otherwise the pasted name
// stays behind as an unknown word and the class does not compile.
ZEB_BINDING_CLASS(TzebVelkor, IzebVelkor, ZEB_IZEBVELKOR_MEMBERS, CLASS_zebVelkor,
                  DIID_IzebVelkorEvents)
ZEB_BINDING_CLASS(TzebGovUtils, IzebGovUtils, ZEB_IZEBGOVUTILS_MEMBERS, CLASS_zebGovUtils,
                  DIID_IGovUtilsEvents)
ZEB_BINDING_CLASS(TSignerSettings, ISignerSettings, ZEB_ISIGNERSETTINGS_MEMBERS,
                  CLASS_SignerSettings, "")
ZEB_BINDING_CLASS(TPrintSettings, IPrintSettings, ZEB_IPRINTSETTINGS_MEMBERS,
                  CLASS_PrintSettings, "")
ZEB_BINDING_CLASS(THttpSettings, IHttpSettings, ZEB_IHTTPSETTINGS_MEMBERS, CLASS_HttpSettings,
                  "")
ZEB_BINDING_CLASS(TEmailSettings, IEmailSettings, ZEB_IEMAILSETTINGS_MEMBERS,
                  CLASS_EmailSettings, "")
ZEB_BINDING_CLASS(TInvokeOptions, IInvokeOptions, ZEB_IINVOKEOPTIONS_MEMBERS,
                  CLASS_InvokeOptions, "")

// ---- class factories ---------------------------------------------------------------------
// Create: a new server object of the class, as its default interface. CreateRemote: the same
// on a named machine; only this machine ("", "localhost", "127.0.0.1" or its host name) is
// reachable, any other raises EServerError.
std::shared_ptr<IInterface> CreateRemoteComObject(const std::string& machineName,
                                                  const std::string& classId);

// Pairs a class id with the interface its objects are handed out as. The id is plain text to the
// compiler, so an alias that combines the id of one class with the interface of another still
// compiles; each alias below has to be checked by eye. Since the id is part of the type, the
// factories need no data of their own.
template <const char* ClassId, class Intf>
class TCoClass {
public:
    // The class consists of static functions only, so creating an instance is ruled out.
    TCoClass() = delete;
    // The server object is created during this call and not at the first operation, as with a
    // binding class, so a creation failure shows up here. The caller gets the interface itself:
    // there are no event members to assign, and the shared pointer alone keeps the object in use.
    static std::shared_ptr<Intf> Create() { return QueryInterface<Intf>(CreateComObject(ClassId)); }
    // Follows the same two steps as Create; only the function that makes the object differs. The
    // machine name is passed on unexamined, so the decision whether it can be reached lies with
    // CreateRemoteComObject.
    static std::shared_ptr<Intf> CreateRemote(const std::string& machineName) {
        // CreateRemoteComObject returns the general IInterface pointer, whatever the class id.
        // QueryInterface narrows it to the interface of this alias, so that callers need no cast.
        return QueryInterface<Intf>(CreateRemoteComObject(machineName, ClassId));
    }
};

using CozebVelkor = TCoClass<CLASS_zebVelkor, IzebVelkor>;
using CozebGovUtils = TCoClass<CLASS_zebGovUtils, IzebGovUtils>;
using CoSignerSettings = TCoClass<CLASS_SignerSettings, ISignerSettings>;
using CoPrintSettings = TCoClass<CLASS_PrintSettings, IPrintSettings>;
using CoHttpSettings = TCoClass<CLASS_HttpSettings, IHttpSettings>;
using CoEmailSettings = TCoClass<CLASS_EmailSettings, IEmailSettings>;
using CoInvokeOptions = TCoClass<CLASS_InvokeOptions, IInvokeOptions>;

}  // namespace zeb
