// The updater window in this process (offscreen): its controls, the progress refresh, posts
// from another thread, the title and help address from a real manifest over HTTP.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <memory>
#include <thread>

#include "TestServer.h"
#include "WaitFor.h"
#include "updater/app/UpdaterState.h"
#include "updater/engine/UpdateJob.h"
#include "updater/texts/ProgressText.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"
#include "updater/ui/window/MyUIMainForm.h"
#include "updater/ui/window/UpdateWorker.h"

namespace {

// Upper bound in milliseconds on both the worker's RunEnded signal and the finish of its thread in
// the manifest test; WaitFor's own default is the same value.
constexpr int kTimeoutMs = 10000;

// Records the addresses the desktop would open for http and https.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Makes this object the handler for http, https and file, so QDesktopServices::openUrl calls
    // Open instead of launching anything; file is included so that a refused file: address would
    // still appear in opened if the window tried it.
    UrlRecorder() {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open");
    }
    // Unregisters all three schemes so that a later round or test does not reach a destroyed
    // handler.
    ~UrlRecorder() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
    // Every URL handed to Open, in call order; the help test expects exactly one entry or none.
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened.append(url); }
};

// One snapshot of the shared UpdaterState fields the window reads when it refreshes; brace lists
// in the tests follow this field order, e.g. {2, 42.4, 1572864.0, 3, 12}.
struct Progress {
    int phase;
    double percent;
    double speed;
    int done;
    int total;
};

// Writes straight into the process-wide singleton, so the values outlive the form and carry into
// the next test unless reset, which SetUp and TearDown both do with phase 1 and zeros.
void SetProgress(const Progress& p) {
    UpdaterState& state = UpdaterState::Instance();
    state.phase = p.phase;
    state.filePercent = p.percent;
    state.downloadSpeed = p.speed;
    state.doneFiles = p.done;
    state.totalFiles = p.total;
}

class MainFormTest : public ::testing::Test {
protected:
    // Resets the shared state before building the window, so its first refresh cannot see counts
    // left by another test; every test calls PrepareControls on a new form before looking up its
    // controls.
    void SetUp() override {
        SetProgress({1, 0.0, 0.0, 0, 0});
        form = std::make_unique<MyUIMainForm>();
        form->PrepareControls();
    }
    void TearDown() override { SetProgress({1, 0.0, 0.0, 0, 0}); }

    // Finds a child by object name and records a non-fatal failure naming it when absent; the
    // pointer is still returned and callers use it directly.
    template <typename T>
    T* Control(const char* name) {
        T* control = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QString Text(const char* label) { return Control<QLabel>(label)->text(); }

    std::unique_ptr<MyUIMainForm> form;
};

TEST_F(MainFormTest, StartsWithEveryControlInItsInitialState) {
    // A fresh form is 700x350, frameless, without a maximize button, and its window title matches
    // TitleLabel until a title is posted.
    EXPECT_EQ(form->size(), QSize(700, 350));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("QuorvixUpdater"));

    EXPECT_EQ(Control<QProgressBar>("CurrentProgress")->value(), 0);
    EXPECT_EQ(Control<QProgressBar>("TotalProgress")->value(), 0);
    EXPECT_EQ(Text("TitleLabel"), QStringLiteral("QuorvixUpdater"));
    EXPECT_EQ(Text("StateLabel"), QString());
    EXPECT_EQ(Text("TotalLabel"), QStringLiteral("0 / 0"));
    // The help caption comes from the text catalogue; the next check keeps both sides from
    // matching as empty strings.
    EXPECT_EQ(Text("HelperLabel"), GetText(QStringLiteral("TEXT_HELP_CAPTION")));
    EXPECT_FALSE(Text("HelperLabel").isEmpty());
    EXPECT_NE(Control<QPushButton>("minbtn"), nullptr);
    EXPECT_NE(Control<QPushButton>("closebtn"), nullptr);
    EXPECT_FALSE(Control<QLabel>("BackgroundImage")->pixmap().isNull());
    EXPECT_FALSE(Control<QLabel>("CaptionIcon")->pixmap().isNull());
}

TEST_F(MainFormTest, RefreshCopiesTheDownloadProgressWhileDownloading) {
    const QString downloading = GetText(QStringLiteral("TEXT_STATE_DOWNLOADED"));
    // Each row is a state snapshot, the expected bar values and the speed and percent pieces of
    // the state line, e.g. 1572864 bytes/s is 1.5 × 1048576, shown as "1.50M/s", and 42.4 %
    // becomes "42"; the total bar's maximum follows totalFiles and its value follows doneFiles.
    const struct {
        Progress progress;
        int currentValue;
        int totalValue;
        int totalMaximum;
        const char* speed;
        const char* percent;
    } cases[] = {
        {{2, 5.0, 1572864.0, 0, 12}, 5, 0, 12, "1.50M/s", " 5"},
        {{2, 42.4, 1572864.0, 3, 12}, 42, 3, 12, "1.50M/s", "42"},
        {{2, 100.0, 512.0, 12, 12}, 100, 12, 12, "512.00/s", "100"},
        {{2, 0.0, 0.0, 0, 1}, 0, 0, 1, "0.00/s", " 0"},
        {{2, 73.0, 3221225472.0, 1, 2}, 73, 1, 2, "3.00G/s", "73"},
    };
    for (const auto& c : cases) {
        SetProgress(c.progress);
        form->RefreshProgress();
        EXPECT_EQ(Control<QProgressBar>("CurrentProgress")->value(), c.currentValue);
        EXPECT_EQ(Control<QProgressBar>("TotalProgress")->value(), c.totalValue);
        EXPECT_EQ(Control<QProgressBar>("TotalProgress")->maximum(), c.totalMaximum);
        // The line is the downloading caption, "...", the two-character percent, "% (", the speed
        // and ")", e.g. "...42% (1.50M/s)".
        EXPECT_EQ(Text("StateLabel"), downloading + QStringLiteral("...") +
                                          QString::fromLatin1(c.percent) + QStringLiteral("% (") +
                                          QString::fromLatin1(c.speed) + QStringLiteral(")"));
    }
}

TEST_F(MainFormTest, RefreshChangesNothingOutsideTheDownloadPhase) {
    SetProgress({2, 30.0, 2048.0, 1, 4});
    form->RefreshProgress();
    const QString finished = GetText(QStringLiteral("TEXT_STATE_DOWNLOAD_END"));
    // Sets the end caption directly; the phase-1 refresh that follows must leave it and the bars
    // from the phase-2 refresh (30 and 1) as they were.
    form->SetStateText(finished);

    SetProgress({1, 90.0, 4096.0, 3, 4});
    form->RefreshProgress();
    EXPECT_EQ(Text("StateLabel"), finished);
    EXPECT_EQ(Control<QProgressBar>("CurrentProgress")->value(), 30);
    EXPECT_EQ(Control<QProgressBar>("TotalProgress")->value(), 1);
}

TEST_F(MainFormTest, RefreshKeepsBarsInRangeForOddProgressValues) {
    // NaN percent with more done files (7) than total (0): the current bar must read 0, and the
    // total bar keeps a maximum of at least 1, since Qt shows a busy bar when minimum and maximum
    // are both 0, and reads full.
    SetProgress({2, std::numeric_limits<double>::quiet_NaN(), 10.0, 7, 0});
    form->RefreshProgress();
    EXPECT_EQ(Control<QProgressBar>("CurrentProgress")->value(), 0);
    EXPECT_GE(Control<QProgressBar>("TotalProgress")->maximum(), 1);  // never a busy bar
    EXPECT_EQ(Control<QProgressBar>("TotalProgress")->value(),
              Control<QProgressBar>("TotalProgress")->maximum());

    // A percent above 100 is held at the bar's top, 100.
    SetProgress({2, 250.0, 10.0, 1, 3});
    form->RefreshProgress();
    EXPECT_EQ(Control<QProgressBar>("CurrentProgress")->value(), 100);
}

TEST_F(MainFormTest, RefreshRunsEveryHundredMilliseconds) {
    // Nothing calls RefreshProgress here, so the value can only arrive through the form's own
    // periodic refresh; 1536 bytes/s shows as 1.50kB/s.
    SetProgress({2, 64.0, 1536.0, 2, 5});
    ASSERT_TRUE(WaitFor([&] { return Control<QProgressBar>("CurrentProgress")->value() == 64; }));
    EXPECT_TRUE(Text("StateLabel").endsWith(QStringLiteral("64% (1.50kB/s)")));
}

TEST_F(MainFormTest, PostedTextsArriveInOrderAndTheLastStays) {
    QSignalSpy shown(form.get(), &MyUIMainForm::StateTextChanged);
    constexpr int kPosts = 200;
    // Posts come from a non-GUI thread that finishes all 200 before the event loop runs, so each
    // post must be queued and delivered rather than only the latest.
    std::thread worker([] {
        for (int i = 1; i <= kPosts; ++i) {
            UpdaterState::Instance().PostStateText(QString::number(i));
            UpdaterState::Instance().PostFileCounts(i, kPosts);
        }
    });
    worker.join();
    ASSERT_TRUE(WaitFor([&] { return shown.count() == kPosts; }));
    for (int i = 0; i < kPosts; ++i) {
        // Emission i carries post i + 1, so the order of posts survives the thread crossing.
        ASSERT_EQ(shown.at(i).at(0).toString(), QString::number(i + 1));
    }
    // Delivers any queued updates still waiting; the last text and the last counts, 200 of 200,
    // must be what stays.
    QCoreApplication::processEvents();
    EXPECT_EQ(Text("StateLabel"), QString::number(kPosts));
    EXPECT_EQ(Text("TotalLabel"), QStringLiteral("200 / 200"));

    // A single post after the burst still reaches TotalLabel, formatted as "done / total".
    UpdaterState::Instance().PostFileCounts(3, 12);
    ASSERT_TRUE(WaitFor([&] { return Text("TotalLabel") == QStringLiteral("3 / 12"); }));
}

TEST_F(MainFormTest, TitlePostAppliesToWindowAndCaption) {
    // A non-Latin title must pass unchanged to both the caption label and the window title.
    UpdaterState::Instance().PostTitleText(QStringLiteral("Quorvix Demo 2.0 更新"));
    ASSERT_TRUE(
        WaitFor([&] { return Text("TitleLabel") == QStringLiteral("Quorvix Demo 2.0 更新"); }));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quorvix Demo 2.0 更新"));
}

// Posts queued for a window that is then deleted, and posts made after it is gone, must do
// nothing (run this test under AddressSanitizer to see freed memory left alone).
TEST_F(MainFormTest, PostsAfterTheWindowIsGoneDoNothing) {
    std::atomic<bool> stop{false};
    // Keeps posting until stopped while windows are replaced, so some posts sit queued for a
    // window that is destroyed before they are delivered.
    std::thread worker([&stop] {
        while (!stop.load()) {
            UpdaterState::Instance().PostStateText(QStringLiteral("late"));
            UpdaterState::Instance().PostTitleText(QStringLiteral("late"));
            UpdaterState::Instance().PostFileCounts(1, 2);
        }
    });
    for (int round = 0; round < 20; ++round) {
        QTest::qWait(5);  // lets posts reach the queue of this window
        // Assigning destroys the previous form while posts for it may still be queued.
        form = std::make_unique<MyUIMainForm>();
        form->PrepareControls();
    }
    // With no window left, processEvents delivers whatever is still queued to nothing.
    form.reset();
    QCoreApplication::processEvents();
    stop = true;
    worker.join();
    // Posted while no window exists; the window built next must not pick it up.
    UpdaterState::Instance().PostStateText(QStringLiteral("after"));
    QCoreApplication::processEvents();
    form = std::make_unique<MyUIMainForm>();
    form->PrepareControls();
    QCoreApplication::processEvents();
    EXPECT_EQ(Text("StateLabel"), QString());  // nothing from before this window
}

TEST_F(MainFormTest, CaptionBarDragsTheWindow) {
    form->show();
    // The window is shown and placed at (100, 100); dragging 40 right and 25 down from the press
    // point must move it by the same delta, to (140, 125).
    form->move(100, 100);
    QWidget* caption = Control<QWidget>("CaptionBar");
    const QPoint from(120, 15);
    QTest::mousePress(caption, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(caption, from + QPoint(40, 25));
    QTest::mouseRelease(caption, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 25));
    EXPECT_EQ(form->pos(), QPoint(140, 125));
}

// The worker runs the real engine against a manifest over HTTP: its title reaches both title
// places, its help address is the one the help label opens, and a file: address is refused.
TEST_F(MainFormTest, ManifestTitleAndHelpReachTheWindow) {
    const QString documentation = CurrentHelpUrl();  // nothing has replaced it yet
    ASSERT_TRUE(documentation.contains(QStringLiteral("/QuorvixUpdater/README")));
    // Each row gives the manifest's help address, or none, and whether a click opens anything;
    // with no help address the documentation address read above is expected.
    const struct {
        const char* help;  // nullptr: the manifest has none
        bool opened;
    } cases[] = {
        {nullptr, true},
        {"http://127.0.0.1:9/help/quorvix", true},
        {"file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        // Builds the optional ,"help":"..." member that closes the manifest object.
        const std::string help = c.help ? std::string(R"(,"help":")") + c.help + "\"" : "";
        // A new server each round so each run reads only that round's manifest.
        TestServer server;
        ASSERT_TRUE(server.IsRunning());
        // The file list url points to a path the server never serves, so the run fails after
        // reading the manifest, which is enough for the title and help to be applied.
        const std::string manifest = std::string(R"({"latest":{"version":"9.9.9","url":")") +
                                     server.Url("/missing.json") + R"(","mirror":")" +
                                     server.Url("/files") +
                                     R"("},"main":"App","title":"Quorvix Demo 2.0")" + help + "}";
        server.Serve("/manifest.json", manifest, 200, "application/json");

        form->show();
        UpdateWorker worker(QString::fromStdString(server.Url("/manifest.json")));
        QSignalSpy ended(&worker, &UpdateWorker::RunEnded);
        worker.Begin();
        // Waits for RunEnded and then for the thread to finish before reading window state.
        ASSERT_TRUE(ended.wait(kTimeoutMs));
        ASSERT_TRUE(worker.wait(kTimeoutMs));
        ASSERT_TRUE(
            WaitFor([&] { return Text("TitleLabel") == QStringLiteral("Quorvix Demo 2.0"); }));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Quorvix Demo 2.0"));
        // RunEnded carries a RunOutcome; failing on the missing list must end the process and
        // bring at least one message.
        const RunOutcome outcome = ended.at(0).at(0).value<RunOutcome>();
        EXPECT_TRUE(outcome.endsProcess);  // the file list is missing: the run fails
        EXPECT_FALSE(outcome.messages.isEmpty());

        // Created only after the run so nothing opened earlier is counted; its destructor
        // unregisters the handlers at the end of each round.
        UrlRecorder recorder;
        QTest::mouseClick(Control<QLabel>("HelperLabel"), Qt::LeftButton);
        if (c.opened) {
            ASSERT_EQ(recorder.opened.size(), 1);
            // The expected address is the manifest's help address when given, otherwise the
            // documentation address.
            EXPECT_EQ(recorder.opened[0],
                      QUrl(c.help ? QString::fromLatin1(c.help) : documentation));
        } else {
            EXPECT_TRUE(recorder.opened.isEmpty())
                << recorder.opened.value(0).toString().toStdString();
        }
    }
}

}  // namespace

#include "MainFormTest.moc"
