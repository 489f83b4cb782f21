#include "core/zebNFeException.h"

#include <mutex>

#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebFileUtils.h"

namespace zeb {

namespace {

// Guards the last error, the handler and the log appends. Recursive, so that a handler
// may itself create an exception of the tree.
std::recursive_mutex& RaiseMutex() {
    static std::recursive_mutex m;
    return m;
}

EzebException* gLastError = nullptr;

TOnErrorEvent& ErrorHandler() {
    static TOnErrorEvent handler;
    return handler;
}

}  // namespace

TOnErrorEvent OnError() {
    std::lock_guard lock(RaiseMutex());
    return ErrorHandler();
}

void SetOnError(TOnErrorEvent handler) {
    std::lock_guard lock(RaiseMutex());
    ErrorHandler() = std::move(handler);
}

EzebException::EzebException(const std::string& msg, const std::string& aPathLog)
    : EzebException(msg, aPathLog, TDeferRaise{}) {
    Raised();
}

EzebException::EzebException(const std::string& fmt, std::initializer_list<TFormatArg> args,
                             const std::string& aPathLog)
    : EzebException(FormatMessage(fmt, args), aPathLog, TDeferRaise{}) {
    Raised();
}

EzebException::EzebException(const std::string& msg, const std::string& aPathLog, TDeferRaise)
    : Exception(msg), fPathLog(aPathLog) {}

// A copy is what the handlers see once the original (the raiser's object) is gone, so it
// takes over the last-error reference; it logs nothing and calls no handler.
EzebException::EzebException(const EzebException& other)
    : Exception(other), fPathLog(other.fPathLog) {
    std::lock_guard lock(RaiseMutex());
    if (gLastError == &other) gLastError = this;
}

EzebException& EzebException::operator=(const EzebException& other) {
    Exception::operator=(other);
    fPathLog = other.fPathLog;
    return *this;
}

EzebException::~EzebException() {
    std::lock_guard lock(RaiseMutex());
    if (gLastError == this) gLastError = nullptr;
}

EzebException* EzebException::LastError() {
    std::lock_guard lock(RaiseMutex());
    return gLastError;
}

// A pattern that does not fit its arguments must not replace the error being reported:
// the pattern itself becomes the message.
std::string EzebException::FormatMessage(const std::string& fmt,
                                         std::initializer_list<TFormatArg> args) {
    try {
        return Format(fmt, args);
    } catch (const Exception&) {
        return fmt;
    }
}

void EzebException::Raised() noexcept {
    std::lock_guard lock(RaiseMutex());
    try {
        AppendLogLine();
    } catch (...) {
        // The log is best effort; the exception is raised regardless.
    }
    gLastError = this;
    try {
        DoError();
    } catch (...) {
        // A failing handler must not replace the exception being raised.
    }
    gLastError = this;  // an exception the handler created in between is gone by now
}

void EzebException::DoError() {
    if (const TOnErrorEvent& handler = ErrorHandler()) {
        TOnErrorEvent call = handler;  // the handler may reassign OnError
        call(*this);
    }
}

void EzebException::AppendLogLine() const {
    const std::string nomeLog = NomeLog();
    if (nomeLog.empty()) return;
    const std::string dir = fPathLog.empty() ? ApplicationDir() : ExpandFileName(fPathLog);
    const std::string line =
        Format("[%s] %d - %s : %s", {FormatDateTime("dd/mm/yyyy hh:nn:ss:zzz", Now()),
                                     GetCurrentThreadId(), ClassName(), Message()});
    TryAppendToFile(IncludeTrailingPathDelimiter(dir) + nomeLog, line + "\r\n");
}

}  // namespace zeb
