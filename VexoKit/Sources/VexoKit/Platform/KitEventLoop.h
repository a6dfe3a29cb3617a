// One GLib main loop on a thread the kit owns, for session-bus signals and file watches, so no caller needs
// a GLib loop of its own. Its callbacks do little: they hand user code to the main executor.
#pragma once

#include <functional>

typedef struct _GMainContext GMainContext;

namespace vexo {

class KitEventLoop {
public:
    // Started on first use; runs for the rest of the process.
    static KitEventLoop& shared();

    GMainContext* context() const { return context_; }
    // Runs `work` on the loop's thread and waits for it (runs it at once when already on that thread).
    void runAndWait(const std::function<void()>& work);
    bool isLoopThread() const;

private:
    KitEventLoop();
    GMainContext* context_ = nullptr;
};

} // namespace vexo
