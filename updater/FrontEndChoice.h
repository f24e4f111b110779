#pragma once
// Which front end a start of the updater uses: the window or the terminal.

// True for the window: a display is named (DISPLAY or WAYLAND_DISPLAY), it can really be reached
// (or a Qt platform is chosen explicitly), and "--console" was not given. Reads the environment;
// call on the main thread before any Qt application object exists.
bool UseWindow(int argc, char* argv[]);
