#pragma once
// Fake server objects registered under the server's class ids, and a scoped registration.
#include <functional>
#include <string>

#include "binding/NFeVelkor_TLB.h"
#include "platform/velkor/VelkorUnsupported.h"

namespace zeb::test {

// Replaces (or, with an empty factory, removes) a class registration for its lifetime.
class TScopedClass {
public:
    TScopedClass(std::string classId, TComObjectFactory factory)
        : fClassId(std::move(classId)),
          fPrevious(factory ? RegisterComClass(fClassId, std::move(factory))
                            : UnregisterComClass(fClassId)) {}
    ~TScopedClass() {
        if (fPrevious)
            RegisterComClass(fClassId, fPrevious);
        else
            UnregisterComClass(fClassId);
    }
    TScopedClass(const TScopedClass&) = delete;
    TScopedClass& operator=(const TScopedClass&) = delete;

private:
    std::string fClassId;
    TComObjectFactory fPrevious;
};

// A main object whose operations do what the test tells them.
class TFakeVelkor : public velkor::TzebVelkorUnsupported, public IEventSource {
public:
    std::function<std::string(const std::string&, const std::string&)> Sign;
    std::function<std::string()> Post;

    std::string SignXmlById(WStr aXml, WStr aId) override { return Sign(aXml, aId); }
    std::string PostSOAP(WStr, WStr, WStr, WStr, WStr) override { return Post(); }
    int Advise(const std::string& eventIid, IEventSink* sink) override {
        return fEvents.Advise(eventIid, sink);
    }
    void Unadvise(int cookie) override { fEvents.Unadvise(cookie); }
    void Fire(int dispId, const TEventArgs& args) { fEvents.Fire(dispId, args); }
    bool HasSinks() const { return !fEvents.Empty(); }

private:
    TEventSinks fEvents{DIID_IzebVelkorEvents};
};

// A utility object firing its events on Log, and leaving out arguments as they are.
class TFakeGovUtils : public velkor::TzebGovUtilsUnsupported, public IEventSource {
public:
    void Log(WStr aContent, WStr aSufix, WStr aId, WStr aFilename, WStr) override {
        fEvents.Fire(DISPID_GovUtils_OnLog, {aSufix, aId, aFilename});
        fEvents.Fire(DISPID_GovUtils_OnLogContent, {aSufix, aId, aFilename, aContent});
    }
    bool XPathSelectSingleNode(WStr, WStr, std::string&, WStr, bool) override { return false; }
    int Advise(const std::string& eventIid, IEventSink* sink) override {
        return fEvents.Advise(eventIid, sink);
    }
    void Unadvise(int cookie) override { fEvents.Unadvise(cookie); }
    void Fire(int dispId, const TEventArgs& args) { fEvents.Fire(dispId, args); }

private:
    TEventSinks fEvents{DIID_IGovUtilsEvents};
};

}  // namespace zeb::test
