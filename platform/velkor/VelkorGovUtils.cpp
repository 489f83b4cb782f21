/*
 * Ties the namespace's free functions to the state of one object. Logging settles a file name,
 * writes the file when the switch is on and then reports to whichever handlers are set. The two
 * validations share one error string, and the XPath and tag reads share one document cache.
 */
#include "platform/velkor/VelkorGovUtils.h"

#include "platform/velkor/VelkorLog.h"
#include "platform/velkor/VelkorSchema.h"

namespace zeb::velkor {

void TGovUtilsCore::Log(const std::string& aContent, const std::string& aSufix,
                        const std::string& aId, const std::string& aFilename,
                        const std::string& aLogFolder) {
    // Settled before the switch is looked at, because OnLogContent needs the name even when
    // nothing is saved. With an empty aFilename, suffix "env" and id "12" give "12-env.xml".
    std::string name = aFilename.empty() ? GetLogFileName(aSufix, aId) : aFilename;
    if (fSaveLogToFile) {
        // An error raised here leaves the method at once, so neither event fires for a log that
        // could not be written.
        std::string path = WriteLogFile(aContent, aSufix, aId, name, aLogFolder);
        if (OnLog) OnLog(aSufix, aId, path);
    }
    if (OnLogContent) OnLogContent(aSufix, aId, name, aContent);
}

std::string TGovUtilsCore::ValidateSchema(const std::string& aXml, const std::string& aURI,
                                          const std::string& aXsdFileName) {
    // Without velkor:: the lookup would stop at this three-argument member and the call would not
    // compile.
    return velkor::ValidateSchema(aXml, aURI, aXsdFileName, fValidatorErrors);
}

std::string TGovUtilsCore::ValidateSchemaByDirectory(const std::string& aXml,
                                                     const std::string& aSchemaDirectory) {
    return velkor::ValidateSchemaByDirectory(aXml, aSchemaDirectory, fValidatorErrors);
}

bool TGovUtilsCore::XPathSelectSingleNode(const std::string& aXml, const std::string& aXpath,
                                          std::string& aValue, const std::string& aNamespace,
                                          bool aTextContent) const {
    // In a const method the function gets a pointer to a const cache; documents enter and leave it
    // through PreAddXPathCache and RemovePreAddedXPathCache.
    return velkor::XPathSelectSingleNode(aXml, aXpath, aValue, aNamespace, aTextContent, &fXPathCache);
}

bool TGovUtilsCore::XPathSelectNodes(const std::string& aXml, const std::string& aXpath,
                                     std::vector<std::string>& aNodes, const std::string& aNamespace,
                                     bool aTextContent) const {
    return velkor::XPathSelectNodes(aXml, aXpath, aNodes, aNamespace, aTextContent, &fXPathCache);
}

std::string TGovUtilsCore::GetValueTag(const std::string& aTag, const std::string& aXml,
                                       const std::string& aParentTag, int aIndex) const {
    return velkor::GetValueTag(aTag, aXml, aParentTag, aIndex, &fXPathCache);
}

std::string TGovUtilsCore::GetXMLNamespace(const std::string& aXml) const {
    return velkor::GetXMLNamespace(aXml, &fXPathCache);
}

std::string TGovUtilsCore::GetXMLAttributeByIndex(const std::string& aXml,
                                                  const std::string& aNamespace, int aIndex) const {
    return velkor::GetXMLAttributeByIndex(aXml, aNamespace, aIndex, &fXPathCache);
}

}  // namespace zeb::velkor
