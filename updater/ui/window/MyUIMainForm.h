#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "updater/engine/UpdateJob.h"

class QLabel;
class QProgressBar;
namespace Ui {
class MainForm;
}

// The updater's window: a frameless 700 x 350 window built from the layout basic.ui, with its
// own caption bar (drag to move, minimise, close), the file and whole-run progress bars, the
// file-count line, the state line and the help link.
//
// Thread: everything here runs on the window thread. Other threads reach the window only
// through UpdaterState's posts (the relay's signals, connected queued to this object, so a post
// that arrives after the window is gone is dropped by Qt) and the atomic progress fields that
// RefreshProgress reads.
//
// Lifetime: made and deleted by QuorvixUpdaterThread. Deleting it stops its refresh timer and
// drops every post still queued for it.
class MyUIMainForm : public QWidget {
    Q_OBJECT

public:
    // Builds the controls from the layout and connects the posts; the window stays hidden.
    explicit MyUIMainForm(QWidget* parent = nullptr);
    ~MyUIMainForm() override;

    // The initialisation hook, before the window is shown: prepares the HTTP library and the
    // cache, the controls and the refresh; then in check-only mode performs the whole check
    // and ends the process, otherwise starts the update worker.
    void InitWindow();

    // Initial control state (bars 0, empty state line, "0 / 0", help caption) and the 100 ms
    // refresh. Part of InitWindow; separate so the control state can be checked alone.
    void PrepareControls();

    // Copies the download progress into the bars and the state line; nothing unless the
    // download phase (2) is running.
    void RefreshProgress();

    void SetStateText(const QString& text);
    void SetTitleText(const QString& text);
    void SetFileCounts(int done, int total);

    // Shows the outcome's messages in order, each owned by this window, then ends the process
    // with its exit code when the outcome says so (otherwise returns after the messages).
    void EndRun(const RunOutcome& outcome);

signals:
    // The state line changed (posted text or progress line), in the order it was shown.
    void StateTextChanged(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowErrorBox(const UserMessage& message);
    bool HandleCaptionMouse(QEvent* event);
    void StartWorker();

    std::unique_ptr<Ui::MainForm> ui;
    // Non-owning pointers into the control tree.
    QProgressBar* totalProgress = nullptr;
    QProgressBar* currentProgress = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* stateLabel = nullptr;
    QLabel* totalLabel = nullptr;
    QLabel* helperLabel = nullptr;

    QTimer refreshTimer;
    bool helperPressed = false;
    bool draggingByHand = false;
    QPoint dragOffset;
};
