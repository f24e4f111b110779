/*
 * Joins the shared progress line from the texts library, two spaces and the catalogue's file-count
 * text, after replacing a non-finite percent or speed with 0.
 */
#include "updater/ui/console/TerminalProgressLine.h"

#include <cmath>

#include "updater/texts/ProgressText.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"

QString TerminalProgressLine(double filePercent, double bytesPerSecond, int done, int total) {
    const double percent = std::isfinite(filePercent) ? filePercent : 0.0;
    const double speed = std::isfinite(bytesPerSecond) ? bytesPerSecond : 0.0;
    return FormatProgressLine(GetText(QStringLiteral("TEXT_STATE_DOWNLOADED")), percent,
                              FormatSpeedText(speed)) +
           QStringLiteral("  ") +
           FormatText(GetText(QStringLiteral("TEXT_TOTAL_FILES")), {done, total});
}
