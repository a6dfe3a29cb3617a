/*
 * Implements the activation delegate. At launch it logs a line built from the bundle's info keys,
 * the app version and the OS pretty name, then raises the studio window. On reopen it either
 * raises that window or posts the reopen notice. Every entry point asserts it runs on the GUI
 * thread. The studio window is found by matching Qt's window order against the visible top-level
 * widgets that may be main windows.
 */
#include "VexoKitUI/Design/VexoWindowActivation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cerrno>

#include "VexoKit/Platform/NotificationCenter.h"
#include "VexoKit/Platform/OsRelease.h"
#include "VexoKit/System/VexoAppLogger.h"
#include "VexoKit/Utilities/VexoAppVersion.h"

namespace {

// This check exists only in debug builds, because Q_ASSERT_X compiles away when QT_NO_DEBUG is
// set. In debug builds it also fails when no application object exists yet.
void assertGuiThread()
{
    Q_ASSERT_X(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread(),
               "VexoAppActivationDelegate", "activation runs on the GUI thread only");
}

// Yields the value only when it holds a string. A missing key and a value of another type both
// give null, so applicationName falls through to its next source.
const std::string* infoText(const vexo::Bundle& bundle, const char* key)
{
    const auto* value = bundle.objectForInfoDictionaryKey(key);
    return value ? std::get_if<std::string>(value) : nullptr;
}

} // namespace

bool vexoCanBeMainWindow(const QWidget* widget)
{
    // A null pointer or a child widget never qualifies.
    if (!widget || !widget->isWindow()) {
        return false;
    }
    // Only the exact types Window and Dialog pass. Tool windows, popups, sheets and other types
    // with their own type bits compare unequal and are rejected.
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

VexoAppActivationDelegate::VexoAppActivationDelegate(const vexo::Bundle& bundle) : bundle_(bundle) {}

std::string VexoAppActivationDelegate::applicationName(const vexo::Bundle& bundle)
{
    // An empty name counts as found, as it does for the platform's bundle lookup.
    if (const auto* display = infoText(bundle, "CFBundleDisplayName")) {
        return *display;
    }
    if (const auto* name = infoText(bundle, "CFBundleName")) {
        return *name;
    }
    // The last resort is glibc's short name of the running executable, the final path component of
    // argv[0].
    return program_invocation_short_name;
}

std::string VexoAppActivationDelegate::launchLine(const vexo::Bundle& bundle)
{
    // For a bundle named Studio with version 2.3 and build 45 on a system whose PRETTY_NAME is X,
    // this gives "Studio v2.3 (45) launched (X)".
    const VexoAppVersion version = VexoAppVersion::current(bundle, "1.0.0", "100");
    return applicationName(bundle) + " v" + version.shortVersion + " (" + version.buildNumber + ")" + " launched ("
        + vexo::osrelease::prettyName() + ")";
}

void VexoAppActivationDelegate::applicationDidFinishLaunching()
{
    assertGuiThread();
    // The logger is keyed by the same name as the launch line. The raise that follows is deferred
    // 100 ms on the event loop with qApp as context, so windows shown during launch exist by then,
    // and the call is dropped if the application object is gone.
    VexoAppLogger::shared(applicationName(bundle_)).info(launchLine(bundle_), "lifecycle");
    // Linux has no activation policy to set: a program with windows is a regular application already.
    QTimer::singleShot(100, qApp, [] { bringStudioWindowToFront(); });
}

bool VexoAppActivationDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    assertGuiThread();
    // With a visible window the delegate raises it itself. Otherwise there is nothing to raise, so
    // it asks listeners to recreate one. It always answers true, so the application's own reopen
    // handling runs as well.
    if (hasVisibleWindows) {
        bringStudioWindowToFront();
    } else {
        vexo::NotificationCenter::defaultCenter().post(vexoReopenStudioWindow);
    }
    return true;
}

QWidget* VexoAppActivationDelegate::studioWindow()
{
    // In Qt's window order (the newest first); Qt keeps many hidden top-level widgets around, so only windows
    // on screen (minimised ones included) count.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    // The outer loop sets the order of preference and the inner loop maps each QWindow back to its
    // widget; the first visible match wins. The cost is windows times widgets.
    for (QWindow* window : QGuiApplication::allWindows()) {
        for (QWidget* widget : widgets) {
            if (widget->windowHandle() == window && widget->isVisible() && vexoCanBeMainWindow(widget)) {
                return widget;
            }
        }
    }
    return nullptr;
}

void VexoAppActivationDelegate::bringStudioWindowToFront()
{
    assertGuiThread();
    QWidget* window = studioWindow();
    if (!window) {
        return;
    }
    // Clearing only the minimised bit keeps a maximised or full-screen state. Show, raise and
    // activate then map, stack and focus the window.
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    window->show();
    window->raise();
    window->activateWindow();
}
