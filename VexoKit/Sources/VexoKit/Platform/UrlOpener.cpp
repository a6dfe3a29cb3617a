/*
 * Keeps one process-wide launcher behind a mutex. open copies it under the lock and calls the
 * copy; when none is set, it runs xdg-open on a detached thread.
 */
#include "VexoKit/Platform/UrlOpener.h"

#include <mutex>
#include <thread>

#include "VexoKit/System/VexoBinaryLocator.h"
#include "VexoKit/System/VexoProcessRunner.h"

namespace vexo::urlopener {

namespace {

std::mutex& launcherMutex()
{
    static std::mutex mutex;
    return mutex;
}

Launcher& installedLauncher()
{
    static Launcher launcher;
    return launcher;
}

void launchWithXdgOpen(const std::string& url)
{
    const auto opener = VexoBinaryLocator::locate("xdg-open");
    // When locate finds no xdg-open, the address is dropped without notice.
    if (!opener) {
        return;
    }
    // xdg-open may wait for the browser it starts; the caller must not.
    std::thread([program = *opener, url] {
        try {
            VexoProcessRunner::run(program, {url});
        } catch (const std::exception&) {
            // The outcome is not reported.
        }
    }).detach();
}

} // namespace

void open(const std::string& url)
{
    Launcher launcher;
    {
        // The copy is called after the lock is released, so a launcher may call setLauncher itself
        // without deadlocking.
        std::lock_guard lock(launcherMutex());
        launcher = installedLauncher();
    }
    if (launcher) {
        launcher(url);
    } else {
        launchWithXdgOpen(url);
    }
}

void setLauncher(Launcher launcher)
{
    std::lock_guard lock(launcherMutex());
    installedLauncher() = std::move(launcher);
}

} // namespace vexo::urlopener
