// The terminal's progress line: the window's wording plus the file counts.
#include <gtest/gtest.h>

#include <cmath>

#include "updater/texts/TextCatalogue.h"
#include "updater/ui/console/TerminalProgressLine.h"

TEST(TerminalProgressLine, LineShowsPercentSpeedAndCounts) {
    const QString downloading = GetText("TEXT_STATE_DOWNLOADED");
    // The percent takes two places, so 5 leaves a blank after the dots and 42 below does not;
    // 1572864 bytes per second is 1572864 / 1048576 = 1.50M/s.
    EXPECT_EQ(TerminalProgressLine(5, 1572864, 3, 12), downloading + "... 5% (1.50M/s)  3 / 12");
    // 42.4 shows as 42, and a zero speed keeps its two decimals but has no M.
    EXPECT_EQ(TerminalProgressLine(42.4, 0, 0, 1), downloading + "...42% (0.00/s)  0 / 1");
    EXPECT_EQ(TerminalProgressLine(NAN, INFINITY, 1, 2), downloading + "... 0% (0.00/s)  1 / 2")
        << "a size not known yet reads as 0";
}
