#pragma once
// The publisher's dialog: a release directory, its scan in a two-column list, and the two
// documents made from the list (the complete file list, the difference to a baseline).
//
//   QuorvixUpdaterCheckerDlg dialog;   // GUI thread; prompts default to real Qt dialogs
//   dialog.exec();
//
// Work that takes time (the scan, writing a document) runs on worker threads that never touch
// a widget: they post copied values to the dialog, bound to it, so nothing arrives after it is
// gone. Closing the dialog stops a running scan; the destructor waits for the workers.

#include "builder/core/BaselineComparison.h"
#include "builder/core/ScanFolder.h"
#include "builder/dialog/CheckerPrompts.h"
#include "builder/dialog/FileListModel.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class QuorvixUpdaterCheckerDlg : public QDialog {
    Q_OBJECT
public:
    // prompts: who answers questions and shows messages (not owned; null: real Qt dialogs).
    explicit QuorvixUpdaterCheckerDlg(CheckerPrompts* prompts = nullptr, QWidget* parent = nullptr);
    ~QuorvixUpdaterCheckerDlg() override;

    // The button handlers, public so tests can run them as a click would.
    void OnBrowse();
    void OnScan();
    void OnCreateList();
    void OnCompare();

    const FileListModel& List() const { return *m_list; }

signals:
    void ScanFinished();  // after the completion message was dismissed
    void SaveFinished();  // after a save ended (written, failed or cancelled)

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void ScanThreadProc(const QString& root);
    void ReportScanEnd(const ScanResult& result);
    // Asks for the target and writes the document of these entries on a worker; done runs on
    // the GUI thread once the user has been told the outcome (or cancelled).
    void SaveJsonDocument(std::vector<FileEntry> entries, std::function<void()> done);
    // Worker: builds the document, writes it, posts the outcome.
    void CreateListThreadProc(const std::vector<FileEntry>& entries, const QString& target,
                              const std::function<void()>& done);
    void JoinWorkers();

    CheckerPrompts* m_prompts;
    std::unique_ptr<CheckerPrompts> m_ownPrompts;
    QLabel* m_directoryLabel = nullptr;
    QLineEdit* m_directory = nullptr;
    QPushButton* m_browse = nullptr;
    QTableView* m_listView = nullptr;
    FileListModel* m_list = nullptr;
    QPushButton* m_createList = nullptr;
    QPushButton* m_compare = nullptr;
    QPushButton* m_scan = nullptr;
    std::optional<Baseline> m_baseline;  // the last baseline that could be read
    std::atomic<bool> m_closing{false};
    std::thread m_scanWorker;
    std::thread m_saveWorker;
};
