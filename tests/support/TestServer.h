#pragma once

// A small HTTP or HTTPS server on 127.0.0.1 for tests, on a free port chosen by the system.
// Routes are data: each path (as the server sees it after percent-decoding) gets a body, a file,
// a redirect, a gzip-encoded body, a stall or a throttled body. Every request is recorded.
//
//   TestServer server(TestServer::Http);                 // or TestServer::Https
//   server.Serve("/m.json", R"({"latest":{}})");
//   server.Serve("/gone", "<html>gone</html>", 404, "text/html");
//   server.Redirect("/old", "/m.json", 301);
//   server.ServeGzip("/big.bin", content);              // Content-Encoding: gzip
//   server.Stall("/stuck");                               // a few bytes, then silence
//   server.Slow("/slow.bin", content, 20000);             // about 20000 bytes per second
//   QString url = QString::fromStdString(server.Url("/m.json"));
//   ... run the code under test ...
//   ASSERT_EQ(server.Requests().size(), 1u);
//   EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "QuorvixUpdater");
//
// Paths not configured answer 404 with a small HTML page. A body served with a text content
// type (text/*, JSON, XML) goes out gzip-compressed to a client that asks for gzip; the default
// type, application/octet-stream, is always sent as given. Routes may be changed while the
// server runs; all members are thread-safe. The destructor stops the server, wakes stalled and
// slow responses and closes every connection still open, so it returns promptly.
//
// HTTPS: the server presents a self-signed certificate for 127.0.0.1 and "localhost", made for
// this server; CaFile() names its PEM file. No client trusts it by default, so a client that
// verifies certificates must refuse the server unless told to trust CaFile().

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct RecordedRequest {
    std::string method;
    std::string path;    // percent-decoded path, without the query
    std::string target;  // the request target exactly as sent (still encoded, with the query)
    std::multimap<std::string, std::string> headers;  // names as sent
    int clientPort = -1;                              // one value per TCP connection

    // First value of a header, name compared without regard to case; "" when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

class TestServer {
public:
    enum Scheme { Http, Https };

    explicit TestServer(Scheme scheme = Http);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // False when the server could not start (then every request fails to connect).
    bool IsRunning() const;
    int Port() const;
    // "http://127.0.0.1:PORT" + path; path is appended unchanged (no encoding).
    std::string Url(const std::string& path) const;
    // PEM file of the server's certificate (Https only; "" for Http).
    std::string CaFile() const;

    void Serve(const std::string& path, std::string body, int status = 200,
               std::string contentType = "application/octet-stream");
    // Serves the file's current content; false when it cannot be read.
    bool ServeFile(const std::string& path, const std::string& filePath);
    // Sends `plainBody` compressed with gzip and "Content-Encoding: gzip", whatever the request
    // asked for (a test then sees whether the client decodes it).
    void ServeGzip(const std::string& path, const std::string& plainBody);
    // Answers with `status` and "Location: to" (a path of this server or a full address).
    void Redirect(const std::string& from, const std::string& to, int status = 302);
    // Announces `announcedBytes`, sends the first `sentBytes`, then nothing until the server
    // stops or the client goes away.
    void Stall(const std::string& path, size_t sentBytes = 16, size_t announcedBytes = 100000);
    // Sends `body` at about `bytesPerSecond`, in tenths of a second; with its length announced,
    // or chunked without a length when `announceLength` is false.
    void Slow(const std::string& path, std::string body, size_t bytesPerSecond,
              bool announceLength = true);

    std::vector<RecordedRequest> Requests() const;
    // Requests whose decoded path is `path`.
    std::vector<RecordedRequest> RequestsFor(const std::string& path) const;
    // Number of distinct TCP connections that carried the recorded requests.
    size_t ConnectionCount() const;
    void ClearRequests();

    // A port on 127.0.0.1 on which nothing listens (bound, then released).
    static int UnusedPort();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
