// The progress line's texts and the help-address check, as tables.
#include <gtest/gtest.h>

#include "updater/texts/ProgressText.h"
#include "updater/ui/window/HelpLink.h"

namespace {

// The caption handed to FormatProgressLine; each expected line in the percent table begins with
// exactly this text.
const QString kDownloading = QStringLiteral("Downloading the files that need to be updated.");

TEST(ProgressText, SpeedUsesTheLargestUnitStrictlyBelowTheSpeed) {
    // A unit applies only when the speed is strictly above its size: 1024 stays "1024.00/s" while
    // 1025 becomes "1.00kB/s", and exactly 1048576 still shows as "1024.00kB/s".
    const struct {
        double bytesPerSecond;
        const char* expected;
    } cases[] = {
        {0.0, "0.00/s"},        {512.0, "512.00/s"},          {1024.0, "1024.00/s"},
        {1025.0, "1.00kB/s"},   {1536.0, "1.50kB/s"},         {1048576.0, "1024.00kB/s"},
        {1572864.0, "1.50M/s"}, {1073741824.0, "1024.00M/s"}, {3221225472.0, "3.00G/s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSpeedText(c.bytesPerSecond), QString::fromLatin1(c.expected))
            << "speed " << c.bytesPerSecond;
    }
}

TEST(ProgressText, LineRoundsThePercentAndPadsItToTwoCharacters) {
    // The percent is rounded to a whole number and right-aligned to two characters: 5 gives " 5",
    // 42.4 gives "42", and 99.6 gives "100" at three characters with nothing cut; with no space
    // after "...", that padding is all that separates one digit from the dots.
    const struct {
        double percent;
        const char* expected;
    } cases[] = {
        {5.0, "Downloading the files that need to be updated.... 5% (1.50M/s)"},
        {42.4, "Downloading the files that need to be updated....42% (1.50M/s)"},
        {0.0, "Downloading the files that need to be updated.... 0% (1.50M/s)"},
        {99.6, "Downloading the files that need to be updated....100% (1.50M/s)"},
        {100.0, "Downloading the files that need to be updated....100% (1.50M/s)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatProgressLine(kDownloading, c.percent, FormatSpeedText(1572864.0)),
                  QString::fromLatin1(c.expected))
            << "percent " << c.percent;
    }
}

TEST(ProgressText, LineKeepsTextsOfOtherLanguages) {
    // The caption is copied unchanged, non-Latin characters included, ahead of "...".
    EXPECT_EQ(FormatProgressLine(QStringLiteral("正在下载需要更新的文件。"), 7.0,
                                 QStringLiteral("1.00kB/s")),
              QStringLiteral("正在下载需要更新的文件。... 7% (1.00kB/s)"));
}

TEST(HelpLink, OnlyWebAddressesAreOpened) {
    // Only http and https addresses with a host pass, with the scheme compared regardless of case;
    // a bare scheme, relative names, plain paths, other schemes and the empty string are refused.
    const struct {
        const char* address;
        bool openable;
    } cases[] = {
        {"https://example.com/QuorvixUpdater/README", true},
        {"http://127.0.0.1:8080/help?topic=update#top", true},
        {"HTTPS://Example.com/", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"mailto:admin@example.com", false},
        {"ftp://example.com/help", false},
        {"smb://server/share", false},
        {"https://", false},
        {"", false},
        {"help.html", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOpenableHelpUrl(QString::fromLatin1(c.address)), c.openable) << c.address;
    }
}

}  // namespace
