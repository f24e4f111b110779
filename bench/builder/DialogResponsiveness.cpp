// How the dialog copes with a large release: scans a tree of many small files (100,000 unless
// given) under Qt's offscreen platform and prints how long the scan took and the longest time
// the dialog's event loop could not run (what a user would feel as a freeze).
//
//   bench_builder_dialog [FILES]

#include "builder/dialog/QuorvixUpdaterCheckerDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

class SilentPrompts : public CheckerPrompts {
public:
    void ShowMessage(QWidget*, Icon, const QString&, const QString&) override {}
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
    QString AskDirectory(QWidget*, const QString&) override { return {}; }
    QString AskOpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString AskSaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir tree;
    for (int i = 0; i < files; ++i) {
        const QString directory = tree.filePath(QStringLiteral("d%1").arg(i % 100));
        if (i < 100) {
            QDir().mkpath(directory);
        }
        QFile file(directory + QStringLiteral("/f%1.dat").arg(i));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(i));
        }
    }

    SilentPrompts prompts;
    QuorvixUpdaterCheckerDlg dialog(&prompts);
    dialog.findChild<QLineEdit*>("IDC_DIRECTORY")->setText(tree.path());
    dialog.show();

    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    QElapsedTimer scanTime;
    QObject::connect(&dialog, &QuorvixUpdaterCheckerDlg::ScanFinished, [&] {
        const qint64 took = scanTime.elapsed();
        std::printf("%-28s %10s %14s %18s\n", "case", "files", "scan (ms)", "longest stall (ms)");
        std::printf("%-28s %10zu %14lld %18lld\n", "dialog scan, small files",
                    dialog.List().Rows().size(), static_cast<long long>(took),
                    static_cast<long long>(longestStall));
        std::printf("a stall under 100 ms is not felt; rows are added in batches while hashing\n");
        application.quit();
    });
    QTimer::singleShot(100, [&] {
        sinceTick.start();
        ticker.start();
        scanTime.start();
        dialog.OnScan();
    });
    return application.exec();
}
