#include "updater/app/TextConversion.h"

#include <QStringDecoder>

namespace {

void AppendUtf8(QByteArray& bytes, char32_t code) {
    if (code < 0x80) {
        bytes.append(static_cast<char>(code));
    } else if (code < 0x800) {
        bytes.append(static_cast<char>(0xC0 | (code >> 6)));
        bytes.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        bytes.append(static_cast<char>(0xE0 | (code >> 12)));
        bytes.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        bytes.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        bytes.append(static_cast<char>(0xF0 | (code >> 18)));
        bytes.append(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        bytes.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        bytes.append(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace

bool WideToUtf8(const QString& in, QByteArray& out) {
    // Encoded by hand: every unpaired surrogate must become U+FFFD, one each.
    QByteArray bytes;
    bytes.reserve(in.size());
    const qsizetype size = in.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = in[i].unicode();
        if (unit == 0) {
            break;
        }
        char32_t code = unit;
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 < size && QChar::isLowSurrogate(in[i + 1].unicode())) {
                code = QChar::surrogateToUcs4(unit, in[i + 1].unicode());
                ++i;
            } else {
                code = 0xFFFD;
            }
        } else if (QChar::isLowSurrogate(unit)) {
            code = 0xFFFD;
        }
        AppendUtf8(bytes, code);
    }
    out = bytes;
    return true;
}

bool Utf8ToWide(QByteArray in, QString& out) {
    const qsizetype nul = in.indexOf('\0');
    if (nul >= 0) {
        in.truncate(nul);
    }
    // Qt's decoder replaces malformed sequences with U+FFFD and never fails. A leading
    // byte-order mark is kept as U+FEFF: a document that starts with one is not ours to accept,
    // and QString::fromUtf8 would silently drop it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    out = decoder.decode(in);
    return true;
}
