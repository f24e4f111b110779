/*
 * Holds one process-wide scale factor that every Pause multiplies into its wait.
 */
#include "updater/app/Pause.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<double> pauseScale{1.0};
}

void Pause(int milliseconds) {
    const double scaled = milliseconds * pauseScale.load();
    // A zero or negative scale skips the sleep entirely.
    if (scaled <= 0) {
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(scaled));
}

void SetPauseScale(double factor) {
    pauseScale.store(factor);
}
