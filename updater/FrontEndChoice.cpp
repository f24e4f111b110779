#include "updater/FrontEndChoice.h"

#include <QDir>
#include <QLibraryInfo>
#include <QtGlobal>
#include <cstring>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace {

// Whether the X server named by DISPLAY accepts a connection. Qt ends the process outright when
// its only window platform cannot connect, so a display that is named but gone (a closed
// session, a forwarded display without its tunnel) must lead to the terminal instead. The
// library is looked up at run time: without it Qt could not show a window either.
bool XDisplayAnswers() {
#if defined(__linux__)
    void* library = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(::dlsym(library, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(library, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(library, "xcb_disconnect"));
    bool answers = false;
    if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
        void* connection = connect(nullptr, nullptr);
        answers = connection != nullptr && hasError(connection) == 0;
        disconnect(connection);  // also releases a connection that failed
    }
    ::dlclose(library);
    return answers;
#else
    return true;
#endif
}

}  // namespace

// The window when there is a display and "--console" was not given; otherwise the terminal.
// The switch is looked for as the command line reads it: the value after "-u" or "-replace" is
// never a switch.
bool UseWindow(int argc, char* argv[]) {
    for (int i = 1; i < argc;) {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "-replace") == 0) {
            i += 2;
        } else if (std::strcmp(argv[i], "--console") == 0) {
            return false;
        } else {
            ++i;
        }
    }
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!wayland && qEnvironmentVariableIsEmpty("DISPLAY")) {
        return false;
    }
    // An explicitly chosen platform (offscreen, vnc, ...) needs no X server.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || XDisplayAnswers()) {
        return true;
    }
    // Without an X server only Qt's Wayland platform can show the window.
    return wayland &&
           !QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
                .entryList({QStringLiteral("*qwayland*")}, QDir::Files)
                .isEmpty();
}
