#pragma once

// Every fixed wait of the updater goes through Pause, so tests can shorten all of them at once.
// Blocks the calling thread for milliseconds times the scale (1.0 in the product).
void Pause(int milliseconds);
void SetPauseScale(double factor);  // tests only; product keeps 1.0
