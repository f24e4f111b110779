/*
 * Produces the benchmark's inputs and reference tools. WriteRandomFile writes seeded random bytes
 * and computes their CRC-32 hash text as it writes, and those hashes become the FileEntry lists
 * that WriteRelease publishes as a file list plus a manifest pointing at it. Nginx writes a
 * configuration under its prefix, starts nginx detached on a free loopback port serving a root
 * directory, polls until it answers and sends SIGQUIT when destroyed. TimeShell, Seconds and
 * PeakMemoryKiB give wall time of shell commands and the process's peak memory.
 */
#include "BenchData.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <random>

#include "TestServer.h"
#include "shared/Crc32.h"
#include "shared/JsonWriter.h"
#include "updater/engine/Transfers.h"

QString WriteRandomFile(const QString& path, qint64 size, uint64_t seed) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return QString();
    }
    std::mt19937_64 random(seed);
    // 2^17 words of 8 bytes each make 1 MiB per block.
    std::vector<uint64_t> block(1 << 17);  // 1 MiB
    uint32_t crc = 0;
    for (qint64 left = size; left > 0;) {
        for (uint64_t& word : block) {
            word = random();
        }
        // Only the last block can be short: for 1.5 MiB the loop writes 1 MiB, then 0.5 MiB,
        // hashing exactly the bytes written so the hash matches the file.
        const qint64 chunk = std::min<qint64>(left, block.size() * sizeof(uint64_t));
        // The CRC is chained from 0 across blocks, so it equals one CRC over the whole file.
        crc = FastCrc32(crc, block.data(), chunk);
        if (file.write(reinterpret_cast<const char*>(block.data()), chunk) != chunk) {
            return QString();
        }
        left -= chunk;
    }
    // On a failed write the function returns "" and the partly written file stays on disk.
    return FormatHashText(crc);
}

bool WriteRelease(const QString& siteDir, const QString& baseUrl, const QString& name,
                  const std::vector<FileEntry>& entries) {
    QFile list(siteDir + "/" + name + "-list.json");
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    list.write(WriteFileList(entries));
    JsonValue manifest = JsonValue::object();
    manifest["latest"]["version"] = "1";
    // The manifest's list URL and mirror both hang off baseUrl: for name "big" the mirror is
    // base/big, so an entry "big.bin" is served from big/big.bin under the site directory.
    manifest["latest"]["url"] = (baseUrl + "/" + name + "-list.json").toStdString();
    manifest["latest"]["mirror"] = (baseUrl + "/" + name).toStdString();
    QFile file(siteDir + "/" + name + "-manifest.json");
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(WriteCompactJson(manifest)) > 0;
}

Nginx::Nginx(const QString& prefix, const QString& root) {
    port_ = TestServer::UnusedPort();
    QDir().mkpath(prefix + "/temp");
    QFile conf(prefix + "/nginx.conf");
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    // "daemon off" keeps nginx in the foreground, so the pid from startDetached is the nginx
    // master that the destructor signals; every temp path lies under the prefix; the high
    // keepalive_requests lets one connection carry many transfers.
    QString text = QString(
                       "daemon off; worker_processes 1; pid %1/nginx.pid; error_log %1/error.log;\n"
                       "events { worker_connections 64; }\n"
                       "http { access_log off; sendfile on; tcp_nopush on; keepalive_requests "
                       "1000000; default_type application/octet-stream;\n"
                       "  client_body_temp_path %1/temp/body; proxy_temp_path %1/temp/proxy;\n"
                       "  fastcgi_temp_path %1/temp/fastcgi; uwsgi_temp_path %1/temp/uwsgi;\n"
                       "  scgi_temp_path %1/temp/scgi;\n"
                       "  server { listen 127.0.0.1:%2; root %3; } }\n")
                       .arg(prefix)
                       .arg(port_)
                       .arg(root);
    // An nginx master running as root switches its worker to another user by default; "user root"
    // keeps the worker able to read the served files.
    if (::geteuid() == 0) {
        text.prepend("user root;\n");
    }
    conf.write(text.toUtf8());
    conf.close();
    if (!QProcess::startDetached(
            "nginx", {"-p", prefix, "-c", prefix + "/nginx.conf", "-e", prefix + "/error.log"},
            prefix, &pid_)) {
        pid_ = 0;
        return;
    }
    // Up to 100 tries 50 ms apart, about 5 s; the constructor returns at the first successful
    // fetch of "/". Running() reports only that the process started.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray body;
        if (FetchToMemory(BaseUrl() + "/", body) == 0) {
            return;
        }
        QThread::msleep(50);
    }
}

Nginx::~Nginx() {
    // SIGQUIT asks nginx to shut down gracefully.
    if (pid_ > 0) {
        ::kill(static_cast<pid_t>(pid_), SIGQUIT);
    }
}

QString Nginx::BaseUrl() const {
    return QString("http://127.0.0.1:%1").arg(port_);
}

double TimeShell(const QString& command) {
    QElapsedTimer timer;
    timer.start();
    // execute blocks until the shell exits; a nonzero status, including a failed start or a crash,
    // turns the time into -1.
    const int status = QProcess::execute("/bin/sh", {"-c", command});
    const double seconds = Seconds(timer.nsecsElapsed());
    return status == 0 ? seconds : -1.0;
}

double Seconds(qint64 nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e9;
}

long PeakMemoryKiB() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is the peak resident set in kilobytes, and it never decreases during the
    // process's life.
    return usage.ru_maxrss;
}
