#pragma once
// The terminal's progress line: the window's state line followed by the file counts. Pure; any
// thread.

#include <QString>

// "<TEXT_STATE_DOWNLOADED>...NN% (speed)  done / total"; a percent or speed that is not a finite
// number (the size is not known yet) reads as 0.
QString TerminalProgressLine(double filePercent, double bytesPerSecond, int done, int total);
