#pragma once
// What stands for the COM runtime: apartments counted per thread, the server-call error,
// and the class registry through which binding objects find their server's classes.
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/zebException.h"

namespace zeb {

// Count per thread; they change nothing else. CoUninitialize without a matching
// CoInitialize does nothing. CoInitialize returns 0 (S_OK) on entering, 1 (S_FALSE) when
// the thread has already entered.
long CoInitialize(void* reserved = nullptr);
void CoUninitialize();
int CoInitializeCount();  // this thread's current count (tests)

// A failed call into the outside server: the server's message and result code
// (the platform's EOleException).
class EServerError : public Exception {
public:
    EServerError(std::string message, long errorCode = static_cast<long>(0x80004005))
        : Exception(std::move(message)), fErrorCode(errorCode) {}
    std::string ClassName() const override { return "EOleException"; }
    long ErrorCode() const { return fErrorCode; }

private:
    long fErrorCode;
};

}  // namespace zeb
