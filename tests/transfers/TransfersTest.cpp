// FetchToMemory and DownloadToFile against a real server on 127.0.0.1.

#include "updater/engine/Transfers.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "TestServer.h"
#include "shared/Crc32.h"
#include "updater/app/UpdaterState.h"
#include "updater/engine/DownloadPlan.h"
#include "updater/engine/TransferLimits.h"

namespace {

// result starts at -2, so an outcome that was never filled in cannot pass for success (0).
struct Outcome {
    int result = -2;
    QByteArray body;
};

enum class Operation { Fetch, Download };

const char* Name(Operation operation) {
    return operation == Operation::Fetch ? "FetchToMemory" : "DownloadToFile";
}

// Runs one operation; a download is read back from its file.
Outcome Transfer(Operation operation, const QString& url) {
    Outcome outcome;
    if (operation == Operation::Fetch) {
        outcome.result = FetchToMemory(url, outcome.body);
        return outcome;
    }
    // dir and the file in it are removed when dir goes out of scope at return, after the content
    // has been read into body.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("0123456789abcdef.dat"));
    // The third argument, true here, is the setting ProgressFieldsStayDrawableAndEndAt100 relies
    // on; ProgressOffLeavesTheFieldsAlone passes false.
    outcome.result = DownloadToFile(url, path, true);
    QFile file(path);
    // A failed download, or one that created no file, leaves body empty, which is what
    // ResultsForServerBehaviours checks for every failing case.
    if (file.open(QIODevice::ReadOnly)) outcome.body = file.readAll();
    return outcome;
}

QString Url(const TestServer& server, const std::string& path) {
    return QString::fromStdString(server.Url(path));
}

// Deterministic bytes in 0..250. Neighbours differ by 7919 mod 251 = 138, for example 0, 138, 25,
// so the pattern repeats every 251 bytes and never collapses into runs of one value the way
// repeated characters do.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) % 251);
    return bytes;
}

const Operation kOperations[] = {Operation::Fetch, Operation::Download};

// FetchToMemory must send no Accept-Encoding, while DownloadToFile must ask for gzip. Clearing the
// requests before each operation limits each check to that operation's single request.
TEST(TransfersTest, RequestCarriesUserAgentAndOnlyDownloadsAskForGzip) {
    TestServer server;
    server.Serve("/m.json", R"({"latest":{"version":"2"}})");
    for (Operation operation : kOperations) {
        SCOPED_TRACE(Name(operation));
        server.ClearRequests();
        Outcome outcome = Transfer(operation, Url(server, "/m.json"));
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.body, QByteArray(R"({"latest":{"version":"2"}})"));
        auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].target, "/m.json");
        EXPECT_EQ(requests[0].Header("User-Agent"), "QuorvixUpdater");
        if (operation == Operation::Fetch) {
            EXPECT_FALSE(requests[0].HasHeader("Accept-Encoding"));
        } else {
            EXPECT_EQ(requests[0].Header("Accept-Encoding"), "gzip");
        }
    }
}

// Value for ResultCase::downloadResult that means DownloadToFile must give the same result as
// FetchToMemory; it is kept apart from every result the cases expect.
constexpr int kAsFetched = -100;

struct ResultCase {
    const char* name;
    std::function<QString(TestServer&)> setUp;  // configures the server, gives the address
    int result;
    QByteArray body;                  // expected body (or file content) when the result is 0
    int downloadResult = kAsFetched;  // DownloadToFile's result where it differs
};

// Outcomes that both operations share.
TEST(TransfersTest, ResultsForServerBehaviours) {
    const std::string page = "<html><body>Not here</body></html>";
    const ResultCase cases[] = {
        {"redirect chain followed",
         [](TestServer& s) {
             s.Serve("/new/list.json", "[1,2]");
             s.Redirect("/a", "/b", 301);
             // The first hop gives a path and the second a full address, so both forms of Location
             // must be followed.
             s.Redirect("/b", s.Url("/new/list.json"), 302);
             return Url(s, "/a");
         },
         0, "[1,2]"},
        // A document's reader rejects the page; a file must never become one.
        {"error page is a body only for documents",
         [&page](TestServer& s) {
             // FetchToMemory returns 0 and hands on the error page as its body; DownloadToFile
             // returns the 404 status and leaves no file content.
             s.Serve("/missing.json", page, 404, "text/html");
             return Url(s, "/missing.json");
         },
         0, QByteArray::fromStdString(page), 404},
        {"error status after a redirect",
         [&page](TestServer& s) {
             s.Redirect("/moved.bin", "/broken.bin", 301);
             s.Serve("/broken.bin", page, 503, "text/html");
             return Url(s, "/moved.bin");
         },
         0, QByteArray::fromStdString(page), 503},
        {"address keeps its query and drops its fragment",
         [](TestServer& s) {
             s.Serve("/m.json", "query seen");
             // The fragment after # is not sent, and %26 stays encoded inside the query; the route
             // matches on the path alone either way.
             return Url(s, "/m.json?channel=beta&token=a%26b#part");
         },
         0, "query seen"},
        {"scheme with one slash",
         [](TestServer& s) {
             s.Serve("/one slash/#1.bin", "fine");
             // DownloadAddress joins the base address and a name. The route's path holds a blank
             // and a #, and both must reach the server as part of the path rather than start a
             // fragment.
             return DownloadAddress(Url(s, "/one slash"), "#1.bin");
         },
         0, "fine"},
        {"nobody listening",
         [](TestServer&) {
             // UnusedPort's port was bound and then released, so the connection is refused at
             // once.
             return QStringLiteral("http://127.0.0.1:%1/m.json").arg(TestServer::UnusedPort());
         },
         7,
         {}},
        {"redirect loop",
         [](TestServer& s) {
             // A redirect to itself never ends, so the transfer must stop on its own with 47 and
             // keep no body.
             s.Redirect("/loop", "/loop");
             return Url(s, "/loop");
         },
         47,
         {}},
        {"no local files",
         [](TestServer&) { return QStringLiteral("file:///etc/hostname"); },
         1,
         {}},
    };
    for (const ResultCase& testCase : cases) {
        for (Operation operation : kOperations) {
            SCOPED_TRACE(std::string(testCase.name) + ", " + Name(operation));
            TestServer server;
            Outcome outcome = Transfer(operation, testCase.setUp(server));
            // For example, in the error page case Fetch expects 0 with the page as its body, while
            // Download expects the 404 stored in downloadResult.
            const int expected =
                operation == Operation::Download && testCase.downloadResult != kAsFetched
                    ? testCase.downloadResult
                    : testCase.result;
            EXPECT_EQ(outcome.result, expected);
            if (expected == 0) {
                EXPECT_EQ(outcome.body, testCase.body);
            } else {
                EXPECT_TRUE(outcome.body.isEmpty()) << "nothing of a failed answer is kept";
            }
        }
    }
}

TEST(TransfersTest, UntrustedCertificateIsRefused) {
    TestServer server(TestServer::Https);
    ASSERT_TRUE(server.IsRunning());
    server.Serve("/m.json", "{}");
    for (Operation operation : kOperations) {
        SCOPED_TRACE(Name(operation));
        EXPECT_EQ(Transfer(operation, Url(server, "/m.json")).result,
                  60);  // peer failed verification
    }
    // The handshake is refused before any request is sent.
    EXPECT_TRUE(server.Requests().empty());
}

TEST(TransfersTest, GzipResponseIsStoredDecoded) {
    TestServer server;
    // 3000 varied bytes followed by 50000 'z' bytes compress well and still show that every byte
    // is decoded in the right order.
    const std::string content = Pattern(3000) + std::string(50000, 'z');
    server.ServeGzip("/files/app.bin", content);
    Outcome outcome = Transfer(Operation::Download, Url(server, "/files/app.bin"));
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.body, QByteArray::fromStdString(content));
}

// The hash taken while the body passes is the hash of the file that results, however the body
// arrives.
TEST(TransfersTest, HashTakenWhileDownloadingIsTheFilesHash) {
    TestServer server;
    server.Serve("/plain.bin", Pattern(300000));
    server.Serve("/empty.bin", "");
    server.ServeGzip("/packed.bin", Pattern(5000) + std::string(200000, 'z'));
    // At 2000000 bytes per second, sent in tenths of a second, up to 200000 bytes go per tick, so
    // the 70000 chunked bytes arrive without any announced length.
    server.Slow("/chunked.bin", Pattern(70000), 2000000, false);
    QTemporaryDir dir;
    for (const char* path : {"/plain.bin", "/empty.bin", "/packed.bin", "/chunked.bin"}) {
        SCOPED_TRACE(path);
        // path + 1 skips the leading slash, so each route's file lands directly inside dir.
        const QString file = dir.filePath(QString::fromLatin1(path + 1));
        ContentDigests digests;
        digests.withSha256 = true;
        // The crc starts non-zero, so the check below holds only if DownloadToFile replaces 12345
        // with the CRC of the written file rather than building on it.
        digests.crc = 12345;
        ASSERT_EQ(DownloadToFile(Url(server, path), file, true, &digests), 0);
        // FormatHashText turns the numeric CRC into the same text form that GetFileCrc32 returns
        // for the file.
        EXPECT_EQ(FormatHashText(digests.crc), GetFileCrc32(file));
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(
            digests.sha256,
            QString::fromLatin1(
                QCryptographicHash::hash(written.readAll(), QCryptographicHash::Sha256).toHex()));
    }
}

// Names joined to the mirror as the engine joins them; the server must see them exactly.
TEST(TransfersTest, AwkwardNamesReachTheServerUnchanged) {
    // Each name holds something URL syntax treats specially: a blank, #, %, ?, &, non-ASCII text,
    // or a ready-made %20. The decoded path must equal "/files/" plus the name exactly, so
    // "escaped%20not.txt" must reach the server with its % itself encoded, so that decoding gives
    // back %20.
    const char* names[] = {"with blank.txt",    "hash#1.txt",       "100%.txt",
                           "why?.txt",          "Grüße/日本語.txt", "a b/c#d%e?f.dat",
                           "escaped%20not.txt", "q?x=1&y=2#z"};
    TestServer server;
    for (const char* name : names) {
        for (Operation operation : kOperations) {
            SCOPED_TRACE(std::string(name) + ", " + Name(operation));
            const std::string path = std::string("/files/") + name;
            // The same route is set again for the second operation with the same body, so
            // re-registering a path is harmless here.
            server.Serve(path, "content of " + std::string(name));
            server.ClearRequests();
            Outcome outcome = Transfer(
                operation, DownloadAddress(Url(server, "/files"), QString::fromUtf8(name)));
            EXPECT_EQ(outcome.result, 0);
            EXPECT_EQ(outcome.body, QByteArray("content of ") + name);
            auto requests = server.Requests();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].path, path);
        }
    }
}

TEST(TransfersTest, FileThatCannotBeCreatedGives36WithoutRequest) {
    TestServer server;
    server.Serve("/f.bin", "data");
    QTemporaryDir dir;
    // A path under directories that do not exist, and the directory itself: neither can be opened
    // as a file to write.
    const QString targets[] = {dir.filePath("no/such/dir/f.dat"), dir.path()};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        // 36 must come back before any connection is made, as the Requests check after the loop
        // confirms.
        EXPECT_EQ(DownloadToFile(Url(server, "/f.bin"), target, true), 36);
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST(TransfersTest, FullDiskFailsTheDownload) {
    // Opening /dev/full succeeds but every write to it fails, so the failure shows up during the
    // download, not at its start.
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TestServer server;
    server.Serve("/big.bin", Pattern(200000));
    EXPECT_EQ(DownloadToFile(Url(server, "/big.bin"), "/dev/full", true), 23);
}

TEST(TransfersTest, DownloadTruncatesAnExistingFile) {
    TestServer server;
    server.Serve("/short.bin", "new");
    QTemporaryDir dir;
    const QString path = dir.filePath("t.dat");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // 10000 old bytes against a 3-byte body: any tail left over from the old content would show up
    // in readAll.
    old.write(QByteArray(10000, 'o'));
    old.close();
    EXPECT_EQ(DownloadToFile(Url(server, "/short.bin"), path, false), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("new"));
}

// A server that stops sending: both operations give up on their own (about 5 s), in parallel
// threads at once.
TEST(TransfersTest, StalledTransferEndsWith28) {
    TestServer server;
    // Announces 100000 bytes, sends 16, then sends nothing more.
    server.Stall("/stuck.bin", 16, 100000);
    std::atomic<int> fetchResult{-2};
    // The fetch runs in a second thread while the download runs here, so both stall against the
    // same server at once and each must time out on its own.
    std::thread fetcher(
        [&] { fetchResult = Transfer(Operation::Fetch, Url(server, "/stuck.bin")).result; });
    EXPECT_EQ(Transfer(Operation::Download, Url(server, "/stuck.bin")).result, 28);
    fetcher.join();
    EXPECT_EQ(fetchResult.load(), 28);
}

// Restores the product's limits when a test that lowered them ends.
struct LoweredLimits {
    explicit LoweredLimits(const TransferLimits& limits) { SetTransferLimits(limits); }
    // TransferLimits{} holds the product's limits. The destructor also restores them when an
    // ASSERT ends the test early.
    ~LoweredLimits() { SetTransferLimits(TransferLimits{}); }
};

// A document is fetched whole into memory: it has a size bound and an overall time bound. Files
// have neither (they may be large, and go to disk).
TEST(TransfersTest, DocumentsAreBoundedInSizeAndTime) {
    TransferLimits limits;
    // 4096 bytes and 1.5 s for documents; files are not affected, as each case's downloadResult
    // shows.
    limits.documentBytes = 4096;
    limits.documentMilliseconds = 1500;
    LoweredLimits lowered(limits);
    struct Case {
        const char* name;
        std::function<QString(TestServer&)> setUp;
        int fetchResult;
        int downloadResult;
    } cases[] = {
        {"at the bound",
         [](TestServer& s) {
             // Exactly 4096 bytes is still allowed.
             s.Serve("/m.json", std::string(4096, 'a'));
             return Url(s, "/m.json");
         },
         0, 0},
        {"announced length over the bound",
         [](TestServer& s) {
             // One byte over the bound, with the length announced: the fetch must fail with 63,
             // while the download succeeds because files have no size bound.
             s.Serve("/m.json", std::string(4097, 'a'));
             return Url(s, "/m.json");
         },
         63, 0},
        {"no length, endless body",
         [](TestServer& s) {
             // 400000 chunked bytes at 4000000 bytes per second take about 0.1 s, well inside 1.5
             // s, so the size bound rather than the time bound must stop the fetch.
             s.Slow("/m.json", Pattern(400000), 4000000, false);
             return Url(s, "/m.json");
         },
         63, 0},
        // 40 bytes per second passes the low-speed rule, but never ends in time.
        {"trickle above the low-speed rule",
         [](TestServer& s) {
             // 2000 bytes at 40 bytes per second take about 50 s, so the fetch must end on its 1.5
             // s bound with 28. The download is not run, because kAsFetched skips it.
             s.Slow("/m.json", std::string(2000, 't'), 40);
             return Url(s, "/m.json");
         },
         28, kAsFetched},
    };
    for (const Case& c : cases) {
        TestServer server;
        const QString url = c.setUp(server);
        SCOPED_TRACE(c.name);
        Outcome fetched = Transfer(Operation::Fetch, url);
        EXPECT_EQ(fetched.result, c.fetchResult);
        if (c.fetchResult == 63) {
            EXPECT_TRUE(fetched.body.isEmpty()) << "nothing over the bound is handed on";
        }
        if (c.downloadResult != kAsFetched) {
            EXPECT_EQ(Transfer(Operation::Download, url).result, c.downloadResult);
        }
    }
}

// The window samples the progress fields while a download runs: every value it can see must be
// a percentage it can draw, with or without a announced length.
TEST(TransfersTest, ProgressFieldsStayDrawableAndEndAt100) {
    // UpdaterState is shared by the whole process. Setting both fields to -1 first marks any value
    // seen before the first progress callback.
    UpdaterState& state = UpdaterState::Instance();
    const std::string content = Pattern(150000);
    for (bool announceLength : {true, false}) {
        SCOPED_TRACE(announceLength ? "length announced" : "chunked");
        TestServer server;
        // 150000 bytes at 300000 bytes per second, sent in tenths, take about half a second, which
        // gives the 5 ms sampler many readings along the way.
        server.Slow("/slow.bin", content, 300000, announceLength);
        state.filePercent = -1.0;
        state.downloadSpeed = -1.0;

        std::atomic<bool> done{false};
        std::vector<double> seen;
        // Stands in for the window by reading filePercent every 5 ms from another thread. Only
        // that thread touches seen until it is joined.
        std::thread window([&] {
            while (!done) {
                seen.push_back(state.filePercent.load());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        Outcome outcome = Transfer(Operation::Download, Url(server, "/slow.bin"));
        done = true;
        window.join();

        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.body.size(), static_cast<qsizetype>(content.size()));
        EXPECT_EQ(state.filePercent.load(), 100.0);
        EXPECT_GT(state.downloadSpeed.load(), 0.0);
        double previous = -1.0;
        int between = 0;
        for (double value : seen) {
            ASSERT_TRUE(std::isfinite(value));
            if (value == -1.0) continue;  // before the first callback
            EXPECT_GE(value, 0.0);
            EXPECT_LE(value, 100.0);
            // Percentages may repeat from one sample to the next, but they never go back.
            EXPECT_GE(value, previous);
            previous = value;
            if (value > 0.0 && value < 100.0) ++between;
        }
        // Intermediate percentages are demanded only when the length is announced. For a chunked
        // body the samples are checked only for range and order.
        if (announceLength) {
            EXPECT_GT(between, 0) << "no intermediate percentage seen";
        }
    }
}

TEST(TransfersTest, ProgressOffLeavesTheFieldsAlone) {
    UpdaterState& state = UpdaterState::Instance();
    TestServer server;
    server.Serve("/f.bin", Pattern(50000));
    // Values no download would set itself: any write to them by either operation would show below.
    state.filePercent = 42.0;
    state.downloadSpeed = 7.0;
    EXPECT_EQ(Transfer(Operation::Fetch, Url(server, "/f.bin")).result, 0);
    QTemporaryDir dir;
    // Progress is off, so neither field may change.
    EXPECT_EQ(DownloadToFile(Url(server, "/f.bin"), dir.filePath("f.dat"), false), 0);
    EXPECT_EQ(state.filePercent.load(), 42.0);
    EXPECT_EQ(state.downloadSpeed.load(), 7.0);
}

// An update of many small files: one TCP connection for all of them.
TEST(TransfersTest, ConsecutiveTransfersReuseOneConnection) {
    TestServer server;
    QTemporaryDir dir;
    server.Serve("/m.json", "{}");
    // Twenty small files of 100 to 119 bytes each.
    for (int i = 0; i < 20; ++i) server.Serve("/f" + std::to_string(i), Pattern(100 + i));
    QByteArray body;
    ASSERT_EQ(FetchToMemory(Url(server, "/m.json"), body), 0);
    for (int i = 0; i < 20; ++i) {
        const QString target = dir.filePath(QStringLiteral("f%1.dat").arg(i));
        ASSERT_EQ(DownloadToFile(Url(server, "/f" + std::to_string(i)), target, true), 0);
    }
    EXPECT_EQ(server.Requests().size(), 21u);
    // All 21 requests arrive on one TCP connection, so the connection stays open across separate
    // FetchToMemory and DownloadToFile calls.
    EXPECT_EQ(server.ConnectionCount(), 1u);
}

}  // namespace
