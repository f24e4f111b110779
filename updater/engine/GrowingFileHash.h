#pragma once
// The hash text of a file that another routine is writing front to back, computed while it is
// written, so a download's check costs no extra pass over the file once the transfer ends. One
// follower thread serves file after file.
//
//   GrowingFileHash hasher;            // starts the follower thread
//   QFile::remove(path);               // the file that appears must be the new one
//   hasher.Begin(path);
//   int result = DownloadToFile(url, path, true);
//   QString text = hasher.Finish();    // same as GetFileCrc32(path) after the download
//
// Begin(path, true) also takes the file's SHA-256, read by Sha256() after Finish.
//
// Begin and Finish alternate, on the thread that owns the object. Not copyable.

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

class GrowingFileHash {
public:
    GrowingFileHash();
    ~GrowingFileHash();
    GrowingFileHash(const GrowingFileHash&) = delete;
    GrowingFileHash& operator=(const GrowingFileHash&) = delete;

    // Starts following `path`, which may not exist yet; with `withSha256` the SHA-256 of the
    // content is taken as well.
    void Begin(const QString& path, bool withSha256 = false);
    // The writer has closed the file: reads what is left and returns the hash text, or "" when
    // the file could not be opened (as GetFileCrc32 gives for such a file).
    QString Finish();
    // After Finish: the SHA-256 of the file as 64 lower-case hex digits; "" when Begin did not
    // ask for it or the file could not be opened.
    QString Sha256() const;

private:
    enum class State { Idle, Following, Draining, Done, Quit };
    void Run();
    QString Follow(const QString& path, bool withSha256, QString& sha256);

    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Idle;
    QString path_;
    bool withSha256_ = false;
    QString result_;
    QString sha256_;
    std::thread thread_;
};
