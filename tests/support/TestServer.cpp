#include "TestServer.h"

#include "TestCertificate.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace {

// One registered answer. Body uses body, contentType and gzip; Redirect uses location; Stall uses
// sentBytes and announcedBytes; Slow uses body, bytesPerSecond and announceLength; status applies
// to all kinds.
struct Route {
    enum Kind { Body, Redirect, Stall, Slow };
    Kind kind = Body;
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    bool gzip = false;
    std::string location;
    size_t sentBytes = 0;
    size_t announcedBytes = 0;
    size_t bytesPerSecond = 0;
    bool announceLength = true;
};

// One-shot compression at the best level; returns an empty string if setup or compression fails.
std::string GzipCompress(const std::string& plain) {
    z_stream stream{};
    // 16 + 15 window bits: a gzip wrapper instead of a zlib one.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return {};
    }
    // deflateBound gives the largest possible output for this input, so a single Z_FINISH call can
    // finish the stream.
    std::string packed(deflateBound(&stream, plain.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    int result = deflate(&stream, Z_FINISH);
    // Trims the buffer to the bytes actually produced.
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    // Z_STREAM_END means the whole input was consumed and the gzip trailer written.
    return result == Z_STREAM_END ? packed : std::string();
}

// The local port of an IPv4 socket, or -1 if the address cannot be read or is not IPv4.
int LocalPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET) {
        return -1;
    }
    return ntohs(address.sin_port);
}

// httplib keeps an idle keep-alive connection open for seconds and joins its workers on stop;
// shutting down our side of every accepted connection lets those workers end at once.
void ShutDownAcceptedConnections(int port) {
    DIR* directory = opendir("/proc/self/fd");
    if (directory == nullptr) return;
    while (dirent* entry = readdir(directory)) {
        // atoi turns "." and ".." into 0, which the fd <= 2 test below skips along with the
        // standard streams.
        int fd = std::atoi(entry->d_name);
        // Keeps only sockets, other than the directory's own descriptor, whose local port is the
        // server's port; client sockets in this process have their own ports and are left alone.
        struct stat status {};
        if (fd <= 2 || fd == dirfd(directory) || fstat(fd, &status) != 0 ||
            !S_ISSOCK(status.st_mode) || LocalPort(fd) != port) {
            continue;
        }
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // The listening socket has the same local port but no peer, so getpeername fails for it
        // and only accepted connections are shut down.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
            shutdown(fd, SHUT_RDWR);
        }
    }
    closedir(directory);
}

// Uses TMPDIR when it is set and not empty, otherwise /tmp; mkdtemp replaces the XXXXXX in place
// and the result is empty on failure.
std::string MakeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorvix-server-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace

// Case-insensitive lookup returning the first match; an absent header and an empty value both give
// an empty string, which HasHeader tells apart.
std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return {};
}

bool RecordedRequest::HasHeader(const std::string& name) const {
    for (const auto& entry : headers) {
        if (strcasecmp(entry.first.c_str(), name.c_str()) == 0) return true;
    }
    return false;
}

struct TestServer::Impl {
    Scheme scheme = Http;
    TestCertificate certificate;
    std::string tempDir;
    std::string caFile;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    // Stays -1 until binding succeeds.
    int port = -1;

    // Guards stopping, routes and requests, which the worker threads and the test thread both use.
    mutable std::mutex mutex;
    std::condition_variable stopSignal;
    bool stopping = false;
    std::map<std::string, Route> routes;
    std::vector<RecordedRequest> requests;

    // True when the server is stopping (the wait is cut short then).
    bool WaitForStop(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex);
        // The predicate returns at once when stopping is already set and ignores spurious
        // wake-ups.
        return stopSignal.wait_for(lock, duration, [this] { return stopping; });
    }

    void SetRoute(const std::string& path, Route route) {
        std::lock_guard lock(mutex);
        // A later registration for the same path replaces the earlier one.
        routes[path] = std::move(route);
    }

    void Record(const httplib::Request& request) {
        RecordedRequest record;
        record.method = request.method;
        record.path = request.path;
        record.target = request.target;
        record.headers.insert(request.headers.begin(), request.headers.end());
        // The client's port identifies its connection; ConnectionCount counts distinct values of
        // it.
        record.clientPort = request.remote_port;
        std::lock_guard lock(mutex);
        requests.push_back(std::move(record));
    }

    // Copies the route under the lock and builds the answer without it, so a stalled or slow
    // answer does not block other requests or route changes.
    void Answer(const httplib::Request& request, httplib::Response& response) {
        Route route;
        {
            std::lock_guard lock(mutex);
            auto found = routes.find(request.path);
            // A path with no route gets a 404 with a small HTML body.
            if (found == routes.end()) {
                response.status = 404;
                response.set_content("<html><body><h1>404 Not Found</h1></body></html>",
                                     "text/html");
                return;
            }
            route = found->second;
        }
        response.status = route.status;
        switch (route.kind) {
            case Route::Body:
                response.set_content(route.body, route.contentType);
                if (route.gzip) response.set_header("Content-Encoding", "gzip");
                break;
            case Route::Redirect:
                response.set_redirect(route.location, route.status);
                break;
            case Route::Stall:
                // Announces announcedBytes as the length but sends only sentBytes of 'x' filler,
                // then waits up to 60 s or until stop and returns false to abort; Stall(p, 10,
                // 100) sends 10 of the 100 bytes promised.
                response.set_content_provider(
                    route.announcedBytes, "application/octet-stream",
                    [this, sent = route.sentBytes](size_t offset, size_t length,
                                                   httplib::DataSink& sink) {
                        if (offset < sent) {
                            // Keeps each write within the length httplib asks for.
                            std::string part(std::min(sent - offset, length), 'x');
                            return sink.write(part.data(), part.size());
                        }
                        WaitForStop(std::chrono::seconds(60));
                        return false;
                    });
                break;
            case Route::Slow: {
                // A tenth of the rate is sent every 100 ms, at least one byte; 1000 bytes per
                // second gives 100-byte steps.
                size_t step = std::max<size_t>(1, route.bytesPerSecond / 10);
                // Shared ownership keeps the body alive after Answer returns, for as long as the
                // copies of the step function live.
                auto body = std::make_shared<std::string>(std::move(route.body));
                auto sendStep = [this, step, body](size_t offset, httplib::DataSink& sink) {
                    // The first step goes out at once; each later one waits 100 ms, and a stop
                    // during the wait aborts the answer.
                    if (offset > 0 && WaitForStop(std::chrono::milliseconds(100))) return false;
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(body->data() + offset, std::min(step, body->size() - offset));
                };
                // With the length announced the answer has a fixed size; otherwise it is sent
                // chunked.
                if (route.announceLength) {
                    response.set_content_provider(
                        body->size(), "application/octet-stream",
                        [sendStep](size_t offset, size_t, httplib::DataSink& sink) {
                            return sendStep(offset, sink);
                        });
                } else {
                    response.set_chunked_content_provider("application/octet-stream", sendStep);
                }
                break;
            }
        }
    }
};

// In HTTPS mode a failure to make the folder, the certificate or its PEM file returns with no
// server, so IsRunning is false and Port stays -1.
TestServer::TestServer(Scheme scheme) : impl_(std::make_unique<Impl>()) {
    impl_->scheme = scheme;
    if (scheme == Https) {
        impl_->tempDir = MakeTempDir();
        impl_->caFile = impl_->tempDir + "/server-ca.pem";
        if (impl_->tempDir.empty() || !impl_->certificate.Make() ||
            !impl_->certificate.WritePem(impl_->caFile)) {
            return;
        }
        impl_->server = std::make_unique<httplib::SSLServer>(impl_->certificate.Certificate(),
                                                             impl_->certificate.Key());
    } else {
        impl_->server = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *impl_->server;
    // Sixteen worker threads handle connections.
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    // Up to 1000 requests may reuse one keep-alive connection.
    server.set_keep_alive_max_count(1000);
    server.set_tcp_nodelay(true);  // no 40 ms Nagle pause on reused connections
    // Records every request before routing and returns Unhandled so routing continues to the
    // handler below.
    server.set_pre_routing_handler([impl = impl_.get()](const auto& request, auto&) {
        impl->Record(request);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The pattern matches any path, newlines included; only GET requests reach Answer.
    server.Get(R"([\s\S]*)", [impl = impl_.get()](const auto& request, auto& response) {
        impl->Answer(request, response);
    });

    // Binds a free port on the loopback address; a value of zero or below means binding failed.
    impl_->port = server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) return;
    // The thread refers to the server owned by Impl, which outlives the thread because the
    // destructor joins it first.
    impl_->thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() does nothing before the accept loop runs, so wait for it.
    for (int i = 0; i < 5000 && !server.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The stop flag is set and signalled first so stalled and slow answers stop waiting; only then can
// stop(), the connection shutdown and the join finish without delay.
TestServer::~TestServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->stopSignal.notify_all();
    if (impl_->thread.joinable()) {
        impl_->server->stop();
        ShutDownAcceptedConnections(impl_->port);
        impl_->thread.join();
    }
    if (!impl_->caFile.empty()) std::remove(impl_->caFile.c_str());
    // rmdir only removes an empty folder, so the PEM file is deleted first.
    if (!impl_->tempDir.empty()) rmdir(impl_->tempDir.c_str());
}

bool TestServer::IsRunning() const {
    // The server is null when HTTPS setup failed.
    return impl_->server && impl_->server->is_running();
}

int TestServer::Port() const {
    return impl_->port;
}

std::string TestServer::Url(const std::string& path) const {
    return std::string(impl_->scheme == Https ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(impl_->port) + path;
}

// Empty in HTTP mode or when the folder could not be made.
std::string TestServer::CaFile() const {
    return impl_->caFile;
}

void TestServer::Serve(const std::string& path, std::string body, int status,
                       std::string contentType) {
    Route route;
    route.status = status;
    route.body = std::move(body);
    route.contentType = std::move(contentType);
    impl_->SetRoute(path, std::move(route));
}

// Reads the whole file in binary; false if it cannot be opened or a read error occurs.
bool TestServer::ServeFile(const std::string& path, const std::string& filePath) {
    std::ifstream file(filePath, std::ios::binary);
    if (!file) return false;
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return false;
    Serve(path, std::move(content));
    return true;
}

// Status 200 with the default content type; Answer adds Content-Encoding: gzip. A failed
// compression serves an empty body.
void TestServer::ServeGzip(const std::string& path, const std::string& plainBody) {
    Route route;
    route.body = GzipCompress(plainBody);
    route.gzip = true;
    impl_->SetRoute(path, std::move(route));
}

void TestServer::Redirect(const std::string& from, const std::string& to, int status) {
    Route route;
    route.kind = Route::Redirect;
    route.status = status;
    route.location = to;
    impl_->SetRoute(from, std::move(route));
}

void TestServer::Stall(const std::string& path, size_t sentBytes, size_t announcedBytes) {
    Route route;
    route.kind = Route::Stall;
    // Clamped so no more bytes are sent than announced: Stall(p, 500, 100) sends 100.
    route.sentBytes = std::min(sentBytes, announcedBytes);
    route.announcedBytes = announcedBytes;
    impl_->SetRoute(path, std::move(route));
}

void TestServer::Slow(const std::string& path, std::string body, size_t bytesPerSecond,
                      bool announceLength) {
    Route route;
    route.announceLength = announceLength;
    route.kind = Route::Slow;
    route.body = std::move(body);
    route.bytesPerSecond = bytesPerSecond;
    impl_->SetRoute(path, std::move(route));
}

// Returns a copy taken under the lock, so the caller may read it while requests keep arriving.
std::vector<RecordedRequest> TestServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::vector<RecordedRequest> TestServer::RequestsFor(const std::string& path) const {
    std::vector<RecordedRequest> matching;
    // Iterates over a temporary copy, so moving its records out is allowed.
    for (RecordedRequest& request : Requests()) {
        if (request.path == path) matching.push_back(std::move(request));
    }
    return matching;
}

// Counts distinct client ports among the recorded requests.
size_t TestServer::ConnectionCount() const {
    std::set<int> ports;
    for (const RecordedRequest& request : Requests()) ports.insert(request.clientPort);
    return ports.size();
}

void TestServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

// Binds port 0 on loopback so the system picks a free port, reads it and closes the socket;
// afterwards nothing in this process listens there.
int TestServer::UnusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) port = LocalPort(fd);
    close(fd);
    return port;
}
