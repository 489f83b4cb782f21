#pragma once
// What stands for COM class registration: server objects, their event connections, and
// the registry that maps a class id to the factory of its objects.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/zebComObj.h"

namespace zeb {

// Result codes the registry and the connection code report.
inline constexpr long REGDB_E_CLASSNOTREG = static_cast<long>(0x80040154);
inline constexpr long E_NOINTERFACE = static_cast<long>(0x80004002);
inline constexpr long E_INVALIDARG = static_cast<long>(0x80070057);
inline constexpr long E_UNEXPECTED = static_cast<long>(0x8000FFFF);
inline constexpr long CONNECT_E_NOCONNECTION = static_cast<long>(0x80040200);

// Root of every interface a server object offers (IUnknown). An interface is asked for by
// casting a server object pointer (dynamic_pointer_cast), as QueryInterface would.
class IInterface {
public:
    virtual ~IInterface() = default;
};
using TInterfacePtr = std::shared_ptr<IInterface>;

// The object's interface Intf; raises EServerError (E_NOINTERFACE) when the object does not
// offer it. No object gives none.
template <class Intf>
std::shared_ptr<Intf> QueryInterface(const TInterfacePtr& object) {
    if (!object) return nullptr;
    auto intf = std::dynamic_pointer_cast<Intf>(object);
    if (!intf) throw EServerError("Interface not supported", E_NOINTERFACE);
    return intf;
}

// Arguments of an event, first argument first.
using TEventArgs = std::vector<std::string>;

// Receives the events of a server object by dispatch id.
class IEventSink {
public:
    virtual ~IEventSink() = default;
    virtual void Invoke(int dispId, const TEventArgs& args) = 0;
};

// A server object that fires events (its connection point). The sink is borrowed: whoever
// advises it unadvises it before it goes.
class IEventSource : public virtual IInterface {
public:
    // Raises EServerError (CONNECT_E_NOCONNECTION) for an event interface it does not fire.
    virtual int Advise(const std::string& eventIid, IEventSink* sink) = 0;
    virtual void Unadvise(int cookie) = 0;
};

// The sinks of one event interface, for server objects: Advise/Unadvise and Fire.
class TEventSinks {
public:
    explicit TEventSinks(std::string eventIid) : fEventIid(std::move(eventIid)) {}
    int Advise(const std::string& eventIid, IEventSink* sink);
    void Unadvise(int cookie);
    // Calls every sink attached when it starts that is still attached when its turn comes.
    void Fire(int dispId, const TEventArgs& args) const;
    bool Empty() const { return fSinks.empty(); }

private:
    std::string fEventIid;
    std::vector<std::pair<int, IEventSink*>> fSinks;
    int fNextCookie = 1;
};

// Creates a new server object of one class.
using TComObjectFactory = std::function<TInterfacePtr()>;

// Registers (or replaces) the factory of a class id; returns the one it replaced (empty when
// none). Class ids compare without regard to case. An empty id or factory raises
// EServerError (E_INVALIDARG).
TComObjectFactory RegisterComClass(const std::string& classId, TComObjectFactory factory);
// Removes the registration; returns the factory it removed (empty when none).
TComObjectFactory UnregisterComClass(const std::string& classId);
bool IsComClassRegistered(const std::string& classId);

// A new object of the class; raises EServerError "Class not registered" (REGDB_E_CLASSNOTREG)
// for an id without a factory. What the factory raises reaches the caller unchanged.
TInterfacePtr CreateComObject(const std::string& classId);

}  // namespace zeb
