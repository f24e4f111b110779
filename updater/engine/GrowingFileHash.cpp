#include "updater/engine/GrowingFileHash.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <vector>

#include "shared/Crc32.h"

namespace {
constexpr qint64 kBlockSize = 1 << 20;
// How long the follower waits for more data before looking again; the writer's end wakes it.
constexpr auto kPollInterval = std::chrono::milliseconds(5);
}  // namespace

GrowingFileHash::GrowingFileHash(QString path) : path_(std::move(path)) {
    thread_ = std::thread([this] { Follow(); });
}

GrowingFileHash::~GrowingFileHash() {
    if (thread_.joinable()) {
        Finish();
    }
}

QString GrowingFileHash::Finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        writerDone_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
    return result_;
}

void GrowingFileHash::Follow() {
    QFile file(path_);
    std::vector<char> block(kBlockSize);
    uint32_t crc = 0;
    bool opened = false;
    for (;;) {
        bool done = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done = writerDone_;  // read before reading the file, so nothing written is missed
        }
        if (!opened) {
            // Only a regular file, as GetFileCrc32 reads it.
            opened =
                QFileInfo(path_).isFile() && file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        }
        if (opened) {
            qint64 got = 0;
            while ((got = file.read(block.data(), kBlockSize)) > 0) {
                crc = FastCrc32(crc, block.data(), static_cast<size_t>(got));
            }
        }
        if (done) {
            result_ = opened ? FormatHashText(crc) : QString();
            return;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, kPollInterval, [this] { return writerDone_; });
    }
}
