/*
 * Checks that apartment entries are counted for each thread separately, and that leaving more
 * often than entering keeps the count at zero.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/objects/zebComObj.h"

namespace zeb {

TEST(Apartments, CountedPerThread) {
    ASSERT_EQ(CoInitializeCount(), 0);
    EXPECT_EQ(CoInitialize(), 0);   // entered
    EXPECT_EQ(CoInitialize(), 1);   // already entered
    EXPECT_EQ(CoInitializeCount(), 2);

    // The counter should never give -1, so a 0 shows that the thread ran.
    int seenByOther = -1, afterOther = -1;
    std::thread other([&] {
        seenByOther = CoInitializeCount();
        CoInitialize();
        CoUninitialize();
        CoUninitialize();  // unmatched: nothing happens
        afterOther = CoInitializeCount();
    });
    other.join();
    EXPECT_EQ(seenByOther, 0);
    EXPECT_EQ(afterOther, 0);
    EXPECT_EQ(CoInitializeCount(), 2);

    CoUninitialize();
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeCount(), 0);
}

}  // namespace zeb
