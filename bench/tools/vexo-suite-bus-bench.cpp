// Latency of the suite command bus, from the sender's call to the receiver's handler, in two processes:
// with the session bus (the wake-up signal and the mailbox watch both active; the first wins) and with the
// mailbox watch alone (the receiver has no bus). Prints the median and the 99th percentile of each.
//   vexo-suite-bus-bench [commands]          (run under a session bus, with a temporary XDG_DATA_HOME)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gio/gio.h>

#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/SessionBus.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoSuiteCommandBus.h"

// The parent's environment, copied for the receiver and filtered in startReceiver.
extern char** environ;

namespace {

// Both runs deliver to the same receiving app.
constexpr VexoSuiteApp kReceiver = VexoSuiteApp::vexoAskerel;

// CLOCK_MONOTONIC is shared by all processes on the machine, so a stamp taken in the sender can be
// subtracted in the receiver. For example, 2 s and 500 ns gives 2000000500.
long long monotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// Receiver process: optionally claims the receiver app's bus name, listens, prints one latency per
// command, then stays alive until its standard input reaches end of file.
int receive(const std::string& base, bool ownName)
{
    if (ownName) {
        GDBusConnection* bus = vexo::sessionbus::connection();
        if (bus == nullptr) {
            return 1;
        }
        // Asks the bus daemon for the receiver's bundle identifier with a 5000 ms timeout. Exiting
        // here means no "ready" line, and the parent then exits.
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", VexoSuiteApps::bundleIdentifier(kReceiver).c_str(), 4u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply == nullptr) {
            return 1;
        }
        g_variant_unref(reply);
    }
    auto executor = std::make_shared<VexoThreadExecutor>();
    VexoSuiteCommandBus bus(base, executor);
    auto token = bus.startListening(kReceiver, [](const VexoSuiteCommandEnvelope& envelope) {
        // The payload carries the sender's stamp; the difference is the latency in nanoseconds. A
        // missing payload counts as 0.
        std::printf("%lld\n", monotonicNanoseconds() - std::stoll(envelope.payload.value_or("0")));
        std::fflush(stdout);
    });
    // Tells the parent that listening has started, so no stamp is taken before the listener is up.
    std::printf("ready\n");
    std::fflush(stdout);
    char byte = 0;
    // Blocks until the parent closes the pipe; token stays alive meanwhile, so listening
    // continues.
    while (::read(0, &byte, 1) > 0) {
    }
    // _exit skips destructors and exit handlers, so buffered output must be flushed first.
    std::fflush(nullptr);
    ::_exit(0);
}

// The child's pid, the write end of its standard input and a stream reading its standard output.
struct Receiver {
    pid_t pid = -1;
    int input = -1;
    FILE* output = nullptr;
};

Receiver startReceiver(const char* self, const std::string& base, bool withBus)
{
    int in[2];
    int out[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child. The duplicates made as 0 and 1 do
    // not carry the flag, so the child keeps only those.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // Without the bus, DBUS_SESSION_BUS_ADDRESS is dropped, so the receiver finds no session
        // bus and relies on the mailbox watch alone.
        if (withBus || std::string(*entry).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) {
            environment.emplace_back(*entry);
        }
    }
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // Copies, because posix_spawn takes non-const char pointers for argv.
    std::string program = self;
    std::string mode = withBus ? "--receive-bus" : "--receive";
    std::string folder = base;
    char* argv[] = {program.data(), mode.data(), folder.data(), nullptr};
    Receiver receiver;
    if (posix_spawn(&receiver.pid, self, &actions, nullptr, argv, envp.data()) != 0) {
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    receiver.input = in[1];
    receiver.output = ::fdopen(out[0], "r");
    return receiver;
}

// End of file means the receiver has died, and the run cannot go on.
long long readNumber(FILE* stream)
{
    char line[64];
    if (std::fgets(line, sizeof line, stream) == nullptr) {
        std::fprintf(stderr, "the receiver stopped\n");
        std::exit(1);
    }
    return std::atoll(line);
}

// Nearest rank on the sorted copy: index floor(q × (n − 1)). For n = 300, p99 gives 296 and the
// median gives 149. Nanoseconds are divided by 1e6 to print milliseconds.
void report(const char* label, std::vector<long long> latencies)
{
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double quantile) {
        return static_cast<double>(latencies[static_cast<size_t>(quantile * static_cast<double>(latencies.size() - 1))])
               / 1e6;
    };
    std::printf("%-28s n=%zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", label, latencies.size(), at(0.5), at(0.99),
                at(1.0));
}

std::vector<long long> measure(const char* self, bool withBus, int count)
{
    // A fresh folder for each run, so the two runs never share queued commands.
    const std::string base = vexo::paths::join(vexo::paths::temporaryDirectory(), "vexo-suite-bus-" + vexo::uuid::make());
    VexoSuiteCommandBus bus(base, std::make_shared<VexoThreadExecutor>());
    // Created before the receiver starts, so its listener has a folder to watch.
    vexo::paths::createDirectories(bus.commandsDirectory(), 0700);
    Receiver receiver = startReceiver(self, base, withBus);
    char ready[16];
    if (std::fgets(ready, sizeof ready, receiver.output) == nullptr) {
        std::exit(1);
    }
    std::vector<long long> latencies;
    // The next command is stamped only after the previous latency has been read, so only one
    // command is in flight at a time.
    for (int i = 0; i < count; ++i) {
        const std::string stamp = std::to_string(monotonicNanoseconds());
        if (withBus) {
            bus.send(VexoSuiteCommandKind::askerelOpenDiskLab, VexoSuiteApp::vexoTresk, kReceiver, {}, {}, stamp,
                     false, false);
        } else {
            bus.enqueue({vexo::uuid::make(), vexo::Date::now(), VexoSuiteApp::vexoTresk, kReceiver,
                         VexoSuiteCommandKind::askerelOpenDiskLab, {}, {}, stamp});
        }
        latencies.push_back(readNumber(receiver.output));
    }
    ::close(receiver.input);
    ::waitpid(receiver.pid, nullptr, 0);
    // Closed after waitpid, so the child is not cut off while it is still writing.
    std::fclose(receiver.output);
    return latencies;
}

} // namespace

int main(int argc, char** argv)
{
    // The parent re-runs this same executable in one of these two modes as the receiver.
    if (argc >= 3 && std::string(argv[1]) == "--receive-bus") {
        return receive(argv[2], true);
    }
    if (argc >= 3 && std::string(argv[1]) == "--receive") {
        return receive(argv[2], false);
    }
    // At least 10 commands, 300 by default; a non-numeric argument reads as 0 and becomes 10.
    const int count = argc >= 2 ? std::max(10, std::atoi(argv[1])) : 300;
    if (!vexo::sessionbus::address()) {
        std::fprintf(stderr, "run under a session bus (dbus-run-session)\n");
        return 1;
    }
    char self[4096] = {};
    // readlink does not add a terminator; the zeroed buffer and the size − 1 limit leave one in
    // place.
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        return 1;
    }
    report("send, bus + mailbox watch", measure(self, true, count));
    report("enqueue, mailbox watch only", measure(self, false, count));
    return 0;
}
