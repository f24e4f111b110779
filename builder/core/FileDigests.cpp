#include "builder/core/FileDigests.h"

#include "shared/Crc32.h"
#include "shared/Sha256Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace {

// Same block size as GetFileCrc32: large enough that the per-read cost does not show.
constexpr size_t kBlockSize = 256 * 1024;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

FileDigests HashFileContent(const QByteArray& path, DigestSet set) {
    FileDigests digests;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
    const FileDescriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info;
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return digests;
    }
    std::unique_ptr<Sha256Stream> sha256;
    if (set == DigestSet::WithSha256) {
        sha256 = std::make_unique<Sha256Stream>();
        if (!sha256->IsValid()) {
            return digests;  // no memory for a context: report the file as unreadable
        }
    }
    digests.opened = true;
    thread_local std::vector<char> block(kBlockSize);
    uint32_t crc = 0;
    for (;;) {
        const ssize_t got = ::read(file.get(), block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;  // end of file, or a read error: the values cover what was read
        }
        crc = FastCrc32(crc, block.data(), static_cast<size_t>(got));
        if (sha256) {
            sha256->Add(block.data(), static_cast<size_t>(got));
        }
    }
    digests.crc32 = FormatHashText(crc);
    if (sha256) {
        digests.sha256 = sha256->HexResult();
    }
    return digests;
}
