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

void AppendEscaped(QByteArray& out, unsigned char c) {
    static const char kHex[] = "0123456789ABCDEF";
    out.append('%');
    out.append(kHex[c >> 4]);
    out.append(kHex[c & 0x0F]);
}

QByteArray PercentEncode(const QByteArray& path) {
    QByteArray encoded;
    encoded.reserve(path.size());
    for (const char byte : path) {
        const auto c = static_cast<unsigned char>(byte);
        if (IsPathSafe(c)) {
            encoded.append(byte);
        } else {
            AppendEscaped(encoded, c);
        }
    }
    return encoded;
}

// A query keeps its escapes as they are (decoding "%26" would turn a value into a separator);
// only what may not appear in an address at all is escaped: blanks, controls, non-ASCII bytes,
// the characters outside the query's set and a '%' that does not start an escape.
QByteArray EscapeQuery(const QByteArray& query) {
    QByteArray encoded;
    encoded.reserve(query.size());
    for (qsizetype i = 0; i < query.size(); ++i) {
        const auto c = static_cast<unsigned char>(query[i]);
        const bool escapeStart = c == '%' && i + 2 < query.size() && HexValue(query[i + 1]) >= 0 &&
                                 HexValue(query[i + 2]) >= 0;
        if (escapeStart || c == '?' || (c != '%' && IsPathSafe(c))) {
            encoded.append(static_cast<char>(c));
        } else {
            AppendEscaped(encoded, c);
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
    // A fragment never goes to the server; a query goes as it is. File names that hold '?' or
    // '#' arrive here escaped (DownloadAddress), so they stay in the path.
    QString rest = url.mid(pathStart);
    const qsizetype fragmentStart = rest.indexOf(QLatin1Char('#'));
    if (fragmentStart >= 0) {
        rest.truncate(fragmentStart);
    }
    const qsizetype queryStart = rest.indexOf(QLatin1Char('?'));
    QString pathText = queryStart < 0 ? rest : rest.left(queryStart);
    QByteArray query;
    if (queryStart >= 0 && !WideToUtf8(rest.mid(queryStart + 1), query)) {
        return false;
    }
    pathText.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!pathText.startsWith(QLatin1Char('/'))) {
        pathText.prepend(QLatin1Char('/'));
    }
    QByteArray pathBytes;
    if (!WideToUtf8(pathText, pathBytes)) {
        return false;
    }
    QByteArray path = PercentEncode(RemoveDotSegments(PercentDecode(pathBytes)));
    if (queryStart >= 0) {
        path += '?' + EscapeQuery(query);
    }
    url = url.left(pathStart) + QString::fromLatin1(path);
    return true;
}
