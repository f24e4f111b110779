// The dialog under Qt's offscreen platform, with the user's answers scripted.

#include "ReleaseTree.h"
#include "builder/dialog/CheckerTexts.h"
#include "builder/dialog/QuorvixUpdaterCheckerDlg.h"
#include "shared/JsonWriter.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace {

// One message the dialog showed, kept in order for the tests to inspect.
struct Message {
    CheckerPrompts::Icon icon;
    QString caption;
    QString text;
};

// Answers the dialog's questions from lists the test fills, and keeps every message shown.
class ScriptedPrompts : public CheckerPrompts {
public:
    void ShowMessage(QWidget*, Icon icon, const QString& caption, const QString& text) override {
        messages.push_back({icon, caption, text});
    }
    // Every yes/no question is answered with replaceAnswer, which starts as "no".
    bool AskYesNo(QWidget*, const QString&, const QString& text) override {
        questions.append(text);
        return replaceAnswer;
    }
    // The directory, open and save prompts all draw from the same answers queue, and each records
    // its title.
    QString AskDirectory(QWidget*, const QString& title) override {
        titles.append(title);
        return Next();
    }
    QString AskOpenFileName(QWidget*, const QString& title, const QString&) override {
        titles.append(title);
        return Next();
    }
    QString AskSaveFileName(QWidget*, const QString& title, const QString&) override {
        titles.append(title);
        return Next();
    }

    std::deque<QString> answers;  // paths, in the order the dialog asks; "" cancels
    std::vector<Message> messages;
    QStringList titles;
    QStringList questions;
    bool replaceAnswer = false;

private:
    // An empty queue answers with an empty string, which the dialog treats as a cancelled prompt.
    QString Next() {
        if (answers.empty()) {
            return QString();
        }
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The command line's output for the same arguments, written to standard output, is the reference
// the dialog's files must match byte for byte.
QByteArray CommandLineDocument(const QStringList& arguments) {
    QProcess process;
    process.start(QUORVIX_CHECKER_PATH, arguments + QStringList{"-o", "-"});
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

class Dialog : public ::testing::Test {
protected:
    // One QApplication serves the whole process; its argc and argv are static because the
    // application keeps referring to them, and it is created only if none exists yet.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "builder_dialog_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) {
            new QApplication(argc, argv);
        }
    }

    // The fixture tree holds 53 files: a.txt, bin/e.dat, one file under 数据 and 50 under many.
    void SetUp() override {
        dialog = std::make_unique<QuorvixUpdaterCheckerDlg>(&prompts);
        release.File("a.txt", "abc");
        release.File("bin/e.dat");
        release.File("数据/说明.txt", "中文");
        for (int i = 0; i < 50; ++i) {
            release.File(QStringLiteral("many/f%1").arg(i), QByteArray::number(i));
        }
    }

    // Looks the control up by object name; it is null when no child has that name.
    template <typename T>
    T* Control(const char* id) {
        return dialog->findChild<T*>(id);
    }

    // Clicks Scan and waits until the completion message has been shown.
    void ScanAndWait(const QString& root) {
        Control<QLineEdit>("IDC_DIRECTORY")->setText(root);
        // The spy is attached before the click so a quickly emitted signal is not missed.
        QSignalSpy finished(dialog.get(), &QuorvixUpdaterCheckerDlg::ScanFinished);
        QTest::mouseClick(Control<QPushButton>("IDC_SCAN"), Qt::LeftButton);
        ASSERT_TRUE(finished.wait(30000));
    }

    // The handler may emit SaveFinished before it returns, after a cancel or an error, so the
    // count is checked before waiting.
    void SaveAndWait(void (QuorvixUpdaterCheckerDlg::*handler)()) {
        QSignalSpy saved(dialog.get(), &QuorvixUpdaterCheckerDlg::SaveFinished);
        (dialog.get()->*handler)();
        ASSERT_TRUE(saved.count() > 0 || saved.wait(30000));
    }

    ReleaseTree release;
    ReleaseTree work;
    ScriptedPrompts prompts;
    std::unique_ptr<QuorvixUpdaterCheckerDlg> dialog;
};

TEST_F(Dialog, HasTheControlsTextsAndTabOrderOfItsTemplate) {
    EXPECT_EQ(dialog->windowTitle(), CheckerTexts::kCaption);
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_EQ(Control<QLabel>("IDC_STATIC")->text(), "文件目录：");
    EXPECT_EQ(Control<QPushButton>("IDC_BROWSE")->text(), "...");
    EXPECT_EQ(Control<QPushButton>("IDC_CREATE_LIST")->text(), "创建文件列表");
    EXPECT_EQ(Control<QPushButton>("IDC_COMPARE")->text(), "对比差异文件");
    EXPECT_EQ(Control<QPushButton>("IDC_SCAN")->text(), "扫描");
    auto* list = Control<QTableView>("IDC_FILE_LIST");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "文件名");
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "哈希值");
    // The column widths and the other properties below are checked as fixed values.
    EXPECT_EQ(list->columnWidth(0), 350);
    EXPECT_EQ(list->columnWidth(1), 100);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list->showGrid());

    QStringList order;
    QWidget* widget = Control<QWidget>("IDC_DIRECTORY");
    // Walks the focus chain from the directory field and collects the first six IDC_ widgets that
    // accept Tab focus.
    while (order.size() < 6) {
        if (widget->objectName().startsWith("IDC_") && (widget->focusPolicy() & Qt::TabFocus)) {
            order.append(widget->objectName());
        }
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(order, (QStringList{"IDC_DIRECTORY", "IDC_BROWSE", "IDC_FILE_LIST", "IDC_CREATE_LIST",
                                  "IDC_COMPARE", "IDC_SCAN"}));
    // Scan sits just right of the browse button although it comes last.
    EXPECT_GT(Control<QWidget>("IDC_SCAN")->x(),
              Control<QWidget>("IDC_BROWSE")->geometry().right());

    // The directory picker's answer is written into the directory field.
    prompts.answers = {"/srv/release"};
    dialog->OnBrowse();
    EXPECT_EQ(prompts.titles.last(), "请选择处理结果存储路径");
    EXPECT_EQ(Control<QLineEdit>("IDC_DIRECTORY")->text(), "/srv/release");
    // The answers queue is empty now, so the picker returns an empty string.
    dialog->OnBrowse();  // cancelled: the text stays
    EXPECT_EQ(Control<QLineEdit>("IDC_DIRECTORY")->text(), "/srv/release");
}

TEST_F(Dialog, ScanDisablesItsButtonRefusesCreateAndListsTheTree) {
    auto* scan = Control<QPushButton>("IDC_SCAN");
    Control<QLineEdit>("IDC_DIRECTORY")->setText(release.Root());
    QSignalSpy finished(dialog.get(), &QuorvixUpdaterCheckerDlg::ScanFinished);
    QTest::mouseClick(scan, Qt::LeftButton);
    // The worker's end reaches the dialog through its event queue, which has not run yet.
    EXPECT_FALSE(scan->isEnabled());
    // Creating a list during a scan only shows an error and opens no save prompt.
    dialog->OnCreateList();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "错误：文件扫描尚未完成");
    EXPECT_EQ(prompts.messages[0].caption, "错误");
    EXPECT_EQ(prompts.messages[0].icon, CheckerPrompts::Icon::Error);
    EXPECT_TRUE(Control<QPushButton>("IDC_CREATE_LIST")->isEnabled());
    EXPECT_TRUE(prompts.titles.isEmpty());  // no save dialog

    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(scan->isEnabled());
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text, "成功：所有文件已经全部扫描完毕");
    EXPECT_EQ(prompts.messages[1].caption, "提示");
    EXPECT_EQ(prompts.messages[1].icon, CheckerPrompts::Icon::Information);
    // The scanned rows serialized by the dialog must equal the command line's scan of the same
    // root.
    EXPECT_EQ(WriteFileList(dialog->List().Rows()), CommandLineDocument({"scan", release.Root()}));
    // 53 rows, one for each fixture file.
    EXPECT_EQ(Control<QTableView>("IDC_FILE_LIST")->model()->rowCount(), 53);

    // A second scan starts from an empty list; a root that is no directory lists nothing but
    // still ends with the completion message.
    ScanAndWait(release.Path("missing"));
    EXPECT_EQ(dialog->List().Rows().size(), 0u);
    EXPECT_EQ(prompts.messages.back().text, "成功：所有文件已经全部扫描完毕");
}

TEST_F(Dialog, ReportsNamesItCannotListAndSurvivesBeingClosedMidScan) {
    // A name that is not UTF-8: the dialog warns and lists the remaining files.
    ASSERT_TRUE(release.RawFile("bin", "caf\xE9.dll", "x"));
    ScanAndWait(release.Root());
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].caption, "警告");
    EXPECT_EQ(prompts.messages[0].icon, CheckerPrompts::Icon::Warning);
    EXPECT_TRUE(prompts.messages[0].text.contains("bin/caf\\xE9.dll"))
        << prompts.messages[0].text.toStdString();
    EXPECT_EQ(prompts.messages[1].text, "成功：所有文件已经全部扫描完毕");
    // 53 rows: every fixture file except the one that is not UTF-8.
    EXPECT_EQ(dialog->List().Rows().size(), 53u);  // every other file is listed

    // Compare while the scan still runs uses the rows present (none have arrived yet).
    Control<QLineEdit>("IDC_DIRECTORY")->setText(release.Root());
    QTest::mouseClick(Control<QPushButton>("IDC_SCAN"), Qt::LeftButton);
    work.File("base.json", "{}");
    // The first answer is the baseline, the second the save target.
    prompts.answers = {work.Path("base.json"), work.Path("early.json")};
    SaveAndWait(&QuorvixUpdaterCheckerDlg::OnCompare);
    EXPECT_EQ(ReadAll(work.Path("early.json")), QByteArray(R"({"files":null})"));

    // Closing while a scan runs stops it; nothing reaches the destroyed dialog.
    for (int i = 0; i < 2000; ++i) {
        release.File(QStringLiteral("bulk/%1").arg(i), QByteArray(512, char(i)));
    }
    QTest::mouseClick(Control<QPushButton>("IDC_SCAN"), Qt::LeftButton);
    // Some rows have arrived, the rest are still being hashed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->List().Rows().empty(); }, 10000));
    // The dialog is destroyed mid-scan and the queued events are then delivered; the test passes
    // if nothing crashes.
    dialog.reset();
    QCoreApplication::processEvents();
}

TEST_F(Dialog, CreateListWritesWhatTheCommandLineWrites) {
    // A trailing slash on the root must not change the names in the list.
    ScanAndWait(release.Root() + "/");
    prompts.answers = {work.Path("list")};
    SaveAndWait(&QuorvixUpdaterCheckerDlg::OnCreateList);
    EXPECT_EQ(prompts.titles.last(), "Save File As");
    EXPECT_EQ(ReadAll(work.Path("list.json")), CommandLineDocument({"scan", release.Root()}));
    // The success message names the path with ".json" appended.
    EXPECT_EQ(prompts.messages.back().text,
              "提示：已经将生成的内容保存到 " + work.Path("list.json"));
    EXPECT_EQ(prompts.messages.back().icon, CheckerPrompts::Icon::None);
    EXPECT_TRUE(Control<QPushButton>("IDC_CREATE_LIST")->isEnabled());

    // The extended name exists: the user is asked, and "no" keeps the file.
    const QByteArray before = ReadAll(work.Path("list.json"));
    prompts.answers = {work.Path("list")};
    release.File("extra.txt", "e");
    ScanAndWait(release.Root());
    prompts.answers = {work.Path("list")};
    SaveAndWait(&QuorvixUpdaterCheckerDlg::OnCreateList);
    // Exactly one question was asked, the one about replacing the file.
    EXPECT_EQ(prompts.questions.size(), 1);
    EXPECT_EQ(ReadAll(work.Path("list.json")), before);

    // A target that cannot be written is reported, and the button comes back.
    prompts.answers = {work.Path("no/such/dir/list.json")};
    SaveAndWait(&QuorvixUpdaterCheckerDlg::OnCreateList);
    EXPECT_EQ(prompts.messages.back().caption, "错误");
    EXPECT_TRUE(prompts.messages.back().text.contains(work.Path("no/such/dir/list.json")));
    EXPECT_TRUE(Control<QPushButton>("IDC_CREATE_LIST")->isEnabled());

    // Cancelled: nothing written, no message, the button comes back.
    const size_t shown = prompts.messages.size();
    SaveAndWait(&QuorvixUpdaterCheckerDlg::OnCreateList);
    EXPECT_EQ(prompts.messages.size(), shown);
    EXPECT_TRUE(Control<QPushButton>("IDC_CREATE_LIST")->isEnabled());
}

TEST_F(Dialog, CompareReportsBadBaselinesAndWritesTheDifference) {
    ScanAndWait(release.Root());
    work.File("latin1.json", "{\"files\":[{\"name\":\"caf\xE9\"}]}");
    work.File("bom.json", "\xEF\xBB\xBF{}");
    work.File("array.json", "[]");
    struct Case {
        QString baseline;
        QString text;
    };
    // A name that is not UTF-8 yields the decoding message, and a byte order mark or a top-level
    // array yields the parsing message.
    for (const Case& c : {Case{"latin1.json", "编码转换失败"}, Case{"bom.json", "解析失败"},
                          Case{"array.json", "解析失败"}}) {
        prompts.answers = {work.Path(c.baseline)};
        const size_t shown = prompts.messages.size();
        dialog->OnCompare();
        ASSERT_EQ(prompts.messages.size(), shown + 1) << c.baseline.toStdString();
        EXPECT_EQ(prompts.messages.back().text, c.text);
        EXPECT_EQ(prompts.messages.back().caption, "ERROR");
        EXPECT_EQ(prompts.messages.back().icon, CheckerPrompts::Icon::Error);
        // The last title is the baseline prompt, so no save prompt followed the bad baseline.
        EXPECT_EQ(prompts.titles.last(), "基线版本");  // no save dialog after it
    }

    // a.txt has the same hash as in the scan, so the difference lists every other file but not
    // a.txt.
    work.File("base.json", R"({"files":[{"hash":"352441C2","name":"a.txt"}]})");
    prompts.answers = {work.Path("base.json"), work.Path("diff.json")};
    SaveAndWait(&QuorvixUpdaterCheckerDlg::OnCompare);
    EXPECT_EQ(
        ReadAll(work.Path("diff.json")),
        CommandLineDocument({"compare", release.Root(), "--baseline", work.Path("base.json")}));
    EXPECT_FALSE(ReadAll(work.Path("diff.json")).contains("a.txt"));
}

// Return or Enter in the directory field or the file list, and Escape, close the dialog; Return on
// the browse button presses it instead.
TEST_F(Dialog, EnterAndEscapeCloseItButEnterOnAButtonPressesIt) {
    struct Case {
        int key;
        const char* focus;
        bool closes;
    };
    for (const Case& c :
         {Case{Qt::Key_Return, "IDC_DIRECTORY", true}, Case{Qt::Key_Enter, "IDC_FILE_LIST", true},
          Case{Qt::Key_Escape, "IDC_DIRECTORY", true}, Case{Qt::Key_Return, "IDC_BROWSE", false}}) {
        // The dialog is shown again on each pass because the previous case may have closed it.
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->activateWindow();
        QWidget* focus = Control<QWidget>(c.focus);
        focus->setFocus();
        const qsizetype asked = prompts.titles.size();
        QTest::keyClick(focus, Qt::Key(c.key));
        EXPECT_EQ(!dialog->isVisible(), c.closes) << c.focus << " " << c.key;
        if (!c.closes) {
            // Pressing browse opened the directory prompt, which recorded one more title.
            EXPECT_EQ(prompts.titles.size(), asked + 1);  // the browse button was pressed
        }
        // Hidden so the next case starts from the same state.
        dialog->hide();
    }
}

}  // namespace
