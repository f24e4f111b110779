/*
 * Table-driven tests of how the updater reads its arguments. Each case prepends a program name and
 * hands the list to the process-wide UpdaterState, then checks the result and three fields. A
 * second table checks FindInformationRequest on the same kind of lists. Because UpdaterState is
 * one shared instance, a parse has to reset every field, and one test checks that directly.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "updater/app/InformationRequest.h"
#include "updater/app/UpdaterState.h"

namespace {

// One row holds the arguments, the expected return value and the fields expected afterwards. name
// becomes the test's suffix, so it must be unique and made only of letters, digits and
// underscores.
struct CommandLineCase {
    const char* name;
    QStringList arguments;  // after the program name
    bool result;
    QString updateUrl;
    QString replaceTarget;
    bool checkOnly;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsSwitchesLeftToRight) {
    const CommandLineCase& c = GetParam();
    // The same object serves every row. Checking all three fields each time makes any leftover
    // from an earlier row show up.
    UpdaterState& state = UpdaterState::Instance();
    const bool result = state.ParseCommandLine(QStringList{"QuorvixUpdater"} + c.arguments);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(state.updateUrl, c.updateUrl);
    EXPECT_EQ(state.replaceTarget, c.replaceTarget);
    EXPECT_EQ(state.checkOnly, c.checkOnly);
}

// Shared by both tables below.
const QString kUrl = "http://example.test/m.json";

// Read from the rows: the result is true only when -u got a non-empty value. A switch's value is
// the next argument whatever it looks like, or empty when nothing follows. Later switches
// overwrite earlier ones, and unknown or wrongly cased switches are skipped. --check-updates and
// -replace are stored even when the result is false.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"NoArguments", {}, false, "", "", false},
        CommandLineCase{"AddressOnly", {"-u", kUrl}, true, kUrl, "", false},
        CommandLineCase{"AddressLastGetsEmptyValue", {"-u"}, false, "", "", false},
        CommandLineCase{"CheckOnlyAlone", {"--check-updates"}, false, "", "", true},
        CommandLineCase{"UnknownSwitchBeforeAddressIsSkipped",
                        {"--console", "-u", kUrl},
                        true,
                        kUrl,
                        "",
                        false},
        CommandLineCase{"CaseMatters", {"-U", kUrl}, false, "", "", false},
        CommandLineCase{"SecondAddressWins", {"-u", "a", "-u", "b"}, true, "b", "", false},
        CommandLineCase{"ValueTakenEvenWhenItLooksLikeASwitch",
                        {"-u", "-replace", "X"},
                        true,
                        "-replace",
                        "",
                        false},
        CommandLineCase{"ReplaceAndCheckOnly",
                        {"--check-updates", "-u", kUrl, "-replace", "QuorvixUpdater"},
                        true,
                        kUrl,
                        "QuorvixUpdater",
                        true},
        CommandLineCase{
            "ReplaceLastGetsEmptyValue", {"-u", kUrl, "-replace"}, true, kUrl, "", false},
        CommandLineCase{"ReplaceWithoutAddress", {"-replace", "N"}, false, "", "N", false},
        CommandLineCase{"EmptyAddress", {"-u", ""}, false, "", "", false},
        CommandLineCase{"AddressWithBlankStaysOneValue",
                        {"-u", "http://h/a b.json"},
                        true,
                        "http://h/a b.json",
                        "",
                        false}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

// Parses a full set first, then a bare program name. All three fields must return to empty or
// false, which shows a parse resets state rather than only setting what it sees.
TEST(CommandLine, SecondParseDoesNotKeepEarlierValues) {
    UpdaterState& state = UpdaterState::Instance();
    ASSERT_TRUE(state.ParseCommandLine({"p", "-u", "a", "-replace", "b", "--check-updates"}));
    EXPECT_FALSE(state.ParseCommandLine({"p"}));
    EXPECT_TRUE(state.updateUrl.isEmpty());
    EXPECT_TRUE(state.replaceTarget.isEmpty());
    EXPECT_FALSE(state.checkOnly);
}

struct InformationCase {
    const char* name;
    QStringList arguments;  // after the program name
    InformationRequest request;
};

class InformationRequestTest : public ::testing::TestWithParam<InformationCase> {};

TEST_P(InformationRequestTest, FoundWhereTheCommandLineReadsSwitches) {
    const InformationCase& c = GetParam();
    EXPECT_EQ(FindInformationRequest(QStringList{"QuorvixUpdater"} + c.arguments), c.request);
}

// FindInformationRequest skips switch values the same way, so the argument after -u or -replace is
// never read as --help or --version. The first of --help, -h and --version wins, and matching is
// case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Cases, InformationRequestTest,
    ::testing::Values(
        InformationCase{"LongHelp", {"--help"}, InformationRequest::Help},
        InformationCase{"ShortHelp", {"-h"}, InformationRequest::Help},
        InformationCase{"Version", {"--version"}, InformationRequest::Version},
        InformationCase{"HelpBesideAnUpdate", {"-u", kUrl, "--help"}, InformationRequest::Help},
        InformationCase{"FirstOneWins", {"--version", "-h"}, InformationRequest::Version},
        InformationCase{"AddressThatLooksLikeHelp", {"-u", "--help"}, InformationRequest::None},
        InformationCase{"ReplaceNameThatLooksLikeVersion",
                        {"-u", kUrl, "-replace", "--version"},
                        InformationRequest::None},
        InformationCase{"CaseMatters", {"-H", "--Help", "-version"}, InformationRequest::None},
        InformationCase{"OrdinaryRun", {"-u", kUrl}, InformationRequest::None}),
    [](const ::testing::TestParamInfo<InformationCase>& info) { return info.param.name; });

// VersionText must be one line ending in a line break and starting with the program name and a
// blank, with something after the blank.
TEST(InformationRequest, VersionIsOneLineWithTheProgramsName) {
    const QString version = VersionText();
    EXPECT_TRUE(version.startsWith("QuorvixUpdater ")) << version.toStdString();
    EXPECT_EQ(version.count('\n'), 1);
    EXPECT_TRUE(version.endsWith('\n'));
    EXPECT_GT(version.trimmed().size(), QString("QuorvixUpdater ").size());
}

}  // namespace
