/*
 * Validates UTF-8 byte strings and turns file names into readable text. Both functions walk the
 * bytes with SequenceLength, which accepts only well-formed sequences: no overlong forms,
 * surrogates or code points beyond U+10FFFF. EscapeFileName keeps well-formed characters, doubles
 * each backslash and writes each ill-formed byte as \xHH, so the text shows where a name fails to
 * decode.
 */
#include "builder/core/Utf8Names.h"

namespace {

// Length of the well-formed sequence starting at bytes[i], or 0 when it is ill-formed.
int SequenceLength(const unsigned char* bytes, qsizetype i, qsizetype size) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are absent: they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            // E0 followed by 80 to 9F would encode below U+0800; for example, E0 80 80 is an
            // overlong U+0000.
            low = 0xA0;  // overlong
        } else if (lead == 0xED) {
            high = 0x9F;  // surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;  // overlong
        } else if (lead == 0xF4) {
            high = 0x8F;  // beyond U+10FFFF
        }
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is ill-formed.
    if (i + length > size) {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = bytes[i + k];
        // Only the second byte has a narrowed range; each later byte may be any continuation byte
        // from 80 to BF.
        const unsigned char min = k == 1 ? low : 0x80;
        const unsigned char max = k == 1 ? high : 0xBF;
        if (next < min || next > max) {
            return 0;
        }
    }
    return length;
}

}  // namespace

bool IsWellFormedUtf8(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = SequenceLength(data, i, bytes.size());
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

QString EscapeFileName(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = SequenceLength(data, i, bytes.size());
        if (length == 0) {
            text += QStringLiteral("\\x") +
                    QString::number(data[i], 16).rightJustified(2, u'0').toUpper();
            // Only the one byte is skipped, so a valid character right after a bad byte is kept:
            // FF 61 gives "\xFFa".
            ++i;
        } else if (data[i] == '\\') {
            // Doubled so that a backslash from the name cannot be read as the start of a \xHH
            // escape.
            text += QStringLiteral("\\\\");
            ++i;
        } else {
            text += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        }
    }
    return text;
}
