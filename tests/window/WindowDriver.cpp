// The updater's window front end, started as QuorvixUpdater starts it, with two observers that
// the process tests read:
// - every window that becomes visible is reported as "shown: <class> <title>" on stderr;
// - with QUORVIX_CLOSE_WHILE_DOWNLOADING=1 the caption's close button is clicked as soon as a
//   file is part-way downloaded ("closing" on stderr first);
// - with QUORVIX_DISMISS_BOXES=1 every message box is answered with OK ("box kind: icon|no-icon
//   owned|ownerless", then "box: caption | text").
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "updater/app/RunUpdater.h"
#include "updater/app/UpdaterState.h"
#include "updater/ui/window/WindowFrontEnd.h"

namespace {

class ShowReporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) {
                std::fprintf(stderr, "shown: %s %s\n", widget->metaObject()->className(),
                             qUtf8Printable(widget->windowTitle()));
                std::fflush(stderr);
            }
        }
        return false;
    }
};

void CloseWhenDownloading() {
    const UpdaterState& state = UpdaterState::Instance();
    if (state.phase.load() != 2 || state.filePercent.load() <= 0.0) {
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* close = window->findChild<QPushButton*>(QStringLiteral("closebtn"));
            close != nullptr && window->isVisible()) {
            std::fprintf(stderr, "closing\n");
            std::fflush(stderr);
            QTest::mouseClick(close, Qt::LeftButton);
            return;
        }
    }
}

void DismissBoxes() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        std::fprintf(stderr, "box kind: %s %s\n",
                     box->icon() == QMessageBox::NoIcon ? "no-icon" : "icon",
                     box->parentWidget() == nullptr ? "ownerless" : "owned");
        std::fprintf(stderr, "box: %s | %s\n", qUtf8Printable(box->windowTitle()),
                     qUtf8Printable(box->text()));
        std::fflush(stderr);
        box->accept();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ShowReporter reporter;
    app.installEventFilter(&reporter);

    QTimer closer;
    if (qEnvironmentVariableIntValue("QUORVIX_CLOSE_WHILE_DOWNLOADING") == 1) {
        QObject::connect(&closer, &QTimer::timeout, &CloseWhenDownloading);
        closer.start(20);
    }

    QTimer dismisser;
    if (qEnvironmentVariableIntValue("QUORVIX_DISMISS_BOXES") == 1) {
        QObject::connect(&dismisser, &QTimer::timeout, &DismissBoxes);
        dismisser.start(50);
    }

    WindowFrontEnd frontEnd;
    return RunUpdater(app.arguments(), frontEnd);
}
