// libFuzzer target: the plan's path rules for any name a file list can hold. A name that the
// plan accepts stays inside the application directory; its download address reaches the mirror
// with the name as one path and never gains a query or a fragment of its own.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "updater/app/UrlCanonicalization.h"
#include "updater/engine/DownloadPlan.h"
#include "updater/engine/TransferAddress.h"

namespace {

const QString kAppDir = QStringLiteral("/app/dir");
const QString kMirror = QStringLiteral("https://example.com/files");

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckLocalPath(const QString& name) {
    const QString local = LocalPath(kAppDir, name);
    Require(LocalPath(kAppDir, name) == local);  // pure: same input, same path
    if (IsInsideDirectory(local, kAppDir)) {
        Require(local.startsWith(kAppDir + QLatin1Char('/')));
        Require(!local.contains(QStringLiteral("/../")) && !local.endsWith(QStringLiteral("/..")));
        Require(!local.contains(QStringLiteral("//")));
    }
    Require(TempFileName(JoinedPath(kAppDir, name)).size() == 36);
}

void CheckAddress(const QString& name) {
    QByteArray address;
    if (!TransferAddress(DownloadAddress(kMirror, name), address)) {
        return;  // not convertible to UTF-8 (a lone surrogate): the transfer refuses it
    }
    Require(address.startsWith("https://example.com/"));
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        Require(byte > 0x20 && byte < 0x7F);  // every blank, control and non-ASCII byte escaped
        Require(c != '?' && c != '#');        // the name's own '?' and '#' stay in the path
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString name =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckLocalPath(name);
    CheckAddress(name);
    // Any text as a whole address: canonicalisation itself must hold up.
    QString url = name;
    CanonicalizeUrl(url);
    return 0;
}
