#include "builder/core/OrderedHasher.h"

#include "shared/Crc32.h"

#include <algorithm>

namespace {

// Enough work in flight to keep every thread busy, small enough to bound memory.
constexpr size_t kMaxPendingJobs = 1024;
// Rows reach the sink about twenty times a second: visible progress, few hand-overs.
constexpr qint64 kDeliveryIntervalMs = 50;
constexpr size_t kMaxBatchRows = 8192;

}  // namespace

OrderedHasher::OrderedHasher(int threads, DigestSet digests, Sink sink,
                             const std::atomic<bool>* cancel)
    : m_digests(digests), m_sink(std::move(sink)), m_cancel(cancel) {
    InitCrc32Table();
    m_sinceDelivery.start();
    for (int i = 0; i < std::max(1, threads); ++i) {
        m_threads.emplace_back([this] { HashLoop(); });
    }
}

OrderedHasher::~OrderedHasher() {
    Finish();
}

int OrderedHasher::DefaultThreadCount() {
    // More threads than this only queue up on the disk.
    constexpr int kMostThreads = 8;
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, kMostThreads);
}

bool OrderedHasher::Cancelled() const {
    return m_cancel && m_cancel->load(std::memory_order_relaxed);
}

void OrderedHasher::Add(const QByteArray& path, const QString& name) {
    {
        std::unique_lock lock(m_mutex);
        m_jobDone.wait(lock, [this] {
            return m_jobs.size() < kMaxPendingJobs || m_jobs.front().done || Cancelled();
        });
        m_jobs.push_back(Job{path, FileEntry{name, QString(), QString()}, false});
    }
    m_workAvailable.notify_one();
    Deliver(false);
}

void OrderedHasher::Finish() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_workAvailable.notify_all();
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_jobs.empty()) {
                break;
            }
            // Wake up now and then so rows keep flowing while the last files are hashed.
            m_jobDone.wait_for(lock, std::chrono::milliseconds(kDeliveryIntervalMs),
                               [this] { return m_jobs.front().done; });
        }
        Deliver(false);
    }
    for (std::thread& thread : m_threads) {
        thread.join();
    }
    Deliver(true);
}

void OrderedHasher::HashLoop() {
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_workAvailable.wait(lock,
                                 [this] { return m_firstWaiting < m_jobs.size() || m_closing; });
            if (m_firstWaiting >= m_jobs.size()) {
                return;  // closing and nothing left to take
            }
            // References to deque elements stay valid while others are added or removed at
            // the ends; this one is only removed after it is done.
            job = &m_jobs[m_firstWaiting++];
        }
        FileDigests digests;
        if (!Cancelled()) {
            digests = HashFileContent(job->path, m_digests);
        }
        {
            std::lock_guard lock(m_mutex);
            job->entry.hash = std::move(digests.crc32);
            job->entry.sha256 = std::move(digests.sha256);
            job->done = true;
        }
        m_jobDone.notify_all();
    }
}

void OrderedHasher::Deliver(bool force) {
    {
        std::lock_guard lock(m_mutex);
        while (!m_jobs.empty() && m_jobs.front().done) {
            m_batch.push_back(std::move(m_jobs.front().entry));
            m_jobs.pop_front();
            --m_firstWaiting;
        }
    }
    if (Cancelled()) {
        m_batch.clear();
        return;
    }
    const bool due = m_sinceDelivery.elapsed() >= kDeliveryIntervalMs;
    if (!m_batch.empty() && (force || due || m_batch.size() >= kMaxBatchRows)) {
        std::vector<FileEntry> rows;
        rows.swap(m_batch);
        m_sinceDelivery.restart();
        m_sink(std::move(rows));
    }
}
