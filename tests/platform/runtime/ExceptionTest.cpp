/*
 * Checks that an exception reports its own class name and message, also when it is caught as the
 * base class.
 */
#include <gtest/gtest.h>

#include "platform/runtime/zebException.h"

namespace zeb {

TEST(Exception, ClassNameAndMessage) {
    // The reference keeps the full object; a copy into Exception would lose the derived class.
    struct Row { const Exception& e; const char* name; };
    EConversionError conv("'x' is not a valid integer value");
    EAbstractCallError abstractCall("Abstract error");
    Row rows[] = {{conv, "EConversionError"}, {abstractCall, "EAbstractCallError"}};
    for (const auto& r : rows) EXPECT_EQ(r.e.ClassName(), r.name);
    try {
        throw conv;
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassName(), "EConversionError");
        EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
    }
}

}  // namespace zeb
