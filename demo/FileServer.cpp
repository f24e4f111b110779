// A static file server on 127.0.0.1 for the demonstration and the engine benchmarks.
//
//   quorvix_file_server DIRECTORY [PORT]
//
// Serves DIRECTORY under "/" on the given port (0 or none: a free port). Prints the port on the
// first line of standard output once it listens, then serves until it is terminated.
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
httplib::Server* runningServer = nullptr;

void Stop(int) {
    if (runningServer != nullptr) {
        runningServer->stop();
    }
}
}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s DIRECTORY [PORT]\n", argv[0]);
        return 2;
    }
    httplib::Server server;
    if (!server.set_mount_point("/", argv[1])) {
        std::fprintf(stderr, "%s: not a directory\n", argv[1]);
        return 1;
    }
    const int requested = argc == 3 ? std::atoi(argv[2]) : 0;
    const int port = requested > 0 ? (server.bind_to_port("127.0.0.1", requested) ? requested : -1)
                                   : server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    runningServer = &server;
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    std::printf("%d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
