#pragma once
// Shared pieces of the zebNFeUtils tests: the exception probe, a log folder, and the
// server's utility object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "binding/NFeVelkor_TLB.h"
#include "platform/objects/zebComServ.h"
#include "platform/runtime/zebException.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/velkor/VelkorServer.h"
#include "platform/velkor/VelkorText.h"
#include "platform/velkor/VelkorXml.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {

// Class name and message of what f raises; "" and "" when it raises nothing.
struct TRaised {
    std::string ClassName;
    std::string Message;
};
template <class F>
TRaised RaisedBy(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return {e.ClassName(), e.Message()};
    }
    return {};
}

// Where the exceptions of the tests write their log lines.
inline const std::string& LogDir() {
    static const TTempDir dir("nfeutils-log");
    return dir.Path();
}

// Exceptions created without a directory log to the base directory: while one of these
// lives, that is LogDir() too.
class TBaseDirIsLogDir {
public:
    TBaseDirIsLogDir() : fOld(ApplicationDir()) { SetApplicationDir(LogDir()); }
    ~TBaseDirIsLogDir() { SetApplicationDir(fOld); }

private:
    std::string fOld;
};

// While the server library does not register its utility object yet, the tests register
// one that serves the operations these helpers call from the server's own capabilities.
class TGovUtilsOfCapabilities : public velkor::TzebGovUtilsUnsupported {
public:
    std::string Czro(WStr aText, int aLength) override { return velkor::Czro(aText, aLength); }
    std::string Escape(WStr aXml) override { return velkor::Escape(aXml); }
    bool XPathSelectSingleNode(WStr aXml, WStr aXpath, std::string& aValue, WStr aNamespace,
                               bool aTextContent) override {
        return velkor::XPathSelectSingleNode(aXml, aXpath, aValue, aNamespace, aTextContent);
    }
    bool XPathSelectNodes(WStr aXml, WStr aXpath, TStringList& aNodesXml, WStr aNamespace,
                          bool aTextContent) override {
        std::vector<std::string> nodes;
        const bool found =
            velkor::XPathSelectNodes(aXml, aXpath, nodes, aNamespace, aTextContent);
        for (const std::string& n : nodes) aNodesXml.Add(n);
        return found;
    }
};

inline const bool kGovUtilsRegistered = [] {
    if (!IsComClassRegistered(CLASS_zebGovUtils))
        RegisterComClass(CLASS_zebGovUtils,
                         [] { return std::make_shared<TGovUtilsOfCapabilities>(); });
    return true;
}();

}  // namespace zeb::test
