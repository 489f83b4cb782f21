#pragma once
// Shared pieces of the zebNFeUtils tests: the exception probe and a log folder.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "platform/runtime/zebException.h"
#include "platform/runtime/zebFileUtils.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {

// Class name and message of what f raises; "" and "" when it raises nothing.
struct TRaised {
    std::string ClassName;
    std::string Message;
};
template <class F>
TRaised RaisedBy(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return {e.ClassName(), e.Message()};
    }
    return {};
}

// A call that must raise: the class name and, when given, the message.
struct TRaiseRow {
    std::function<void()> Call;
    const char* ClassName;
    const char* Message;
};
inline void ExpectRaises(std::initializer_list<TRaiseRow> rows) {
    for (const TRaiseRow& r : rows) {
        const TRaised raised = RaisedBy(r.Call);
        EXPECT_EQ(raised.ClassName, r.ClassName);
        if (r.Message) {
            EXPECT_EQ(raised.Message, r.Message);
        }
    }
}

// Where the exceptions of the tests write their log lines.
inline const std::string& LogDir() {
    static const TTempDir dir("nfeutils-log");
    return dir.Path();
}

// Exceptions created without a directory log to the base directory: while one of these
// lives, that is LogDir() too.
class TBaseDirIsLogDir {
public:
    TBaseDirIsLogDir() : fOld(ApplicationDir()) { SetApplicationDir(LogDir()); }
    ~TBaseDirIsLogDir() { SetApplicationDir(fOld); }

private:
    std::string fOld;
};

}  // namespace zeb::test
