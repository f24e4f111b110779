// The terminal's lines for a run's outcome: one line each, whatever the documents hold.
#include <gtest/gtest.h>

#include "updater/ui/console/OutcomeLines.h"

namespace {

// One named case: the latest and installed versions and the exact line expected.
struct VerdictCase {
    const char* name;
    QString latest;
    QString installed;
    QString line;
};

// gtest prints only the case name in failure output, not the struct's bytes.
void PrintTo(const VerdictCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckVerdict : public ::testing::TestWithParam<VerdictCase> {};

// The cases show that versions compare case-sensitively, an empty installed version reads "none",
// and line breaks, ESC and BEL each become '?', so a version can never start a second line.
// Non-ASCII text is kept.
TEST_P(CheckVerdict, Line) {
    const VerdictCase& c = GetParam();
    EXPECT_EQ(CheckVerdictLine({c.latest, c.installed}).toStdString(), c.line.toStdString());
}

// The lambda names each instance after its case, so case names must be unique identifiers that
// gtest accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckVerdict,
    ::testing::Values(VerdictCase{"Differ", "2.1", "2.0", "update available: 2.1 (installed 2.0)"},
                      VerdictCase{"NothingInstalled", "2.1", "",
                                  "update available: 2.1 (installed: none)"},
                      VerdictCase{"Equal", "2.1", "2.1", "up to date: 2.1"},
                      VerdictCase{"CaseMatters", "2.1-RC", "2.1-rc",
                                  "update available: 2.1-RC (installed 2.1-rc)"},
                      VerdictCase{"LineBreakInVersion", "2.1\nup to date: 2.1", "2.0",
                                  "update available: 2.1?up to date: 2.1 (installed 2.0)"},
                      VerdictCase{"TerminalEscapeInVersion", "2.1\x1b]0;x\x07", "2.1\x1b]0;x\x07",
                                  "up to date: 2.1?]0;x?"},
                      VerdictCase{"NonAsciiKept", "2.1 测试", "",
                                  "update available: 2.1 测试 (installed: none)"}),
    [](const auto& info) { return info.param.name; });

// The path is quoted, and a newline inside it becomes '?', so the failure stays on one line.
TEST(LaunchFailureLine, NamesPathAndReasonOnOneLine) {
    EXPECT_EQ(LaunchFailureLine({"/opt/app/start.sh", "execv: No such file or directory"}),
              "cannot start \"/opt/app/start.sh\": execv: No such file or directory");
    EXPECT_EQ(LaunchFailureLine({"/opt/a\nb/run", "execv: Permission denied"}),
              "cannot start \"/opt/a?b/run\": execv: Permission denied");
}

}  // namespace
