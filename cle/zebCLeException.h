#pragma once
// The CL-e component's own exception tree. It shares nothing with the NF-e tree: creating
// an EzebCLeException (or a class below it) appends one line to "cle_exception.log" in the
// base directory; there is no global error handler and no last error. Names that the NF-e
// units also declare live in the nested namespace zebCLeException; the others are also
// visible in zeb.
#include <initializer_list>
#include <string>

#include "platform/runtime/zebException.h"
#include "platform/runtime/zebFormat.h"

namespace zeb::zebCLeException {

// The family root; raised on its own it writes no line.
ZEB_DECLARE_EXCEPTION(EzebException, Exception);

class EzebCLeException : public EzebException {
public:
    // The message as given; the log line puts two blanks after the dash.
    explicit EzebCLeException(const std::string& msg);
    // The message is Format(fmt, args); the log line puts one blank after the dash.
    EzebCLeException(const std::string& fmt, std::initializer_list<TFormatArg> args);
    std::string ClassName() const override { return "EzebCLeException"; }

protected:
    struct TDeferLog {};
    EzebCLeException(const std::string& msg, bool formatted, TDeferLog);
    // Appends the line; called once by the most derived constructor. A failing append
    // never replaces the exception being raised.
    void AppendLogLine() const noexcept;

private:
    bool fFormatted = false;
};

// A class of the family: both constructors log once, with the class's own name.
#define ZEB_CLE_EXCEPTION(Name, Base)                                                        \
    class Name : public Base {                                                               \
    public:                                                                                  \
        explicit Name(const std::string& msg) : Base(msg, false, TDeferLog{}) {              \
            AppendLogLine();                                                                 \
        }                                                                                    \
        Name(const std::string& fmt, std::initializer_list<::zeb::TFormatArg> args)          \
            : Base(FormatText(fmt, args), true, TDeferLog{}) {                               \
            AppendLogLine();                                                                 \
        }                                                                                    \
        std::string ClassName() const override { return #Name; }                             \
                                                                                             \
    protected:                                                                               \
        using Base::Base;                                                                    \
    }

std::string FormatText(const std::string& fmt, std::initializer_list<TFormatArg> args);

ZEB_CLE_EXCEPTION(EzebCLeConfigException, EzebCLeException);
ZEB_CLE_EXCEPTION(EzebCleCheckParams, EzebCLeException);
ZEB_CLE_EXCEPTION(EzebCLeFileNotFoundException, EzebCLeException);
ZEB_CLE_EXCEPTION(EzebCLeAddressException, EzebCLeException);
ZEB_CLE_EXCEPTION(EzebTemplateNotFoundException, EzebCLeException);
ZEB_CLE_EXCEPTION(EzebFileNotFoundException, EzebCLeException);
ZEB_CLE_EXCEPTION(EzebSchemaValidationException, EzebCLeException);
ZEB_CLE_EXCEPTION(EzebCertStoreException, EzebCLeException);
ZEB_CLE_EXCEPTION(EzebCheckParams, EzebCLeException);

// Path of the CL-e exception log: the base directory's "cle_exception.log".
std::string CleExceptionLogPath();

}  // namespace zeb::zebCLeException

namespace zeb {
using zebCLeException::EzebCLeAddressException;
using zebCLeException::EzebCleCheckParams;
using zebCLeException::EzebCLeConfigException;
using zebCLeException::EzebCLeException;
using zebCLeException::EzebCLeFileNotFoundException;
}  // namespace zeb
