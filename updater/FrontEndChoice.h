#pragma once
// Which front end a start of the updater uses: the window or the terminal.
//
//   FrontEndChoice choice(argc, argv);            // main thread, before any Qt application object
//   if (choice.UseWindow()) {
//       { WindowPlatformScope scope(choice); application.emplace(argc, argv); }
//       choice.ReleaseProbe();
//       if (choice.WindowPlatformFailed()) { /* the display went away: the terminal instead */ }
//   }

#include <QByteArray>

class FrontEndChoice {
public:
    // Decides: the window when a display is named (DISPLAY or WAYLAND_DISPLAY), can really be
    // reached (or a Qt platform is chosen explicitly), and "--console" was not given. Reads the
    // environment. The probe's connection to the X server stays open until ReleaseProbe or
    // destruction: a server that resets when its last client leaves (Xvfb) must still be there
    // when Qt connects.
    FrontEndChoice(int argc, char* argv[]);
    ~FrontEndChoice();
    FrontEndChoice(const FrontEndChoice&) = delete;
    FrontEndChoice& operator=(const FrontEndChoice&) = delete;

    bool UseWindow() const { return useWindow_; }

    // The Qt platforms to try, in order, while the application object is made, ending with
    // "minimal" so that a display gone since the probe does not end the process; empty when
    // the user chose a platform (QT_QPA_PLATFORM), which is then left alone.
    QByteArray WindowPlatforms() const { return platforms_; }

    // True when the application object was made on the stand-in platform: no display could
    // be reached after all. Call after the application object exists.
    bool WindowPlatformFailed() const;

    // Closes the probe's connection; call once the application object exists.
    void ReleaseProbe();

private:
    bool useWindow_ = false;
    QByteArray platforms_;
    void* library_ = nullptr;
    void* connection_ = nullptr;
};

// Sets QT_QPA_PLATFORM to choice.WindowPlatforms() for its lifetime and removes it afterwards,
// so programs the updater starts later do not inherit it. Nothing when the list is empty.
class WindowPlatformScope {
public:
    explicit WindowPlatformScope(const FrontEndChoice& choice);
    ~WindowPlatformScope();
    WindowPlatformScope(const WindowPlatformScope&) = delete;
    WindowPlatformScope& operator=(const WindowPlatformScope&) = delete;

private:
    bool set_ = false;
};
