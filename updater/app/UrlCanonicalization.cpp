#include "updater/app/UrlCanonicalization.h"

#include <QByteArrayList>

#include "updater/app/TextConversion.h"

namespace {

bool IsSchemeText(const QString& scheme) {
    if (scheme.isEmpty() || !scheme[0].isLetter() || scheme[0].unicode() > 0x7F) {
        return false;
    }
    for (const QChar c : scheme) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                             (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes every well-formed %XX; a '%' without two hex digits is a literal percent.
QByteArray PercentDecode(const QByteArray& text) {
    QByteArray decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            decoded.append(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            decoded.append(text[i]);
        }
    }
    return decoded;
}

// "." and ".." segments of a path that starts with '/'; ".." never climbs above the root.
QByteArray RemoveDotSegments(const QByteArray& path) {
    const QByteArrayList segments = path.split('/');
    QByteArrayList kept;
    for (qsizetype i = 1; i < segments.size(); ++i) {
        const QByteArray& segment = segments[i];
        const bool isLast = i == segments.size() - 1;
        if (segment == ".." && !kept.isEmpty()) {
            kept.removeLast();
        }
        if (segment == "." || segment == "..") {
            if (isLast) {
                kept.append(QByteArray());
            }
            continue;
        }
        kept.append(segment);
    }
    return '/' + kept.join('/');
}

bool IsPathSafe(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    static const char kSafe[] = "-._~!$&'()*+,;=:@/";
    for (const char* s = kSafe; *s != '\0'; ++s) {
        if (c == static_cast<unsigned char>(*s)) {
            return true;
        }
    }
    return false;
}

QByteArray PercentEncode(const QByteArray& path) {
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(path.size());
    for (const char byte : path) {
        const auto c = static_cast<unsigned char>(byte);
        if (IsPathSafe(c)) {
            encoded.append(byte);
        } else {
            encoded.append('%');
            encoded.append(kHex[c >> 4]);
            encoded.append(kHex[c & 0x0F]);
        }
    }
    return encoded;
}

}  // namespace

bool CanonicalizeUrl(QString& url) {
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0 || !IsSchemeText(url.left(schemeEnd))) {
        return false;
    }
    const qsizetype authorityStart = schemeEnd + 3;
    qsizetype pathStart = authorityStart;
    while (pathStart < url.size() && !QStringLiteral("/\\?#").contains(url[pathStart])) {
        ++pathStart;
    }
    // The file names in addresses are paths: '?' and '#' after the host belong to the path.
    QString pathText = url.mid(pathStart);
    pathText.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!pathText.startsWith(QLatin1Char('/'))) {
        pathText.prepend(QLatin1Char('/'));
    }
    QByteArray pathBytes;
    if (!WideToUtf8(pathText, pathBytes)) {
        return false;
    }
    const QByteArray path = PercentEncode(RemoveDotSegments(PercentDecode(pathBytes)));
    url = url.left(pathStart) + QString::fromLatin1(path);
    return true;
}
