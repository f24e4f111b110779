/*
 * Builds the download progress text from the catalogue's downloading text, the rounded percent, a
 * speed scaled by strict thresholds and the file counts.
 */
#include "updater/ui/console/ProgressText.h"

#include <cmath>

#include "updater/ui/TextCatalogue.h"
#include "updater/ui/TextFormat.h"

QString SpeedText(double bytesPerSecond) {
    double shown = bytesPerSecond;
    const char* unit = "";
    // Strict thresholds pick the unit: 1536 gives "1.50kB/s", while exactly 1048576 stays
    // "1024.00kB/s".
    if (bytesPerSecond > 1073741824.0) {
        shown = bytesPerSecond / 1073741824.0;
        unit = "G";
    } else if (bytesPerSecond > 1048576.0) {
        shown = bytesPerSecond / 1048576.0;
        unit = "M";
    } else if (bytesPerSecond > 1024.0) {
        shown = bytesPerSecond / 1024.0;
        unit = "kB";
    }
    return QString::asprintf("%.2f%s/s", shown, unit);
}

QString ProgressText(double filePercent, double bytesPerSecond, int done, int total) {
    // A NaN or infinite percent or speed is replaced by 0 before formatting.
    const double percent = std::isfinite(filePercent) ? filePercent : 0.0;
    const double speed = std::isfinite(bytesPerSecond) ? bytesPerSecond : 0.0;
    return GetText(QStringLiteral("TEXT_STATE_DOWNLOADED")) +
           QString::asprintf("...%2.f%% (", percent) + SpeedText(speed) + QStringLiteral(")  ") +
           FormatText(GetText(QStringLiteral("TEXT_TOTAL_FILES")), {done, total});
}
