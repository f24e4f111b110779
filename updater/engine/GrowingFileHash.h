#pragma once
// The hash text of a file that another routine is writing front to back, computed while it is
// written, so a download's check costs no extra pass over the file once the transfer ends.
//
//   QFile::remove(path);               // the file that appears must be the new one
//   GrowingFileHash hash(path);        // starts following on its own thread
//   int result = DownloadToFile(url, path, true);
//   QString text = hash.Finish();      // same as GetFileCrc32(path) after the download
//
// Not copyable; Finish() is called once, on the thread that created the object.

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

class GrowingFileHash {
public:
    explicit GrowingFileHash(QString path);
    ~GrowingFileHash();
    GrowingFileHash(const GrowingFileHash&) = delete;
    GrowingFileHash& operator=(const GrowingFileHash&) = delete;

    // The writer has closed the file: reads what is left and returns the hash text, or "" when
    // the file could not be opened (as GetFileCrc32 gives for such a file).
    QString Finish();

private:
    void Follow();

    const QString path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool writerDone_ = false;
    QString result_;
    std::thread thread_;
};
