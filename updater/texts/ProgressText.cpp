#include "updater/texts/ProgressText.h"

QString FormatSpeedText(double bytesPerSecond) {
    const double s = bytesPerSecond;
    // Strict comparisons in this order: exactly 1 KiB still shows as bytes.
    if (s > 1073741824.0) {
        return QString::asprintf("%.2f%s/s", s / 1073741824.0, "G");
    }
    if (s > 1048576.0) {
        return QString::asprintf("%.2f%s/s", s / 1048576.0, "M");
    }
    if (s > 1024.0) {
        return QString::asprintf("%.2f%s/s", s / 1024.0, "kB");
    }
    return QString::asprintf("%.2f%s/s", s, "");
}

QString FormatProgressLine(const QString& downloadingText, double filePercent,
                           const QString& speedText) {
    // printf's own rounding keeps "%2.f" identical to the classic C formatting.
    return downloadingText + QStringLiteral("...") + QString::asprintf("%2.f", filePercent) +
           QStringLiteral("% (") + speedText + QStringLiteral(")");
}
