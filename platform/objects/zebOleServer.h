#pragma once
// The OLE server component: the base of a binding object that stands for one server class.
// It creates no server object until the first use, connects by class id through the
// registry, attaches itself as the sink of the object's events and turns every failure of a
// call into EServerError.
#include <memory>
#include <string>
#include <utility>

#include "platform/objects/zebComServ.h"

namespace zeb {

// The platform's assertion failure.
ZEB_DECLARE_EXCEPTION(EAssertionFailed, Exception);

// What a binding class knows of its server class.
struct TServerData {
    std::string ClassID;
    std::string IntfIID;
    std::string EventIID;  // empty for a class without events
    int Version = 0;
};

inline constexpr char kNotConnectedMessage[] =
    "DefaultInterface is NULL. Component is not connected to Server. You must call \"Connect\" "
    "or \"ConnectTo\" before this operation";

// Base of every binding class; Intf is the class's default interface.
// A binding object belongs to one thread and is neither copied nor moved.
template <class Intf>
class TOleServer : private IEventSink {
public:
    TOleServer(const TOleServer&) = delete;
    TOleServer& operator=(const TOleServer&) = delete;
    ~TOleServer() override { Disconnect(); }

    const TServerData& ServerData() const { return fServerData; }
    bool Connected() const { return fIntf != nullptr; }

    // Creates the server object of the class id when not connected yet.
    virtual void Connect() {
        if (fIntf) return;
        auto intf = QueryInterface<Intf>(CreateComObject(fServerData.ClassID));
        Attach(intf);
    }
    // Takes an existing server object instead of creating one.
    void ConnectTo(std::shared_ptr<Intf> svrIntf) {
        Disconnect();
        Attach(std::move(svrIntf));
    }
    virtual void Disconnect() {
        if (!fIntf) return;
        if (fSource) fSource->Unadvise(fCookie);
        fSource.reset();
        fIntf.reset();
    }
    // The connected interface, connecting first; the caller shares the reference.
    std::shared_ptr<Intf> GetDefaultInterface() {
        if (!fIntf) Connect();
        if (!fIntf) throw EAssertionFailed(kNotConnectedMessage);
        return fIntf;
    }
    std::shared_ptr<Intf> DefaultInterface() { return GetDefaultInterface(); }

protected:
    TOleServer() = default;

    // Each binding class fills fServerData from its constructor.
    virtual void InitServerData() = 0;
    // Events of the server object by dispatch id; classes without events ignore them.
    virtual void InvokeEvent(int /*dispId*/, const TEventArgs& /*args*/) {}

    // Calls op on the connected interface. A failure of the call reaches the caller as
    // EServerError with the server's text; the interface is released on every path.
    template <class Op>
    auto Call(Op&& op) {
        std::shared_ptr<Intf> intf = GetDefaultInterface();
        try {
            return op(*intf);
        } catch (const EServerError&) {
            throw;
        } catch (const std::exception& e) {
            throw EServerError(e.what());
        } catch (...) {
            throw EServerError("Catastrophic failure", E_UNEXPECTED);
        }
    }

    TServerData fServerData;

private:
    void Attach(std::shared_ptr<Intf> intf) {
        if (!intf) return;
        std::shared_ptr<IEventSource> source;
        int cookie = 0;
        if (!fServerData.EventIID.empty()) {
            source = std::dynamic_pointer_cast<IEventSource>(std::shared_ptr<IInterface>(intf));
            if (source) cookie = source->Advise(fServerData.EventIID, this);
        }
        fIntf = std::move(intf);
        fSource = std::move(source);
        fCookie = cookie;
    }
    void Invoke(int dispId, const TEventArgs& args) override { InvokeEvent(dispId, args); }

    std::shared_ptr<Intf> fIntf;
    std::shared_ptr<IEventSource> fSource;
    int fCookie = 0;
};

// The i-th argument of an event; an argument the server did not send reads as empty.
inline const std::string& EventArg(const TEventArgs& args, size_t i) {
    static const std::string empty;
    return i < args.size() ? args[i] : empty;
}

}  // namespace zeb
