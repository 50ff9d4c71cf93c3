// FILETIME to seconds since 1970, against the compiler's own 64-bit
// division (native, so the reference costs nothing on i686), at the edges of
// the whole FILETIME range and of each second.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/civil_time.h"

namespace kestrava {
namespace {

TEST(UnixSecondsFromFileTime, AgreesWithWideDivisionOverTheWholeRange) {
    constexpr std::uint64_t kEpoch = 116444736000000000ULL;
    struct Case {
        std::uint64_t fileTime;
        std::int64_t seconds;
    };
    const Case cases[] = {
        {0, -11644473600},                       // 1601-01-01
        {kEpoch - 1, -1},                        // a tick before 1970 is the second before
        {kEpoch, 0},
        {kEpoch + 9999999, 0},                   // the last tick of the first second
        {kEpoch + 10000000, 1},
        {kEpoch + 17973846120000000ULL + 1234567, 1797384612},  // 2026-12-16 01:30:12
        {std::numeric_limits<std::uint64_t>::max(), 1833029933770},
        {std::numeric_limits<std::uint64_t>::max() - 9999999, 1833029933769},  // odd and even halves alike
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileTime);
        EXPECT_EQ(UnixSecondsFromFileTime(c.fileTime), c.seconds);
        EXPECT_EQ(UnixSecondsFromFileTime(c.fileTime),
                  static_cast<std::int64_t>(c.fileTime / 10000000) - 11644473600);
    }
}

}  // namespace
}  // namespace kestrava
