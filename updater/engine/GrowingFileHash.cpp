/*
 * Hashes a file while another routine writes it, on one worker thread started by the constructor.
 * Begin stores the path and sets Following. The worker copies the request, drops the lock and
 * reads in Follow until it has seen Draining and then read to the end once more; it stores the
 * results and sets Done. Finish sets Draining and waits for Done. Every shared field is guarded by
 * mutex_, and each state change is announced on changed_.
 */
#include "updater/engine/GrowingFileHash.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <vector>

#include "shared/Crc32.h"

namespace {
// Reads go in 1 MiB blocks, so a large file is hashed without holding it whole in memory.
constexpr qint64 kBlockSize = 1 << 20;
// How long the follower waits for more data before looking again; Finish wakes it at once.
constexpr auto kPollInterval = std::chrono::milliseconds(5);
}  // namespace

GrowingFileHash::GrowingFileHash() {
    thread_ = std::thread([this] { Run(); });
}

GrowingFileHash::~GrowingFileHash() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A follow that is still running is drained first, so Follow returns before the worker is told
    // to quit.
    if (state_ == State::Following) {
        state_ = State::Draining;
        changed_.notify_all();
        changed_.wait(lock, [this] { return state_ == State::Done; });
    }
    state_ = State::Quit;
    lock.unlock();
    changed_.notify_all();
    thread_.join();
}

void GrowingFileHash::Begin(const QString& path, bool withSha256) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path_ = path;
        withSha256_ = withSha256;
        state_ = State::Following;
    }
    changed_.notify_all();
}

QString GrowingFileHash::Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    state_ = State::Draining;
    changed_.notify_all();
    changed_.wait(lock, [this] { return state_ == State::Done; });
    state_ = State::Idle;
    return result_;
}

QString GrowingFileHash::Sha256() const {
    return sha256_;
}

void GrowingFileHash::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Idle and Done do not wake the worker, so one Begin yields exactly one Follow.
        changed_.wait(lock, [this] {
            return state_ == State::Following || state_ == State::Draining || state_ == State::Quit;
        });
        if (state_ == State::Quit) {
            return;
        }
        // Copied under the lock; Follow runs unlocked, so Begin, Finish and the destructor are not
        // held up by file reads.
        const QString path = path_;
        const bool withSha256 = withSha256_;
        lock.unlock();
        QString sha256;
        const QString result = Follow(path, withSha256, sha256);
        lock.lock();
        result_ = result;
        sha256_ = sha256;
        state_ = State::Done;
        changed_.notify_all();
    }
}

QString GrowingFileHash::Follow(const QString& path, bool withSha256, QString& sha256) {
    QFile file(path);
    QCryptographicHash sha(QCryptographicHash::Sha256);
    std::vector<char> block(kBlockSize);
    uint32_t crc = 0;
    bool opened = false;
    for (;;) {
        bool draining = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            draining = state_ == State::Draining;  // before reading, so nothing written is missed
        }
        // Tried again on every pass, because the file may appear only after Begin.
        if (!opened) {
            // Only a regular file, as GetFileCrc32 reads it.
            opened =
                QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        }
        if (opened) {
            qint64 got = 0;
            // Stops at the current end (0) or on an error (-1); the next pass reads on from where
            // this one stopped.
            while ((got = file.read(block.data(), kBlockSize)) > 0) {
                crc = FastCrc32(crc, block.data(), static_cast<size_t>(got));
                if (withSha256) {
                    sha.addData(QByteArrayView(block.data(), got));
                }
            }
        }
        if (draining) {
            if (opened && withSha256) {
                sha256 = QString::fromLatin1(sha.result().toHex());
            }
            return opened ? FormatHashText(crc) : QString();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, kPollInterval, [this] { return state_ == State::Draining; });
    }
}
