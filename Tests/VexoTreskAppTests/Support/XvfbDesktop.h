// A small real desktop for end-to-end tests: a private Xvfb (display chosen by the server itself), a private
// session bus, openbox as the window manager and tint2 as a panel with a system tray, and a temporary home
// with the XDG folders and the application's desktop entry installed as the vexotresk:// handler. Programs
// started through it see only that environment; everything stops and goes when the fixture is destroyed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vexo::app::test {

struct DesktopRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct ProgramResult {
    int exitCode = -1;
    std::string output;
};

class XvfbDesktop {
public:
    struct Options {
        int width = 1600;
        int height = 1000;
        bool windowManager = true;
        bool panel = true;
    };

    XvfbDesktop();
    explicit XvfbDesktop(Options options);
    ~XvfbDesktop();
    XvfbDesktop(const XvfbDesktop&) = delete;
    XvfbDesktop& operator=(const XvfbDesktop&) = delete;

    // Whether the display, the bus, the window manager and the panel (as asked) all came up; why not.
    bool isReady() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // Whether the programs it needs are installed at all.
    static std::optional<std::string> missingProgram();

    const std::string& display() const { return display_; }
    const std::string& root() const { return root_; }
    std::string home() const { return root_ + "/home"; }
    std::string dataHome() const { return root_ + "/data"; }
    std::string configHome() const { return root_ + "/config"; }
    std::string runtimeDir() const { return root_ + "/runtime"; }
    // Where logs and screenshots go: kept after the run.
    const std::string& artifacts() const { return artifacts_; }
    // The environment every program started here gets.
    std::vector<std::string> environment() const;

    // Writes the desktop entry for `executable` into the data folder and makes it the vexotresk:// handler.
    void installDesktopEntry(const std::string& templateFile, const std::string& executable);

    // Starts a program in the background (output into the artifacts' log of that name); its pid.
    pid_t start(const std::string& logName, const std::vector<std::string>& argv,
                const std::map<std::string, std::string>& extraEnvironment = {});
    // Runs a program to its end (killed after `limit`); its exit code and output (standard error included).
    ProgramResult run(const std::vector<std::string>& argv, std::chrono::milliseconds limit = std::chrono::seconds(20),
                      const std::map<std::string, std::string>& extraEnvironment = {});
    // Sends SIGTERM and waits for the end (SIGKILL after `grace`); the exit status as waitpid gives it, when
    // it was a child of this process.
    static std::optional<int> stop(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(10));
    // The running processes of `executable` started in this desktop (matched by their runtime folder).
    std::vector<pid_t> processesOf(const std::string& executable) const;

    // Polls `condition` until it holds or `limit` passes; whether it held.
    static bool waitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Polls `probe` until it gives the same accepted value for `quiet` on end, or `limit` passes; that value.
    template <typename Value>
    static std::optional<Value> waitForSteady(const std::function<std::optional<Value>()>& probe,
                                              std::chrono::milliseconds quiet, std::chrono::milliseconds limit)
    {
        std::optional<Value> last;
        auto since = std::chrono::steady_clock::now();
        std::optional<Value> steady;
        waitFor(
            [&] {
                const auto now = std::chrono::steady_clock::now();
                std::optional<Value> value = probe();
                if (!value || value != last) {
                    last = std::move(value);
                    since = now;
                    return false;
                }
                if (now - since < quiet) {
                    return false;
                }
                steady = last;
                return true;
            },
            limit);
        return steady;
    }

    // Windows: ids of mapped top-level client windows whose name is exactly `name`.
    std::vector<std::uint32_t> visibleWindowsNamed(const std::string& name) const;
    // Viewable windows of a process (override-redirect popups included), anywhere in the tree.
    std::vector<std::uint32_t> viewableWindowsOfProcess(pid_t pid) const;
    DesktopRect geometry(std::uint32_t window) const;
    std::optional<std::uint32_t> activeWindow() const;
    // The atoms' names in a window's _NET_WM_STATE.
    std::vector<std::string> windowStates(std::uint32_t window) const;
    bool isViewable(std::uint32_t window) const;
    // Asks the window manager to close the window, as its close button would.
    void requestClose(std::uint32_t window) const;
    // Whether some client owns the system tray selection of screen 0.
    bool hasSystemTray() const;

    // A PNG of the whole screen in the artifacts folder; its path.
    std::string screenshot(const std::string& name) const;
    // The screen's pixels as the server holds them now (empty when the display cannot be read).
    std::vector<std::uint32_t> pixels() const;
    // Whether two grabs show the same screen, a blinking caret aside.
    static bool sameScreen(const std::vector<std::uint32_t>& first, const std::vector<std::uint32_t>& second);
    // Waits until the screen differs from `before` by more than a caret's blink; whether it did within `limit`.
    bool waitForScreenChange(const std::vector<std::uint32_t>& before,
                             std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Waits until the screen has held still for `quiet` (no grab in that span differs, a caret's blink aside);
    // whether it did within `limit`. A program's answer to input lands in several paints; this is the moment after the last one.
    bool waitForStillScreen(std::chrono::milliseconds quiet = std::chrono::milliseconds(200),
                            std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // The usual wait after input that shows: the screen changes from `before`, then holds still.
    bool waitForAnswerOnScreen(const std::vector<std::uint32_t>& before,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    void bringUp(const Options& options);
    pid_t startChild(const std::string& logName, const std::vector<std::string>& argv,
                     const std::vector<std::string>& environment);

    std::string root_;
    std::string artifacts_;
    std::string display_;
    std::string busAddress_;
    std::string failure_;
    // Started here, stopped in reverse order.
    std::vector<pid_t> services_;
    std::vector<pid_t> programs_;
};

} // namespace vexo::app::test
