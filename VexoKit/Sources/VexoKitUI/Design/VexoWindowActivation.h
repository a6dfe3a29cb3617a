// Bringing a suite application's main window to the front at launch and on reopen, and the notice that asks
// the application to recreate that window when none is visible.
#pragma once

#include <QWidget>

#include "VexoKit/Platform/Bundle.h"

// Posted on vexo::NotificationCenter::defaultCenter(), without object, when a reopen finds no visible window.
inline constexpr char vexoReopenStudioWindow[] = "com.vexora.reopenStudioWindow";

// What an application tells its delegate: launching finished (the event loop runs), and a reopen (a second
// launch forwarded through the application's single-instance channel).
class VexoApplicationDelegate {
public:
    virtual ~VexoApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() {}
    // Answers whether the application goes on with its own reopen handling.
    virtual bool applicationShouldHandleReopen(bool /*hasVisibleWindows*/) { return true; }
};

// The ready-made delegate: writes the launch line, then brings the studio window forward shortly after launch
// and on every reopen.
class VexoAppActivationDelegate : public VexoApplicationDelegate {
public:
    // The bundle gives the name and version of the launch line.
    explicit VexoAppActivationDelegate(const vexo::Bundle& bundle = vexo::Bundle::main());

    void applicationDidFinishLaunching() override;
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;

    // The first visible top-level window that can be a main window (not a tool window, popup or other panel),
    // restored when minimised, raised and activated. Nothing happens without one.
    static void bringStudioWindowToFront();
    // That window, or nothing.
    static QWidget* studioWindow();

    // "<name> v<version> (<build>) launched (<PRETTY_NAME>)", the name from the display name, the bundle name
    // or the process name.
    static std::string launchLine(const vexo::Bundle& bundle);
    static std::string applicationName(const vexo::Bundle& bundle);

private:
    vexo::Bundle bundle_;
};

// Whether a top-level widget may be a studio window: a plain window or dialog, not a tool window or popup.
bool vexoCanBeMainWindow(const QWidget* widget);
