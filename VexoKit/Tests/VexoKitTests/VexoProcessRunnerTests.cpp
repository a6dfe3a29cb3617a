/*
 * Exercises VexoProcessRunner by running real shell scripts through /bin/sh and checking captured
 * output, exit status, launch errors, child setup, environment changes, the output callback and
 * cancellation; it then checks VexoProcessError texts and the order in which VexoBinaryLocator
 * searches for executables. Most tests go through the sh helper, which passes a script as "-c" and
 * forwards the optional capture mode, environment changes, cancellation token and callback to run.
 * DelayedCancel cancels a token from a second thread while the run blocks the test thread, and the
 * /proc helpers check afterwards that cancelled jobs have ended. The tests rely on Linux /proc and
 * on sh, head, tr, sleep and yes being present.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/System/VexoBinaryLocator.h"
#include "VexoKit/System/VexoProcessRunner.h"

namespace {

// Runs the script with /bin/sh -c and no working folder; full asks for the whole standard output
// rather than only its tail.
VexoProcessResult sh(const std::string& script, bool full = false,
                     const std::optional<VexoProcessRunner::EnvironmentChanges>& environment = std::nullopt,
                     const std::shared_ptr<VexoProcessCancellation>& token = nullptr,
                     const VexoProcessRunner::OutputCallback& onOutput = nullptr)
{
    return VexoProcessRunner::run("/bin/sh", {"-c", script}, std::nullopt, environment, full, token, onOutput);
}

// Cancels the token after a delay on another thread.
class DelayedCancel {
public:
    // The thread starts at once and captures the token by value, so the token stays alive even if
    // the caller drops its own copy before the delay ends.
    DelayedCancel(std::shared_ptr<VexoProcessCancellation> token, std::chrono::milliseconds delay)
        : thread_([token, delay] {
              std::this_thread::sleep_for(delay);
              token->cancel();
          })
    {
    }
    // Joining here makes the enclosing scope wait for the cancel, so a run that returned early
    // still sees the thread end before the token goes away or the next loop pass starts.
    ~DelayedCancel() { thread_.join(); }

private:
    std::thread thread_;
};

} // namespace

TEST(VexoProcessRunner, KeepsTheTailOfLongOutputUnlessFullCaptureIsAsked)
{
    // 100000 bytes, each position's byte identifiable, on both streams.
    const std::string script = "head -c 100000 /dev/zero | tr '\\0' 'a'; printf END; "
                               "head -c 100000 /dev/zero | tr '\\0' 'b' >&2; printf ERR >&2";
    // Without full capture each stream keeps only its last 32768 bytes; of the 100003 stdout
    // bytes, substr(32765) gives the final three, the "END" printed last.
    const auto tail = sh(script);
    EXPECT_EQ(tail.exitCode, 0);
    EXPECT_EQ(tail.stdoutData.size(), 32768u);
    EXPECT_EQ(tail.stdoutData.substr(32765), "END");
    EXPECT_EQ(tail.stderrData.size(), 32768u);
    EXPECT_EQ(tail.stderrData.substr(32765), "ERR");

    // Full capture keeps all 100000 a's plus END on stdout, 100003 bytes, while stderr is still
    // cut to its 32768-byte tail.
    const auto full = sh(script, true);
    EXPECT_EQ(full.stdoutData.size(), 100003u);
    EXPECT_EQ(full.stderrData.size(), 32768u);

    // Output exactly as long as the limit is kept whole.
    const auto exact = sh("head -c 32768 /dev/zero | tr '\\0' 'x'");
    EXPECT_EQ(exact.stdoutData, std::string(32768, 'x'));
}

TEST(VexoProcessRunner, ExitStatusIsReturnedNotThrown)
{
    const auto result = sh("echo out; echo err >&2; exit 3");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.stdoutString(), "out\n");
    EXPECT_EQ(result.stderrString(), "err\n");
    EXPECT_EQ(sh("kill -9 $$").exitCode, 9); // a signal's number, as the status reports it
}

TEST(VexoProcessRunner, LaunchFailureIsThePlatformError)
{
    vexo::test::TestDir dir;
    dir.makeFile("not-executable", "#!/bin/sh\n", 0644);
    try {
        // A missing file and a file without execute permission both fail at launch with
        // std::system_error carrying the errno, ENOENT and then EACCES.
        VexoProcessRunner::run(dir / "missing", {});
        FAIL();
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }
    try {
        VexoProcessRunner::run(dir / "not-executable", {});
        FAIL();
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EACCES);
    }
}

TEST(VexoProcessRunner, ChildSetup)
{
    vexo::test::TestDir dir;
    // Working folder, stdin on /dev/null, its own process group, no inherited descriptors.
    const int leaked = ::open("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC
    // The script prints the working folder, copies stdin (empty from /dev/null, so no line),
    // prints the process group field of the shell's /proc stat and its own pid, and counts the
    // open descriptors.
    const auto result = VexoProcessRunner::run(
        "/bin/sh", {"-c", "pwd; cat; cut -d' ' -f5 /proc/$$/stat; echo $$; ls /proc/self/fd | wc -l"}, dir.path());
    ::close(leaked);
    // Splits on newlines; a final line without a newline would be dropped, but every line printed
    // here ends in one.
    std::vector<std::string> lines;
    std::string line;
    for (char c : result.stdoutData) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Exactly four lines, because cat adds nothing; any data arriving on stdin would shift the
    // indices below.
    ASSERT_EQ(lines.size(), 4u) << result.stdoutData;
    EXPECT_EQ(lines[0], dir.path());
    EXPECT_EQ(lines[1], lines[2]); // process group id = the child's own id
    EXPECT_EQ(lines[3], "4");      // ls sees 0, 1, 2 and its own directory descriptor only
}

TEST(VexoProcessRunner, EnvironmentChangesKeepEverythingElse)
{
    setenv("VEXO_TEST_KEEP", "kept", 1);
    setenv("VEXO_TEST_DROP", "dropped", 1);
    // ${VEXO_TEST_DROP-unset} prints unset only when the variable is absent, so removing it is
    // told apart from setting it empty.
    const auto result = sh("echo \"$VEXO_TEST_KEEP|$VEXO_TEST_SET|${VEXO_TEST_DROP-unset}\"", false,
                           VexoProcessRunner::EnvironmentChanges{{"VEXO_TEST_SET", "given"}, {"VEXO_TEST_DROP", std::nullopt}});
    EXPECT_EQ(result.stdoutString(), "kept|given|unset\n");
    EXPECT_EQ(sh("echo \"$VEXO_TEST_DROP\"").stdoutString(), "dropped\n"); // no changes: inherited as is
    // Removes the variables from the test process so later tests see no leftovers.
    unsetenv("VEXO_TEST_KEEP");
    unsetenv("VEXO_TEST_DROP");
}

TEST(VexoProcessRunner, OutputCallbackGetsValidTextOnly)
{
    std::mutex mutex;
    std::string seen;
    // The sleeps make each printf arrive as a separate chunk, so the invalid bytes \377\376 come
    // on their own between two valid pieces.
    const auto result = sh("printf 'hello '; sleep 0.1; printf '\\377\\376'; sleep 0.1; printf 'world'", false, std::nullopt,
                           nullptr, [&](const std::string& text) {
                               // The callback may run on a thread other than the test's, so seen
                               // is guarded by the mutex.
                               std::lock_guard lock(mutex);
                               seen += text;
                           });
    // The callback receives only the valid text; the raw bytes stay in stdoutData, and
    // stdoutString replaces each of the two invalid bytes with a three-byte sequence.
    EXPECT_EQ(seen, "hello world");
    EXPECT_EQ(result.stdoutData, "hello \xFF\xFEworld");
    EXPECT_EQ(result.stdoutString(), "hello \xEF\xBF\xBD\xEF\xBF\xBDworld");
}

TEST(VexoProcessRunner, Cancellation)
{
    const auto before = std::make_shared<VexoProcessCancellation>();
    before->cancel();
    before->cancel(); // idempotent
    vexo::test::TestDir dir;
    try {
        // A token cancelled before the call makes the run throw the cancelled kind without
        // launching anything, so touch never creates the file.
        sh("touch '" + dir / "started" + "'", false, std::nullopt, before);
        FAIL();
    } catch (const VexoProcessError& error) {
        EXPECT_EQ(error.kind(), VexoProcessError::Kind::cancelled);
    }
    EXPECT_FALSE(dir.exists("started")); // nothing was started

    const struct {
        const char* name;
        std::string script;
    } children[] = {
        {"sleeps", "sleep 30"},
        // Ignores SIGTERM: the grace period ends in a kill.
        {"ignores SIGTERM", "trap '' TERM; sleep 30; sleep 30"},
        // A grandchild keeps the output pipe open after the child itself has gone.
        {"grandchild holds the pipe", "(trap '' TERM; sleep 30) & exec sleep 30"},
    };
    // Each child must end within 10 seconds of a 200 ms cancel, far below its 30-second sleep, so
    // the runner has to stop a child that ignores SIGTERM and must not wait on a pipe that a
    // grandchild still holds.
    for (const auto& child : children) {
        SCOPED_TRACE(child.name);
        auto token = std::make_shared<VexoProcessCancellation>();
        const auto start = std::chrono::steady_clock::now();
        {
            DelayedCancel cancel(token, std::chrono::milliseconds(200));
            // The inner scope joins the canceller before the elapsed time is measured.
            EXPECT_THROW(sh(child.script, false, std::nullopt, token), VexoProcessError);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_TRUE(token->isCancelled());
    }
}

TEST(VexoProcessRunner, ABackgroundGrandchildDoesNotHangANormalRun)
{
    const auto start = std::chrono::steady_clock::now();
    // The background sleep inherits the shell's stdout; the run must still return once the shell
    // exits, well before those 30 seconds.
    const auto result = sh("echo started; sleep 30 & echo done");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdoutString(), "started\ndone\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(VexoProcessRunner, HeadCaptureKeepsTheFirstBytesAndDrainsTheRest)
{
    const std::string script = "printf START; head -c 200000 /dev/zero | tr '\\0' 'a'; printf END; "
                               "head -c 100000 /dev/zero | tr '\\0' 'b' >&2; printf ERR >&2";
    // runCapturingHead keeps the first kHeadCaptureLimit bytes of stdout, so START survives and
    // END is lost, while stderr keeps its last kTailLimit bytes as run does.
    const auto result = VexoProcessRunner::runCapturingHead("/bin/sh", {"-c", script});
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_EQ(result.stdoutData.size(), VexoProcessRunner::kHeadCaptureLimit);
    EXPECT_EQ(result.stdoutData, "START" + std::string(VexoProcessRunner::kHeadCaptureLimit - 5, 'a'));
    EXPECT_EQ(result.stderrData.size(), VexoProcessRunner::kTailLimit);
    EXPECT_EQ(result.stderrData.substr(VexoProcessRunner::kTailLimit - 3), "ERR");

    // Fifty megabytes pass through: a writer that is not drained would block on the full pipe for ever.
    const auto flood = VexoProcessRunner::runCapturingHead("/bin/sh", {"-c", "yes | head -c 50000000; echo done >&2"});
    EXPECT_EQ(flood.exitCode, 0);
    EXPECT_EQ(flood.stdoutData.size(), VexoProcessRunner::kHeadCaptureLimit);
    // yes writes "y\n" over and over, so the kept head starts with those lines.
    EXPECT_TRUE(flood.stdoutData.starts_with("y\ny\n"));
    EXPECT_EQ(flood.stderrString(), "done\n");

    // Output on standard error only, and a failing status.
    const auto errorOnly = VexoProcessRunner::runCapturingHead("/bin/sh", {"-c", "printf 'no such thing' >&2; exit 3"});
    // A failing status is returned in the result rather than thrown, and stderr is captured even
    // when stdout is empty.
    EXPECT_EQ(errorOnly.exitCode, 3);
    EXPECT_EQ(errorOnly.stdoutData, "");
    EXPECT_EQ(errorOnly.stderrString(), "no such thing");
}

TEST(VexoProcessRunner, HeadCaptureOfAnEndlessWriterEndsByCancellation)
{
    auto token = std::make_shared<VexoProcessCancellation>();
    DelayedCancel cancel(token, std::chrono::milliseconds(300));
    try {
        // yes never ends by itself, so only the cancel 300 ms later can finish the run, and it
        // must throw the cancelled kind rather than return the head it kept.
        VexoProcessRunner::runCapturingHead("/usr/bin/yes", {}, std::nullopt, std::nullopt, token);
        FAIL() << "yes ended by itself";
    } catch (const VexoProcessError& error) {
        EXPECT_EQ(error.kind(), VexoProcessError::Kind::cancelled);
    }
}

namespace {

// Whether the process has ended: no longer in /proc, or a zombie waiting for whoever inherited it.
bool processEnded(pid_t pid)
{
    // A missing file reads as empty text, which counts as ended. The state letter follows the last
    // ')' because the command name in parentheses may itself contain ')' or spaces; Z marks a
    // zombie.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return text.empty() || close == std::string::npos || text.compare(close, 4, ") Z ") == 0;
}

std::string commandLineOf(pid_t pid)
{
    // Arguments are separated by NUL bytes; turning those into spaces lets a prefix check match
    // "sleep 1000".
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

} // namespace

TEST(VexoProcessRunner, CancellingAShellEndsTheJobsItStarted)
{
    const struct {
        const char* name;
        const char* job;
    } cases[] = {
        {"plain background job", "sleep 1000"},
        // Ignores SIGTERM: gone only through the kill after the shell has ended.
        {"job ignoring SIGTERM", "(trap '' TERM; exec sleep 1000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vexo::test::TestDir dir;
        const std::string pidFile = dir / "job.pid";
        auto token = std::make_shared<VexoProcessCancellation>();
        pid_t job = 0;
        // Polls the pid file and cancels once the pid it names runs sleep 1000; in the second case
        // the subshell still runs sh until its exec, so the loop keeps waiting. After 15 seconds
        // it cancels anyway, so the run cannot hang.
        std::thread canceller([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            while (std::chrono::steady_clock::now() < deadline) {
                std::ifstream file(pidFile);
                if (file >> job && commandLineOf(job).starts_with("sleep 1000")) {
                    break;
                }
                job = 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            token->cancel();
        });
        // The pid is written to a .tmp file that mv renames into place, so the poller never reads
        // a partly written number; wait keeps the shell alive until cancellation.
        const std::string script = std::string(c.job) + " & echo $! > '" + pidFile + ".tmp'; mv '" + pidFile
                                   + ".tmp' '" + pidFile + "'; wait";
        EXPECT_THROW(VexoProcessRunner::runCapturingHead("/bin/sh", {"-c", script}, std::nullopt, std::nullopt, token),
                     VexoProcessError);
        // Joined before job is read, so the canceller's last write to it is visible here.
        canceller.join();
        // job is still 0 only if the deadline passed without a matching pid.
        ASSERT_GT(job, 0) << "the job never started";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // Gives the job up to 15 seconds to end after cancellation; a zombie counts as ended
        // because it no longer runs.
        while (!processEnded(job) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(processEnded(job)) << commandLineOf(job);
    }
}

TEST(VexoProcessError, Descriptions)
{
    const auto en = VexoLanguage::en;
    const auto tr = VexoLanguage::tr;
    EXPECT_EQ(VexoProcessError::binaryNotFound("7zz").description(en), "Required executable '7zz' was not found.");
    EXPECT_EQ(VexoProcessError::binaryNotFound("7zz").description(tr), "Gerekli '7zz' aracı bulunamadı.");
    // what() returns the English description.
    EXPECT_STREQ(VexoProcessError::binaryNotFound("7zz").what(), "Required executable '7zz' was not found.");
    for (auto language : {en, tr, VexoLanguage::de}) {
        // nonZeroExit gives the same text in each language checked: blank stderr yields the
        // generic message with the code, and any other stderr is trimmed and shown alone.
        EXPECT_EQ(VexoProcessError::nonZeroExit(2, "  \n").description(language), "Process exited with code 2.");
        EXPECT_EQ(VexoProcessError::nonZeroExit(2, "\n  bad archive \n").description(language), "bad archive");
    }
    EXPECT_EQ(VexoProcessError::cancelled().description(en), "Operation cancelled.");
    EXPECT_EQ(VexoProcessError::cancelled().description(tr), "İşlem iptal edildi.");
}

TEST(VexoBinaryLocator, OrderOfPlaces)
{
    vexo::test::TestDir dir;
    vexo::Bundle bundle;
    bundle.resourceDirectory = dir / "Resources";
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    // The empty entries and the relative one are skipped; PATH is restored right after the call,
    // before any expectation can fail.
    setenv("PATH", "::/usr/bin::relative/bin:", 1);
    const auto candidates = VexoBinaryLocator::candidates("tool", bundle, {dir / "extra"});
    setenv("PATH", savedPath.c_str(), 1);
    // The order is the bundle's bin folder, the resource folder, the extra folders, the fixed
    // /usr/local/bin, /usr/bin and /bin, and then the absolute PATH entries, so /usr/bin appears
    // twice.
    EXPECT_EQ(candidates, (std::vector<std::string>{dir / "Resources/bin/tool", dir / "Resources/tool", dir / "extra/tool",
                                                    "/usr/local/bin/tool", "/usr/bin/tool", "/bin/tool", "/usr/bin/tool"}));
    // A name containing a path part, or an empty name, yields no candidates.
    EXPECT_TRUE(VexoBinaryLocator::candidates("../sh", bundle, {}).empty());
    EXPECT_TRUE(VexoBinaryLocator::candidates("", bundle, {}).empty());
}

TEST(VexoBinaryLocator, FirstExecutableRegularFileWins)
{
    vexo::test::TestDir dir;
    vexo::Bundle bundle;
    bundle.resourceDirectory = dir / "Resources";
    // Not executable in the bundle's bin, a folder of that name in the resources: both passed over.
    dir.makeFile("Resources/bin/sh", "#!/bin/sh\n", 0644);
    dir.makeFolder("Resources/sh");
    // Both bundle candidates are passed over, so the answer comes from the system folders.
    EXPECT_EQ(VexoBinaryLocator::locate("sh", bundle, {}), "/usr/bin/sh");
    dir.makeFile("extra/sh", "#!/bin/sh\n", 0755);
    // An executable in an extra folder comes before the system folders.
    EXPECT_EQ(VexoBinaryLocator::locate("sh", bundle, {dir / "extra"}), dir / "extra/sh");
    ::chmod((dir / "Resources/bin/sh").c_str(), 0755);
    // Once it is executable, the copy in the bundle's bin is first in order and wins.
    EXPECT_EQ(VexoBinaryLocator::locate("sh", bundle, {dir / "extra"}), dir / "Resources/bin/sh");
    // When no candidate exists, locate returns an empty optional.
    EXPECT_FALSE(VexoBinaryLocator::locate("vexo-no-such-tool", bundle, {}).has_value());
}
