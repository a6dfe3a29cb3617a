/*
 * Exercises DirectoryWatcher, which watches one folder and calls back after a debounce delay, and
 * MountChangeMonitor, which calls back when the mount table changes. CallCounter counts callbacks
 * under a mutex, since they may arrive on another thread. Tests either wait for a given count or
 * read the count after a quiet interval to prove that no call came. openInotifyDescriptors counts
 * this process's inotify descriptors, so tests can check that a watch opens exactly one and that
 * stop or a failed watch leaves none behind. The mount tests mount a tmpfs, so they need a private
 * mount namespace and are skipped without one.
 */
#include "VexoTreskCore/Engine/DirectoryWatcher.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FileOperationsTestSupport.h"

#include "TestSupport/TestDir.h"
#include "VexoTreskCore/Engine/MountChangeMonitor.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Events that must come are waited for generously; "no call" is judged after a fixed quiet interval that is
// long past the debounce delays used here.
constexpr auto kEventTimeout = 5s;
constexpr auto kQuietInterval = 600ms;
// Passed to watch() as a plain int and compared in the tests with std::chrono::milliseconds, so it
// is read as milliseconds.
constexpr int kDebounce = 180;

// A callable that only counts its invocations; tests hand the watcher the wrapper from callback()
// rather than the counter itself.
class CallCounter {
public:
    void operator()()
    {
        std::lock_guard lock(mutex_);
        ++calls_;
        // Wakes every waitFor whose predicate may now hold.
        changed_.notify_all();
    }
    // Waits until at least `count` calls came; false when they did not within the time-out.
    bool waitFor(int count, std::chrono::milliseconds timeout = kEventTimeout)
    {
        std::unique_lock lock(mutex_);
        // The predicate form guards against spurious wakeups and returns the predicate's value
        // when the time-out ends.
        return changed_.wait_for(lock, timeout, [&] { return calls_ >= count; });
    }
    int calls()
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The count after a quiet interval.
    int callsAfterQuietInterval()
    {
        std::this_thread::sleep_for(kQuietInterval);
        return calls();
    }
    DirectoryWatcher::ChangeCallback callback()
    {
        // Captures this, so the counter must outlive the watcher; each test declares the counter
        // before its watcher, so the watcher is destroyed first.
        return [this] { (*this)(); };
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
};

// A directory that cannot be listed counts as zero, and an entry whose link cannot be read gives
// an empty path, which never matches.
int openInotifyDescriptors()
{
    int count = 0;
    std::error_code error;
    // Error-code overloads keep iteration from throwing if a descriptor closes while the directory
    // is being read.
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(it->path(), ignored).string() == "anon_inode:inotify") {
            ++count;
        }
    }
    return count;
}

// Watching a path that does not exist opens no descriptor, and creating the path later does not
// start reporting.
TEST(DirectoryWatcher, APathThatCannotBeWatchedLeavesTheWatcherIdle)
{
    vexo::test::TestDir dir;
    const int before = openInotifyDescriptors();
    CallCounter counter;
    DirectoryWatcher watcher;
    watcher.watch(dir / "missing", kDebounce, counter.callback());
    EXPECT_EQ(openInotifyDescriptors(), before);
    dir.makeFolder("missing");
    dir.makeFile("missing/file");
    EXPECT_EQ(counter.callsAfterQuietInterval(), 0);
    // A second stop on a watcher that never started is expected to do nothing.
    watcher.stop();
    watcher.stop();
}

TEST(DirectoryWatcher, AFolderTheUserMayNotReadLeavesTheWatcherIdle)
{
    vexo::test::TestDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string locked = dir.makeFolder("locked", 0700);
    // Root reads everything: the watch is tried by an unprivileged child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code: 2 means privileges could not be dropped, 3 means
    // the callback ran, 1 means a descriptor stayed open, and 0 means success. _exit skips the
    // inherited atexit handlers and stdio flushing.
    if (child == 0) {
        // The group is dropped first because changing it fails once the user is no longer
        // privileged.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) {
            ::_exit(2);
        }
        const int before = openInotifyDescriptors();
        DirectoryWatcher watcher;
        watcher.watch(locked, kDebounce, [] { ::_exit(3); });
        ::_exit(openInotifyDescriptors() == before ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "cannot drop privileges";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Each case makes one kind of change, either inside the watched folder or to the folder itself,
// and expects at least one call.
TEST(DirectoryWatcher, EachKindOfChangeInTheFolderIsReported)
{
    const struct Case {
        const char* name;
        void (*change)(const vexo::test::TestDir& dir);
    } cases[] = {
        {"create", [](const vexo::test::TestDir& dir) { dir.makeFile("watched/new"); }},
        {"create folder", [](const vexo::test::TestDir& dir) { dir.makeFolder("watched/folder"); }},
        {"delete", [](const vexo::test::TestDir& dir) { std::remove((dir / "watched/existing").c_str()); }},
        {"rename inside", [](const vexo::test::TestDir& dir) {
             std::rename((dir / "watched/existing").c_str(), (dir / "watched/renamed").c_str());
         }},
        {"move out", [](const vexo::test::TestDir& dir) {
             std::rename((dir / "watched/existing").c_str(), (dir / "outside").c_str());
         }},
        {"move in", [](const vexo::test::TestDir& dir) {
             dir.makeFile("incoming");
             std::rename((dir / "incoming").c_str(), (dir / "watched/incoming").c_str());
         }},
        {"attributes", [](const vexo::test::TestDir& dir) { ::chmod((dir / "watched/existing").c_str(), 0600); }},
        {"written and closed", [](const vexo::test::TestDir& dir) {
             // Appends to an existing file and closes it, so only the write-and-close shows up,
             // not a creation.
             const int fd = ::open((dir / "watched/existing").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, "more", 4), 4);
             ::close(fd);
         }},
        {"folder's own attributes", [](const vexo::test::TestDir& dir) { ::chmod((dir / "watched").c_str(), 0700); }},
    };
    // A fresh folder and watcher for each case, so no event left over from one case can satisfy
    // the next.
    for (const auto& c : cases) {
        vexo::test::TestDir dir;
        dir.makeFile("watched/existing", "text");
        CallCounter counter;
        DirectoryWatcher watcher;
        watcher.watch(dir / "watched", kDebounce, counter.callback());
        c.change(dir);
        EXPECT_TRUE(counter.waitFor(1)) << c.name;
    }
}

TEST(DirectoryWatcher, ABurstOfChangesGivesOneCall)
{
    vexo::test::TestDir dir;
    dir.makeFolder("watched");
    CallCounter counter;
    DirectoryWatcher watcher;
    watcher.watch(dir / "watched", kDebounce, counter.callback());

    // Ten files over about 50 ms, so a watcher without its delay would call back more than once.
    Clock::duration longestGap{};
    // Tracks the longest gap between two creations to tell whether the burst really stayed within
    // the debounce delay.
    auto previous = Clock::now();
    for (int index = 0; index < 10; ++index) {
        if (index > 0) {
            std::this_thread::sleep_for(5ms);
        }
        dir.makeFile("watched/file" + std::to_string(index));
        const auto now = Clock::now();
        longestGap = std::max(longestGap, now - previous);
        previous = now;
    }
    ASSERT_TRUE(counter.waitFor(1));
    const int calls = counter.callsAfterQuietInterval();
    // One call is promised for changes closer together than the delay; a machine that stalled longer than the
    // delay between two of them has made two bursts.
    if (longestGap < std::chrono::milliseconds(kDebounce)) {
        // With every gap under 180 ms, for example ten files about 5 ms apart, the delay keeps
        // restarting and exactly one call follows.
        EXPECT_EQ(calls, 1);
    } else {
        EXPECT_GE(calls, 1);
    }
}

// The watch is not recursive: a file two levels down gives no call.
TEST(DirectoryWatcher, ChangesInsideSubfoldersAreNotSeen)
{
    vexo::test::TestDir dir;
    dir.makeFolder("watched/sub");
    CallCounter counter;
    DirectoryWatcher watcher;
    watcher.watch(dir / "watched", kDebounce, counter.callback());
    dir.makeFile("watched/sub/deep");
    EXPECT_EQ(counter.callsAfterQuietInterval(), 0);
}

TEST(DirectoryWatcher, WatchingAnotherFolderEndsTheFirstWatch)
{
    vexo::test::TestDir dir;
    dir.makeFolder("first");
    dir.makeFolder("second");
    const int before = openInotifyDescriptors();
    CallCounter counter;
    DirectoryWatcher watcher;
    watcher.watch(dir / "first", kDebounce, counter.callback());
    watcher.watch(dir / "second", kDebounce, counter.callback());
    // One descriptor more than before shows that the second watch released the descriptor of the
    // first.
    EXPECT_EQ(openInotifyDescriptors(), before + 1);

    dir.makeFile("first/ignored");
    dir.makeFile("second/seen");
    ASSERT_TRUE(counter.waitFor(1));
    // Exactly one call, from the second folder; the file in the first folder is no longer
    // reported.
    EXPECT_EQ(counter.callsAfterQuietInterval(), 1);

    watcher.stop();
    EXPECT_EQ(openInotifyDescriptors(), before);
}

// A delay far longer than the test needs between its change and its stop, so the pending call is still
// pending when the watch ends (the test steps back when the machine stalled past it anyway).
constexpr int kLongDebounce = 1000;

// Runs once with stop() and once with destruction; either must close the descriptor and cancel the
// call that was still waiting out its delay.
TEST(DirectoryWatcher, StopOrDestructionDropsAPendingCall)
{
    for (const bool destroy : {false, true}) {
        vexo::test::TestDir dir;
        dir.makeFolder("watched");
        const int before = openInotifyDescriptors();
        CallCounter counter;
        auto watcher = std::make_unique<DirectoryWatcher>();
        watcher->watch(dir / "watched", kLongDebounce, counter.callback());

        const auto changed = Clock::now();
        dir.makeFile("watched/file");
        // Gives the watcher time to receive the event, so what is tested is cancelling a pending
        // call, not missing the event.
        std::this_thread::sleep_for(50ms); // lets the watcher see the event first
        if (destroy) {
            watcher.reset();
        } else {
            watcher->stop();
        }
        // Measured from the change. If the machine stalled past the delay, the call may rightly
        // have fired already, so the zero-call check is skipped.
        const auto stopped = Clock::now() - changed;
        EXPECT_EQ(openInotifyDescriptors(), before);
        // Waits past the time the call would have been due, plus the quiet interval.
        std::this_thread::sleep_for(std::chrono::milliseconds(kLongDebounce) + kQuietInterval);
        if (stopped < std::chrono::milliseconds(kLongDebounce)) {
            EXPECT_EQ(counter.calls(), 0) << (destroy ? "destroyed" : "stopped");
        }
    }
}

TEST(DirectoryWatcher, DeletingTheFolderGivesOneCallAndEndsTheEvents)
{
    vexo::test::TestDir dir;
    dir.makeFolder("watched");
    CallCounter counter;
    DirectoryWatcher watcher;
    watcher.watch(dir / "watched", kDebounce, counter.callback());
    ASSERT_EQ(::rmdir((dir / "watched").c_str()), 0);
    ASSERT_TRUE(counter.waitFor(1));
    // Removing the watched folder gives exactly one call.
    EXPECT_EQ(counter.callsAfterQuietInterval(), 1);

    // A new folder at the same path is another folder.
    dir.makeFolder("watched");
    dir.makeFile("watched/file");
    // The watch stays tied to the removed folder, so a new folder at the same path is not
    // reported.
    EXPECT_EQ(counter.callsAfterQuietInterval(), 1);
}

TEST(DirectoryWatcher, ARenamedFolderIsStillWatched)
{
    vexo::test::TestDir dir;
    dir.makeFolder("watched");
    CallCounter counter;
    DirectoryWatcher watcher;
    watcher.watch(dir / "watched", kDebounce, counter.callback());
    ASSERT_EQ(std::rename((dir / "watched").c_str(), (dir / "moved").c_str()), 0);
    ASSERT_TRUE(counter.waitFor(1));
    // The baseline is taken after the quiet interval, so any calls caused by the rename are
    // counted before the new file is made.
    const int afterRename = counter.callsAfterQuietInterval();
    dir.makeFile("moved/file");
    // The watch follows the folder to its new name.
    EXPECT_TRUE(counter.waitFor(afterRename + 1));
}

TEST(DirectoryWatcher, TheCallbackMayDestroyOrRedirectItsWatcher)
{
    vexo::test::TestDir dir;
    dir.makeFolder("first");
    dir.makeFolder("second");

    // Destroyed from inside its own call.
    {
        CallCounter destroyed;
        auto watcher = std::make_unique<DirectoryWatcher>();
        // The raw pointer starts the watch after ownership has moved into owned, which the
        // callback takes by reference.
        auto* raw = watcher.get();
        // Guards owned between the callback's thread and the test's thread.
        std::mutex mutex;
        std::unique_ptr<DirectoryWatcher> owned = std::move(watcher);
        raw->watch(dir / "first", kDebounce, [&] {
            std::unique_ptr<DirectoryWatcher> dropping;
            {
                std::lock_guard lock(mutex);
                // The watcher is moved out under the lock and destroyed outside it, so its
                // destruction runs inside its own callback without the mutex held.
                dropping = std::move(owned);
            }
            dropping.reset();
            // Counted after the reset, so waitFor(1) returning true means the destruction has
            // completed.
            destroyed();
        });
        dir.makeFile("first/file");
        EXPECT_TRUE(destroyed.waitFor(1));
        std::lock_guard lock(mutex);
        EXPECT_EQ(owned, nullptr);
    }

    // Pointed elsewhere from inside its own call.
    {
        CallCounter secondCalls;
        DirectoryWatcher watcher;
        watcher.watch(dir / "first", kDebounce,
                      [&] { watcher.watch(dir / "second", kDebounce, secondCalls.callback()); });
        dir.makeFile("first/another");
        // The redirection has happened once a change in the second folder is reported.
        const auto deadline = Clock::now() + kEventTimeout;
        int index = 0;
        // It is not known exactly when the redirection takes effect, so new files keep going into
        // the second folder, 250 ms apart, until one is reported or the deadline passes.
        while (secondCalls.calls() == 0 && Clock::now() < deadline) {
            dir.makeFile("second/file" + std::to_string(index++));
            secondCalls.waitFor(1, 250ms);
        }
        EXPECT_GE(secondCalls.calls(), 1);
    }
}

// ---- Mount changes

class TestMount {
public:
    // Mounting needs privileges; failure is recorded rather than thrown, so callers can skip.
    explicit TestMount(std::string folder) : folder_(std::move(folder))
    {
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~TestMount() { unmount(); }
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;
    bool mounted() const { return mounted_; }
    void unmount()
    {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
            mounted_ = false;
        }
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

// Mounts made by tests running beside this one would reach the monitor too: watch a mount table of our own.
#define REQUIRE_PRIVATE_MOUNT_TABLE()                                                                        \
    if (!fileops_test::privateMountNamespace()) {                                                                        \
        GTEST_SKIP() << "cannot make a private mount namespace";                                             \
    }

TEST(MountChangeMonitor, ReportsMountsAndUnmountsUntilStopped)
{
    REQUIRE_PRIVATE_MOUNT_TABLE();
    vexo::test::TestDir dir;
    const std::string folder = dir.makeFolder("mountpoint");
    CallCounter counter;
    MountChangeMonitor monitor;
    // start() reports whether monitoring began; the test cannot go on without it.
    ASSERT_TRUE(monitor.start(counter.callback()));
    // Starting the monitor gives no call by itself.
    EXPECT_EQ(counter.callsAfterQuietInterval(), 0);

    TestMount mount(folder);
    if (!mount.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    }
    ASSERT_TRUE(counter.waitFor(1));
    // The baseline is taken after the mount's calls have settled, so only the unmount is counted
    // next.
    const int afterMount = counter.callsAfterQuietInterval();
    mount.unmount();
    ASSERT_TRUE(counter.waitFor(afterMount + 1));

    monitor.stop();
    const int afterStop = counter.calls();
    // A mount after stop() must not be reported. It is unmounted when the scope ends.
    TestMount again(folder);
    EXPECT_EQ(counter.callsAfterQuietInterval(), afterStop);
}

TEST(MountChangeMonitor, TheCallbackMayDestroyItsMonitor)
{
    REQUIRE_PRIVATE_MOUNT_TABLE();
    vexo::test::TestDir dir;
    const std::string folder = dir.makeFolder("mountpoint");
    CallCounter counter;
    std::mutex mutex;
    auto owned = std::make_unique<MountChangeMonitor>();
    auto* raw = owned.get();
    ASSERT_TRUE(raw->start([&] {
        std::unique_ptr<MountChangeMonitor> dropping;
        {
            std::lock_guard lock(mutex);
            dropping = std::move(owned);
        }
        dropping.reset();
        counter();
    }));
    TestMount mount(folder);
    if (!mount.mounted()) {
        // If the mount failed, the monitor is destroyed here under the lock before skipping, since
        // no callback will ever come to do it.
        std::lock_guard lock(mutex);
        owned.reset();
        GTEST_SKIP() << "cannot mount a tmpfs";
    }
    EXPECT_TRUE(counter.waitFor(1));
    mount.unmount();
    // Exactly one call: once the monitor is destroyed inside its first callback, the unmount is
    // not reported.
    EXPECT_EQ(counter.callsAfterQuietInterval(), 1);
}

} // namespace
