#include "updater/engine/LocalHashes.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "shared/Crc32.h"

namespace {
// Two readers keep the disk (or the page cache) and a core busy while the other hashes.
constexpr int kHashThreads = 2;
}  // namespace

QStringList HashLocalFiles(const QStringList& paths) {
    std::vector<QString> hashes(paths.size());
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next++; i < paths.size(); i = next++) {
            hashes[i] = GetFileCrc32(paths[i]);
        }
    };
    const int helpers = std::min<qsizetype>(kHashThreads, paths.size()) - 1;
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i) {
        threads.emplace_back(work);
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
    return QStringList(hashes.begin(), hashes.end());
}
