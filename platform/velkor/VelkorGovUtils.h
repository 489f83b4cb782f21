#pragma once
// The state behind the server's utility object: the errors of the last schema validation,
// the log switch, the XPath document cache and the two log events. Its operations are the
// free functions of VelkorXml, VelkorText, VelkorEncoding, VelkorSchema, VelkorFiles and
// VelkorLog; those that touch the state are members here.
#include <functional>
#include <string>
#include <vector>

#include "platform/velkor/VelkorXml.h"

namespace zeb::velkor {

class TGovUtilsCore {
public:
    // (aName, aId, aFilename) and (aName, aId, aFilename, aContent).
    using TOnLog = std::function<void(const std::string&, const std::string&, const std::string&)>;
    using TOnLogContent = std::function<void(const std::string&, const std::string&,
                                             const std::string&, const std::string&)>;

    // Writes the log when SaveLogToFile is set (WriteLogFile), then fires OnLog with the
    // full path; in every case fires OnLogContent with the bare file name and the content.
    void Log(const std::string& aContent, const std::string& aSufix, const std::string& aId,
             const std::string& aFilename, const std::string& aLogFolder);

    std::string ValidateSchema(const std::string& aXml, const std::string& aURI,
                               const std::string& aXsdFileName);
    std::string ValidateSchemaByDirectory(const std::string& aXml,
                                          const std::string& aSchemaDirectory);
    const std::string& ValidatorErrors() const { return fValidatorErrors; }

    bool SaveLogToFile() const { return fSaveLogToFile; }
    void SetSaveLogToFile(bool v) { fSaveLogToFile = v; }

    // Never raise.
    void PreAddXPathCache(const std::string& aXml) noexcept { fXPathCache.Add(aXml); }
    void RemovePreAddedXPathCache(const std::string& aXml) noexcept { fXPathCache.Remove(aXml); }

    bool XPathSelectSingleNode(const std::string& aXml, const std::string& aXpath,
                               std::string& aValue, const std::string& aNamespace,
                               bool aTextContent) const;
    bool XPathSelectNodes(const std::string& aXml, const std::string& aXpath,
                          std::vector<std::string>& aNodes, const std::string& aNamespace,
                          bool aTextContent) const;
    std::string GetValueTag(const std::string& aTag, const std::string& aXml,
                            const std::string& aParentTag, int aIndex) const;
    std::string GetXMLNamespace(const std::string& aXml) const;
    std::string GetNodeNamespaceURI(const std::string& aXml) const { return GetXMLNamespace(aXml); }
    std::string GetXMLAttributeByIndex(const std::string& aXml, const std::string& aNamespace,
                                       int aIndex) const;

    TOnLog OnLog;
    TOnLogContent OnLogContent;

private:
    std::string fValidatorErrors;
    bool fSaveLogToFile = true;
    TXPathCache fXPathCache;
};

}  // namespace zeb::velkor
