#include "updater/ui/window/MyUIMainForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "ui_basic.h"
#include "updater/app/ProcessEnd.h"
#include "updater/app/StateRelay.h"
#include "updater/app/UpdaterState.h"
#include "updater/texts/ProgressText.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"
#include "updater/ui/window/HelpLink.h"
#include "updater/ui/window/UpdateWorker.h"
#include "updater/ui/window/WindowTheme.h"

namespace {
constexpr int kRefreshMilliseconds = 100;
constexpr int kDownloadPhase = 2;
}  // namespace

MyUIMainForm::MyUIMainForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint),
      ui(std::make_unique<Ui::MainForm>()) {
    LoadWindowTheme();
    ui->setupUi(this);
    setObjectName(QStringLiteral("MyUIMainForm"));
    setFixedSize(700, 350);
    setFont(WindowFont());
    setStyleSheet(WindowStyleSheet());
    setWindowTitle(QStringLiteral("QuorvixUpdater"));

    totalProgress = ui->TotalProgress;
    currentProgress = ui->CurrentProgress;
    titleLabel = ui->TitleLabel;
    stateLabel = ui->StateLabel;
    totalLabel = ui->TotalLabel;
    helperLabel = ui->HelperLabel;

    connect(ui->minbtn, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(ui->closebtn, &QPushButton::clicked, this, &QWidget::close);
    ui->CaptionBar->installEventFilter(this);
    helperLabel->installEventFilter(this);
    helperLabel->setAttribute(Qt::WA_Hover);

    // Posts from the worker arrive as queued calls on this thread; Qt drops them once this
    // object is gone, so the relay never reaches a deleted window.
    StateRelay* relay = UpdaterState::Instance().mainForm();
    connect(relay, &StateRelay::StateText, this, &MyUIMainForm::SetStateText, Qt::QueuedConnection);
    connect(relay, &StateRelay::TitleText, this, &MyUIMainForm::SetTitleText, Qt::QueuedConnection);
    connect(relay, &StateRelay::FileCounts, this, &MyUIMainForm::SetFileCounts,
            Qt::QueuedConnection);

    refreshTimer.setInterval(kRefreshMilliseconds);
    connect(&refreshTimer, &QTimer::timeout, this, &MyUIMainForm::RefreshProgress);
}

MyUIMainForm::~MyUIMainForm() = default;

void MyUIMainForm::InitWindow() {
    // HTTP library and cache first: a failure here is reported before anything else happens.
    const RunOutcome prepared = PrepareUpdate();
    EndRun(prepared);

    setWindowIcon(ApplicationIcon());
    PrepareControls();

    const UpdaterState& state = UpdaterState::Instance();
    if (state.checkOnly) {
        // The whole check runs here, before the window is ever shown, and always ends the
        // process with its verdict.
        RunOutcome outcome = RunCheckOnly(state.updateUrl);
        outcome.endsProcess = true;
        EndRun(outcome);
    }
    StartWorker();
}

void MyUIMainForm::PrepareControls() {
    totalProgress->setRange(0, 100);
    totalProgress->setValue(0);
    currentProgress->setRange(0, 100);
    currentProgress->setValue(0);
    stateLabel->setText(QString());
    totalLabel->setText(FormatText(GetText(QStringLiteral("TEXT_TOTAL_FILES")), {0, 0}));
    helperLabel->setText(GetText(QStringLiteral("TEXT_HELP_CAPTION")));
    refreshTimer.start();
}

void MyUIMainForm::RefreshProgress() {
    const UpdaterState& state = UpdaterState::Instance();
    if (state.phase.load() != kDownloadPhase) {
        return;  // texts posted outside the download phase stay on the state line
    }

    // A transfer without a known length can report NaN or more than 100; the bar takes whole
    // percents within its range only.
    double percent = state.filePercent.load();
    if (!std::isfinite(percent)) {
        percent = 0.0;
    }
    percent = std::clamp(percent, 0.0, 100.0);
    currentProgress->setValue(static_cast<int>(percent));

    // A range of 0..0 would turn the bar into a busy indicator.
    const int total = std::max(state.totalFiles.load(), 1);
    totalProgress->setMaximum(total);
    totalProgress->setValue(std::clamp(state.doneFiles.load(), 0, total));

    const QString speed = FormatSpeedText(state.downloadSpeed.load());
    SetStateText(
        FormatProgressLine(GetText(QStringLiteral("TEXT_STATE_DOWNLOADED")), percent, speed));
}

void MyUIMainForm::SetStateText(const QString& text) {
    stateLabel->setText(text);
    emit StateTextChanged(text);
}

void MyUIMainForm::SetTitleText(const QString& text) {
    setWindowTitle(text);
    titleLabel->setText(text);
}

void MyUIMainForm::SetFileCounts(int done, int total) {
    totalLabel->setText(FormatText(GetText(QStringLiteral("TEXT_TOTAL_FILES")), {done, total}));
}

void MyUIMainForm::EndRun(const RunOutcome& outcome) {
    for (const UserMessage& message : outcome.messages) {
        ShowErrorBox(message);
    }
    if (outcome.endsProcess) {
        EndProcessNow(outcome.exitCode);
    }
}

void MyUIMainForm::ShowErrorBox(const UserMessage& message) {
    const bool note = message.kind == UserMessage::Kind::Note;
    QMessageBox box(note ? QMessageBox::NoIcon : QMessageBox::Critical, message.caption,
                    message.text, QMessageBox::Ok, note ? nullptr : this);
    box.exec();
}

void MyUIMainForm::StartWorker() {
    // The worker belongs to the process, not to the window: closing the window ends the
    // process while the worker stands wherever it is.
    auto* worker = new UpdateWorker(UpdaterState::Instance().updateUrl);
    connect(worker, &UpdateWorker::RunEnded, this, &MyUIMainForm::EndRun, Qt::QueuedConnection);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->Begin();
}

void MyUIMainForm::closeEvent(QCloseEvent* event) {
    // The caption's close button and the system's close command both end the loop with 0.
    QCoreApplication::exit(0);
    event->accept();
}

bool MyUIMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->CaptionBar) {
        return HandleCaptionMouse(event);
    }
    if (watched == helperLabel) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            helperPressed = true;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && helperPressed) {
            helperPressed = false;
            // Read at the time of the click: a help address from the manifest counts.
            OpenHelpUrl(CurrentHelpUrl());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool MyUIMainForm::HandleCaptionMouse(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) {
                return false;
            }
            // Let the window manager move the window where it can (Wayland needs this);
            // otherwise follow the mouse ourselves.
            if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
                return true;
            }
            draggingByHand = true;
            dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (draggingByHand && (mouse->buttons() & Qt::LeftButton)) {
                move(mouse->globalPosition().toPoint() - dragOffset);
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonRelease:
            draggingByHand = false;
            return false;
        default:
            return false;
    }
}
