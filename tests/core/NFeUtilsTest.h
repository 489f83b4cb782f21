#pragma once
// Shared pieces of the zebNFeUtils tests: the exception probe and a log folder.
#include <gtest/gtest.h>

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
