/*
 * Fills the %s and %d conversions of a format from a QVariantList in one left-to-right scan, with
 * IntegerText turning numeric variants into decimal text.
 */
#include "updater/texts/TextFormat.h"

#include <QMetaType>

namespace {

// Signed and floating types go through toLongLong and unsigned ones through toULongLong, so a
// large unsigned value does not print as negative.
QString IntegerText(const QVariant& argument) {
    switch (argument.typeId()) {
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::SChar:
        case QMetaType::Double:
        case QMetaType::Float:
            return QString::number(argument.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return QString::number(argument.toULongLong());
        default:
            // Not a number: show what was passed rather than a misleading 0.
            return argument.toString();
    }
}

}  // namespace

QString FormatText(const QString& format, const QVariantList& arguments) {
    QString result;
    // This is only a capacity guess of 16 characters per argument; the result still grows as
    // needed.
    result.reserve(format.size() + 16 * arguments.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A % as the last character has nothing to convert and is copied as it stands.
        if (c != u'%' || i + 1 >= format.size()) {
            result.append(c);
            continue;
        }
        const QChar conversion = format.at(i + 1);
        // %% is checked first, so it works even after every argument has been used; e.g. "%d%%"
        // with {5} gives "5%".
        if (conversion == u'%') {
            result.append(u'%');
            ++i;
        } else if ((conversion == u's' || conversion == u'd') && next < arguments.size()) {
            const QVariant& argument = arguments.at(next++);
            result.append(conversion == u's' ? argument.toString() : IntegerText(argument));
            ++i;
        } else {
            // Unknown conversion or no argument left: keep the text as it stands.
            result.append(c);
        }
    }
    return result;
}
