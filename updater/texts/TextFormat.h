#pragma once

#include <QString>
#include <QVariantList>

// printf-like fill of a catalogue format: each %s takes the next argument as text, each %d the
// next argument as a decimal integer, %% gives one %. Arguments are taken in order.
// Extra arguments are ignored; a %s or %d without an argument, an unknown conversion such as
// %x, and a lone % at the end are left in the result as they stand.
//   FormatText("%d / %d", {3, 10}) == "3 / 10"
// Pure; any thread.
QString FormatText(const QString& format, const QVariantList& arguments);
