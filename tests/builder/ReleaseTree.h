#pragma once
// A small release directory in a temporary folder, for the builder's tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class ReleaseTree {
public:
    // Removed with std::filesystem: Qt cannot name files whose names are not UTF-8.
    ReleaseTree() { m_dir.setAutoRemove(false); }
    ~ReleaseTree() {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(m_dir.path()).toStdString(), ignored);
    }
    ReleaseTree(const ReleaseTree&) = delete;
    ReleaseTree& operator=(const ReleaseTree&) = delete;

    QString Root() const { return m_dir.path(); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Creates the file (and its directories) with these bytes.
    void File(const QString& name, const QByteArray& bytes = {}) const {
        QDir().mkpath(QFileInfo(Path(name)).path());
        QFile file(Path(name));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
        }
    }
    void Directory(const QString& name) const { QDir().mkpath(Path(name)); }
    void Link(const QString& name, const QString& target) const {
        QDir().mkpath(QFileInfo(Path(name)).path());
        QFile::link(target, Path(name));
    }
    void Fifo(const QString& name) const {
        ::mkfifo(QFile::encodeName(Path(name)).constData(), 0644);
    }
    // A file whose name is raw bytes (which may be no UTF-8 at all), below directory dir.
    bool RawFile(const QString& dir, const QByteArray& rawName, const QByteArray& bytes) const {
        Directory(dir);
        const QByteArray path = QFile::encodeName(Path(dir)) + '/' + rawName;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            return false;
        }
        const bool ok = ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
        ::close(fd);
        return ok;
    }

private:
    QTemporaryDir m_dir;
};
