/*
 * Drives RunUpdater in-process with a RecordingFrontEnd that records shown errors and counts Run
 * calls. An unusable command line must show the parse error and never reach the front end. A
 * usable one must run the front end once, return its exit code unchanged and leave a cache
 * directory beside the module.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "updater/app/ModulePaths.h"
#include "updater/app/RunUpdater.h"
#include "updater/texts/TextCatalogue.h"

namespace {

struct RecordingFrontEnd : FrontEnd {
    QList<UserMessage> shown;
    int runs = 0;
    int exitCode = 0;
    void ShowError(const UserMessage& message) override { shown.append(message); }
    int Run() override {
        ++runs;
        return exitCode;
    }
};

TEST(RunUpdater, UnusableCommandLineIsShownAndNothingRuns) {
    RecordingFrontEnd frontEnd;
    // An upper-case -U is not accepted as the address switch, yet the call still returns 0.
    EXPECT_EQ(RunUpdater({"QuorvixUpdater", "-U", "http://h/m.json"}, frontEnd), 0);
    ASSERT_EQ(frontEnd.shown.size(), 1);
    EXPECT_EQ(frontEnd.shown[0].caption, GetText("TEXT_ERROR_CAPTION"));
    EXPECT_EQ(frontEnd.shown[0].text, GetText("TEXT_ERROR_PARSE_COMMANDLINE"));
    EXPECT_EQ(frontEnd.runs, 0);
}

TEST(RunUpdater, RunsTheFrontEndAndPassesOnItsExitCode) {
    RecordingFrontEnd frontEnd;
    frontEnd.exitCode = 16;  // what a check-only run that finds an update ends with
    EXPECT_EQ(RunUpdater({"QuorvixUpdater", "--check-updates", "-u", "http://h/m.json"}, frontEnd),
              16);
    EXPECT_TRUE(frontEnd.shown.isEmpty());
    EXPECT_EQ(frontEnd.runs, 1);
    EXPECT_TRUE(QFileInfo(GetModuleDir() + "QuorvixUpdaterCache").isDir());
}

}  // namespace
