#pragma once
// Server classes that implement every member of an interface by raising "not supported";
// a server class derives from one and overrides what it provides. Header only, so that
// test fakes can derive from them too.
#include <string>

#include "binding/NFeVelkor_TLB.h"

namespace zeb::velkor {

inline constexpr long E_NOTIMPL = static_cast<long>(0x80004001);

// Raises EServerError "<operation> is not supported by this server" (E_NOTIMPL).
[[noreturn]] inline void NotSupported(const char* operation) {
    throw EServerError(std::string(operation) + " is not supported by this server", E_NOTIMPL);
}

// ---- every member raising "not supported": server classes override what they provide ----
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define VELKOR_NS_OP(R, Name, Params, Args) \
    R Name Params override { NotSupported(#Name); }
#define VELKOR_NS_OUT(R, Name, Params, Args, Out) VELKOR_NS_OP(R, Name, Params, Args)
#define VELKOR_NS_RW(T, Name)                                 \
    T Name() override { NotSupported(#Name); }                \
    void Set##Name(TArg<T> value) override { NotSupported(#Name); }
#define VELKOR_NS_RO(T, Name) \
    T Name() override { NotSupported(#Name); }

class TzebVelkorUnsupported : public IzebVelkor {
public:
    ZEB_IZEBVELKOR_MEMBERS(VELKOR_NS_OP, VELKOR_NS_OUT, VELKOR_NS_RW, VELKOR_NS_RO)
};
class TzebGovUtilsUnsupported : public IzebGovUtils {
public:
    ZEB_IZEBGOVUTILS_MEMBERS(VELKOR_NS_OP, VELKOR_NS_OUT, VELKOR_NS_RW, VELKOR_NS_RO)
};
#pragma GCC diagnostic pop

}  // namespace zeb::velkor
