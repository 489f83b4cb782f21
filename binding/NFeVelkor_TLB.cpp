/*
 * Hands numbered events to the handlers assigned on the binding objects, and creates objects by
 * machine name. Each InvokeEvent picks a handler by dispatch id and unpacks the event's texts by
 * position. Creation by machine name works only for this machine: the name is checked first, then
 * the request goes on to CreateComObject, and any other name ends in an EServerError.
 */
#include "binding/NFeVelkor_TLB.h"

#include <unistd.h>

#include <climits>

#include "platform/runtime/zebStrUtils.h"

namespace zeb {

// An assigned handler gets the event's texts in order, the binding object as sender; an
// unassigned handler and any other dispatch id are ignored.
void TzebVelkor::InvokeEvent(int dispId, const TEventArgs& a) {
    switch (dispId) {
        case DISPID_zebVelkor_OnProgress:
            if (OnProgress) OnProgress(this, EventArg(a, 0));
            break;
        case DISPID_zebVelkor_OnLog:
            if (OnLog) OnLog(this, EventArg(a, 0), EventArg(a, 1), EventArg(a, 2));
            break;
        case DISPID_zebVelkor_OnAfterLoadDataReport:
            if (OnAfterLoadDataReport) OnAfterLoadDataReport(this);
            break;
        case DISPID_zebVelkor_OnCheckCertificate:
            if (OnCheckCertificate) OnCheckCertificate(this, EventArg(a, 0));
            break;
        default:
            break;
    }
}

// The positions must match the order in which the event's texts are packed: OnLog takes 0 to 2,
// OnLogContent 0 to 3.
void TzebGovUtils::InvokeEvent(int dispId, const TEventArgs& a) {
    switch (dispId) {
        case DISPID_GovUtils_OnLog:
            if (OnLog) OnLog(this, EventArg(a, 0), EventArg(a, 1), EventArg(a, 2));
            break;
        case DISPID_GovUtils_OnLogContent:
            if (OnLogContent)
                OnLogContent(this, EventArg(a, 0), EventArg(a, 1), EventArg(a, 2), EventArg(a, 3));
            break;
        default:
            break;
    }
}

namespace {

// An empty name counts as local. Names are compared as text and not resolved, so another alias or
// address of this host is refused, as is any other name when gethostname fails.
bool IsThisMachine(const std::string& name) {
    if (name.empty() || SameText(name, "localhost") || name == "127.0.0.1") return true;
    // The zeroed array is one byte longer than the length passed to gethostname, so the text stays
    // terminated even if it is cut.
    char host[HOST_NAME_MAX + 1] = {};
    return gethostname(host, sizeof host - 1) == 0 && SameText(name, host);
}

}  // namespace

std::shared_ptr<IInterface> CreateRemoteComObject(const std::string& machineName,
                                                  const std::string& classId) {
    // The HRESULT form of Win32 error 1722, which sits in the low 16 bits as 0x06BA.
    constexpr long RPC_S_SERVER_UNAVAILABLE = static_cast<long>(0x800706BA);
    if (!IsThisMachine(machineName))
        throw EServerError("The RPC server is unavailable: " + machineName,
                           RPC_S_SERVER_UNAVAILABLE);
    return CreateComObject(classId);
}

}  // namespace zeb
