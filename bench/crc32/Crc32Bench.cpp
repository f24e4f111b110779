// In-memory CRC-32 throughput: the byte-table reference, FastCrc32 (libdeflate) and zlib's
// crc32_z as the outside reference, over one buffer (64 MiB unless given in MiB as argv[1]).
// Each figure is the best of several passes, so a busy machine disturbs it less.

#include "shared/Crc32.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace {

// Throughput of the fastest pass, plus the CRC-32 of the last pass; every pass hashes the same
// buffer, so any pass gives the same value.
struct Result {
    double megabytesPerSecond;
    uint32_t crc;
};

Result Measure(const std::vector<unsigned char>& buffer, int passes,
               const std::function<uint32_t(const unsigned char*, size_t)>& crc32) {
    // Starts far above any real duration, so the first pass always replaces it; the minimum keeps
    // the least disturbed pass.
    double best = 1e300;
    uint32_t value = 0;
    for (int pass = 0; pass < passes; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        value = crc32(buffer.data(), buffer.size());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    // Mebibytes over the best time in seconds: a 64 MiB buffer whose fastest pass took 0.02 s
    // gives 3200 MiB/s.
    return {double(buffer.size()) / (1024.0 * 1024.0) / best, value};
}

}  // namespace

int main(int argc, char** argv) {
    const size_t mebibytes = argc > 1 ? size_t(std::strtoul(argv[1], nullptr, 10)) : 64;
    std::vector<unsigned char> buffer(mebibytes * 1024 * 1024);
    // A fixed seed, so each run hashes the same bytes and the printed values can be compared
    // between runs.
    std::mt19937 generator(1);
    for (auto& byte : buffer) {
        byte = static_cast<unsigned char>(generator());
    }
    // Called once, before the first measurement, so that Crc32TableUpdate finds its table filled.
    InitCrc32Table();

    // The table variant gets three passes against ten for the others, because each of its passes
    // takes longer.
    const Result table = Measure(buffer, 3, [](const unsigned char* data, size_t size) {
        return Crc32TableUpdate(0, data, size);
    });
    const Result fast = Measure(buffer, 10, [](const unsigned char* data, size_t size) {
        return FastCrc32(0, data, size);
    });
    const Result zlib = Measure(buffer, 10, [](const unsigned char* data, size_t size) {
        // crc32_z takes a size_t length, so the whole buffer goes in one call; its wider return
        // type is narrowed back to 32 bits.
        return uint32_t(crc32_z(0, data, size));
    });

    std::printf("CRC-32 over %zu MiB in memory (MiB/s, best of passes)\n", mebibytes);
    std::printf("%-22s %12s %12s %10s\n", "", "table", "FastCrc32", "zlib");
    std::printf("%-22s %12.0f %12.0f %10.0f\n", "throughput", table.megabytesPerSecond,
                fast.megabytesPerSecond, zlib.megabytesPerSecond);
    // Speed-ups are ratios of throughput to the table variant's, which is why that column is fixed
    // at 1.0x.
    std::printf("%-22s %12s %11.1fx %9.1fx\n", "speed-up over table", "1.0x",
                fast.megabytesPerSecond / table.megabytesPerSecond,
                zlib.megabytesPerSecond / table.megabytesPerSecond);
    std::printf("%-22s %12s %12s %10s\n", "value", qPrintable(FormatHashText(table.crc)),
                qPrintable(FormatHashText(fast.crc)), qPrintable(FormatHashText(zlib.crc)));
    // A nonzero exit status when any of the three values differs, so a script running the
    // benchmark notices a wrong CRC, not only a slow one.
    const bool same = table.crc == fast.crc && fast.crc == zlib.crc;
    if (!same) {
        std::printf("MISMATCH: the three values differ\n");
    }
    return same ? 0 : 1;
}
