#pragma once
// Hashes files on a small pool of threads and hands the results over in the order the files
// were added, in batches.
//
//   OrderedHasher hasher(2, DigestSet::Crc32Only,
//                        [&](std::vector<FileEntry>&& rows) { append(rows); }, &cancel);
//   hasher.Add(path, name);   // any number of times, from one thread
//   hasher.Finish();          // waits for the rest; the sink has then seen every row
//
// Add and Finish must be called from one thread, and the sink runs on that thread. Add blocks
// while too many files are still waiting, so memory stays bounded on any tree. After cancel,
// files not yet hashed are dropped and Finish returns soon (a file being hashed is finished).

#include "builder/core/FileDigests.h"
#include "shared/FileEntry.h"

#include <QElapsedTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class OrderedHasher {
public:
    using Sink = std::function<void(std::vector<FileEntry>&& rows)>;

    // threads: hashing threads (at least 1). digests: whether rows get their sha256 as well.
    // cancel may be null.
    OrderedHasher(int threads, DigestSet digests, Sink sink,
                  const std::atomic<bool>* cancel = nullptr);
    ~OrderedHasher();  // calls Finish

    OrderedHasher(const OrderedHasher&) = delete;
    OrderedHasher& operator=(const OrderedHasher&) = delete;

    // path as the file system takes it (bytes); name as listed.
    void Add(const QByteArray& path, const QString& name);
    void Finish();

    // One thread per core, at least two (reading and hashing overlap even on one core), at
    // most eight.
    static int DefaultThreadCount();

private:
    struct Job {
        QByteArray path;
        FileEntry entry;
        bool done = false;
    };

    void HashLoop();
    bool Cancelled() const;
    // Moves finished jobs from the front into the batch; delivers it when due or forced.
    void Deliver(bool force);

    DigestSet m_digests;
    Sink m_sink;
    const std::atomic<bool>* m_cancel;
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_jobDone;
    std::deque<Job> m_jobs;     // not yet delivered, in order
    size_t m_firstWaiting = 0;  // index in m_jobs of the first job no thread has taken
    bool m_closing = false;
    bool m_finished = false;
    std::vector<std::thread> m_threads;
    std::vector<FileEntry> m_batch;
    QElapsedTimer m_sinceDelivery;
};
