// The host's date: local time written into as many of the seven slots as the array has.
#include <gtest/gtest.h>

#include <ctime>

#include "host/headless_game.h"

namespace {

TEST(HostDate, FillsOnlyTheSlotsTheArrayHas) {
    VoHeadlessGame host;
    Array<int> small(3);
    Array<int> large(9);
    large[7] = -5;
    large[8] = -6;
    const std::time_t before = std::time(nullptr);
    host.GetDate(small);
    host.GetDate(large);
    host.GetDate(Array<int>());  // nothing to fill

    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(small[0], local.tm_year + 1900);
    EXPECT_GE(small[1], 1);
    EXPECT_LE(small[1], 12);
    EXPECT_GE(small[2], 1);
    EXPECT_LE(small[2], 31);
    EXPECT_GE(large[0], 2000);
    EXPECT_LE(large[3], 23);
    EXPECT_LE(large[5], 60);
    EXPECT_EQ(large[6], 0);  // milliseconds are always 0
    EXPECT_EQ(large[7], -5);
    EXPECT_EQ(large[8], -6);
}

}  // namespace
