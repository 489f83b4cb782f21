/*
 * Maps class ids to factories for the whole process and delivers a server object's events to its
 * sinks. Ids are upper-cased on every path to the map, so storage and lookup agree.
 * CreateComObject copies the factory under the lock and calls it after release. TEventSinks gives
 * each connection a cookie, by which Unadvise and Fire find it again.
 */
#include "platform/objects/zebComServ.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

struct TRegistry {
    std::mutex Lock;
    std::map<std::string, TComObjectFactory> Factories;  // by upper-case class id
};

// Built on first use, so classes can register from static initialisers of any unit.
TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

}  // namespace

TComObjectFactory RegisterComClass(const std::string& classId, TComObjectFactory factory) {
    if (Trim(classId).empty() || !factory)
        throw EServerError("RegisterComClass: a class id and a factory are required", E_INVALIDARG);
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    // A new id gets an empty slot here, so the exchange returns an empty factory for it.
    auto& slot = r.Factories[UpperCase(classId)];
    return std::exchange(slot, std::move(factory));
}

TComObjectFactory UnregisterComClass(const std::string& classId) {
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    auto node = r.Factories.extract(UpperCase(classId));
    return node ? std::move(node.mapped()) : TComObjectFactory();
}

bool IsComClassRegistered(const std::string& classId) {
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    return r.Factories.count(UpperCase(classId)) != 0;
}

TInterfacePtr CreateComObject(const std::string& classId) {
    TComObjectFactory factory;
    {
        auto& r = Registry();
        std::lock_guard guard(r.Lock);
        auto it = r.Factories.find(UpperCase(classId));
        // A copy, so the call below still works if another thread unregisters the class meanwhile.
        if (it != r.Factories.end()) factory = it->second;
    }
    // The factory runs outside the lock: it may create further objects.
    if (!factory) throw EServerError("Class not registered: " + classId, REGDB_E_CLASSNOTREG);
    return factory();
}

int TEventSinks::Advise(const std::string& eventIid, IEventSink* sink) {
    if (!SameText(eventIid, fEventIid))
        throw EServerError("No connection point for the event interface " + eventIid,
                           CONNECT_E_NOCONNECTION);
    if (!sink) throw EServerError("Advise: no sink", E_INVALIDARG);
    // Cookies count up from 1 and are not reused, so the cookie of a removed connection matches no
    // later one.
    fSinks.emplace_back(fNextCookie, sink);
    return fNextCookie++;
}

void TEventSinks::Unadvise(int cookie) {
    std::erase_if(fSinks, [cookie](const auto& s) { return s.first == cookie; });
}

void TEventSinks::Fire(int dispId, const TEventArgs& args) const {
    // A handler may disconnect (its own or another sink) while the event is delivered.
    const auto snapshot = fSinks;
    // The check goes by cookie, since one sink may be connected twice. With cookies 1, 2 and 3, if
    // the handler of 1 removes 2, only 3 is still called.
    for (const auto& [cookie, sink] : snapshot) {
        const bool attached = std::any_of(fSinks.begin(), fSinks.end(),
                                          [&](const auto& s) { return s.first == cookie; });
        if (attached) sink->Invoke(dispId, args);
    }
}

}  // namespace zeb
