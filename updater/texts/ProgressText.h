#pragma once

#include <QString>

// Texts of the window's progress line. Pure functions: no state, any thread.

// The download speed as "%.2f%s/s": bytes per second scaled to "G", "M" or "kB" when strictly
// above 2^30, 2^20 or 2^10 (so 1024 stays "1024.00/s" and 1048576 reads "1024.00kB/s").
QString FormatSpeedText(double bytesPerSecond);

// The state line while files download: "%s...%2.f%% (%s)" with the catalogue's downloading text,
// the file percent (rounded, padded to two characters) and the speed text.
QString FormatProgressLine(const QString& downloadingText, double filePercent,
                           const QString& speedText);
