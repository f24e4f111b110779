#pragma once
// The download progress as text, the same wording as the window's state line. Pure; any thread.

#include <QString>

// "%.2f%s/s" with G, M, kB or no unit (strict comparisons: 1024 gives "1024.00/s").
QString SpeedText(double bytesPerSecond);

// "<TEXT_STATE_DOWNLOADED>...NN% (speed)  done / total"; a percent that is not a finite number
// (the size is not known yet) reads as 0.
QString ProgressText(double filePercent, double bytesPerSecond, int done, int total);
