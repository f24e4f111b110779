// The update engine against the reference tools on 127.0.0.1, nginx serving the same files:
//   (a) one large file downloaded and installed   vs  curl -o
//   (b) many small files downloaded and installed vs  one curl -K over one connection
//   (c) the check of many current local files     vs  cat of the same files to /dev/null
// The product's fixed pauses (500 ms per installed file, 1 s before the main program) are set
// to zero for the measurement and listed separately.
//
//   engine_bench [--work DIR] [--big-mib 512] [--small-count 2000] [--check-count 20000]
//                [--check-mib 1500] [--repeat 3] [--keep]
// Each figure of (a) and (b) is the best of --repeat runs.
#include <curl/curl.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <random>

#include "BenchData.h"
#include "shared/Crc32.h"
#include "updater/app/Pause.h"
#include "updater/engine/LocalHashes.h"
#include "updater/engine/Transfers.h"
#include "updater/engine/UpdateEngine.h"

namespace {

// Defaults match the usage line; the work directory is resolved against the current directory at
// start.
struct Options {
    QString work = QDir::currentPath() + "/engine-bench-data";
    int bigMiB = 512;
    int smallCount = 2000;
    int checkCount = 20000;
    int checkMiB = 1500;
    int repeat = 3;
    bool keep = false;
};

// One engine run in `appDir` with a fresh cache; returns seconds, negative on failure.
double TimeEngineRun(const QString& work, const QString& appDir, const QString& manifestUrl) {
    // One module directory per application directory, named by its last component: app-big uses
    // work/module-app-big/. It is removed and recreated on each run, which is what makes the cache
    // fresh.
    const QString module = work + "/module-" + QFileInfo(appDir).fileName() + "/";
    QDir(module).removeRecursively();
    QDir().mkpath(module + "QuorvixUpdaterCache");
    QDir().mkpath(appDir);
    const QString previous = QDir::currentPath();
    // The engine runs with the application directory as current directory; the previous directory
    // is restored before the outcome is checked, so a failed run restores it too.
    QDir::setCurrent(appDir);
    UpdateEngine engine(module, "QuorvixUpdater");
    engine.LoadCache();
    // The timer starts after the setup and cache load, so only RunUpdateWorker is measured.
    QElapsedTimer timer;
    timer.start();
    const RunOutcome outcome = RunUpdateWorker(engine, manifestUrl);
    const double seconds = Seconds(timer.nsecsElapsed());
    QDir::setCurrent(previous);
    // Any message counts as a failure even with exit code 0; the last message is printed.
    if (outcome.exitCode != 0 || !outcome.messages.isEmpty()) {
        std::fprintf(
            stderr, "engine run failed: %s\n",
            outcome.messages.isEmpty() ? "exit code" : qPrintable(outcome.messages.last().text));
        return -1.0;
    }
    return seconds;
}

void Row(const char* scenario, double engine, double reference, const char* referenceName,
         double bytes, const char* target) {
    // MiB/s for each side, and a ratio of engine time over reference time, so a value above 1
    // means the engine was slower.
    const double mib = bytes / 1048576.0;
    std::printf("%-34s %8.3f s %9.1f MiB/s | %-14s %8.3f s %9.1f MiB/s | ratio %5.2f  %s\n",
                scenario, engine, mib / engine, referenceName, reference, mib / reference,
                engine / reference, target);
}

// The best of `repeat` runs: the shared machine adds noise, never speed.
template <typename Run>
double Best(int repeat, Run run) {
    // -1 marks "no successful run yet"; negative results from failed runs are skipped, and when
    // every run fails the result stays -1.
    double best = -1.0;
    for (int i = 0; i < repeat; ++i) {
        const double seconds = run();
        if (seconds >= 0 && (best < 0 || seconds < best)) {
            best = seconds;
        }
    }
    return best;
}

QString Quoted(const QString& text) {
    // Wraps text in single quotes for /bin/sh, closing and reopening around each quote: a'b
    // becomes 'a'\''b'.
    return "'" + QString(text).replace("'", "'\\''") + "'";
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    Options options;
    const QStringList args = application.arguments();
    // The loop goes on while a key has a value after it, or the argument is the trailing "--keep";
    // a last option without a value is dropped, and any unrecognised key silently consumes the
    // argument after it.
    for (int i = 1; i + 1 < args.size() || (i < args.size() && args[i] == "--keep"); ++i) {
        const QString& key = args[i];
        if (key == "--keep") {
            options.keep = true;
            continue;
        }
        const QString value = args[++i];
        if (key == "--work")
            options.work = value;
        else if (key == "--big-mib")
            options.bigMiB = value.toInt();
        else if (key == "--small-count")
            options.smallCount = value.toInt();
        else if (key == "--check-count")
            options.checkCount = value.toInt();
        else if (key == "--check-mib")
            options.checkMiB = value.toInt();
    }
    InitCrc32Table();
    // libcurl's global initialisation happens once, before the first transfer.
    curl_global_init(CURL_GLOBAL_ALL);
    // Scale 0 removes the fixed pauses from every measured run; their cost is printed at the end.
    SetPauseScale(0);
    const QString work = QDir(options.work).absolutePath();
    // Data from an earlier run is deleted, so every file and document here is written anew.
    QDir(work).removeRecursively();
    const QString site = work + "/site";
    QDir().mkpath(site);
    Nginx nginx(work + "/nginx", site);
    if (!nginx.Running()) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    const QString base = nginx.BaseUrl();
    std::printf("engine benchmark on %s, data in %s\n\n", qPrintable(base), qPrintable(work));
    std::printf("%-34s %-28s | %-40s | ratio (engine/reference)\n", "scenario", "engine",
                "reference");

    // (a) one large file.
    {
        // MiB to bytes by shifting 20 bits: 512 becomes 536870912.
        const qint64 size = qint64(options.bigMiB) << 20;
        const QString hash = WriteRandomFile(site + "/big/big.bin", size, 1);
        WriteRelease(site, base, "big", {{"big.bin", hash}});
        // The result is ignored: this cat only warms the page cache, so the first timed download
        // does not pay for reading the disk.
        TimeShell("cat " + Quoted(site + "/big/big.bin") + " > /dev/null");
        QDir().mkpath(work + "/curl");
        const double curl = Best(options.repeat, [&] {
            const double seconds = TimeShell("curl -s -o " + Quoted(work + "/curl/big.bin") + " " +
                                             Quoted(base + "/big/big.bin"));
            // Each curl run writes a new file rather than overwriting an existing one.
            QFile::remove(work + "/curl/big.bin");
            return seconds;
        });
        const double engine = Best(options.repeat, [&] {
            // Removing the application directory before each run forces the engine to download the
            // file every time.
            QDir(work + "/app-big").removeRecursively();
            return TimeEngineRun(work, work + "/app-big", base + "/big-manifest.json");
        });
        const QString label = QString("(a) 1 x %1 MiB").arg(options.bigMiB);
        Row(qPrintable(label), engine, curl, "curl -o", size, "target >= 0.9 of curl's speed");
        // Where the engine's time goes: the transfer itself, then the hash check.
        QElapsedTimer timer;
        timer.start();
        // DownloadToFile and GetFileCrc32 are timed separately to split the engine's time into
        // transfer and hash check; the check compares with the hash computed while writing.
        const int result = DownloadToFile(base + "/big/big.bin", work + "/curl/engine.bin", true);
        const double download = Seconds(timer.nsecsElapsed());
        timer.restart();
        const bool matches = GetFileCrc32(work + "/curl/engine.bin") == hash;
        const double check = Seconds(timer.nsecsElapsed());
        QFile::remove(work + "/curl/engine.bin");
        std::printf("%-34s of which DownloadToFile %.3f s (result %d), hash check %.3f s (%s)\n",
                    "", download, result, check, matches ? "match" : "MISMATCH");
        // The peak is the process's maximum so far, so it includes every earlier scenario.
        std::printf("%-34s peak memory %ld KiB\n", "", PeakMemoryKiB());
        QDir(work + "/app-big").removeRecursively();
    }

    // (b) many small files.
    {
        std::mt19937 random(2);
        // Sizes from 4 to 64 KiB in whole KiB steps, from a fixed seed so each run publishes the
        // same release.
        std::uniform_int_distribution<int> kib(4, 64);
        std::vector<FileEntry> entries;
        QString config;
        double bytes = 0;
        QDir().mkpath(work + "/curl-small");
        for (int i = 0; i < options.smallCount; ++i) {
            // 100 files per directory: i = 250 gives d2/f250.bin.
            const QString name = QString("d%1/f%2.bin").arg(i / 100).arg(i);
            const qint64 size = qint64(kib(random)) * 1024;
            bytes += size;
            entries.push_back({name, WriteRandomFile(site + "/small/" + name, size, 100 + i)});
            // One url/output pair per file in a curl config, so a single curl -K process fetches
            // all of them over one connection.
            config += QString("url = \"%1/small/%2\"\noutput = \"%3/curl-small/%4\"\n")
                          .arg(base, name, work, name);
        }
        WriteRelease(site, base, "small", entries);
        QFile file(work + "/curl-small.cfg");
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(config.toUtf8());
        file.close();
        const double curl = Best(options.repeat, [&] {
            const double seconds =
                TimeShell("curl -s --create-dirs -K " + Quoted(work + "/curl-small.cfg"));
            QDir(work + "/curl-small").removeRecursively();
            return seconds;
        });
        const double engine = Best(options.repeat, [&] {
            QDir(work + "/app-small").removeRecursively();
            return TimeEngineRun(work, work + "/app-small", base + "/small-manifest.json");
        });
        const QString label = QString("(b) %1 x 4-64 KiB").arg(options.smallCount);
        Row(qPrintable(label), engine, curl, "curl -K", bytes, "target <= 1.3x curl's time");
        // The transfers alone, one after the other into one directory.
        QDir().mkpath(work + "/transfers-small");
        QElapsedTimer timer;
        timer.start();
        int failures = 0;
        // Each file is saved under its index in one flat directory, so this loop times transfers
        // without directory creation; every nonzero result counts as a failure.
        for (size_t i = 0; i < entries.size(); ++i) {
            failures += DownloadToFile(base + "/small/" + entries[i].name,
                                       work + QString("/transfers-small/%1").arg(i), true) != 0;
        }
        std::printf("%-34s of which DownloadToFile alone %.3f s (%d failed)\n", "",
                    Seconds(timer.nsecsElapsed()), failures);
        QDir(work + "/transfers-small").removeRecursively();
        std::printf("%-34s peak memory %ld KiB\n", "", PeakMemoryKiB());
        QDir(work + "/app-small").removeRecursively();
    }

    // (c) checking many current local files.
    {
        // Average file size: 1500 MiB over 20000 files is 78643 bytes; max(1, ...) avoids dividing
        // by zero when the count is 0.
        const qint64 average = (qint64(options.checkMiB) << 20) / std::max(1, options.checkCount);
        std::mt19937 random(3);
        // Sizes are spread uniformly from half to one and a half times the average.
        std::uniform_int_distribution<qint64> sizes(average / 2, average * 3 / 2);
        std::vector<FileEntry> entries;
        QStringList paths;
        double bytes = 0;
        const QString app = work + "/app-check";
        for (int i = 0; i < options.checkCount; ++i) {
            const QString name = QString("d%1/f%2.bin").arg(i / 200).arg(i);
            const qint64 size = sizes(random);
            bytes += size;
            // The files are written straight into the application directory with the published
            // hashes, so the engine finds them all current and only checks them.
            entries.push_back({name, WriteRandomFile(app + "/" + name, size, 1000 + i)});
            paths.append(app + "/" + name);
        }
        WriteRelease(site, base, "check", entries);
        QFile list(work + "/check-paths");
        list.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Paths separated by NUL bytes for xargs -0, so a name with spaces stays one path.
        list.write(paths.join(QChar('\0')).toUtf8());
        list.close();
        const QString cat = "xargs -0 cat < " + Quoted(work + "/check-paths") + " > /dev/null";
        TimeShell(cat);  // warm the page cache
        // The second cat is the measured one; the first read the files into cache, so cat and the
        // engine both work from cached data.
        const double reference = TimeShell(cat);
        // One engine run rather than the best of several, because the check leaves the files in
        // place and a repeat would measure the same thing.
        const double engine = TimeEngineRun(work, app, base + "/check-manifest.json");
        QElapsedTimer timer;
        timer.start();
        HashLocalFiles(paths);
        const double hashing = Seconds(timer.nsecsElapsed());
        const QString label = QString("(c) check %1 files").arg(options.checkCount);
        Row(qPrintable(label), engine, reference, "cat", bytes, "target <= 1.2x cat's time");
        std::printf("%-34s hashing alone %.3f s; peak memory %ld KiB\n", "", hashing,
                    PeakMemoryKiB());
    }

    std::printf(
        "\nNot included above, the product's fixed pauses: (a) %.1f s, (b) %.1f s, (c) %.1f s "
        "(500 ms per installed file, 1 s before the main program starts).\n",
        0.5 + 1.0, 0.5 * options.smallCount + 1.0, 1.0);
    // With --keep the generated site, nginx prefix and application directories stay on disk for
    // inspection.
    if (!options.keep) {
        QDir(work).removeRecursively();
    }
    return 0;
}
