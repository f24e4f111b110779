// The test server itself, driven by a bare libcurl client: the other network tests rely on
// each route behaving as its header says.

#include "TestServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// What one request ended with: curl's result code, the HTTP status (left at 0 when no response
// arrived), the raw body, and the whole Content-Encoding header line as received.
struct Reply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::string contentEncoding;
};

// libcurl write callback that appends each body piece to the std::string given as WRITEDATA.
// Returning the full size tells libcurl every byte was taken; any smaller value would abort the
// transfer.
size_t Append(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// libcurl calls this once per header line, so a matching line is kept whole, value and line ending
// included. The prefix test is case-sensitive and matches only this exact spelling of the name.
size_t NoteEncoding(char* data, size_t size, size_t count, void* target) {
    std::string line(data, size * count);
    if (line.rfind("Content-Encoding:", 0) == 0) *static_cast<std::string*>(target) = line;
    return size * count;
}

// A plain client: no decoding, no redirects unless asked.
Reply Get(const std::string& url, const std::string& caFile = {}, bool follow = false) {
    Reply reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which matters when transfers run outside
    // the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, NoteEncoding);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.contentEncoding);
    // No CURLOPT_ACCEPT_ENCODING is set, so the client never asks for gzip and never decodes a
    // body; tests see the bytes exactly as the server sent them.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    // Together with the next option: a transfer slower than 100 bytes per second for 2 seconds
    // ends with CURLE_OPERATION_TIMEDOUT, which bounds the wait in the stall test.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 100L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 2L);
    // Without a CA file, libcurl checks the server against its default trust store, which does not
    // hold the server's self-signed certificate.
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    reply.code = curl_easy_perform(curl);
    // Read even after a failed transfer; the status stays 0 when no response came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

TEST(TestServerTest, ServesBodiesErrorsAndRedirectsAndRecordsRequests) {
    TestServer server;
    ASSERT_TRUE(server.IsRunning());
    // The route is registered under its decoded path, while the requests below ask for its
    // percent-encoded form.
    server.Serve("/a b/ü.txt", "plain");
    server.Serve("/gone", "<html>gone</html>", 404, "text/html");
    server.Redirect("/r1", "/r2", 301);
    server.Redirect("/r2", "/a%20b/%C3%BC.txt");

    // The query plays no part in route matching, but it is kept in the recorded target.
    Reply plain = Get(server.Url("/a%20b/%C3%BC.txt?x=1"));
    EXPECT_EQ(plain.code, CURLE_OK);
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(plain.body, "plain");

    Reply gone = Get(server.Url("/gone"));
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.body, "<html>gone</html>");
    EXPECT_EQ(Get(server.Url("/nothing")).status, 404);

    // /r1 leads to /r2 and then to the encoded path: three requests, which makes six in all with
    // the three made above.
    Reply redirected = Get(server.Url("/r1"), {}, true);
    EXPECT_EQ(redirected.status, 200);
    EXPECT_EQ(redirected.body, "plain");

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].path, "/a b/ü.txt");
    EXPECT_EQ(requests[0].target, "/a%20b/%C3%BC.txt?x=1");
    EXPECT_EQ(requests[0].method, "GET");
    // Header lookup ignores case, so "host" finds the Host header curl sent, which carries the
    // port.
    EXPECT_EQ(requests[0].Header("host"), "127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_EQ(server.RequestsFor("/r2").size(), 1u);
}

TEST(TestServerTest, GzipRouteSendsCompressedBytes) {
    TestServer server;
    std::string content(5000, 'q');
    server.ServeGzip("/z", content);
    // Get sends no Accept-Encoding, so this shows the route compresses whatever the request asked
    // for.
    Reply raw = Get(server.Url("/z"));
    EXPECT_NE(raw.contentEncoding.find("gzip"), std::string::npos);
    ASSERT_GE(raw.body.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(raw.body[0]), 0x1f);  // gzip magic
    EXPECT_EQ(static_cast<unsigned char>(raw.body[1]), 0x8b);
    // 5000 copies of one byte compress far below their own size.
    EXPECT_LT(raw.body.size(), content.size());
}

TEST(TestServerTest, SlowRouteDeliversEverythingAndStallSendsOnlyItsFirstBytes) {
    TestServer server;
    std::string content(3000, 's');
    // At 10000 bytes per second, sent in tenths of a second, 3000 bytes arrive in about 0.3 s, far
    // above the client's 100 bytes per second low-speed limit.
    server.Slow("/slow", content, 10000);
    server.Stall("/stall", 10, 1000);
    server.Slow("/chunked", content, 10000, false);
    EXPECT_EQ(Get(server.Url("/slow")).body, content);
    EXPECT_EQ(Get(server.Url("/chunked")).body, content);
    Reply stalled = Get(server.Url("/stall"));  // this client gives up after 2 s
    EXPECT_EQ(stalled.code, CURLE_OPERATION_TIMEDOUT);
    // Stall sends 'x' bytes: only the 10 it sends arrive, out of 1000 announced.
    EXPECT_EQ(stalled.body, std::string(10, 'x'));
}

TEST(TestServerTest, HttpsIsTrustedOnlyThroughItsCaFile) {
    TestServer server(TestServer::Https);
    ASSERT_TRUE(server.IsRunning());
    ASSERT_FALSE(server.CaFile().empty());
    server.Serve("/secure", "sealed");
    EXPECT_EQ(server.Url("/x").rfind("https://127.0.0.1:", 0), 0u);

    Reply untrusted = Get(server.Url("/secure"));
    // With no CA file the handshake fails verification, so no body is received.
    EXPECT_EQ(untrusted.code, CURLE_PEER_FAILED_VERIFICATION);

    Reply trusted = Get(server.Url("/secure"), server.CaFile());
    EXPECT_EQ(trusted.code, CURLE_OK);
    EXPECT_EQ(trusted.body, "sealed");
}

TEST(TestServerTest, UnusedPortRefusesConnections) {
    int port = TestServer::UnusedPort();
    ASSERT_GT(port, 0);
    // Nothing listens on the released port, so the connection is refused instead of timing out.
    EXPECT_EQ(Get("http://127.0.0.1:" + std::to_string(port) + "/").code, CURLE_COULDNT_CONNECT);
}

}  // namespace
