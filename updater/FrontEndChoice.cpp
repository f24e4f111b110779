#include "updater/FrontEndChoice.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QtGlobal>
#include <cstring>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace {

const char kStandIn[] = "minimal";

bool ConsoleRequested(int argc, char* argv[]) {
    // The switch is looked for as the command line reads it: the value after "-u" or
    // "-replace" is never a switch.
    for (int i = 1; i < argc;) {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "-replace") == 0) {
            i += 2;
        } else if (std::strcmp(argv[i], "--console") == 0) {
            return true;
        } else {
            ++i;
        }
    }
    return false;
}

bool HaveWaylandPlatform() {
    return !QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
                .entryList({QStringLiteral("*qwayland*")}, QDir::Files)
                .isEmpty();
}

}  // namespace

FrontEndChoice::FrontEndChoice(int argc, char* argv[]) {
    if (ConsoleRequested(argc, argv)) {
        return;
    }
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!wayland && qEnvironmentVariableIsEmpty("DISPLAY")) {
        return;
    }
    // An explicitly chosen platform (offscreen, vnc, ...) needs no X server.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        useWindow_ = true;
        return;
    }
#if defined(__linux__)
    // Whether the X server named by DISPLAY accepts a connection. Qt ends the process outright
    // when its only window platform cannot connect, so a display that is named but gone (a
    // closed session, a forwarded display without its tunnel) leads to the terminal instead.
    // The library is looked up at run time: without it Qt could not show a window either.
    library_ = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    bool xAnswers = false;
    if (library_ != nullptr) {
        using Connect = void* (*)(const char*, int*);
        using HasError = int (*)(void*);
        const auto connect = reinterpret_cast<Connect>(::dlsym(library_, "xcb_connect"));
        const auto hasError =
            reinterpret_cast<HasError>(::dlsym(library_, "xcb_connection_has_error"));
        if (connect != nullptr && hasError != nullptr) {
            connection_ = connect(nullptr, nullptr);
            xAnswers = connection_ != nullptr && hasError(connection_) == 0;
        }
    }
#else
    const bool xAnswers = true;
#endif
    const bool waylandPlatform = wayland && HaveWaylandPlatform();
    useWindow_ = xAnswers || waylandPlatform;
    if (useWindow_) {
        // Qt's own order (Wayland first in a Wayland session), the stand-in last.
        const bool waylandFirst =
            waylandPlatform && (!xAnswers || qgetenv("XDG_SESSION_TYPE") == "wayland");
        platforms_ = waylandFirst ? QByteArray("wayland;") : QByteArray();
        platforms_ += xAnswers ? QByteArray("xcb;") : QByteArray();
        platforms_ += waylandPlatform && !waylandFirst ? QByteArray("wayland;") : QByteArray();
        platforms_ += kStandIn;
    }
    if (!xAnswers) {
        ReleaseProbe();
    }
}

FrontEndChoice::~FrontEndChoice() {
    ReleaseProbe();
}

bool FrontEndChoice::WindowPlatformFailed() const {
    return !platforms_.isEmpty() && QGuiApplication::platformName() == QLatin1String(kStandIn);
}

void FrontEndChoice::ReleaseProbe() {
#if defined(__linux__)
    if (library_ == nullptr) {
        return;
    }
    using Disconnect = void (*)(void*);
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(library_, "xcb_disconnect"));
    if (connection_ != nullptr && disconnect != nullptr) {
        disconnect(connection_);  // also releases a connection that failed
    }
    connection_ = nullptr;
    ::dlclose(library_);
    library_ = nullptr;
#endif
}

WindowPlatformScope::WindowPlatformScope(const FrontEndChoice& choice) {
    const QByteArray platforms = choice.WindowPlatforms();
    if (!platforms.isEmpty()) {
        set_ = qputenv("QT_QPA_PLATFORM", platforms);
    }
}

WindowPlatformScope::~WindowPlatformScope() {
    if (set_) {
        qunsetenv("QT_QPA_PLATFORM");
    }
}
