/*
 * Builds a throwaway X desktop for end-to-end tests and lets tests drive it. The constructor makes
 * a temporary root holding home, XDG and runtime folders plus an artifacts folder. bringUp then
 * spawns Xvfb, a session bus and, when asked, openbox and tint2, recording the first failure in
 * failure_ and stopping there. Every later spawn gets the environment() built from root_, display_
 * and busAddress_, so the destructor and processesOf can find this desktop's processes by the
 * XDG_RUNTIME_DIR in /proc/<pid>/environ. Each window and pixel query opens its own XSession on
 * display_, asks the server through xcb, and disconnects when that session goes out of scope.
 */
#include "Support/XvfbDesktop.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

// The test process's own environment, handed to Xvfb and dbus-daemon; those two do not get the
// private environment() that later programs get.
extern char** environ;

namespace vexo::app::test {

namespace {

using Clock = std::chrono::steady_clock;

// Deleter that lets an XcbConnection disconnect on scope exit, so no query leaks a connection even
// on an early return.
struct XcbCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbCloser>;

// xcb hands back replies allocated with malloc that the caller must free; this owner frees them
// with std::free.
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// A null pointer from a failed request gives an empty owner, and every caller tests it before
// reading any field.
template <typename Reply>
XcbReply<Reply> reply(Reply* raw)
{
    return XcbReply<Reply>(raw, &std::free);
}

// One short-lived client connection plus the first screen's root window. Each public query builds
// its own session, so no two queries share a connection or an event queue.
struct XSession {
    XcbConnection connection;
    xcb_window_t root = XCB_NONE;
    xcb_screen_t* screen = nullptr;

    explicit XSession(const std::string& display)
    {
        int number = 0;
        // On a connection error the connection is reset to null, so ok() is false while root and
        // screen keep their defaults; callers check ok() before touching anything else.
        connection.reset(xcb_connect(display.c_str(), &number));
        if (xcb_connection_has_error(connection.get())) {
            connection.reset();
            return;
        }
        screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
        root = screen->root;
    }
    bool ok() const { return connection != nullptr; }
    xcb_connection_t* get() const { return connection.get(); }

    xcb_atom_t atom(const char* name) const
    {
        // The only_if_exists argument is 0, so a missing atom is created on the server; XCB_NONE
        // comes back only when the reply itself fails.
        auto answer = reply(xcb_intern_atom_reply(
            get(), xcb_intern_atom(get(), 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
        return answer ? answer->atom : static_cast<xcb_atom_t>(XCB_NONE);
    }
    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        // Reads up to 4096 32-bit units from offset 0, filtered by `type`. Only format-32 replies
        // are kept, so a missing property, a wrong type or another format gives an empty vector.
        // The value length is in bytes: 12 bytes become 3 values.
        auto answer = reply(xcb_get_property_reply(
            get(), xcb_get_property(get(), 0, window, property, type, 0, 4096), nullptr));
        std::vector<std::uint32_t> values;
        if (answer && answer->format == 32) {
            const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(answer.get()));
            values.assign(data, data + xcb_get_property_value_length(answer.get()) / 4);
        }
        return values;
    }
    std::string text(xcb_window_t window, xcb_atom_t property) const
    {
        auto answer = reply(xcb_get_property_reply(
            get(), xcb_get_property(get(), 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
        if (!answer || answer->format != 8) {
            return {};
        }
        return std::string(static_cast<const char*>(xcb_get_property_value(answer.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(answer.get())));
    }
    bool viewable(xcb_window_t window) const
    {
        // Only XCB_MAP_STATE_VIEWABLE counts, so a mapped window under an unmapped ancestor is
        // reported as not viewable.
        auto answer = reply(xcb_get_window_attributes_reply(get(), xcb_get_window_attributes(get(), window), nullptr));
        return answer && answer->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    std::vector<xcb_window_t> children(xcb_window_t window) const
    {
        // The direct children only; a failed reply gives an empty list, which ends the walk below
        // that window.
        auto answer = reply(xcb_query_tree_reply(get(), xcb_query_tree(get(), window), nullptr));
        if (!answer) {
            return {};
        }
        const xcb_window_t* list = xcb_query_tree_children(answer.get());
        return std::vector<xcb_window_t>(list, list + xcb_query_tree_children_length(answer.get()));
    }
};

// Builds the null-terminated array that posix_spawnp expects. The pointers point into `strings`,
// so that vector must outlive the spawn call and must not change size in between.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> list;
    for (std::string& item : strings) {
        list.push_back(item.data());
    }
    list.push_back(nullptr);
    return list;
}

// Reads one line from `descriptor` within the limit.
std::string readLine(int descriptor, std::chrono::milliseconds limit)
{
    // Reads byte by byte so nothing after the newline is consumed, and each poll waits only for
    // the time left. If time runs out, the pipe closes or a read fails, it returns what it has so
    // far; an empty result means nothing arrived. For example, "1\n" gives "1".
    const auto deadline = Clock::now() + limit;
    std::string line;
    while (Clock::now() < deadline) {
        pollfd wait{descriptor, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // A timeout (0) or an error (-1) ends the read. A closed writer wakes poll, and the
        // following read then returns 0 and ends it too.
        if (poll(&wait, 1, static_cast<int>(std::max<long>(left, 0))) <= 0) {
            break;
        }
        char c = 0;
        if (read(descriptor, &c, 1) != 1) {
            break;
        }
        if (c == '\n') {
            return line;
        }
        line.push_back(c);
    }
    return line;
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, which is how
// a vanished or unreadable /proc entry shows up to the callers.
std::string readFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool processIsZombie(pid_t pid)
{
    // The state letter sits two places after the last ')', and rfind skips any ')' inside the
    // command name. For example, "42 (Xvfb) Z ..." has ')' at 8, so it checks index 10. An
    // unreadable stat file also counts as a zombie, meaning gone.
    const std::string stat = readFileText("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
}

// Numbers every desktop in this process so two fixtures in one test binary get distinct artifact
// folders; it is atomic so concurrent construction cannot hand out the same number.
std::atomic<int> gDesktopCounter{0};

} // namespace

XvfbDesktop::XvfbDesktop() : XvfbDesktop(Options{}) {}

XvfbDesktop::XvfbDesktop(Options options)
{
    // TMPDIR is used only when it is an absolute path. mkdtemp fills in the XXXXXX inside
    // pattern's own buffer, so pattern then holds the real folder.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/vexo-desktop-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        // Returning here leaves root_ empty, so the destructor neither scans /proc nor removes
        // anything.
        failure_ = "no temporary folder";
        return;
    }
    root_ = pattern;
    for (const char* folder : {"home", "data", "config", "cache", "state", "runtime"}) {
        // This create_directories overload throws on failure rather than reporting it through
        // failure_.
        std::filesystem::create_directories(root_ + "/" + folder);
    }
    // owner_all replaces every permission bit, leaving the runtime folder readable, writable and
    // searchable by its owner only.
    std::filesystem::permissions(runtimeDir(), std::filesystem::perms::owner_all);
#ifdef VEXO_TEST_OUTPUT_DIR
    // When VEXO_TEST_OUTPUT_DIR is defined at build time, logs and screenshots outlive the run;
    // otherwise they sit inside root_ and are deleted with it.
    const std::string output = VEXO_TEST_OUTPUT_DIR;
#else
    const std::string output = root_;
#endif
    // For example, pid 4321 and the second desktop give ".../EndToEnd/desktop-4321-2".
    artifacts_ = output + "/EndToEnd/desktop-" + std::to_string(getpid()) + "-" + std::to_string(++gDesktopCounter);
    std::filesystem::create_directories(artifacts_);
    // bringUp may stop part way; isReady() and failure() report where it stopped.
    bringUp(options);
}

std::optional<std::string> XvfbDesktop::missingProgram()
{
    // Checks each name in this order against every PATH entry (or /usr/bin:/bin when PATH is
    // unset) for execute permission, and returns the first name not found in any of them.
    for (const char* program : {"Xvfb", "dbus-daemon", "openbox", "tint2", "xdg-open", "xdg-mime"}) {
        bool found = false;
        const char* path = std::getenv("PATH");
        std::stringstream folders(path ? path : "/usr/bin:/bin");
        for (std::string folder; std::getline(folders, folder, ':');) {
            if (access((folder + "/" + program).c_str(), X_OK) == 0) {
                found = true;
                break;
            }
        }
        if (!found) {
            return std::string(program);
        }
    }
    return std::nullopt;
}

void XvfbDesktop::bringUp(const Options& options)
{
    // The server picks a free display and writes its number into the pipe.
    int displayPipe[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The only exception is the copy dup'd onto
    // descriptor 3, which does not inherit the flag.
    if (pipe2(displayPipe, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // With -displayfd 3, Xvfb writes the display number it chose to descriptor 3.
        posix_spawn_file_actions_adddup2(&actions, displayPipe[1], 3);
        const std::string log = artifacts_ + "/xvfb.log";
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // For example, the default options give "1600x1000x24". -noreset stops the server from
        // resetting each time its last client leaves, which every short XSession would otherwise
        // cause.
        std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-screen", "0",
                                         std::to_string(options.width) + "x" + std::to_string(options.height) + "x24",
                                         "-nolisten", "tcp", "-noreset"};
        auto args = pointers(argv);
        pid_t pid = -1;
        const int error = posix_spawnp(&pid, "Xvfb", &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent's write end is closed right away; otherwise readLine could not see end of
        // file if Xvfb died without writing.
        close(displayPipe[1]);
        if (error != 0) {
            close(displayPipe[0]);
            failure_ = "Xvfb did not start";
            return;
        }
        // services_ fills in the order Xvfb, bus, openbox, tint2, and the destructor stops them
        // newest first.
        services_.push_back(pid);
    }
    const std::string number = readLine(displayPipe[0], std::chrono::seconds(15));
    close(displayPipe[0]);
    // The Xvfb pid is already in services_, so the destructor still stops it after this failure.
    if (number.empty()) {
        failure_ = "Xvfb gave no display";
        return;
    }
    // For example, "1" read from the pipe gives display_ ":1".
    display_ = ":" + number;

    int busPipe[2];
    if (pipe2(busPipe, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, busPipe[1], 3);
        // --nofork keeps the daemon a direct child so stop can reap it; --print-address=3 writes
        // the address as one line to descriptor 3.
        std::vector<std::string> argv = {"dbus-daemon", "--session", "--nofork", "--print-address=3"};
        auto args = pointers(argv);
        pid_t pid = -1;
        const int error = posix_spawnp(&pid, "dbus-daemon", &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(busPipe[1]);
        if (error != 0) {
            close(busPipe[0]);
            failure_ = "dbus-daemon did not start";
            return;
        }
        services_.push_back(pid);
    }
    busAddress_ = readLine(busPipe[0], std::chrono::seconds(10));
    close(busPipe[0]);
    if (busAddress_.empty()) {
        failure_ = "the session bus gave no address";
        return;
    }

    // Built only now, because display_ and busAddress_ both go into it.
    const auto env = environment();
    if (options.windowManager) {
        // startChild can return -1; it is pushed anyway, and stop ignores pids that are not
        // positive.
        services_.push_back(startChild("openbox", {"openbox", "--sm-disable"}, env));
        // The window manager counts as running once the root carries _NET_SUPPORTING_WM_CHECK with
        // at least one window. Each poll opens a fresh session, for up to waitFor's default of 10
        // s.
        const bool managed = waitFor([this] {
            XSession x(display_);
            return x.ok() && !x.cardinals(x.root, x.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty();
        });
        if (!managed) {
            failure_ = "openbox did not take the screen";
            return;
        }
    }
    if (options.panel) {
        // The config lives inside root_ and is deleted with it.
        const std::string config = root_ + "/tint2rc";
        std::ofstream(config) << "panel_items = TS\n"
                                 "panel_size = 100% 32\n"
                                 "panel_position = top center horizontal\n"
                                 "panel_layer = top\n"
                                 "panel_dock = 0\n"
                                 "strut_policy = follow_size\n"
                                 "taskbar_mode = single_desktop\n"
                                 "systray_padding = 4 2 4\n"
                                 "systray_icon_size = 24\n"
                                 "systray_sort = ascending\n";
        services_.push_back(startChild("tint2", {"tint2", "-c", config}, env));
        // The panel counts as up only once some client owns the tray selection.
        if (!waitFor([this] { return hasSystemTray(); })) {
            failure_ = "tint2 took no tray";
            return;
        }
    }
}

XvfbDesktop::~XvfbDesktop()
{
    // Everything that runs with this desktop's runtime folder, started here or by what was started here.
    std::vector<pid_t> leftovers;
    // Leftovers are collected before anything is stopped, because once a parent is stopped its
    // children can be hard to trace any other way. Their inherited environment still marks them.
    if (!root_.empty()) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            // Only all-digit /proc entries are processes. An environ that cannot be read comes
            // back empty and never matches.
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            const pid_t pid = std::stoi(name);
            const std::string environment = readFileText("/proc/" + name + "/environ");
            // The trailing '\0' marks where the value ends, so a runtime path that is only a
            // prefix of another desktop's path does not match. This process itself is excluded.
            if (pid != getpid() && environment.find("XDG_RUNTIME_DIR=" + runtimeDir() + '\0') != std::string::npos) {
                leftovers.push_back(pid);
            }
        }
    }
    // Stop order: started programs newest first, then leftovers, then services newest first, so
    // the display and bus stay up until their clients are gone. Pids already stopped earlier are
    // usually found gone at once.
    for (auto it = programs_.rbegin(); it != programs_.rend(); ++it) {
        stop(*it, std::chrono::seconds(5));
    }
    for (const pid_t pid : leftovers) {
        stop(pid, std::chrono::seconds(5));
    }
    for (auto it = services_.rbegin(); it != services_.rend(); ++it) {
        stop(*it, std::chrono::seconds(5));
    }
    if (!root_.empty()) {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(root_, error);
    }
}

std::vector<std::string> XvfbDesktop::environment() const
{
    // Built from scratch rather than copied from the test process. Only PATH, TMPDIR, USER and
    // LOGNAME are inherited, and only when set, so a program sees the private home, XDG folders,
    // display and bus. QT_QPA_PLATFORM=xcb puts Qt programs onto this X server.
    std::vector<std::string> env = {
        "HOME=" + home(),
        "XDG_DATA_HOME=" + dataHome(),
        "XDG_CONFIG_HOME=" + configHome(),
        "XDG_CACHE_HOME=" + root_ + "/cache",
        "XDG_STATE_HOME=" + root_ + "/state",
        "XDG_RUNTIME_DIR=" + runtimeDir(),
        "XDG_DATA_DIRS=/usr/local/share:/usr/share",
        "XDG_CONFIG_DIRS=/etc/xdg",
        "DISPLAY=" + display_,
        "DBUS_SESSION_BUS_ADDRESS=" + busAddress_,
        "LANG=C.UTF-8",
        "QT_QPA_PLATFORM=xcb",
    };
    for (const char* inherited : {"PATH", "TMPDIR", "USER", "LOGNAME"}) {
        if (const char* value = std::getenv(inherited)) {
            env.push_back(std::string(inherited) + "=" + value);
        }
    }
    return env;
}

void XvfbDesktop::installDesktopEntry(const std::string& templateFile, const std::string& executable)
{
    // Only the first occurrence of the marker is replaced. A missing template gives empty text,
    // which is still written.
    std::string text = readFileText(templateFile);
    const std::string marker = "@VEXOTRESK_EXECUTABLE@";
    if (const auto at = text.find(marker); at != std::string::npos) {
        text.replace(at, marker.size(), executable);
    }
    std::filesystem::create_directories(dataHome() + "/applications");
    // Both std::ofstream writes truncate, so repeated calls replace the entry and mimeapps.list
    // rather than appending.
    std::ofstream(dataHome() + "/applications/com.vexora.vexotresk.desktop") << text;
    std::ofstream(configHome() + "/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/vexotresk=com.vexora.vexotresk.desktop\n";
}

// stdin reads /dev/null, stdout is appended to <logName>.log in artifacts, and stderr is dup'd
// onto the same file. The child's environment is exactly `environment`. argv must not be empty,
// since arguments[0] names the program to look up. It returns -1 when the spawn fails.
pid_t XvfbDesktop::startChild(const std::string& logName, const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = artifacts_ + "/" + logName + ".log";
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Copies are taken because pointers() needs mutable strings, and the copies stay alive across
    // the spawn call.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> env = environment;
    auto args = pointers(arguments);
    auto envp = pointers(env);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, arguments[0].c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

pid_t XvfbDesktop::start(const std::string& logName, const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& extraEnvironment)
{
    std::vector<std::string> env = environment();
    // Extra entries are appended after the fixture's own, so a name already present appears twice
    // in envp.
    for (const auto& [name, value] : extraEnvironment) {
        env.push_back(name + "=" + value);
    }
    const pid_t pid = startChild(logName, argv, env);
    // Only a started program is recorded, so the destructor stops it; a failed start returns -1
    // unrecorded.
    if (pid > 0) {
        programs_.push_back(pid);
    }
    return pid;
}

ProgramResult XvfbDesktop::run(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                               const std::map<std::string, std::string>& extraEnvironment)
{
    int output[2];
    // A pipe failure gives the default result: exit code -1 and no output.
    if (pipe2(output, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // stdout and stderr share one pipe, so their output arrives interleaved in result.output.
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
    std::vector<std::string> arguments = argv;
    std::vector<std::string> env = environment();
    for (const auto& [name, value] : extraEnvironment) {
        env.push_back(name + "=" + value);
    }
    auto args = pointers(arguments);
    auto envp = pointers(env);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, arguments[0].c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    ProgramResult result;
    // On a failed spawn the exit code stays -1, and the output explains why using strerror of the
    // spawn error.
    if (error != 0) {
        close(output[0]);
        result.output = std::string("cannot start ") + arguments[0] + ": " + std::strerror(error);
        return result;
    }
    // Output is read until the pipe closes or the time is up; a program that leaves a child holding the
    // pipe is still judged by its own end.
    const auto deadline = Clock::now() + limit;
    int status = 0;
    bool ended = false;
    while (Clock::now() < deadline) {
        pollfd wait{output[0], POLLIN, 0};
        // Polls in 20 ms steps. While data keeps arriving it loops straight back to reading; only
        // a quiet or closed pipe leads on to the exit check.
        if (poll(&wait, 1, 20) > 0) {
            char buffer[4096];
            const ssize_t got = read(output[0], buffer, sizeof buffer);
            if (got > 0) {
                result.output.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
        }
        // WNOHANG checks for the end without blocking, and this waitpid reaps the child once it
        // has ended.
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
        }
        // After the end, only output already waiting in the pipe is drained; an empty or closed
        // pipe ends the loop at once.
        if (ended) {
            pollfd last{output[0], POLLIN, 0};
            if (poll(&last, 1, 0) <= 0 || (last.revents & POLLIN) == 0) {
                break;
            }
        }
    }
    close(output[0]);
    // On timeout the child is killed and reaped, the exit code stays -1, and a note is appended to
    // the output.
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        result.output += "\n[killed after the time limit]";
        return result;
    }
    // A signal death maps to 128 plus the signal, shell style: SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::optional<int> XvfbDesktop::stop(pid_t pid, std::chrono::milliseconds grace)
{
    // Works for children and non-children alike. A child is reaped and its raw waitpid status
    // returned. For a non-child, waitpid fails with ECHILD, and the process counts as gone once
    // kill(pid, 0) fails or /proc shows it as a zombie. Polls every 10 ms, so a 5 s grace is about
    // 500 checks.
    if (pid <= 0) {
        return std::nullopt;
    }
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + grace;
    int status = 0;
    for (;;) {
        const pid_t waited = waitpid(pid, &status, WNOHANG);
        if (waited == pid) {
            return status;
        }
        const bool notOurs = waited < 0 && errno == ECHILD;
        if (notOurs && (kill(pid, 0) != 0 || processIsZombie(pid))) {
            return std::nullopt;
        }
        // After the grace period SIGKILL follows. A child is then waited for without a limit; a
        // non-child returns nullopt without waiting.
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            if (!notOurs) {
                waitpid(pid, &status, 0);
                return status;
            }
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<pid_t> XvfbDesktop::processesOf(const std::string& executable) const
{
    std::error_code error;
    // canonical resolves symlinks so the comparison with the already-resolved /proc/<pid>/exe link
    // can succeed. Each error_code call clears `error` on success, so reusing it across entries is
    // sound.
    const std::string wanted = std::filesystem::canonical(executable, error).string();
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // The exe links of other users' processes usually cannot be read; those processes are
        // skipped.
        const std::string exe = std::filesystem::read_symlink(entry.path() / "exe", error).string();
        if (error || exe != wanted) {
            continue;
        }
        const std::string environment = readFileText(entry.path().string() + "/environ");
        const pid_t pid = std::stoi(name);
        // Matches by the same runtime marker as the destructor, and leaves out zombies so that
        // ended processes are not reported as running.
        if (environment.find("XDG_RUNTIME_DIR=" + runtimeDir() + '\0') != std::string::npos && !processIsZombie(pid)) {
            found.push_back(pid);
        }
    }
    return found;
}

bool XvfbDesktop::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    // The condition is checked before any sleep, so one that already holds returns at once, and a
    // zero limit gives a single check. The deadline is tested after each check, so a slow
    // condition can overrun the limit by one evaluation.
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
}

std::vector<std::uint32_t> XvfbDesktop::visibleWindowsNamed(const std::string& name) const
{
    // Relies on the window manager's _NET_CLIENT_LIST on the root, so only managed windows are
    // seen; with no window manager the list is empty.
    XSession x(display_);
    std::vector<std::uint32_t> found;
    if (!x.ok()) {
        return found;
    }
    const xcb_atom_t netName = x.atom("_NET_WM_NAME");
    for (const std::uint32_t window : x.cardinals(x.root, x.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        // _NET_WM_NAME comes first and WM_NAME is the fallback; the match is an exact byte
        // comparison.
        std::string title = x.text(window, netName);
        if (title.empty()) {
            title = x.text(window, XCB_ATOM_WM_NAME);
        }
        if (title == name && x.viewable(window)) {
            found.push_back(window);
        }
    }
    return found;
}

std::vector<std::uint32_t> XvfbDesktop::viewableWindowsOfProcess(pid_t pid) const
{
    // Depth-first walk over the whole tree with an explicit stack, so window-manager frames and
    // override-redirect windows are visited too. A match needs _NET_WM_PID's first value to equal
    // pid and the window to be viewable.
    XSession x(display_);
    std::vector<std::uint32_t> found;
    if (!x.ok()) {
        return found;
    }
    const xcb_atom_t netPid = x.atom("_NET_WM_PID");
    std::vector<xcb_window_t> queue = {x.root};
    while (!queue.empty()) {
        const xcb_window_t window = queue.back();
        queue.pop_back();
        for (const xcb_window_t child : x.children(window)) {
            queue.push_back(child);
        }
        const auto owner = x.cardinals(window, netPid, XCB_ATOM_CARDINAL);
        if (!owner.empty() && owner[0] == static_cast<std::uint32_t>(pid) && x.viewable(window)) {
            found.push_back(window);
        }
    }
    return found;
}

DesktopRect XvfbDesktop::geometry(std::uint32_t window) const
{
    XSession x(display_);
    if (!x.ok()) {
        return {};
    }
    // get_geometry gives the size and translate_coordinates gives the window's origin in root
    // coordinates, so the position holds even after a window manager reparents the window. Either
    // failure gives an empty rect.
    auto size = reply(xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr));
    auto place = reply(xcb_translate_coordinates_reply(x.get(), xcb_translate_coordinates(x.get(), window, x.root, 0, 0),
                                                       nullptr));
    if (!size || !place) {
        return {};
    }
    return {place->dst_x, place->dst_y, size->width, size->height};
}

std::optional<std::uint32_t> XvfbDesktop::activeWindow() const
{
    XSession x(display_);
    if (!x.ok()) {
        return std::nullopt;
    }
    const auto values = x.cardinals(x.root, x.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // No property, no window manager, or None all give nullopt.
    if (values.empty() || values[0] == XCB_NONE) {
        return std::nullopt;
    }
    return values[0];
}

std::vector<std::string> XvfbDesktop::windowStates(std::uint32_t window) const
{
    XSession x(display_);
    std::vector<std::string> names;
    if (!x.ok()) {
        return names;
    }
    // Each atom's name takes its own round trip; atoms whose name lookup fails are dropped, and
    // the rest keep the property's order.
    for (const std::uint32_t atom : x.cardinals(window, x.atom("_NET_WM_STATE"), XCB_ATOM_ATOM)) {
        auto answer = reply(xcb_get_atom_name_reply(x.get(), xcb_get_atom_name(x.get(), atom), nullptr));
        if (answer) {
            names.emplace_back(xcb_get_atom_name_name(answer.get()),
                               static_cast<std::size_t>(xcb_get_atom_name_name_length(answer.get())));
        }
    }
    return names;
}

bool XvfbDesktop::isViewable(std::uint32_t window) const
{
    XSession x(display_);
    return x.ok() && x.viewable(window);
}

void XvfbDesktop::requestClose(std::uint32_t window) const
{
    XSession x(display_);
    if (!x.ok()) {
        return;
    }
    // The client message goes to the root with the substructure masks, the route by which a window
    // manager receives root-directed requests. No reply is awaited; whether the window closed must
    // be checked separately.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = x.atom("_NET_CLOSE_WINDOW");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // from a pager, as a task bar's close would be
    xcb_send_event(x.get(), 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Flushed so the request leaves before the session is dropped at the end of this scope.
    xcb_flush(x.get());
}

bool XvfbDesktop::hasSystemTray() const
{
    XSession x(display_);
    if (!x.ok()) {
        return false;
    }
    // The _S0 selection is the tray for screen 0; no owner means no tray.
    auto owner = reply(xcb_get_selection_owner_reply(
        x.get(), xcb_get_selection_owner(x.get(), x.atom("_NET_SYSTEM_TRAY_S0")), nullptr));
    return owner && owner->owner != XCB_NONE;
}

bool XvfbDesktop::sameScreen(const std::vector<std::uint32_t>& first, const std::vector<std::uint32_t>& second)
{
    // Vectors of different lengths never match, and two empty vectors do. Up to 64 differing
    // values are tolerated, so 64 differences still count as the same screen while 65 do not; the
    // count stops at the first value over.
    if (first.size() != second.size()) {
        return false;
    }
    // A text caret blinks in whatever field has the keys: a thin bar of a few dozen pixels. Anything that answers
    // input (a highlighted row, a hover, a sheet) changes far more.
    constexpr std::size_t kCaretPixels = 64;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i] != second[i] && ++differing > kCaretPixels) {
            return false;
        }
    }
    return true;
}

std::vector<std::uint32_t> XvfbDesktop::pixels() const
{
    // Grabs the whole root as a ZPixmap with all planes. Each pixel is read as 4 bytes, matching
    // the 24-bit depth Xvfb was started with, and a reply shorter than width*height*4 gives empty.
    XSession x(display_);
    if (!x.ok()) {
        return {};
    }
    const int width = x.screen->width_in_pixels;
    const int height = x.screen->height_in_pixels;
    auto image = reply(xcb_get_image_reply(
        x.get(),
        xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root, 0, 0, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0u),
        nullptr));
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!image || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < count * 4) {
        return {};
    }
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    // For example, 1600x1000 gives 1,600,000 pixel values, and then 1,600,001 with the width
    // added.
    std::vector<std::uint32_t> pixels(data, data + count);
    // The width rides along as the last value, so two grabs of differently sized screens never compare equal.
    pixels.push_back(static_cast<std::uint32_t>(width));
    return pixels;
}

bool XvfbDesktop::waitForScreenChange(const std::vector<std::uint32_t>& before, std::chrono::milliseconds limit) const
{
    // A failed grab counts as "no change yet", not as a change.
    return waitFor(
        [&] {
            const auto now = pixels();
            return !now.empty() && !sameScreen(now, before);
        },
        limit);
}

bool XvfbDesktop::waitForStillScreen(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) const
{
    // The first grab of a still span stands for it: later grabs are compared with it, not with each other, so
    // a slow drift cannot pass for stillness.
    std::vector<std::uint32_t> still;
    auto since = Clock::now();
    // A failed grab leaves the current still span untouched. With quiet of 200 ms, success comes
    // at the first grab that matches `still` at least 200 ms after `still` was taken; any real
    // change restarts the span.
    return waitFor(
        [&] {
            auto now = pixels();
            if (now.empty()) {
                return false;
            }
            if (still.empty() || !sameScreen(now, still)) {
                still = std::move(now);
                since = Clock::now();
                return false;
            }
            return Clock::now() - since >= quiet;
        },
        limit);
}

bool XvfbDesktop::waitForAnswerOnScreen(const std::vector<std::uint32_t>& before, std::chrono::milliseconds limit) const
{
    // The deadline is fixed before the change wait so the time left can be measured afterwards.
    // The still phase gets at least 1000 ms, so the total can reach limit plus a second. For
    // example, a change after 3 s of a 10 s limit leaves 7 s; a change at 9.8 s still gets 1 s.
    const auto deadline = Clock::now() + limit;
    if (!waitForScreenChange(before, limit)) {
        return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return waitForStillScreen(std::chrono::milliseconds(200), std::max(left, std::chrono::milliseconds(1000)));
}

std::string XvfbDesktop::screenshot(const std::string& name) const
{
    std::vector<std::uint32_t> grabbed = pixels();
    if (grabbed.empty()) {
        return {};
    }
    // The width comes from the value pixels() appends; the height is the rest divided by it, so
    // 1,600,000 / 1600 gives 1000.
    const int width = static_cast<int>(grabbed.back());
    const int height = static_cast<int>((grabbed.size() - 1) / static_cast<std::size_t>(width));
    // This QImage constructor uses the buffer without copying it, so `grabbed` must stay alive
    // until the save below, which it does. Format_RGB32 reads each value as 0xffRRGGBB.
    const QImage picture(reinterpret_cast<const uchar*>(grabbed.data()), width, height, width * 4,
                         QImage::Format_RGB32);
    const std::string path = artifacts_ + "/" + name + ".png";
    // The save result is not checked, so the path is returned even if no file was written; only a
    // failed grab returns an empty path.
    picture.save(QString::fromStdString(path), "PNG");
    return path;
}

} // namespace vexo::app::test
