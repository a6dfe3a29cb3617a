// A suite application as far as the command bus goes, for tests: listens as the given application in the
// given base folder and appends one JSON line per handled command (or "datachanged") to a file.
//   vexo-suite-peer --app VexoAskerel --base DIR --out FILE [--count N] [--own-name] [--rename NAME]
//                   [--data-changed]
// --own-name owns the app's bus name, which makes it "running" as the registry sees it; --rename sets the
// process name instead. Prints "ready" once listening; exits after N handled events or on SIGTERM.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

#include <gio/gio.h>

#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/SessionBus.h"
#include "VexoKit/System/VexoSuiteCommandBus.h"

namespace {

volatile std::sig_atomic_t terminated = 0;
std::atomic<int> handled{0};

void append(const std::string& path, const std::string& line)
{
    if (FILE* file = std::fopen(path.c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

bool ownName(const std::string& name)
{
    GDBusConnection* bus = vexo::sessionbus::connection();
    if (bus == nullptr) {
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    guint32 result = 0;
    if (reply != nullptr) {
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
    }
    return result == 1; // the connection is kept, and the name with it, for the life of the process
}

} // namespace

int main(int argc, char** argv)
{
    std::string app, base, out, rename;
    int count = 1;
    bool own = false;
    bool dataChanged = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (arg == "--app") {
            app = next();
        } else if (arg == "--base") {
            base = next();
        } else if (arg == "--out") {
            out = next();
        } else if (arg == "--count") {
            count = std::stoi(next());
        } else if (arg == "--own-name") {
            own = true;
        } else if (arg == "--rename") {
            rename = next();
        } else if (arg == "--data-changed") {
            dataChanged = true;
        }
    }
    const auto target = VexoSuiteApps::fromRawValue(app);
    if (!target || base.empty() || out.empty()) {
        std::fprintf(stderr, "usage: vexo-suite-peer --app NAME --base DIR --out FILE [options]\n");
        return 2;
    }
    std::signal(SIGTERM, [](int) { terminated = 1; });
    if (!rename.empty()) {
        ::prctl(PR_SET_NAME, rename.c_str());
    }
    if (own && !ownName(VexoSuiteApps::bundleIdentifier(*target))) {
        std::fprintf(stderr, "vexo-suite-peer: could not own the bus name\n");
        return 1;
    }
    auto executor = std::make_shared<VexoThreadExecutor>();
    VexoSuiteCommandBus bus(base, executor);
    auto listening = bus.startListening(*target, [&](const VexoSuiteCommandEnvelope& envelope) {
        vexo::json::Value line{{"id", envelope.id},
                               {"kind", VexoSuiteCommandKinds::rawValue(envelope.kind)},
                               {"source", VexoSuiteApps::rawValue(envelope.sourceApp)},
                               {"payload", envelope.payload.value_or("")}};
        append(out, vexo::json::compact(line));
        ++handled;
    });
    std::unique_ptr<VexoSuiteObserverToken> observing;
    if (dataChanged) {
        observing = bus.observeDataChanged(*target, [&] {
            append(out, "datachanged");
            ++handled;
        });
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!terminated && handled.load() < count) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The kit's threads run until the process ends; leave without tearing them down.
    std::fflush(nullptr);
    ::_exit(0);
}
