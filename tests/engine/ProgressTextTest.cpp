// The terminal's progress wording: speed units and the line as the window shows it.
#include <gtest/gtest.h>

#include <cmath>

#include "updater/ui/TextCatalogue.h"
#include "updater/ui/console/ProgressText.h"

// The unit changes only strictly above each power of 1024: 1024 stays "1024.00/s", while 1025
// gives 1025/1024 ≈ 1.00kB/s. The value always has two decimals.
TEST(ProgressText, SpeedUnitsSwitchAboveEachPowerOf1024) {
    struct Case {
        double speed;
        const char* text;
    } cases[] = {
        {0, "0.00/s"},        {512, "512.00/s"},          {1024, "1024.00/s"},
        {1025, "1.00kB/s"},   {1536, "1.50kB/s"},         {1048576, "1024.00kB/s"},
        {1572864, "1.50M/s"}, {1073741824, "1024.00M/s"}, {3221225472.0, "3.00G/s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpeedText(c.speed), c.text) << c.speed;
    }
}

// The percent is padded to two places ("... 5%" against "...42%"), and 42.4 shows as 42. A NaN
// percent and an infinite speed both read as 0. The label comes from the catalogue, so the test
// follows its language.
TEST(ProgressText, LineShowsPercentSpeedAndCounts) {
    const QString downloading = GetText("TEXT_STATE_DOWNLOADED");
    EXPECT_EQ(ProgressText(5, 1572864, 3, 12), downloading + "... 5% (1.50M/s)  3 / 12");
    EXPECT_EQ(ProgressText(42.4, 0, 0, 1), downloading + "...42% (0.00/s)  0 / 1");
    EXPECT_EQ(ProgressText(NAN, INFINITY, 1, 2), downloading + "... 0% (0.00/s)  1 / 2")
        << "a size not known yet reads as 0";
}
