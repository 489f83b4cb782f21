// The server's utility object: each operation runs its capability; any failure leaves as
// EServerError.
#include "platform/velkor/VelkorCertificateStore.h"
#include "platform/velkor/VelkorEncoding.h"
#include "platform/velkor/VelkorFiles.h"
#include "platform/velkor/VelkorGovUtils.h"
#include "platform/velkor/VelkorLog.h"
#include "platform/velkor/VelkorSecrets.h"
#include "platform/velkor/VelkorServer.h"
#include "platform/velkor/VelkorServerCall.h"
#include "platform/velkor/VelkorText.h"
#include "platform/velkor/VelkorXml.h"

namespace zeb::velkor {

namespace {
// GetTempDir passes this number to GetSpecialDirectories, so it has to agree with that function's
// numbering of folders.
constexpr int kPrivateTempFolder = 1;
}

// The callbacks are set before a caller can reach the object, so the first log entry already
// raises events. They capture this object, which owns the core and hence the callbacks too.
TVelkorGovUtils::TVelkorGovUtils() : fCore(std::make_unique<TGovUtilsCore>()) {
    // The order of the values is the order in which sinks receive the event's arguments; changing
    // it would break existing handlers.
    fCore->OnLog = [this](const std::string& name, const std::string& id, const std::string& file) {
        fEvents.Fire(DISPID_GovUtils_OnLog, {name, id, file});
    };
    // Passes the same three values first and the content as the fourth, so handlers of both events
    // find name, id and file in the same places.
    fCore->OnLogContent = [this](const std::string& name, const std::string& id,
                                const std::string& file, const std::string& content) {
        fEvents.Fire(DISPID_GovUtils_OnLogContent, {name, id, file, content});
    };
}

// Defined here, where TGovUtilsCore is complete, because the unique_ptr has to delete it.
TVelkorGovUtils::~TVelkorGovUtils() = default;

// Events raised by the core's callbacks go to the sinks connected here. The returned number is
// needed to disconnect with Unadvise.
int TVelkorGovUtils::Advise(const std::string& eventIid, IEventSink* sink) {
    return fEvents.Advise(eventIid, sink);
}

void TVelkorGovUtils::Unadvise(int cookie) { fEvents.Unadvise(cookie); }

void TVelkorGovUtils::Log(WStr aContent, WStr aSufix, WStr aId, WStr aFilename, WStr aLogFolder) {
    // The arguments are captured by reference, here and in the methods below. That holds because
    // ServerCall runs the lambda before it returns; a lambda kept for later would refer to
    // arguments that are gone.
    ServerCall([&] { fCore->Log(aContent, aSufix, aId, aFilename, aLogFolder); });
}

std::string TVelkorGovUtils::GetLogFileName(WStr aSufix, WStr aId) {
    // The namespace in front of the name is needed wherever a free function shares the method's
    // name: without it the look-up inside the class would find the method itself, and the call
    // would recurse without end.
    return ServerCall([&] { return velkor::GetLogFileName(aSufix, aId); });
}

std::string TVelkorGovUtils::GetValueTag(WStr aTag, WStr aXml, WStr aParentTag, int aIndex) {
    // Runs on the core rather than a free function, as do the XPath queries and schema checks, so
    // these operations work with the state kept in this object.
    return ServerCall([&] { return fCore->GetValueTag(aTag, aXml, aParentTag, aIndex); });
}

TDateTime TVelkorGovUtils::XsdDateTimeToDateTime(WStr aXsdDateTime) {
    return ServerCall([&] { return velkor::XsdDateTimeToDateTime(aXsdDateTime); });
}

std::string TVelkorGovUtils::ExpandPath(WStr aPath) {
    return ServerCall([&] { return velkor::ExpandPath(aPath); });
}

bool TVelkorGovUtils::XPathSelectSingleNode(WStr aXml, WStr aXpath, std::string& aValue,
                                            WStr aNamespace, bool aTextContent) {
    // Emptied before the query, so a query that finds nothing or throws does not leave the value
    // of an earlier one.
    aValue.clear();
    return ServerCall(
        [&] { return fCore->XPathSelectSingleNode(aXml, aXpath, aValue, aNamespace, aTextContent); });
}

bool TVelkorGovUtils::XPathSelectNodes(WStr aXml, WStr aXpath, TStringList& aNodesXml,
                                       WStr aNamespace, bool aTextContent) {
    aNodesXml.Clear();  // a failed query leaves no nodes of an earlier one
    // The core fills a plain vector, which is copied into the caller's list only after ServerCall
    // has returned. If the query throws, the copying is skipped and the list stays empty as
    // cleared above.
    std::vector<std::string> nodes;
    bool found = ServerCall(
        [&] { return fCore->XPathSelectNodes(aXml, aXpath, nodes, aNamespace, aTextContent); });
    for (const auto& n : nodes) aNodesXml.Add(n);
    // The core's answer is returned as it is, not worked out from the number of nodes.
    return found;
}

std::string TVelkorGovUtils::ValidateSchemaByDirectory(WStr aXml, WStr aSchemaDirectory) {
    // Both schema checks run on the same core that ValidatorErrors() asks, so a caller reads the
    // errors from the object that made the check.
    return ServerCall([&] { return fCore->ValidateSchemaByDirectory(aXml, aSchemaDirectory); });
}

std::string TVelkorGovUtils::ValidateSchema(WStr aXml, WStr aURI, WStr aXsdFileName) {
    return ServerCall([&] { return fCore->ValidateSchema(aXml, aURI, aXsdFileName); });
}

std::string TVelkorGovUtils::GetActualDir() {
    return ServerCall([] { return velkor::GetActualDir(); });
}

std::string TVelkorGovUtils::DynamicRemoveAccents(WStr aText, WStr aCharacters) {
    return ServerCall([&] { return velkor::DynamicRemoveAccents(aText, aCharacters); });
}

std::string TVelkorGovUtils::RemoveBOM(WStr aXml) {
    return ServerCall([&] { return velkor::RemoveBOM(aXml); });
}

std::string TVelkorGovUtils::RemoveAccents(WStr aText) {
    return ServerCall([&] { return velkor::RemoveAccents(aText); });
}

std::string TVelkorGovUtils::Czro(WStr aText, int aLength) {
    return ServerCall([&] { return velkor::Czro(aText, aLength); });
}

std::string TVelkorGovUtils::Escape(WStr aXml) {
    return ServerCall([&] { return velkor::Escape(aXml); });
}

std::string TVelkorGovUtils::Unescape(WStr aXml) {
    return ServerCall([&] { return velkor::Unescape(aXml); });
}

bool TVelkorGovUtils::IsValidXml(WStr aXml) {
    return ServerCall([&] { return velkor::IsValidXml(aXml); });
}

std::string TVelkorGovUtils::GetValueParam(WStr aParams, WStr aParamName) {
    return ServerCall([&] { return velkor::GetValueParam(aParams, aParamName); });
}

// Also serves LoadFromFileCached, which needs no ServerCall of its own because failures are
// already converted here.
std::string TVelkorGovUtils::LoadFromFile(WStr aFilename) {
    return ServerCall([&] { return velkor::LoadFromFile(aFilename); });
}

// Always read afresh: a cached copy could be older than the file.
std::string TVelkorGovUtils::LoadFromFileCached(WStr aFilename) { return LoadFromFile(aFilename); }

std::string TVelkorGovUtils::LoadFromFileUTF8(WStr aFilename) {
    return ServerCall([&] { return velkor::LoadFromFileUTF8(aFilename); });
}

void TVelkorGovUtils::SaveToFile(WStr aContent, WStr aFilename) {
    ServerCall([&] { velkor::SaveToFile(aContent, aFilename); });
}

void TVelkorGovUtils::SaveToFileUtf8(WStr aContent, WStr aFilename) {
    ServerCall([&] { velkor::SaveToFileUtf8(aContent, aFilename); });
}

void TVelkorGovUtils::AppendToFile(WStr aContent, WStr aFilename) {
    ServerCall([&] { velkor::AppendToFile(aContent, aFilename); });
}

std::string TVelkorGovUtils::GetNodeBaseName(WStr aXml) {
    return ServerCall([&] { return velkor::GetNodeBaseName(aXml); });
}

std::string TVelkorGovUtils::FixSlash(WStr aPath) {
    return ServerCall([&] { return velkor::FixSlash(aPath); });
}

std::string TVelkorGovUtils::GetNodeNamespaceURI(WStr aXml) {
    // The three namespace and attribute look-ups go through the core, while GetNodeBaseName above
    // needs nothing but its argument.
    return ServerCall([&] { return fCore->GetNodeNamespaceURI(aXml); });
}

std::string TVelkorGovUtils::GetXMLNamespace(WStr aXml) {
    return ServerCall([&] { return fCore->GetXMLNamespace(aXml); });
}

std::string TVelkorGovUtils::GetXMLAttributeByIndex(WStr aXml, WStr aNamespace, int aIndex) {
    return ServerCall([&] { return fCore->GetXMLAttributeByIndex(aXml, aNamespace, aIndex); });
}

bool TVelkorGovUtils::ValidateCPF(WStr aCPF) {
    return ServerCall([&] { return velkor::ValidateCPF(aCPF); });
}

bool TVelkorGovUtils::ValidateCNPJ(WStr aCNPJ) {
    return ServerCall([&] { return velkor::ValidateCNPJ(aCNPJ); });
}

std::string TVelkorGovUtils::DecompressBase64Gz(WStr aSource, bool aUseBase64, WStr aSaveAs) {
    return ServerCall([&] { return velkor::DecompressBase64Gz(aSource, aUseBase64, aSaveAs); });
}

std::string TVelkorGovUtils::GetSpecialDirectories(int aFolder) {
    return ServerCall([&] { return velkor::GetSpecialDirectories(aFolder); });
}

// Gives what the core holds at this moment, so it belongs after a schema check on the same object;
// another utility object has its own core.
std::string TVelkorGovUtils::ValidatorErrors() { return fCore->ValidatorErrors(); }

bool TVelkorGovUtils::SaveLogToFile() { return fCore->SaveLogToFile(); }

// The switch is stored in the core, where Log() also runs. It therefore belongs to this object and
// does not carry over to another one.
void TVelkorGovUtils::SetSaveLogToFile(bool value) { fCore->SetSaveLogToFile(value); }

// The text goes to the same core that runs this object's XPath queries. Adding it through one
// utility object and querying through another would address two different cores.
void TVelkorGovUtils::PreAddXPathCache(WStr aXml) { fCore->PreAddXPathCache(aXml); }

void TVelkorGovUtils::RemovePreAddedXPathCache(WStr aXml) { fCore->RemovePreAddedXPathCache(aXml); }

// Calls the method, not the free function, so the conversion of failures comes with it.
std::string TVelkorGovUtils::GetTempDir() { return GetSpecialDirectories(kPrivateTempFolder); }

std::string TVelkorGovUtils::Encrypt(WStr aValue) {
    // An empty text is protected as well: 12 bytes of nonce and 16 of tag make 28 bytes, or 40
    // Base64 characters and 45 with the prefix. If the host set no key and no file was named, the
    // first call may create the key file, so it can fail for reasons of folders or permissions.
    return ServerCall([&] { return velkor::Encrypt(aValue); });
}

std::string TVelkorGovUtils::Decrypt(WStr aValue) {
    // Removes one layer of protection. Encrypt does not look for an existing prefix, so a text
    // encrypted twice has to be decrypted twice. A text without the prefix is returned without
    // asking for a key, so it works even where no key file can be read.
    return ServerCall([&] { return velkor::Decrypt(aValue); });
}

TStringList TVelkorGovUtils::ParseString(WStr aDelimitedText, WStr aDelimiter) {
    return ServerCall([&] { return velkor::ParseString(aDelimitedText, aDelimiter); });
}

std::string TVelkorGovUtils::GZipString(WStr aText) {
    return ServerCall([&] { return velkor::GZipString(aText); });
}

std::string TVelkorGovUtils::UnGZipString(WStr aText) {
    return ServerCall([&] { return velkor::UnGZipString(aText); });
}

std::string TVelkorGovUtils::EncodeBase64(WStr aText) {
    return ServerCall([&] { return velkor::EncodeBase64(aText); });
}

std::string TVelkorGovUtils::DecodeBase64(WStr aText) {
    return ServerCall([&] { return velkor::DecodeBase64(aText); });
}

std::string TVelkorGovUtils::HashSha1(WStr aText) {
    return ServerCall([&] { return velkor::HashSha1(aText); });
}

std::string TVelkorGovUtils::HashSha1Base64(WStr aString) {
    return ServerCall([&] { return velkor::HashSha1Base64(aString); });
}

std::string TVelkorGovUtils::CompressBase64Gz(WStr aText) {
    return ServerCall([&] { return velkor::CompressBase64Gz(aText); });
}

std::string TVelkorGovUtils::ReplaceAmpersandToEntity(WStr aValue) {
    return ServerCall([&] { return velkor::ReplaceAmpersandToEntity(aValue); });
}

// Into this user's folder store.
void TVelkorGovUtils::InstallCertificate(WStr aFilename, WStr aPassword) {
    ServerCall([&] {
        // A selection made for this call alone: the signer settings of a main object are neither
        // read nor changed, and installing a certificate does not select it for signing.
        TCertificateSelection user;
        user.CertificateType = ctMemory;
        // The password is the one that opens the given file. The store is a temporary that lives
        // until the end of this statement, so nothing of it remains in the utility object.
        TCertificateStore(user).AddCertificate(aFilename, aPassword);
    });
}

}  // namespace zeb::velkor
