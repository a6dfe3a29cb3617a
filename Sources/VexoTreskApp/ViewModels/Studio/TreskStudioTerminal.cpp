// The drawer's one-line shell, opening network server addresses, and files dropped on the Trash.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <sys/stat.h>

#include <exception>
#include <stop_token>

#include <fmt/format.h>

#include "VexoKit/Platform/LoginShell.h"
#include "VexoKit/Platform/NetworkMount.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoProcessRunner.h"
#include "VexoTreskApp/ViewModels/Studio/DroppedURLCollector.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace vexo::viewmodel {

namespace {

struct ShellOutcome {
    std::string output;
    std::int32_t exitCode = 0;
};

// Length of the line break that ends `text` (LF, CR, VT, FF, NEL, LS, PS), or 0.
std::size_t lineBreakAtEnd(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    const char last = text.back();
    if (last == '\n' || last == '\r' || last == '\v' || last == '\f') {
        return 1;
    }
    if (text.ends_with("\xC2\x85")) {
        return 2;
    }
    if (text.ends_with("\xE2\x80\xA8") || text.ends_with("\xE2\x80\xA9")) {
        return 3;
    }
    return 0;
}

std::size_t lineBreakAtStart(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    const char first = text.front();
    if (first == '\n' || first == '\r' || first == '\v' || first == '\f') {
        return 1;
    }
    if (text.starts_with("\xC2\x85")) {
        return 2;
    }
    if (text.starts_with("\xE2\x80\xA8") || text.starts_with("\xE2\x80\xA9")) {
        return 3;
    }
    return 0;
}

// Line breaks only: a command's leading blanks are part of its output.
std::string trimmingLineBreaks(std::string_view text)
{
    while (const std::size_t length = lineBreakAtStart(text)) {
        text.remove_prefix(length);
    }
    while (const std::size_t length = lineBreakAtEnd(text)) {
        text.remove_suffix(length);
    }
    return std::string(text);
}

ShellOutcome logOutput(const VexoProcessResult& result)
{
    const std::string out = trimmingLineBreaks(result.stdoutString());
    const std::string err = trimmingLineBreaks(result.stderrString());
    std::string joined = out;
    if (!err.empty()) {
        joined += joined.empty() ? err : "\n" + err;
    }
    joined = vexo::utf8::characterPrefix(joined, TreskStudioViewModel::kTerminalOutputCharacters);
    return {joined.empty() ? std::string("(ok)") : std::move(joined), result.exitCode};
}

ShellOutcome runShellCommand(const std::string& command, const std::string& folder,
                             const std::shared_ptr<VexoProcessCancellation>& cancellation, const std::string& goneText)
{
    // Without its working folder the shell cannot start, and the runner's words would blame the shell.
    if (struct stat info{}; ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return {goneText, 1};
    }
    try {
        // Read here, not on the main thread: the passwd lookup may ask a directory service.
        const std::string shell = vexo::loginshell::forCurrentUser();
        return logOutput(
            VexoProcessRunner::runCapturingHead(shell, {"-lc", command}, folder, std::nullopt, cancellation));
    } catch (const VexoProcessError& error) {
        return {error.description(), 1};
    } catch (const std::exception& error) {
        return {error.what(), 1};
    }
}

bool isFolderFollowingLinks(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

void TreskStudioViewModel::runEmbeddedTerminalCommand()
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::string command = vexo::utf8::trimmed(*terminalInput);
    if (command.empty()) {
        return;
    }
    const std::string folder = activePane().currentLocalDirectory().value_or(vexo::paths::homeDirectory());
    terminalInput = std::string();
    if (command == "clear") {
        terminalHistory = std::vector<TerminalLogLine>();
        return;
    }
    if (command.starts_with("cd ")) {
        changeDirectoryInTerminal(command, folder);
        return;
    }

    const std::uint64_t number = ++terminalCommandCounter_;
    auto cancellation = std::make_shared<VexoProcessCancellation>();
    runningTerminalCommands_[number] = cancellation;
    isRunningTerminalCommand = true;
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [command, folder, cancellation,
         gone = text("The folder " + folder + " is gone: it was moved or deleted. Run cd to go elsewhere.",
                     folder + " klasörü artık yok: taşındı ya da silindi. Başka yere gitmek için cd kullanın.")](
            std::stop_token stop) {
            // Lanes shutting down at quit stop the command like the Stop button.
            const std::stop_callback stopping(stop, [cancellation] { cancellation->cancel(); });
            return runShellCommand(command, folder, cancellation, gone);
        },
        [this, number, command, folder](ShellOutcome outcome) {
            runningTerminalCommands_.erase(number);
            // Counted, so the end of one of two overlapping commands does not hide the other.
            isRunningTerminalCommand = !runningTerminalCommands_.empty();
            appendTerminalLine(command, folder, outcome.output, outcome.exitCode, true);
            // The pane active now, which need not be the one the command ran in.
            activePane().reload();
        });
}

void TreskStudioViewModel::stopEmbeddedTerminalCommands()
{
    VEXO_ASSERT_MAIN_THREAD();
    // Each run ends with the runner's cancellation and logs its line as usual.
    for (const auto& [number, cancellation] : runningTerminalCommands_) {
        cancellation->cancel();
    }
}

void TreskStudioViewModel::changeDirectoryInTerminal(const std::string& command, const std::string& folder)
{
    const std::string argument = vexo::utf8::trimmed(std::string_view(command).substr(3));
    const std::string target = argument.starts_with('/') || argument.starts_with('~')
        ? vexo::standardpath::standardizedExpandingTilde(argument)
        : vexo::standardpath::standardized(folder + "/" + argument);
    // Looked up off the main thread, like every path the user types.
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [target](std::stop_token) { return isFolderFollowingLinks(target); },
        [this, command, folder, argument, target](bool exists) {
            // Built-ins never shorten the log.
            if (!exists) {
                appendTerminalLine(command, folder, "cd: no such directory: " + argument, 1, false);
                return;
            }
            activePane().navigate(VirtualLocation::local(target), true);
            recordRecentPath(target);
            publishLiveTile();
            appendTerminalLine(command, folder, "→ " + target, 0, false);
        });
}

void TreskStudioViewModel::appendTerminalLine(const std::string& command, const std::string& folder,
                                              const std::string& output, std::int32_t exitCode, bool shortenLog)
{
    terminalHistory.modify([&](std::vector<TerminalLogLine>& lines) {
        lines.push_back(
            TerminalLogLine{vexo::uuid::make(), command, folder, output, exitCode, runtime_.executor->currentDate()});
        // One line at most: after built-ins the log may stay above the bound.
        if (shortenLog && lines.size() > kMaxTerminalLines) {
            lines.erase(lines.begin());
        }
    });
}

std::optional<std::string> TreskStudioViewModel::connectToNetworkServer(const std::string& address)
{
    VEXO_ASSERT_MAIN_THREAD();
    std::optional<std::string> normalized = QuickTextEditorEngine::normalizedServerURL(address);
    if (!normalized) {
        return text("Enter a valid smb://, nfs://, afp://, or sftp:// address.",
                    "Geçerli bir smb://, nfs://, afp:// veya sftp:// adresi girin.");
    }
    // What reads as a password in front of an "@" past the host would be shown, kept and handed on as part
    // of the path: refused before any of that happens.
    if (vexo::mounts::hasPasswordPastAuthority(*normalized)) {
        vexo::mounts::wipe(*normalized);
        return text("The address holds a password with \"/\", \"?\", \"#\" or \"@\" in it. Write these as "
                    "%2F, %3F, %23 and %40, or leave the password out to be asked for it.",
                    "Adresteki parolada \"/\", \"?\", \"#\" veya \"@\" var. Bunları %2F, %3F, %23 ve %40 "
                    "olarak yazın ya da parolayı adrese yazmayıp sorulduğunda girin.");
    }
    // The password stays out of the list, the toast (and so the log), the opener's arguments and the URI
    // the volume service sees; it only answers the service's first question.
    const std::string shown = vexo::mounts::withoutPassword(*normalized);
    recentServerURLs.modify([&shown](std::vector<std::string>& addresses) {
        std::erase(addresses, shown);
        addresses.insert(addresses.begin(), shown);
        if (addresses.size() > kMaxRecentServers) {
            addresses.resize(kMaxRecentServers);
        }
    });
    if (const std::optional<std::string> uri = vexo::mounts::gioMountURI(*normalized)) {
        std::string password = vexo::mounts::passwordIn(*normalized);
        runtime_.ports.networkMount->mount(
            *uri, std::move(password), [this, alive = lifetime_.weak(), shown](vexo::mounts::MountResult result) {
                // Mounted or already there: the connecting toast said it all; a cancel needs no word.
                if (alive.expired() || result.outcome != vexo::mounts::MountOutcome::failed) {
                    return;
                }
                showToast(text("Could not connect to " + shown + ": " + result.message,
                               shown + " bağlantısı kurulamadı: " + result.message),
                          true);
            });
        vexo::mounts::wipe(password);
    } else {
        // Web addresses go to the desktop's handler.
        runtime_.ports.workspace->openURL(shown);
    }
    vexo::mounts::wipe(*normalized);
    showToast(text("Connecting to " + shown + "…", shown + " bağlantısı açılıyor…"), false);
    return std::nullopt;
}

bool TreskStudioViewModel::handleDroppedProvidersToTrash(const DropItemProviders& providers)
{
    VEXO_ASSERT_MAIN_THREAD();
    // File URLs only: a web link whose path happens to name a local file must not trash that file.
    return vexo::viewmodel::collectDroppedFileURLs(
        providers, runtime_.executor, [this, alive = lifetime_.weak()](std::vector<std::string> urls) {
            if (alive.expired() || urls.empty()) {
                return;
            }
            // No confirmation: the move can be undone.
            trashAndRecord(urls, false, [this](std::size_t moved) {
                showToast(text(fmt::format("Moved {} dropped item(s) to Trash", moved),
                               fmt::format("Bırakılan {} öğe Çöp'e taşındı", moved)),
                          false);
            });
        });
}

} // namespace vexo::viewmodel
