// Running a sibling application's command-line tool for a suite command: finding the tool, turning an
// envelope into its arguments, running it under a time-out and summarising what it printed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoKit/System/VexoSuiteCommand.h"

// The tool to run and its arguments (without the program name).
struct VexoSuiteCLIInvocation {
    VexoSuiteApp targetApp = VexoSuiteApp::vexoTresk;
    std::vector<std::string> arguments;

    friend bool operator==(const VexoSuiteCLIInvocation&, const VexoSuiteCLIInvocation&) = default;
};

// How a command was delivered.
struct VexoSuiteCommandTransport {
    enum class Kind { cli, liveDaemonSilentIPC, guiLaunch, unavailable };
    Kind kind = Kind::unavailable;
    std::string binaryName; // for cli: the file name of the executable that ran

    static VexoSuiteCommandTransport cli(std::string binaryName) { return {Kind::cli, std::move(binaryName)}; }
    static VexoSuiteCommandTransport liveDaemonSilentIPC() { return {Kind::liveDaemonSilentIPC, {}}; }
    static VexoSuiteCommandTransport guiLaunch() { return {Kind::guiLaunch, {}}; }
    static VexoSuiteCommandTransport unavailable() { return {Kind::unavailable, {}}; }

    friend bool operator==(const VexoSuiteCommandTransport&, const VexoSuiteCommandTransport&) = default;
};

// The outcome of a delivered command. The kit's own exit codes: -1 (tool not started or stopped by the
// time-out), 1 (delivery failed), 2 (invalid target process id), 127 (nothing to deliver with).
struct VexoSuiteCommandResult {
    bool succeeded = false;
    std::int32_t exitCode = 0;
    std::string stdoutText; // trimmed
    std::string stderrText; // trimmed, or a technical English message
    VexoSuiteCommandTransport transport;
    std::string summary; // one line for the user

    friend bool operator==(const VexoSuiteCommandResult&, const VexoSuiteCommandResult&) = default;
};

namespace VexoSuiteApps {

// Tool names in the order they are tried: "<name>-cli", then "<name>" (two applications differ).
std::vector<std::string> cliBinaryNames(VexoSuiteApp app);
// The first executable regular file among: each extra folder; the installed desktop entry's program folder,
// "<prefix>/libexec/<name>" and "<prefix>/share/<name>/bin"; "$HOME/.local/bin" (folders outer, names
// inner); then VexoBinaryLocator per name. Searched anew on every call.
std::optional<std::string> cliExecutableURL(VexoSuiteApp app, const std::vector<std::string>& extraSearchDirectories = {});
bool isCLIAvailable(VexoSuiteApp app);

} // namespace VexoSuiteApps

namespace VexoSuiteCLIBridge {

// Standard output kept of a sibling's tool (outside input); the rest is read and dropped.
inline constexpr std::size_t kMaxToolStdout = 16u * 1024u * 1024u;

// The tool and arguments for the envelope; nothing for kinds without a command-line form, or when a required
// value is missing. Envelope values that start with "-" or hold a NUL byte count as missing: they would
// otherwise become options of the sibling's tool.
std::optional<VexoSuiteCLIInvocation> invocation(const VexoSuiteCommandEnvelope& envelope);

// Blocking (call from a worker thread). Nothing when the kind has no invocation or no tool is found.
std::optional<VexoSuiteCommandResult> runCLI(const VexoSuiteCommandEnvelope& envelope,
                                             const std::vector<std::string>& extraSearchDirectories,
                                             double timeoutSeconds);
// Blocking. The 127 result when the app's tool is not found.
VexoSuiteCommandResult runRawCLI(VexoSuiteApp app, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& extraSearchDirectories, double timeoutSeconds);
// Blocking. After max(timeout, 1) s the tool's process group is asked to end, and killed after the process
// runner's grace period; the call returns once it is gone.
VexoSuiteCommandResult runExecutable(const std::string& executable, const std::vector<std::string>& arguments,
                                     double timeoutSeconds);

// One line for the user from a tool's output.
std::string extractSummary(const std::string& stdoutText, const std::string& stderrText,
                           const std::string& binaryName, std::int32_t exitCode);

// "on", "off" or "toggle".
std::string normalizeToggleAction(const std::optional<std::string>& value);
// The file path and the query text of a query kind, from a JSON payload, "path::sql", or the target name and
// the payload; nothing when no rule yields two non-empty texts.
std::optional<std::pair<std::string, std::string>> parsePathAndSQL(const std::optional<std::string>& payload,
                                                                   const std::optional<std::string>& targetName);

// "com.vexora.suite.datachanged." and the app's raw value in lower case.
std::string dataChangedNotificationName(VexoSuiteApp app);
// Posts it on the distributed notification centre (no object); nothing happens without a session bus.
void postDataChanged(VexoSuiteApp app);

} // namespace VexoSuiteCLIBridge
