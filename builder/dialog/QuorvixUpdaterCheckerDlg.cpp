/*
 * Builds the publisher's dialog by hand, in dialog units, and wires its four buttons to handlers
 * that pass slow work to two worker threads. A scan runs ScanFolder on m_scanWorker, which posts
 * each batch of rows and finally the ScanResult back to the GUI thread through queued calls. The
 * Scan button stays disabled from the start of a scan until its end report, and other handlers
 * check that same flag. Saving asks for the target on the GUI thread, writes on m_saveWorker, and
 * posts the outcome back. Each worker is joined before a new one starts and again in the
 * destructor.
 */
#include "builder/dialog/QuorvixUpdaterCheckerDlg.h"

#include "builder/core/DocumentTarget.h"
#include "builder/dialog/CheckerTexts.h"
#include "shared/JsonWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

// Outside any namespace: the resource's initialiser is a global function.
static void InitCheckerResources() {
    // This must run before the constructor loads the window icon from its resource path.
    Q_INIT_RESOURCE(checker);
}

namespace {

// The dialog's geometry is given in dialog units of its font: a quarter of the average letter
// width across, an eighth of the line height down.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetricsF metrics(font);
        // The advance of all 52 letters divided by 52 gives the average letter width. For example,
        // 260 px gives 5.0 px.
        m_x = metrics.horizontalAdvance(
                  QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
              52.0;
        m_y = metrics.height();
    }
    // Worked example: with an average width of 6 px, X(292) = round(292*6/4) = 438 px. With a 16
    // px line height, Y(236) = round(236*16/8) = 472 px.
    int X(int units) const { return qRound(units * m_x / 4.0); }
    int Y(int units) const { return qRound(units * m_y / 8.0); }
    QRect Rect(int x, int y, int width, int height) const {
        return QRect(X(x), Y(y), X(width), Y(height));
    }

private:
    double m_x;
    double m_y;
};

// These are pixel widths, not dialog units. They are set on the view directly and do not scale
// with the font.
constexpr int kNameColumnWidth = 350;
constexpr int kHashColumnWidth = 100;
// The warning lists at most this many problems and counts the rest with kMoreItems.
constexpr int kMaxListedProblems = 15;

QString DescribeProblem(const ScanProblem& problem) {
    // An empty name is shown as '.', so the message never has a blank where the name belongs.
    const QString name = problem.name.isEmpty() ? QStringLiteral(".") : problem.name;
    switch (problem.kind) {
        case ScanProblem::Kind::UndecodableName:
            return CheckerTexts::kUndecodableName.arg(name);
        case ScanProblem::Kind::UnreadableDirectory:
            return CheckerTexts::kUnreadableDirectory.arg(name);
        case ScanProblem::Kind::DirectoryLinkCycle:
            return CheckerTexts::kLinkCycle.arg(name);
    }
    // Reached only for a kind value outside the enumerators; the bare name is shown then.
    return name;
}

}  // namespace

QuorvixUpdaterCheckerDlg::QuorvixUpdaterCheckerDlg(CheckerPrompts* prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_prompts(prompts) {
    // Without injected prompts, the dialog creates its own and owns them through m_ownPrompts.
    // After this point m_prompts is never null.
    if (!m_prompts) {
        m_ownPrompts = std::make_unique<WidgetPrompts>();
        m_prompts = m_ownPrompts.get();
    }
    InitCheckerResources();
    setObjectName(QStringLiteral("IDD_BUILDER_DIALOG"));
    setWindowTitle(CheckerTexts::kCaption);
    setWindowIcon(QIcon(QStringLiteral(":/builder/checker.png")));
    // The font is set before CreateControls because every size there is derived from it through
    // DialogUnits.
    QFont dialogFont = font();
    dialogFont.setPointSize(9);
    setFont(dialogFont);
    CreateControls();
}

QuorvixUpdaterCheckerDlg::~QuorvixUpdaterCheckerDlg() {
    m_closing = true;  // a scan stops at its next file; a write is short and completes
    // Waits for both threads, so neither keeps running on members reached through this after they
    // are destroyed.
    JoinWorkers();
}

void QuorvixUpdaterCheckerDlg::CreateControls() {
    const DialogUnits units(font());
    // The controls sit at absolute positions, so the dialog is given a fixed size.
    setFixedSize(units.X(292), units.Y(236));

    // Created in the order the user tabs through them.
    m_directoryLabel = new QLabel(CheckerTexts::kDirectoryLabel, this);
    m_directoryLabel->setObjectName(QStringLiteral("IDC_STATIC"));
    m_directoryLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QRect labelRect = units.Rect(9, 17, 35, 8);
    labelRect.setTop(labelRect.top() - units.Y(3));  // centred on the edit's line
    labelRect.setBottom(labelRect.bottom() + units.Y(3));
    m_directoryLabel->setGeometry(labelRect);

    m_directory = new QLineEdit(this);
    m_directory->setObjectName(QStringLiteral("IDC_DIRECTORY"));
    m_directory->setGeometry(units.Rect(46, 14, 192, 14));

    m_browse = new QPushButton(CheckerTexts::kBrowse, this);
    m_browse->setObjectName(QStringLiteral("IDC_BROWSE"));
    m_browse->setGeometry(units.Rect(239, 14, 16, 14));

    m_list = new FileListModel(this);
    m_listView = new QTableView(this);
    m_listView->setObjectName(QStringLiteral("IDC_FILE_LIST"));
    m_listView->setGeometry(units.Rect(7, 41, 278, 155));
    m_listView->setModel(m_list);
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setShowGrid(true);
    m_listView->setWordWrap(false);
    m_listView->setTabKeyNavigation(false);  // Tab leaves the list like any other control
    m_listView->verticalHeader()->hide();
    // Fixed row heights keep a list of 100,000 rows as quick as a short one.
    m_listView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_listView->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    m_listView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listView->horizontalHeader()->setHighlightSections(false);
    m_listView->horizontalHeader()->setStretchLastSection(false);
    m_listView->setColumnWidth(0, kNameColumnWidth);
    m_listView->setColumnWidth(1, kHashColumnWidth);

    m_createList = new QPushButton(CheckerTexts::kCreateList, this);
    m_createList->setObjectName(QStringLiteral("IDC_CREATE_LIST"));
    m_createList->setGeometry(units.Rect(7, 206, 50, 14));

    m_compare = new QPushButton(CheckerTexts::kCompare, this);
    m_compare->setObjectName(QStringLiteral("IDC_COMPARE"));
    m_compare->setGeometry(units.Rect(235, 205, 50, 14));

    m_scan = new QPushButton(CheckerTexts::kScan, this);
    m_scan->setObjectName(QStringLiteral("IDC_SCAN"));
    m_scan->setGeometry(units.Rect(255, 15, 29, 13));

    setTabOrder(m_directory, m_browse);
    setTabOrder(m_browse, m_listView);
    setTabOrder(m_listView, m_createList);
    setTabOrder(m_createList, m_compare);
    setTabOrder(m_compare, m_scan);

    connect(m_browse, &QPushButton::clicked, this, &QuorvixUpdaterCheckerDlg::OnBrowse);
    connect(m_scan, &QPushButton::clicked, this, &QuorvixUpdaterCheckerDlg::OnScan);
    connect(m_createList, &QPushButton::clicked, this, &QuorvixUpdaterCheckerDlg::OnCreateList);
    connect(m_compare, &QPushButton::clicked, this, &QuorvixUpdaterCheckerDlg::OnCompare);
    // The directory edit starts with the focus, so pressing Enter there closes the dialog (see
    // keyPressEvent).
    m_directory->setFocus();
}

void QuorvixUpdaterCheckerDlg::keyPressEvent(QKeyEvent* event) {
    // Enter closes the dialog, as a dialog's default OK would, unless a button has the focus:
    // then it presses that button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only plain Enter is handled here. With a modifier, or with a push button focused, the key
    // goes to the base handler.
    if (enter && event->modifiers() == Qt::NoModifier &&
        !qobject_cast<QPushButton*>(focusWidget())) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);  // Esc rejects, which closes as well
}

void QuorvixUpdaterCheckerDlg::OnBrowse() {
    const QString directory = m_prompts->AskDirectory(this, CheckerTexts::kBrowseTitle);
    if (!directory.isEmpty()) {
        m_directory->setText(directory);
    }
}

void QuorvixUpdaterCheckerDlg::OnScan() {
    // A second call is ignored while a scan runs, because the button stays disabled from here
    // until ReportScanEnd.
    if (!m_scan->isEnabled()) {
        return;
    }
    // The list is cleared before the thread starts, so no batch from the new scan can be wiped.
    m_list->Clear();
    m_scan->setEnabled(false);
    if (m_scanWorker.joinable()) {
        m_scanWorker.join();  // the previous scan has posted its end; the thread is leaving
    }
    // The root is taken once: names must all be relative to the same directory.
    m_scanWorker = std::thread([this, root = m_directory->text()] { ScanThreadProc(root); });
}

void QuorvixUpdaterCheckerDlg::ScanThreadProc(const QString& root) {
    // ScanFolder calls the callback on this worker thread with each batch. The batch is moved into
    // a queued call, so only the GUI thread touches the model.
    const ScanResult result = ScanFolder(
        root,
        [this](std::vector<FileEntry>&& rows) {
            QMetaObject::invokeMethod(
                this,
                [this, rows = std::move(rows)]() mutable { m_list->AppendRows(std::move(rows)); },
                Qt::QueuedConnection);
        },
        &m_closing);
    // This is posted after every batch has been posted from the same thread, so queued order
    // delivers the end report after the last rows. The result is copied into the call.
    QMetaObject::invokeMethod(
        this, [this, result] { ReportScanEnd(result); }, Qt::QueuedConnection);
}

void QuorvixUpdaterCheckerDlg::ReportScanEnd(const ScanResult& result) {
    // Re-enabling comes before the messages and marks the scan as over for OnScan and
    // OnCreateList.
    m_scan->setEnabled(true);
    if (!result.problems.empty()) {
        QStringList lines{CheckerTexts::kLeftOutIntro};
        // Example: with 20 problems, 15 lines are listed and kMoreItems reports the other 5.
        const size_t shown = std::min<size_t>(result.problems.size(), kMaxListedProblems);
        for (size_t i = 0; i < shown; ++i) {
            lines.append(DescribeProblem(result.problems[i]));
        }
        if (result.problems.size() > shown) {
            lines.append(CheckerTexts::kMoreItems.arg(result.problems.size() - shown));
        }
        m_prompts->ShowMessage(this, CheckerPrompts::Icon::Warning, CheckerTexts::kWarningCaption,
                               lines.join(u'\n'));
    }
    // The completion message follows the warning whenever problems were reported.
    m_prompts->ShowMessage(this, CheckerPrompts::Icon::Information, CheckerTexts::kNoticeCaption,
                           CheckerTexts::kScanDone);
    // ShowMessage blocks, so this is emitted only after the user has dismissed every message.
    emit ScanFinished();
}

void QuorvixUpdaterCheckerDlg::OnCreateList() {
    // A running scan would leave the list incomplete, so the user is told and nothing is saved.
    if (!m_scan->isEnabled()) {
        m_prompts->ShowMessage(this, CheckerPrompts::Icon::Error, CheckerTexts::kErrorCaption,
                               CheckerTexts::kScanRunning);
        return;
    }
    // The button stays disabled until the done callback runs. That happens on cancel, on a
    // declined replace, or after the outcome message.
    m_createList->setEnabled(false);
    // The document holds the rows as they are now.
    SaveJsonDocument(m_list->Rows(), [this] { m_createList->setEnabled(true); });
}

void QuorvixUpdaterCheckerDlg::OnCompare() {
    const QString path =
        m_prompts->AskOpenFileName(this, CheckerTexts::kBaselineTitle, CheckerTexts::kFileFilter);
    // If the user cancelled or the chosen file no longer exists, nothing happens and no message is
    // shown.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return;
    }
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
    }
    // Covers both a failed open and a read error after a successful open. The message quotes
    // QFile's error text.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        m_prompts->ShowMessage(this, CheckerPrompts::Icon::Error, CheckerTexts::kErrorCaption,
                               CheckerTexts::kBaselineUnreadable.arg(path, file.errorString()));
        return;
    }
    BaselineLoad load = ParseBaseline(bytes);
    // Every failure other than a decoding failure is reported with the parsing text.
    if (load.error != BaselineError::None) {
        m_prompts->ShowMessage(
            this, CheckerPrompts::Icon::Error, CheckerTexts::kBaselineErrorCaption,
            load.error == BaselineError::Decoding ? CheckerTexts::kDecodingFailed
                                                  : CheckerTexts::kParsingFailed);
        return;
    }
    // The baseline is replaced only after a successful parse; a failed load leaves the previous
    // one in place.
    m_baseline = std::move(load.baseline);
    // The rows present now; a scan that is still running may add more later.
    SaveJsonDocument(CompareWithBaseline(m_list->Rows(), *m_baseline), nullptr);
}

void QuorvixUpdaterCheckerDlg::SaveJsonDocument(std::vector<FileEntry> entries,
                                                std::function<void()> done) {
    // finish holds a copy of done, so it can run on the cancel paths here or later from the
    // worker's posted outcome. SaveFinished always follows done.
    auto finish = [this, done] {
        if (done) {
            done();
        }
        emit SaveFinished();
    };
    const QString chosen =
        m_prompts->AskSaveFileName(this, CheckerTexts::kSaveTitle, CheckerTexts::kFileFilter);
    // Cancelling the save dialog still runs finish, so the caller's button is re-enabled.
    if (chosen.isEmpty()) {
        finish();
        return;
    }
    const QString target = ApplyJsonExtension(chosen);
    // The save dialog asked about the name as chosen; the extended one is asked about here.
    if (target != chosen && QFileInfo::exists(target) &&
        !m_prompts->AskYesNo(this, CheckerTexts::kReplaceCaption,
                             CheckerTexts::kReplaceQuestion.arg(target))) {
        finish();
        return;
    }
    if (m_saveWorker.joinable()) {
        m_saveWorker.join();  // an earlier write (a few milliseconds at most)
    }
    // The entries are moved into the thread and finish is copied, so the worker holds its own data
    // and touches no widget.
    m_saveWorker = std::thread([this, entries = std::move(entries), target, finish] {
        CreateListThreadProc(entries, target, finish);
    });
}

void QuorvixUpdaterCheckerDlg::CreateListThreadProc(const std::vector<FileEntry>& entries,
                                                    const QString& target,
                                                    const std::function<void()>& done) {
    QString error;
    // The document is built and written here, off the GUI thread. error receives the failure text
    // that the message quotes.
    const bool written = WriteDocumentFile(target, WriteFileList(entries), &error);
    // The outcome values are copied into the queued call. The message and then done run on the GUI
    // thread, in that order.
    QMetaObject::invokeMethod(
        this,
        [this, written, target, error, done] {
            if (written) {
                m_prompts->ShowMessage(this, CheckerPrompts::Icon::None,
                                       CheckerTexts::kNoticeCaption, CheckerTexts::kSaved + target);
            } else {
                m_prompts->ShowMessage(this, CheckerPrompts::Icon::Error,
                                       CheckerTexts::kErrorCaption,
                                       CheckerTexts::kSaveFailed.arg(target, error));
            }
            done();
        },
        Qt::QueuedConnection);
}

void QuorvixUpdaterCheckerDlg::JoinWorkers() {
    // Each thread is joined only if it is still joinable, so a second call finds nothing to wait
    // for.
    if (m_scanWorker.joinable()) {
        m_scanWorker.join();
    }
    if (m_saveWorker.joinable()) {
        m_saveWorker.join();
    }
}
