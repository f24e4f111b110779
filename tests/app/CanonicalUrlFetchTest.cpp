#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

#include "updater/engine/DownloadPlan.h"
#include "updater/engine/TransferAddress.h"

namespace {

size_t Collect(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The body of a GET, or nullopt when the transfer or the status failed.
std::optional<std::string> Fetch(const QByteArray& url) {
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result == CURLE_OK ? std::optional<std::string>(body) : std::nullopt;
}

// A file name from a file list, joined to the mirror as the engine joins it, reaches the server
// as that name once canonicalised.
TEST(TransferAddress, TrickyFileNamesDownload) {
    QTemporaryDir root;
    const QStringList names{"my file.txt",         "100%.txt",
                            "notes#1.txt",         "why?.txt",
                            "c++ & more (1).txt",  QString::fromUtf8("données/日本語.txt"),
                            "sub dir/a;b=c,d.txt", "~tilde'quote'.txt",
                            "a%20b.txt",           "q?x=1&y=2#z.txt"};
    for (const QString& name : names) {
        ASSERT_TRUE(QDir(root.path()).mkpath(QFileInfo(name).path()));
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }

    httplib::Server server;
    const std::string base = QFile::encodeName(root.path()).toStdString();
    server.Get(".*", [&base](const httplib::Request& request, httplib::Response& response) {
        // The server decodes the path; serve exactly that file.
        QFile file(QFile::decodeName(QByteArray::fromStdString(base + request.path)));
        if (request.path.find("..") != std::string::npos || !file.open(QIODevice::ReadOnly)) {
            response.status = 404;
            return;
        }
        response.set_content(file.readAll().toStdString(), "application/octet-stream");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // Bound and listening already: requests wait in the backlog until the loop runs.
    std::thread serving([&server] { server.listen_after_bind(); });

    for (const QString& name : names) {
        const QString url =
            DownloadAddress(QString("http://127.0.0.1:%1/files/..").arg(port), name);
        QByteArray utf8;
        ASSERT_TRUE(TransferAddress(url, utf8)) << name.toStdString();
        const std::optional<std::string> body = Fetch(utf8);
        ASSERT_TRUE(body.has_value()) << url.toStdString();
        EXPECT_EQ(*body, name.toUtf8().toStdString());
    }
    server.stop();
    serving.join();
}

}  // namespace
