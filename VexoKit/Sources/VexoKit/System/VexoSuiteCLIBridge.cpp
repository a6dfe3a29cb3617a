/*
 * Turns a suite command envelope into a command line for the sibling app's own CLI tool, finds
 * that tool on disk, runs it under a time-out and condenses its output into a one-line summary.
 * mapArguments picks the verb and arguments from the envelope's kind, payload, target name and
 * PID, and carrierOf picks the app from the kind's name. cliExecutableURL then searches extra
 * folders, folders near the app's desktop-entry program, ~/.local/bin and finally
 * VexoBinaryLocator. runExecutable owns the run: a Watchdog thread cancels it once the time-out
 * passes, and each outcome, a thrown error included, comes back as a VexoSuiteCommandResult.
 */
#include "VexoKit/System/VexoSuiteCLIBridge.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include <fmt/format.h>
#include <gio/gio.h>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/DistributedNotificationCenter.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoBinaryLocator.h"
#include "VexoKit/System/VexoProcessRunner.h"

namespace {

using Kind = VexoSuiteCommandKind;
using Args = std::vector<std::string>;
using Text = std::optional<std::string>;

// stat follows symbolic links, so a link to an executable qualifies; directories and files this
// process may not execute do not.
bool isExecutableFile(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// "/usr/bin/tool" gives "/usr/bin", "/tool" gives "/", and a bare "tool" gives an empty string,
// which cliExecutableURL skips as a folder.
std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The program a desktop entry runs: TryExec, else the first word of Exec; a bare name through PATH.
std::optional<std::string> desktopEntryProgram(const std::string& entryPath)
{
    GKeyFile* file = g_key_file_new();
    std::optional<std::string> program;
    if (g_key_file_load_from_file(file, entryPath.c_str(), G_KEY_FILE_NONE, nullptr)) {
        gchar* tryExec = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, nullptr);
        if (tryExec != nullptr && tryExec[0] != '\0') {
            program = tryExec;
        } else if (gchar* exec = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC,
                                                       nullptr)) {
            gchar** argv = nullptr;
            // Exec is split with shell quoting rules, so a quoted path with spaces stays one word;
            // only that first word is kept.
            if (g_shell_parse_argv(exec, nullptr, &argv, nullptr) && argv[0] != nullptr) {
                program = argv[0];
            }
            g_strfreev(argv);
            g_free(exec);
        }
        g_free(tryExec);
    }
    g_key_file_free(file);
    // A bare name is resolved against VexoBinaryLocator's search-path folders. When no folder
    // holds an executable of that name, the result becomes nullopt rather than the bare name.
    if (program && program->find('/') == std::string::npos) {
        std::optional<std::string> resolved;
        for (const auto& folder : VexoBinaryLocator::searchPathDirectories()) {
            const std::string candidate = vexo::paths::join(folder, *program);
            if (isExecutableFile(candidate)) {
                resolved = candidate;
                break;
            }
        }
        program = resolved;
    }
    return program;
}

// An envelope value as the command line may carry it: trimmed, non-empty, and never read as an option.
Text argumentValue(const Text& value)
{
    // e.g. "  photos  " gives "photos", while "", "   ", "--all" and " -x" give nullopt, so a
    // payload can never turn into an option of the tool.
    if (!value) {
        return std::nullopt;
    }
    std::string text = vexo::utf8::trimmed(*value);
    if (text.empty() || text.front() == '-' || text.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return text;
}

// A path as the command line may carry it: byte for byte, since "photos " and "photos" are two folders;
// non-empty, never read as an option, without a NUL.
Text pathValue(const Text& value)
{
    // Unlike argumentValue, nothing is trimmed here, so leading and trailing spaces stay part of
    // the path; a '-' as the very first byte still rejects it.
    if (!value || value->empty() || value->front() == '-' || value->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return value;
}

Text either(const Text& first, const Text& second) { return first ? first : second; }

Args concat(Args head, const Args& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

std::optional<Args> mapArguments(const VexoSuiteCommandEnvelope& envelope)
{
    const Text p = argumentValue(envelope.payload);
    const Text n = argumentValue(envelope.targetName);
    const Text path = pathValue(envelope.payload);
    const auto pid = envelope.targetPID;
    // PIDs 0 and 1 and negative PIDs are never sent to a tool: askerelFreezePID then gives
    // nullopt, while carnithProcessTree falls back to a name.
    const bool pidUsable = pid && *pid >= 2;
    // required drops the whole command when its value is missing. optionalValue just leaves the
    // value out, so "run" with no name becomes ["run", "--json"].
    const auto required = [](const Text& value, const Args& before, const Args& after) -> std::optional<Args> {
        if (!value) {
            return std::nullopt;
        }
        return concat(concat(before, {*value}), after);
    };
    const auto optionalValue = [](const Text& value, const Args& before, const Args& after) {
        return value ? concat(concat(before, {*value}), after) : concat(before, after);
    };
    // The payload's word is normalized, so "Enabled" sends ["shield", "on", "--json"] and a
    // missing payload sends "toggle".
    const auto toggle = [&](const char* verb) {
        return Args{verb, VexoSuiteCLIBridge::normalizeToggleAction(p), "--json"};
    };
    // The parsed parts are checked again with argumentValue, so a path or SQL text starting with
    // '-' drops the command; the parsed text itself is what gets sent.
    const auto pathAndSQL = [&](const char* verb) -> std::optional<Args> {
        auto parsed = VexoSuiteCLIBridge::parsePathAndSQL(p, n);
        if (!parsed || !argumentValue(parsed->first) || !argumentValue(parsed->second)) {
            return std::nullopt;
        }
        return Args{verb, parsed->first, parsed->second, "--json"};
    };

    // For each kind, the order of the fields in either() decides which one wins when both are set.
    // Kinds not listed here give nullopt, which invocation and runCLI pass on as having no CLI
    // route.
    switch (envelope.kind) {
    case Kind::askerelSmartOffload: return Args{"offload", "--mode", "gentle", "--json"};
    case Kind::askerelBalancedOffload: return Args{"offload", "--mode", "balanced", "--json"};
    case Kind::askerelThawAll: return Args{"thaw", "--all", "--json"};
    case Kind::askerelFreezePID:
        if (!pidUsable) {
            return std::nullopt;
        }
        return n ? Args{"freeze", std::to_string(*pid), "--json", "--name", *n}
                 : Args{"freeze", std::to_string(*pid), "--json"};
    case Kind::carnithAllFrozen: return Args{"kill-frozen", "--json"};
    // With targetPID 812 this gives ["kill-tree", "812", "--json"]; with PID 1 or no PID it falls
    // back to the target name, then to the payload.
    case Kind::carnithProcessTree:
        if (pidUsable) {
            return Args{"kill-tree", std::to_string(*pid), "--json"};
        }
        return required(either(n, p), {"kill-tree"}, {"--json"});
    case Kind::dravelToggleTopUp: return toggle("topup");
    case Kind::nivrelNewIdentity: return Args{"newnym", "--json"};
    case Kind::lorminToggleShield: return toggle("shield");
    case Kind::lorminSwitchProfile: return required(either(p, n), {"profile"}, {"--json"});
    case Kind::ostinRunWorkflow: return optionalValue(either(n, p), {"run"}, {"--json"});
    case Kind::norrelQuickSearch: return required(either(p, n), {"search"}, {"--limit", "25", "--json"});
    // A missing or unusable payload saves from the clipboard instead; the target name is sent as a
    // title only alongside a payload.
    case Kind::pellinSaveURL:
        if (!p) {
            return Args{"save", "--clipboard", "--json"};
        }
        return n ? Args{"save", *p, "--json", "--title", *n} : Args{"save", *p, "--json"};
    case Kind::albrinAskPrompt: return required(p, {"ask"}, {"--json"});
    // Uses the untrimmed path form, so a folder name with trailing spaces reaches the tool
    // unchanged.
    case Kind::albrinIndexFolder: return required(path, {"index"}, {"--json"});
    case Kind::sarvinRunQuery: return pathAndSQL("query");
    case Kind::tesselParkFolder: return required(path, {"park"}, {});
    // The payload goes through argumentValue but not through normalizeToggleAction; without one
    // the tool gets "all".
    case Kind::tesselToggleTLS: return Args{"secure", p.value_or("all")};
    case Kind::vandrelRefresh: return Args{"status", "--json"};
    case Kind::vandrelStartAll: return Args{"start-all", "--json"};
    case Kind::vandrelStopAll: return Args{"stop-all", "--json"};
    case Kind::vandrelPruneDangling: return Args{"prune", "--json"};
    case Kind::xentrelRefresh: return optionalValue(either(p, n), {"refresh"}, {"--json"});
    case Kind::xentrelGenerateAICommit: return optionalValue(either(p, n), {"ai-commit"}, {"--json"});
    case Kind::warvelRefreshDrives: return Args{"list", "--json"};
    case Kind::warvelEjectAllExternal: return Args{"eject-all", "--json"};
    case Kind::corvinRunSQL: return pathAndSQL("sql");
    case Kind::yostelToggleLockdown: return toggle("lockdown");
    case Kind::yostelSetMode: return required(either(p, n), {"mode"}, {"--json"});
    case Kind::yostelSwitchProfile: return required(either(p, n), {"profile"}, {"--json"});
    case Kind::yostelBlockProcess: return required(either(n, p), {"block"}, {"--json"});
    case Kind::zarvinRefresh: return Args{"list", "--json"};
    case Kind::zarvinStartMachine: return required(either(n, p), {"start"}, {"--headless"});
    case Kind::zarvinStopMachine: return required(either(n, p), {"stop"}, {});
    // With both fields set, the target name and the payload are passed in that order; with only
    // one set, that one is passed alone.
    case Kind::zarvinCreateSnapshot:
        if (n && p) {
            return Args{"snapshot", *n, *p};
        }
        return required(either(n, p), {"snapshot"}, {});
    case Kind::wistrelQuickUpscale: return required(either(p, n), {"upscale"}, {"--scale", "2", "--json"});
    case Kind::wistrelRemoveBackground: return required(either(p, n), {"remove-bg"}, {"--json"});
    case Kind::abbrelScanDevices: return Args{"scan", "--json"};
    case Kind::abbrelStartBackup: return optionalValue(either(p, n), {"backup"}, {"--json"});
    case Kind::abbrelExportMessages: return optionalValue(either(p, n), {"export-messages"}, {"--json"});
    case Kind::bostrelScanSnapshots: return Args{"snapshots", path.value_or("/"), "--json"};
    case Kind::dorrinSwitchTopology: return required(p, {"mode"}, {"--json"});
    case Kind::dorrinToggleKillSwitch: return toggle("killswitch");
    case Kind::dorrinImportURI: return required(p, {"import"}, {"--json"});
    case Kind::estrelRunAll: return Args{"run", "--all"};
    // When neither field is usable this falls back to the same arguments as estrelRunAll.
    case Kind::estrelRunPlan: return either(p, n) ? Args{"run", *either(p, n)} : Args{"run", "--all"};
    case Kind::tulvarToggleShield: return toggle("shield");
    case Kind::tulvarSyncProjectRules: return Args{"sync-rules", "--json"};
    case Kind::urvinCompleteTask: return required(p, {"done"}, {});
    case Kind::urvinRefreshFromFocus: return Args{"status", "--json"};
    default: return std::nullopt;
    }
}

// The sibling that carries out a kind: the stem of its case name.
VexoSuiteApp carrierOf(VexoSuiteCommandKind kind)
{
    // A kind's raw value is matched against each app's stem in lower case followed by a capital
    // letter: "carnithAllFrozen" has stem "carnith" and next character 'A', so it maps to
    // vexoCarnith. The capital-letter check keeps a stem from matching a kind whose name merely
    // starts with those letters. Apps are tried in allCases order, and a kind that matches none is
    // carried by vexoTresk.
    const std::string raw = VexoSuiteCommandKinds::rawValue(kind);
    for (const VexoSuiteApp app : VexoSuiteApps::allCases()) {
        // substr(4) drops the first four characters, the "Vexo" that every raw value in the table
        // starts with.
        const std::string stem = vexo::pathtext::asciiLowercased(VexoSuiteApps::rawValue(app).substr(4)); // without "Vexo"
        if (raw.size() > stem.size() && raw.compare(0, stem.size(), stem) == 0 && raw[stem.size()] >= 'A'
            && raw[stem.size()] <= 'Z') {
            return app;
        }
    }
    return VexoSuiteApp::vexoTresk;
}

std::string fileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The length of the line break at `i` (LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR), else 0.
size_t lineBreakAt(std::string_view text, size_t i)
{
    // Reading past the end yields 0, which matches no break byte, so a multibyte sequence cut off
    // at the end is never read out of range.
    const auto byte = [&](size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u; };
    const unsigned c = byte(i);
    if (c == '\n' || c == '\v' || c == '\f' || c == '\r') {
        return 1;
    }
    if (c == 0xC2 && byte(i + 1) == 0x85) {
        return 2;
    }
    if (c == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) {
        return 3;
    }
    return 0;
}

// The first line that holds more than spaces and tabs, trimmed; scanned lazily, as tool output can be long.
std::optional<std::string> firstMeaningfulLine(std::string_view text)
{
    size_t lineStart = 0;
    // The extra pass at i == size() acts as a final break, so the last line, which has no break
    // after it, is still examined. CR LF counts as two breaks with an empty line between them, and
    // the blank test skips that line. Example: "  \n\t\r\n ok done \n" yields "ok done".
    for (size_t i = 0; i <= text.size();) {
        const size_t breakLength = i < text.size() ? lineBreakAt(text, i) : 1;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        const std::string_view piece = text.substr(lineStart, i - lineStart);
        if (piece.find_first_not_of(" \t") != std::string_view::npos) {
            // If trimming leaves nothing, the scan goes on with the next line.
            std::string line = vexo::utf8::trimmed(piece);
            if (!line.empty()) {
                return line;
            }
        }
        i += breakLength;
        lineStart = i;
    }
    return std::nullopt;
}

// Stops a run after its time-out unless the run ends first.
class Watchdog {
public:
    // The thread starts in the constructor. Members are initialized in declaration order, so with
    // thread_ declared last the mutex, the condition variable and the flag exist before the thread
    // touches them. The predicate wait returns early once finished_ is set, survives spurious
    // wake-ups, and cancels only when the full time-out passes first.
    Watchdog(std::shared_ptr<VexoProcessCancellation> cancellation, std::chrono::duration<double> timeout)
        : thread_([this, cancellation = std::move(cancellation), timeout] {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, timeout, [this] { return finished_; })) {
                cancellation->cancel();
            }
        })
    {
    }
    // Blocks until the thread has exited, so no timer thread outlives this object. finished_ is
    // set under the lock before notifying, so the thread cannot miss the wake-up.
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // Copying is deleted, and with it the implicit move, because the thread holds this instance's
    // address.
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::thread thread_;
};

} // namespace

namespace VexoSuiteApps {

// In each folder, earlier names are tried first. For most apps the list is "<lowercase raw>-cli"
// then "<lowercase raw>", e.g. "vexotresk-cli" then "vexotresk"; two apps have their own lists.
std::vector<std::string> cliBinaryNames(VexoSuiteApp app)
{
    if (app == VexoSuiteApp::vexoZarvin) {
        return {"vexozarvin", "vexozarvin-cli"};
    }
    if (app == VexoSuiteApp::vexoOskarel) {
        return {"vexoosk", "vexooskarel-cli", "vexooskarel"};
    }
    const std::string name = vexo::pathtext::asciiLowercased(rawValue(app));
    return {name + "-cli", name};
}

// Folders are searched in this order: the caller's extra folders; then, when the desktop entry's
// program can be found, that program's folder, "<prefix>/libexec/<name>" and
// "<prefix>/share/<name>/bin", where prefix is the folder above the program's folder; then
// ~/.local/bin. Within each folder every binary name is tried before moving on, and
// VexoBinaryLocator is asked per name only after all folders fail. Example: program
// "/opt/vexotresk/bin/vexotresk" adds "/opt/vexotresk/bin", "/opt/vexotresk/libexec/vexotresk" and
// "/opt/vexotresk/share/vexotresk/bin".
std::optional<std::string> cliExecutableURL(VexoSuiteApp app, const std::vector<std::string>& extraSearchDirectories)
{
    const auto names = cliBinaryNames(app);
    std::vector<std::string> folders = extraSearchDirectories;
    if (const auto entry = installedURL(app)) {
        if (const auto program = desktopEntryProgram(*entry)) {
            const std::string programFolder = parentOf(*program);
            const std::string prefix = parentOf(programFolder);
            const std::string name = vexo::pathtext::asciiLowercased(rawValue(app));
            folders.push_back(programFolder);
            folders.push_back(vexo::paths::join(prefix, "libexec/" + name));
            folders.push_back(vexo::paths::join(prefix, "share/" + name + "/bin"));
        }
    }
    folders.push_back(vexo::paths::join(vexo::paths::homeDirectory(), ".local/bin"));
    for (const auto& folder : folders) {
        // Empty folders, such as an empty extra directory or a program folder that came out empty,
        // are skipped, so no candidate is built from an empty folder.
        if (folder.empty()) {
            continue;
        }
        for (const auto& name : names) {
            const std::string candidate = vexo::paths::join(folder, name);
            if (isExecutableFile(candidate)) {
                return candidate;
            }
        }
    }
    for (const auto& name : names) {
        if (auto found = VexoBinaryLocator::locate(name, vexo::Bundle::main(), {})) {
            return found;
        }
    }
    return std::nullopt;
}

// Runs the full search on each call, desktop entry lookup included.
bool isCLIAvailable(VexoSuiteApp app) { return cliExecutableURL(app, {}).has_value(); }

} // namespace VexoSuiteApps

namespace VexoSuiteCLIBridge {

std::string normalizeToggleAction(const std::optional<std::string>& value)
{
    // Only an exact word counts after trimming and case folding: "  TRUE " gives "on" and "0"
    // gives "off". Anything else, and a missing or empty value, gives "toggle".
    const Text cleaned = value ? Text(vexo::utf8::trimmed(*value)) : std::nullopt;
    if (!cleaned || cleaned->empty()) {
        return "toggle";
    }
    const std::string word = vexo::pathtext::asciiLowercased(*cleaned);
    for (const char* on : {"on", "enable", "enabled", "true", "1"}) {
        if (word == on) {
            return "on";
        }
    }
    for (const char* off : {"off", "disable", "disabled", "false", "0"}) {
        if (word == off) {
            return "off";
        }
    }
    return "toggle";
}

std::optional<std::pair<std::string, std::string>> parsePathAndSQL(const std::optional<std::string>& payload,
                                                                   const std::optional<std::string>& targetName)
{
    // Both inputs are trimmed and an empty one becomes nullopt, so p->front() below always reads a
    // non-empty string.
    const auto cut = [](const Text& value) -> Text {
        if (!value) {
            return std::nullopt;
        }
        std::string text = vexo::utf8::trimmed(*value);
        return text.empty() ? Text() : Text(std::move(text));
    };
    const Text p = cut(payload);
    const Text n = cut(targetName);
    // Both parts are trimmed again, since each form can leave spaces at the cut; an empty part
    // rejects that form.
    const auto accept = [](std::string path, std::string sql) -> std::optional<std::pair<std::string, std::string>> {
        path = vexo::utf8::trimmed(path);
        sql = vexo::utf8::trimmed(sql);
        if (path.empty() || sql.empty()) {
            return std::nullopt;
        }
        return std::pair{std::move(path), std::move(sql)};
    };
    // Three forms are tried in order, each falling through to the next when it yields an empty
    // part. The first is a JSON object with "path" or "file" and "sql" or "query". The second is
    // "path::sql" split at the first "::". The third is the target name as path with the whole
    // payload as SQL. Nesting deeper than 64 skips the JSON form without parsing.
    if (p && p->front() == '{' && !vexo::json::nestingDepthExceeds(*p, 64)) {
        if (const auto object = vexo::json::tryParse(*p); object && object->is_object()) {
            const auto stringUnder = [&](const char* first, const char* second) -> std::string {
                // The first key is used only when it holds a string; otherwise the second is
                // tried, and if neither holds one the result is an empty string.
                for (const char* key : {first, second}) {
                    const auto it = object->find(key);
                    if (it != object->end() && it->is_string()) {
                        return it->get<std::string>();
                    }
                }
                return {};
            };
            if (auto result = accept(stringUnder("path", "file"), stringUnder("sql", "query"))) {
                return result;
            }
        }
    }
    if (p) {
        // e.g. "/data/app.db :: SELECT 1" gives ("/data/app.db", "SELECT 1").
        if (const auto separator = p->find("::"); separator != std::string::npos) {
            if (auto result = accept(p->substr(0, separator), p->substr(separator + 2))) {
                return result;
            }
        }
    }
    if (n && p) {
        return accept(*n, *p);
    }
    return std::nullopt;
}

std::optional<VexoSuiteCLIInvocation> invocation(const VexoSuiteCommandEnvelope& envelope)
{
    // An unsupported kind and a missing required value both give nullopt here; the carrier app is
    // picked only once arguments exist.
    auto arguments = mapArguments(envelope);
    if (!arguments) {
        return std::nullopt;
    }
    return VexoSuiteCLIInvocation{carrierOf(envelope.kind), std::move(*arguments)};
}

std::string extractSummary(const std::string& stdoutText, const std::string& stderrText,
                           const std::string& binaryName, std::int32_t exitCode)
{
    constexpr int kMaxNesting = 256;
    // Nesting deeper than 256 skips JSON parsing entirely and goes straight to the line-based
    // summary.
    if (!vexo::json::nestingDepthExceeds(stdoutText, kMaxNesting)) {
        if (const auto parsed = vexo::json::tryParse(stdoutText)) {
            if (parsed->is_object()) {
                // Keys are checked in this order and an empty string is passed over, so
                // {"summary":"","message":"done"} gives "done". An object with none of these keys
                // falls through to the first line of output.
                for (const char* key : {"summary", "message", "error"}) {
                    const auto it = parsed->find(key);
                    if (it != parsed->end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
                        return it->get<std::string>();
                    }
                }
            } else if (parsed->is_array()) {
                // e.g. stdout "[1,2,3]" from "vexotresk-cli" gives "vexotresk-cli: 3 item(s)".
                return fmt::format("{}: {} item(s)", binaryName, parsed->size());
            }
        }
    }
    // stderr is used only for a failed run that wrote to it; otherwise stdout is used.
    const std::string& source = exitCode != 0 && !stderrText.empty() ? stderrText : stdoutText;
    if (auto line = firstMeaningfulLine(source)) {
        return *line;
    }
    // With no meaningful line, exit code 2 gives "<name> exited with code 2.".
    if (exitCode != 0) {
        return fmt::format("{} exited with code {}.", binaryName, exitCode);
    }
    return binaryName + " completed.";
}

VexoSuiteCommandResult runExecutable(const std::string& executable, const std::vector<std::string>& arguments,
                                     double timeoutSeconds)
{
    const std::string binaryName = fileNameOf(executable);
    // Infinite or NaN time-outs and anything under one second become one second: 0.2 gives 1, and
    // 30 stays 30.
    const double seconds = std::isfinite(timeoutSeconds) ? std::max(timeoutSeconds, 1.0) : 1.0;
    auto cancellation = std::make_shared<VexoProcessCancellation>();
    VexoSuiteCommandResult result;
    // Set before the run, so a result built from a thrown error still names the CLI transport.
    result.transport = VexoSuiteCommandTransport::cli(binaryName);
    try {
        VexoProcessResult run;
        {
            // The inner scope ends the watchdog right after run returns, so its destructor stops
            // the timer thread before any output is processed. If the time-out passed first, the
            // shared cancellation has already been triggered.
            Watchdog watchdog(cancellation, std::chrono::duration<double>(seconds));
            run = VexoProcessRunner::run(executable, arguments, std::nullopt, std::nullopt, true, cancellation,
                                         nullptr, kMaxToolStdout);
        }
        // Output is trimmed before it is stored and before the summary is built from it.
        result.stdoutText = vexo::utf8::trimmed(run.stdoutString());
        result.stderrText = vexo::utf8::trimmed(run.stderrString());
        result.exitCode = run.exitCode;
        result.succeeded = run.exitCode == 0;
        result.summary = extractSummary(result.stdoutText, result.stderrText, binaryName, run.exitCode);
    } catch (const VexoProcessError& error) {
        result.exitCode = -1;
        result.stderrText = error.description();
        result.summary = result.stderrText;
    } catch (const std::exception& error) {
        result.exitCode = -1;
        result.stderrText = error.what();
        result.summary = result.stderrText;
    }
    return result;
}

std::optional<VexoSuiteCommandResult> runCLI(const VexoSuiteCommandEnvelope& envelope,
                                             const std::vector<std::string>& extraSearchDirectories,
                                             double timeoutSeconds)
{
    // nullopt means there is no CLI route: either the kind has no mapping or the app's tool cannot
    // be found. A run that fails still returns a result.
    const auto call = invocation(envelope);
    if (!call) {
        return std::nullopt;
    }
    const auto executable = VexoSuiteApps::cliExecutableURL(call->targetApp, extraSearchDirectories);
    if (!executable) {
        return std::nullopt;
    }
    return runExecutable(*executable, call->arguments, timeoutSeconds);
}

VexoSuiteCommandResult runRawCLI(VexoSuiteApp app, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& extraSearchDirectories, double timeoutSeconds)
{
    const auto executable = VexoSuiteApps::cliExecutableURL(app, extraSearchDirectories);
    // Unlike runCLI, a missing tool still gives a result: exit code 127, the unavailable
    // transport, and a summary localized for the current language through vexoText.
    if (!executable) {
        const std::string raw = VexoSuiteApps::rawValue(app);
        VexoSuiteCommandResult result;
        result.exitCode = 127;
        result.stderrText = raw + " CLI binary not found.";
        result.transport = VexoSuiteCommandTransport::unavailable();
        result.summary = vexoText(raw + " CLI is not installed.", raw + " CLI aracı kurulu değil.",
                                  VexoLanguages::current());
        return result;
    }
    return runExecutable(*executable, arguments, timeoutSeconds);
}

std::string dataChangedNotificationName(VexoSuiteApp app)
{
    // For VexoTresk this gives "com.vexora.suite.datachanged.vexotresk".
    return std::string(VexoSuiteApps::kSuitePrefix) + ".suite.datachanged." + vexo::pathtext::asciiLowercased(VexoSuiteApps::rawValue(app));
}

void postDataChanged(VexoSuiteApp app)
{
    // Posts the name that dataChangedNotificationName builds, so a listener must build the same
    // name for the app.
    vexo::DistributedNotificationCenter::shared().post(dataChangedNotificationName(app));
}

} // namespace VexoSuiteCLIBridge
