// Shows the dialog after a scan of DIR, for scripts/screenshot-checker.sh: writes the window's
// geometry ("width height x y") to READY once the list is filled, then waits to be ended.
//
//   builder_screenshot_driver DIR READY

#include "builder/dialog/QuorvixUpdaterCheckerDlg.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <cstdio>

namespace {

// The completion message would cover the list; it goes to standard output instead.
class PrintedPrompts : public CheckerPrompts {
public:
    void ShowMessage(QWidget*, Icon, const QString& caption, const QString& text) override {
        std::printf("%s: %s\n", qPrintable(caption), qPrintable(text));
        std::fflush(stdout);
    }
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
    QString AskDirectory(QWidget*, const QString&) override { return {}; }
    QString AskOpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString AskSaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR READY\n", argv[0]);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const QString ready = QString::fromLocal8Bit(argv[2]);
    PrintedPrompts prompts;
    QuorvixUpdaterCheckerDlg dialog(&prompts);
    dialog.findChild<QLineEdit*>("IDC_DIRECTORY")->setText(directory);
    QObject::connect(&dialog, &QuorvixUpdaterCheckerDlg::ScanFinished, &dialog, [&] {
        auto* list = dialog.findChild<QTableView*>("IDC_FILE_LIST");
        list->selectRow(2);
        list->setFocus();
        dialog.findChild<QLineEdit*>("IDC_DIRECTORY")->deselect();
        // One more turn of the event loop so the selection is painted before the picture.
        QTimer::singleShot(300, &dialog, [&] {
            QFile file(ready);
            if (file.open(QIODevice::WriteOnly)) {
                const QRect frame = dialog.frameGeometry();
                file.write(QStringLiteral("%1 %2 %3 %4\n")
                               .arg(frame.width())
                               .arg(frame.height())
                               .arg(frame.x())
                               .arg(frame.y())
                               .toUtf8());
            }
        });
    });
    dialog.show();
    QTimer::singleShot(200, &dialog, [&] { dialog.OnScan(); });
    return dialog.exec();
}
