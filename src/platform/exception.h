#pragma once
// The exception family every layer of the system raises and catches: the counterpart of the
// platform's Exception class. A message is UTF-8 text; ClassName() is what the schedule loop
// prints in front of messages from outside the service's own family.
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    const std::string Message() const { return what(); }
    virtual const char* ClassName() const { return "Exception"; }
};

// Declares an exception class of the family with its own class name, deriving from Base.
#define QV_DECLARE_EXCEPTION(Name, Base)                         \
    class Name : public Base {                                   \
    public:                                                      \
        using Base::Base;                                        \
        const char* ClassName() const override { return #Name; } \
    }

// Conversion of text to numbers or dates failed.
QV_DECLARE_EXCEPTION(EConvertError, Exception);
// A file could not be opened, read or written.
QV_DECLARE_EXCEPTION(EInOutError, Exception);
// An argument out of the accepted range (dates, times, indexes).
QV_DECLARE_EXCEPTION(ERangeError, Exception);
// Text that cannot be represented in the target character set.
QV_DECLARE_EXCEPTION(EEncodingError, Exception);
// Database and dataset errors (driver messages, dataset state).
QV_DECLARE_EXCEPTION(EDatabaseError, Exception);
// A value that cannot take the type asked of it: text where a number is expected, an object
// of another class, a number outside an integer's range. Scripts catch it as EInvalidCast,
// whether the interpreter or a host call raised it.
QV_DECLARE_EXCEPTION(EInvalidCast, Exception);

}  // namespace qv
