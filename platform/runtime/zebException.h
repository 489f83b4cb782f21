#pragma once
// Root of every exception the system raises, and the runtime's own errors.
#include <exception>
#include <string>

namespace zeb {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : fMessage(std::move(message)) {}
    ~Exception() override = default;

    const std::string& Message() const noexcept { return fMessage; }
    void SetMessage(std::string message) { fMessage = std::move(message); }
    // The designed class name ("EzebNFeException", "EConversionError", ...).
    virtual std::string ClassName() const { return "Exception"; }
    const char* what() const noexcept override { return fMessage.c_str(); }

private:
    std::string fMessage;
};

// Declares a leaf exception class whose ClassName() is its own name.
#define ZEB_DECLARE_EXCEPTION(Name, Base)                                    \
    class Name : public Base {                                              \
    public:                                                                 \
        using Base::Base;                                                   \
        std::string ClassName() const override { return #Name; }            \
    }

// A text that is not a number or a date; the message names the text.
ZEB_DECLARE_EXCEPTION(EConversionError, Exception);
// An operation that a class does not provide.
ZEB_DECLARE_EXCEPTION(EAbstractCallError, Exception);
// A file or directory operation that failed; the message names the path.
ZEB_DECLARE_EXCEPTION(EInOutError, Exception);
// Index or key errors of the runtime's containers.
ZEB_DECLARE_EXCEPTION(EListError, Exception);

}  // namespace zeb
