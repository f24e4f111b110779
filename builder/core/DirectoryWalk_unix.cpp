#include "builder/core/DirectoryWalk.h"

#include "builder/core/Utf8Names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

namespace {

struct DirectoryId {
    dev_t device;
    ino_t inode;
};

class Walker {
public:
    Walker(const WalkCallbacks& callbacks, const std::atomic<bool>* cancel)
        : m_callbacks(callbacks), m_cancel(cancel) {}

    void Start(const QByteArray& rootBytes) {
        struct stat info;
        if (::stat(rootBytes.constData(), &info) != 0) {
            Report(ScanProblem::Kind::UnreadableDirectory, QString());
            return;
        }
        m_ancestors.push_back({info.st_dev, info.st_ino});
        // Names are built from the parts below the root, never by cutting the root text off a
        // full path, so the root's spelling cannot leak into them.
        const bool isSlash = rootBytes.endsWith('/');
        Walk(isSlash ? rootBytes : rootBytes + '/', QString());
    }

private:
    bool Cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    void Report(ScanProblem::Kind kind, const QString& name) {
        if (m_callbacks.onProblem) {
            m_callbacks.onProblem({kind, name});
        }
    }

    bool IsAncestor(const struct stat& info) const {
        for (const DirectoryId& id : m_ancestors) {
            if (id.device == info.st_dev && id.inode == info.st_ino) {
                return true;
            }
        }
        return false;
    }

    // dirPath ends with '/'; prefix is the relative name of the directory plus '/' (empty for
    // the root).
    void Walk(const QByteArray& dirPath, const QString& prefix) {
        DIR* dir = ::opendir(dirPath.constData());
        if (!dir) {
            Report(ScanProblem::Kind::UnreadableDirectory,
                   prefix.chopped(prefix.isEmpty() ? 0 : 1));
            return;
        }
        while (!Cancelled()) {
            const dirent* entry = ::readdir(dir);
            if (!entry) {
                break;
            }
            const char* rawName = entry->d_name;
            if (std::strcmp(rawName, ".") == 0 || std::strcmp(rawName, "..") == 0) {
                continue;
            }
            const QByteArray nameBytes(rawName);
            if (!IsWellFormedUtf8(nameBytes)) {
                Report(ScanProblem::Kind::UndecodableName, prefix + EscapeFileName(nameBytes));
                continue;
            }
            const QString name = prefix + QString::fromUtf8(nameBytes);
            const QByteArray path = dirPath + nameBytes;
            // Only entries that may be directories need a stat; links are followed so that
            // a link to a directory is entered like the directory itself.
            struct stat info;
            const unsigned char type = entry->d_type;
            const bool mayBeDirectory = type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
            const bool examined = mayBeDirectory && ::stat(path.constData(), &info) == 0;
            if (type == DT_DIR && !examined) {
                // A directory we may not search: listing it as a file would hide what it holds.
                Report(ScanProblem::Kind::UnreadableDirectory, name);
                continue;
            }
            if (examined && S_ISDIR(info.st_mode)) {
                if (IsAncestor(info)) {
                    Report(ScanProblem::Kind::DirectoryLinkCycle, name);
                    continue;
                }
                m_ancestors.push_back({info.st_dev, info.st_ino});
                Walk(path + '/', name + u'/');
                m_ancestors.pop_back();
                continue;
            }
            m_callbacks.onFile(path, name);
        }
        ::closedir(dir);
    }

    const WalkCallbacks& m_callbacks;
    const std::atomic<bool>* m_cancel;
    std::vector<DirectoryId> m_ancestors;  // the directories on the current path, root first
};

}  // namespace

void WalkDirectory(const QByteArray& root, const WalkCallbacks& callbacks,
                   const std::atomic<bool>* cancel) {
    Walker(callbacks, cancel).Start(root);
}
