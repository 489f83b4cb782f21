#include "cle/zebCLeException.h"

#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebFileUtils.h"

namespace zeb::zebCLeException {

std::string FormatText(const std::string& fmt, std::initializer_list<TFormatArg> args) {
    try {
        return Format(fmt, args);
    } catch (const Exception&) {
        return fmt;  // a bad pattern still raises the intended exception
    }
}

std::string CleExceptionLogPath() {
    return IncludeTrailingPathDelimiter(ApplicationDir()) + "cle_exception.log";
}

EzebCLeException::EzebCLeException(const std::string& msg) : EzebCLeException(msg, false, TDeferLog{}) {
    AppendLogLine();
}

EzebCLeException::EzebCLeException(const std::string& fmt, std::initializer_list<TFormatArg> args)
    : EzebCLeException(FormatText(fmt, args), true, TDeferLog{}) {
    AppendLogLine();
}

EzebCLeException::EzebCLeException(const std::string& msg, bool formatted, TDeferLog)
    : EzebException(msg), fFormatted(formatted) {}

void EzebCLeException::AppendLogLine() const noexcept {
    try {
        const char* pattern = fFormatted ? "[%s] %s - %s : %s" : "[%s] %s -  %s : %s";
        const std::string line =
            Format(pattern, {FormatDateTime("dd/mm/yyyy hh:nn:ss:zzz", Now()),
                             std::to_string(GetCurrentThreadId()), ClassName(), Message()});
        // One write per line, so concurrent raisers never interleave inside a line.
        TryAppendToFile(CleExceptionLogPath(), line + "\r\n");
    } catch (...) {
        // The log is best effort; the exception is raised regardless.
    }
}

}  // namespace zeb::zebCLeException
