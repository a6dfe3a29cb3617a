/*
 * Runs an external program with posix_spawn in its own process group, with standard input from
 * /dev/null and standard output and error sent through pipes. A single poll loop reads both pipes,
 * watches a pidfd for the exit (or checks every 20 ms without one), and listens on an eventfd.
 * Cancellation goes from VexoProcessCancellation::cancel to the shared VexoChildProcess, which
 * sends SIGTERM to the group and writes the eventfd. The loop then allows kTerminationGrace before
 * sending SIGKILL. After the exit the pipes are drained for at most a second, the child is reaped
 * under its lock, and a result or a VexoProcessError comes back.
 */
#include "VexoKit/System/VexoProcessRunner.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoMainThreadMark.h"

extern char** environ;

// The running child as the cancellation token sees it. Signals go to the child's process group, and
// only while the group leader has not been reaped, so a recycled process id is never signalled.
class VexoChildProcess {
public:
    // wakeFd is borrowed from run()'s FileDescriptor and closed there, not here.
    VexoChildProcess(pid_t pid, int wakeFd) : pid_(pid), wakeFd_(wakeFd) {}

    bool isRunning() const
    {
        std::lock_guard lock(mutex_);
        return running_;
    }

    void signalGroup(int signal)
    {
        std::lock_guard lock(mutex_);
        // The negative process id addresses the group, which works because the spawn made the
        // child's process id its group id.
        if (running_) {
            ::kill(-pid_, signal);
        }
    }

    // Requests termination and wakes the runner so it can start the grace period.
    void terminate()
    {
        std::lock_guard lock(mutex_);
        if (!running_) {
            return; // reaped: the process id and the wake descriptor may already belong to someone else
        }
        ::kill(-pid_, SIGTERM);
        const std::uint64_t one = 1;
        // Adds 1 to the eventfd counter, which makes the wake descriptor readable to the run loop
        // and starts its grace period there.
        [[maybe_unused]] auto ignored = ::write(wakeFd_, &one, sizeof one);
    }

    // Reaps the child; from here on nothing is signalled. Returns the wait status.
    int reap()
    {
        std::lock_guard lock(mutex_);
        // running_ is cleared before waitpid under the same lock. A racing signalGroup or
        // terminate therefore either signals before the reap or sees false afterwards. waitpid is
        // retried only on EINTR; on any other error the returned status is the initial 0.
        running_ = false;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

private:
    mutable std::mutex mutex_;
    pid_t pid_;
    int wakeFd_;
    bool running_ = true;
};

// ---- results and errors ----

std::string VexoProcessResult::stdoutString() const { return vexo::utf8::decodeLossy(stdoutData); }
std::string VexoProcessResult::stderrString() const { return vexo::utf8::decodeLossy(stderrData); }

namespace {

// binaryNotFound and cancelled pick the English or Turkish sentence through vexoText. nonZeroExit
// uses the trimmed standard error text and falls back to an English sentence only when that is
// empty, e.g. code 2 with blank stderr gives "Process exited with code 2.".
std::string describe(VexoProcessError::Kind kind, const std::string& text, std::int32_t code, VexoLanguage language)
{
    switch (kind) {
    case VexoProcessError::Kind::binaryNotFound:
        return vexoText("Required executable '" + text + "' was not found.", "Gerekli '" + text + "' aracı bulunamadı.",
                        language);
    case VexoProcessError::Kind::nonZeroExit: {
        std::string trimmed = vexo::utf8::trimmed(text);
        return trimmed.empty() ? "Process exited with code " + std::to_string(code) + "." : trimmed;
    }
    case VexoProcessError::Kind::cancelled: return vexoText("Operation cancelled.", "İşlem iptal edildi.", language);
    }
    // Reached only for a Kind outside the three cases, which then gets empty text.
    return {};
}

} // namespace

VexoProcessError::VexoProcessError(Kind kind, std::string text, std::int32_t code)
    : std::runtime_error(describe(kind, text, code, VexoLanguage::en)), kind_(kind), text_(std::move(text)), code_(code)
{
}

VexoProcessError VexoProcessError::binaryNotFound(const std::string& name) { return {Kind::binaryNotFound, name, 0}; }
VexoProcessError VexoProcessError::nonZeroExit(std::int32_t code, const std::string& stderrText)
{
    return {Kind::nonZeroExit, stderrText, code};
}
VexoProcessError VexoProcessError::cancelled() { return {Kind::cancelled, {}, 0}; }

std::string VexoProcessError::description(VexoLanguage language) const
{
    return describe(kind_, text_, code_, language);
}

std::string VexoProcessError::description() const { return description(VexoLanguages::current()); }

// ---- cancellation ----

bool VexoProcessCancellation::isCancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void VexoProcessCancellation::cancel()
{
    std::lock_guard lock(mutex_);
    // The flag is set before the process is looked at, so a child attached later still sees it
    // through attach().
    cancelled_ = true;
    // process_ is weak, so the token never keeps a finished child alive; once run() has dropped
    // its child object, cancel only sets the flag. This takes the token's lock and then the
    // child's, in that order.
    if (auto process = process_.lock(); process && process->isRunning()) {
        process->terminate();
    }
}

void VexoProcessCancellation::attach(const std::shared_ptr<VexoChildProcess>& process)
{
    std::lock_guard lock(mutex_);
    process_ = process;
    // Covers a cancel that arrived between run()'s early check and the spawn: the new child is
    // terminated at once, and its wake write reaches the loop.
    if (cancelled_ && process && process->isRunning()) {
        process->terminate();
    }
}

// ---- running ----

namespace VexoProcessRunner {

namespace {

using Clock = std::chrono::steady_clock;

// Output that a lingering grandchild keeps open is not waited for longer than this after the child exits.
constexpr std::chrono::milliseconds kDrainAfterExit{1000};
constexpr size_t kReadChunk = 65536;

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    // The source is left at -1, so only one object closes the descriptor.
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    int get() const { return fd_; }
    // Closes the held descriptor before taking the new one; reset() with no argument only closes.
    void reset(int fd = -1)
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

[[noreturn]] void throwErrno(int error, const std::string& what)
{
    throw std::system_error(error, std::generic_category(), what);
}

void makePipe(FileDescriptor& readEnd, FileDescriptor& writeEnd)
{
    int fds[2];
    // O_CLOEXEC drops every pipe end at exec in the child, except the copies that dup2 places on
    // descriptors 1 and 2, which do not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throwErrno(errno, "pipe");
    }
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
}

// Starts from this process's environment. Entries without '=' are dropped, and for a repeated name
// the first entry wins because emplace keeps the existing one. A set value replaces and nullopt
// removes, e.g. {LANG: "C", HOME: nullopt} adds LANG=C and removes HOME. The result is sorted by
// name, since it comes from std::map.
std::vector<std::string> buildEnvironment(const EnvironmentChanges& changes)
{
    std::map<std::string, std::string> merged;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        merged.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    for (const auto& [key, value] : changes) {
        if (value) {
            merged[key] = *value;
        } else {
            merged.erase(key);
        }
    }
    std::vector<std::string> result;
    result.reserve(merged.size());
    for (const auto& [key, value] : merged) {
        result.push_back(key + "=" + value);
    }
    return result;
}

// The pointers point into the strings' own buffers, so they stay valid only while `strings` lives
// unchanged. The trailing nullptr ends the array as exec expects.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (auto& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// A pidfd becomes readable when the process exits. -1 comes back where the syscall number is not
// defined or the call fails, and run() then checks for the exit on a timer.
int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? static_cast<int>(fd) : -1;
#else
    (void)pid;
    return -1;
#endif
}

bool hasExited(pid_t pid)
{
    siginfo_t info{};
    // si_pid is zeroed because waitid with WNOHANG returns 0 and leaves it zero while the child
    // still runs. ECHILD, meaning there is no such child to wait for, counts as exited.
    info.si_pid = 0;
    // WNOWAIT leaves the child as a zombie: it is reaped only under the child object's lock.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return errno == ECHILD;
    }
    return info.si_pid == pid;
}

struct Capture {
    bool keepFullStdout;
    std::size_t headLimit; // full capture keeps at most this much; the rest is read and dropped
    std::string out;
    std::string err;

    // Example: headLimit 100, 90 bytes kept and a chunk of 30 arrive, so 10 bytes are appended and
    // every later chunk is dropped.
    void appendHead(std::string& stream, const char* data, size_t size)
    {
        if (stream.size() < headLimit) {
            stream.append(data, std::min(size, headLimit - stream.size()));
        }
    }

    void append(std::string& stream, const char* data, size_t size, bool trim)
    {
        stream.append(data, size);
        // Keeps only the last kTailLimit bytes: a stream that reaches kTailLimit + 100 bytes loses
        // its first 100.
        if (trim && stream.size() > kTailLimit) {
            stream.erase(0, stream.size() - kTailLimit);
        }
    }
};

} // namespace

VexoProcessResult run(const std::string& executable, const std::vector<std::string>& arguments,
                      const std::optional<std::string>& workingDirectory,
                      const std::optional<EnvironmentChanges>& environment, bool captureFullStdout,
                      const std::shared_ptr<VexoProcessCancellation>& cancellation, const OutputCallback& onOutput,
                      std::size_t fullStdoutLimit)
{
    // Starting a program reads the disk and waiting for it can take any time.
    vexo::assertNotOnMainThread("VexoProcessRunner::run");
    // Checked before anything is opened, so an already cancelled token never starts a child.
    if (cancellation && cancellation->isCancelled()) {
        throw VexoProcessError::cancelled();
    }

    FileDescriptor outRead, outWrite, errRead, errWrite;
    makePipe(outRead, outWrite);
    makePipe(errRead, errWrite);
    // Non-blocking, so reading the counter in the loop cannot stall.
    FileDescriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.get() < 0) {
        throwErrno(errno, "eventfd");
    }

    SpawnSetup setup;
    // A child that reads input gets end-of-file at once instead of sharing the caller's standard
    // input.
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, errWrite.get(), STDERR_FILENO);
    // Descriptors the caller opened without close-on-exec must not leak into the child.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    if (workingDirectory) {
        // The directory change happens in the child before exec. If it fails, posix_spawn reports
        // an error and the launch throws below.
        posix_spawn_file_actions_addchdir_np(&setup.actions, workingDirectory->c_str());
    }
    // Own process group (so cancellation reaches grandchildren), default signal handling, nothing blocked.
    sigset_t defaults;
    // SIGKILL and SIGSTOP are taken out because their handling cannot be changed. Every other
    // signal returns to its default, so signals ignored in this process are not ignored in the
    // child.
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setsigmask(&setup.attributes, &empty);
    // Group 0 makes the child's own process id its group id, which the kill(-pid) calls rely on.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF
                                                    | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argvStrings;
    argvStrings.reserve(arguments.size() + 1);
    // posix_spawn does not search PATH, so the executable must be a path; the same text becomes
    // argv[0].
    argvStrings.push_back(executable);
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointers(argvStrings);
    std::vector<std::string> environmentStrings;
    std::vector<char*> envp;
    // Without changes the child inherits environ as it is. envp points into environmentStrings,
    // which lives until the function returns.
    if (environment) {
        environmentStrings = buildEnvironment(*environment);
        envp = pointers(environmentStrings);
    }

    pid_t pid = -1;
    const int spawnError = ::posix_spawn(&pid, executable.c_str(), &setup.actions, &setup.attributes, argv.data(),
                                         environment ? envp.data() : environ);
    if (spawnError != 0) {
        // spawnError is an errno value. A missing executable (ENOENT) therefore throws
        // std::system_error "launch <executable>", not binaryNotFound.
        throwErrno(spawnError, "launch " + executable);
    }
    // Closing this process's write ends lets the reads reach end-of-file once the child and its
    // descendants close theirs. Otherwise every run would wait out the drain deadline.
    outWrite.reset();
    errWrite.reset();

    auto child = std::make_shared<VexoChildProcess>(pid, wake.get());
    if (cancellation) {
        cancellation->attach(child);
    }
    // Opened after the spawn. The process id cannot be reused before this point, because the child
    // is reaped only by reap().
    FileDescriptor pidfd(openPidfd(pid));

    Capture capture{captureFullStdout, fullStdoutLimit, {}, {}};
    std::vector<char> buffer(kReadChunk);
    bool outOpen = true;
    bool errOpen = true;
    bool exited = false;
    bool killPending = false; // SIGTERM sent, SIGKILL due at killDeadline
    Clock::time_point killDeadline{};
    Clock::time_point drainDeadline{};

    // EINTR and EAGAIN leave the pipe open for the next round; end-of-file or any other error
    // closes it.
    const auto readStream = [&](FileDescriptor& fd, bool& open, bool isStdout) {
        const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                return;
            }
            open = false;
            fd.reset();
            return;
        }
        if (got == 0) {
            open = false;
            fd.reset();
            return;
        }
        const auto size = static_cast<size_t>(got);
        if (isStdout && capture.keepFullStdout) {
            capture.appendHead(capture.out, buffer.data(), size);
        } else if (isStdout) {
            capture.append(capture.out, buffer.data(), size, true);
        } else {
            capture.append(capture.err, buffer.data(), size, true);
        }
        // Standard error that arrives after the child has ended is captured but not forwarded.
        const bool forward = onOutput && (isStdout || !exited);
        if (forward) {
            const std::string_view chunk(buffer.data(), size);
            // A chunk that splits a multi-byte character is still captured but not forwarded.
            if (vexo::utf8::isValid(chunk)) {
                onOutput(std::string(chunk));
            }
        }
    };

    // Ends once the child has exited and both pipes are closed, or earlier when the drain deadline
    // passes.
    while (!exited || outOpen || errOpen) {
        const auto now = Clock::now();
        if (exited && now >= drainDeadline) {
            break; // a grandchild holds the pipe open; do not wait for it
        }
        // SIGKILL goes only to a child still running once the grace period has run out.
        if (!exited && killPending && now >= killDeadline) {
            child->signalGroup(SIGKILL);
            killPending = false;
        }

        pollfd fds[4];
        nfds_t count = 0;
        // The indices are recorded because the pollfd array leaves out closed pipes and so shifts.
        const int outIndex = outOpen ? static_cast<int>(count) : -1;
        if (outOpen) {
            fds[count++] = {outRead.get(), POLLIN, 0};
        }
        const int errIndex = errOpen ? static_cast<int>(count) : -1;
        if (errOpen) {
            fds[count++] = {errRead.get(), POLLIN, 0};
        }
        const int wakeIndex = static_cast<int>(count);
        fds[count++] = {wake.get(), POLLIN, 0};
        int pidIndex = -1;
        if (!exited && pidfd.get() >= 0) {
            pidIndex = static_cast<int>(count);
            fds[count++] = {pidfd.get(), POLLIN, 0};
        }

        int timeout = -1;
        const auto until = [&](Clock::time_point deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // Adds 1 ms so that poll, which rounds down, does not wake just before the deadline
            // and spin. A deadline already passed gives 1.
            return static_cast<int>(std::max<long long>(0, left) + 1);
        };
        if (exited) {
            timeout = until(drainDeadline);
        } else {
            if (killPending) {
                timeout = until(killDeadline);
            }
            if (pidfd.get() < 0) {
                // Example: with SIGKILL due in 500 ms and no pidfd, the wait becomes 20 ms.
                timeout = timeout < 0 ? 20 : std::min(timeout, 20); // no pidfd: look for the exit regularly
            }
        }

        // On EINTR, ready is -1, nothing is read, and the next round recomputes the waits.
        const int ready = ::poll(fds, count, timeout);
        if (ready < 0 && errno != EINTR) {
            throwErrno(errno, "poll");
        }
        if (ready > 0) {
            // Reading resets the counter to 0. Only the first wake starts a grace period; one
            // already running is not restarted.
            if (fds[wakeIndex].revents & POLLIN) {
                std::uint64_t value = 0;
                [[maybe_unused]] auto ignored = ::read(wake.get(), &value, sizeof value);
                if (!killPending && !exited) {
                    killPending = true;
                    killDeadline = Clock::now() + kTerminationGrace;
                }
            }
            // POLLHUP and POLLERR are included so a closed pipe with no data is still read once,
            // returns 0 and gets closed.
            if (outIndex >= 0 && (fds[outIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
                readStream(outRead, outOpen, true);
            }
            if (errIndex >= 0 && (fds[errIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
                readStream(errRead, errOpen, false);
            }
        }
        // Without a pidfd the exit is checked on every round; hasExited leaves the zombie for
        // reap().
        if (!exited && (pidIndex < 0 || (ready > 0 && (fds[pidIndex].revents & POLLIN)))) {
            if (hasExited(pid)) {
                exited = true;
                drainDeadline = Clock::now() + kDrainAfterExit;
                if (cancellation && cancellation->isCancelled()) {
                    // Cancelled: whatever the child left behind in its group goes too.
                    child->signalGroup(SIGKILL);
                }
            }
        }
    }

    // The reap comes before the cancellation check, so the child is collected even when the call
    // throws.
    const int status = child->reap();
    if (cancellation && cancellation->isCancelled()) {
        throw VexoProcessError::cancelled();
    }
    VexoProcessResult result;
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // A signal's number becomes the exit code, e.g. SIGKILL gives 9, just as a normal exit
        // with code 9 would.
        result.exitCode = WTERMSIG(status);
    }
    result.stdoutData = std::move(capture.out);
    result.stderrData = std::move(capture.err);
    return result;
}

VexoProcessResult runCapturingHead(const std::string& executable, const std::vector<std::string>& arguments,
                                   const std::optional<std::string>& workingDirectory,
                                   const std::optional<EnvironmentChanges>& environment,
                                   const std::shared_ptr<VexoProcessCancellation>& cancellation)
{
    // Keeps up to kHeadCaptureLimit bytes of standard output and forwards nothing.
    return run(executable, arguments, workingDirectory, environment, true, cancellation, nullptr, kHeadCaptureLimit);
}

} // namespace VexoProcessRunner
