/*
 * Carries commands between suite apps through one mailbox file per target app, kept in a commands
 * folder that must be owned by the user and not group- or world-writable. A sender writes the
 * envelope atomically into the target's mailbox, replacing any unread command there, and then
 * posts a distributed notification. It may also launch or activate the target, or, for headless
 * kinds, run the sibling's command-line tool instead. A receiver wakes on that notification, on
 * the file's arrival, or on a delayed startup read. It then claims the mailbox by renaming it,
 * reads and deletes it, checks the target and age, and calls its handler on the executor.
 * Listeners and observers hold the shared Core only weakly, so once the bus is gone their pending
 * wake-ups do nothing.
 */
#include "VexoKit/System/VexoSuiteCommandBus.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/DesktopLauncher.h"
#include "VexoKit/Platform/DistributedNotificationCenter.h"
#include "VexoKit/Platform/FileArrivalWatch.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/UntrustedFile.h"
#include "VexoKit/Platform/Uuid.h"

using Style = VexoSuiteCommandExecutionStyle;
using Transport = VexoSuiteCommandTransport;

// Shared by the bus and, weakly, by every listener and observer. Destroying the bus drops the only
// strong reference.
struct VexoSuiteCommandBus::Core {
    std::string commandsDirectory;
    std::shared_ptr<VexoMainExecutor> executor; // nullptr: the program's executor at the time of use

    // Resolved on each call. startListening captures the result once, so a listener keeps the
    // executor that was current when it started.
    std::shared_ptr<VexoMainExecutor> mainExecutor() const
    {
        return executor ? executor : VexoMainExecutor::shared();
    }
};

namespace {

// Claim files a crashed consumer left behind go after this long.
constexpr int kStaleClaimSeconds = 60;

// Owns one descriptor and closes it on destruction; -1 means none. Copying is deleted and no move
// is declared, so a descriptor can never be closed twice and never leaves its scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The commands folder when it can be trusted: a real folder (not a link), ours, writable by nobody else.
// Anyone who could write into it could plant or swap mailboxes.
int openTrustedFolder(const std::string& path)
{
    // O_NOFOLLOW makes opening fail when the path's last component is a symbolic link. O_CLOEXEC
    // keeps the descriptor out of any program this process execs.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info{};
    // The checks run on the opened descriptor rather than the path, and all later work uses *at
    // calls on it, so the folder checked is the folder used. Mode 0700 or 0755 passes; 0775 or
    // 0757 fails.
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A mailbox's bytes: a regular file of ours, not a link, at most kMaxMailboxBytes; nothing otherwise.
std::optional<std::string> readMailbox(int folder, const std::string& name)
{
    return vexo::untrusted::readRegularFileAt(folder, name, VexoSuiteCommandBus::kMaxMailboxBytes, true);
}

// Yields nothing when there are no bytes, the bytes do not decode, the target differs or the
// timestamp is too far off. The age is taken as an absolute value, so a clock ahead of the
// receiver is limited like one behind it.
std::optional<VexoSuiteCommandEnvelope> acceptedEnvelope(const std::optional<std::string>& contents,
                                                         VexoSuiteApp app, vexo::Date now, double maxAgeSeconds)
{
    if (!contents) {
        return std::nullopt;
    }
    try {
        auto envelope = VexoSuiteCommandEnvelope::decode(*contents);
        if (envelope.targetApp != app) {
            return std::nullopt;
        }
        const double age = std::abs(envelope.timestamp.timeIntervalSince(now));
        // Written as a negated <= so that a NaN age, which compares false with everything, is
        // rejected as well.
        if (!(age <= maxAgeSeconds)) {
            return std::nullopt;
        }
        return envelope;
    } catch (const vexo::json::TypeError&) {
        return std::nullopt;
    }
}

// Sweeps this app's leftover claim entries. The listing runs on a duplicate descriptor because
// fdopendir takes ownership of the descriptor it gets and closedir closes it; the caller's folder
// descriptor stays open.
void removeStaleClaims(int folder, const std::string& claimPrefix)
{
    const int listing = ::dup(folder);
    if (listing < 0) {
        return;
    }
    DIR* directory = ::fdopendir(listing);
    if (directory == nullptr) {
        ::close(listing);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        struct stat info{};
        // rfind with position 0 is a starts-with test. AT_SYMLINK_NOFOLLOW stats a link itself, so
        // a link named like a claim is aged and unlinked as a link, never through its target. The
        // comparison is strict: an entry aged 61 seconds goes, one aged 60 stays.
        if (name.rfind(claimPrefix, 0) == 0 && ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
            && now - info.st_ctime > kStaleClaimSeconds) {
            // Folders were claimed once too; an empty one goes, one with contents is not ours to empty.
            ::unlinkat(folder, name.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0);
        }
    }
    ::closedir(directory);
}

// The wake closure holds this weakly and each posted task holds it strongly. The stop token clears
// active, which consumeAndHandle checks both before claiming and before calling the handler. A
// command claimed just as the token stops is therefore removed but not handled.
struct Listener {
    std::weak_ptr<VexoSuiteCommandBus::Core> core;
    std::shared_ptr<VexoMainExecutor> executor;
    VexoSuiteApp app;
    VexoSuiteCommandBus::Handler handler;
    std::atomic<bool> active{true};
};

// Each call reopens and rechecks the folder and then sweeps stale claims before trying its own
// claim.
std::optional<VexoSuiteCommandEnvelope> consumeFrom(const VexoSuiteCommandBus::Core& core, VexoSuiteApp app,
                                                    vexo::Date now, double maxAgeSeconds)
{
    FileDescriptor folder(openTrustedFolder(core.commandsDirectory));
    if (folder.get() < 0) {
        return std::nullopt;
    }
    const std::string mailbox = VexoSuiteCommandBus::mailboxFileName(app);
    // Claims are hidden entries carrying the mailbox name, so the sweep touches only this app's
    // claims. For example, "abc-cmd.json" gives ".abc-cmd.json.claim-<uuid>".
    const std::string claimPrefix = "." + mailbox + ".claim-";
    removeStaleClaims(folder.get(), claimPrefix);
    // Claimed by a rename first: a command written after this point stays for the next read, and of several
    // consumers only one gets the file.
    // A folder under the mailbox's name is no command and could not be removed once claimed: it is left
    // where it is. Everything else that gets claimed is unlinked below.
    struct stat info{};
    if (::fstatat(folder.get(), mailbox.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    // renameat silently replaces an existing target, so each claim gets a fresh UUID and two
    // consumers never rename onto the same name.
    const std::string claim = claimPrefix + vexo::uuid::make();
    // Fails when the mailbox is gone, for example because another consumer renamed it first; that
    // consumer then owns the command.
    if (::renameat(folder.get(), mailbox.c_str(), folder.get(), claim.c_str()) != 0) {
        return std::nullopt;
    }
    // The claim is unlinked whatever the read or the decode gave. A rejected, oversized or
    // undecodable file therefore does not come back on the next read.
    const auto contents = readMailbox(folder.get(), claim);
    ::unlinkat(folder.get(), claim.c_str(), 0);
    return acceptedEnvelope(contents, app, now, maxAgeSeconds);
}

// On the executor: claims the mailbox and hands an accepted command to the handler.
void consumeAndHandle(const std::shared_ptr<Listener>& listener)
{
    if (!listener->active) {
        return;
    }
    const auto core = listener->core.lock();
    if (!core) {
        return;
    }
    // Ages the command against the listener's executor clock, with the bus's fixed
    // kMaxCommandAgeSeconds rather than a caller's limit.
    const auto envelope = consumeFrom(*core, listener->app, listener->executor->currentDate(),
                                      VexoSuiteCommandBus::kMaxCommandAgeSeconds);
    if (envelope && listener->active) {
        listener->handler(*envelope);
    }
}

// The third result field is always empty here; only the error text and the summary carry messages.
VexoSuiteCommandResult makeResult(bool succeeded, std::int32_t exitCode, std::string stderrText,
                                  Transport transport, std::string summary)
{
    return VexoSuiteCommandResult{succeeded, exitCode, "", std::move(stderrText), std::move(transport),
                                  std::move(summary)};
}

// Chooses between the two given strings by VexoLanguages::current(), read anew on each call, so
// summaries follow a language change made at run time.
std::string text(const std::string& en, const std::string& tr) { return vexoText(en, tr, VexoLanguages::current()); }

} // namespace

VexoSuiteCommandBus& VexoSuiteCommandBus::shared()
{
    // Never destroyed: listeners may still wake up while the process exits.
    static auto* bus = new VexoSuiteCommandBus(std::nullopt);
    return *bus;
}

// Only stores the paths; nothing is created here. enqueue and startListening create the folder
// with mode 0700 when they need it.
VexoSuiteCommandBus::VexoSuiteCommandBus(const std::optional<std::string>& baseDirectory,
                                         std::shared_ptr<VexoMainExecutor> executor)
    : core_(std::make_shared<Core>())
{
    const std::string base = baseDirectory ? *baseDirectory
                                           : vexo::paths::join(vexo::paths::makerDataFolder(), "SuiteTelemetry");
    core_->commandsDirectory = vexo::paths::join(base, "Commands");
    core_->executor = std::move(executor);
}

VexoSuiteCommandBus::~VexoSuiteCommandBus() = default;

const std::string& VexoSuiteCommandBus::commandsDirectory() const { return core_->commandsDirectory; }

std::string VexoSuiteCommandBus::notificationName(VexoSuiteApp app)
{
    // Lowercases ASCII letters only. An app whose raw value is "AbC" gets the name kSuitePrefix +
    // ".suite.command.abc".
    return std::string(VexoSuiteApps::kSuitePrefix) + ".suite.command." + vexo::pathtext::asciiLowercased(VexoSuiteApps::rawValue(app));
}

std::string VexoSuiteCommandBus::mailboxFileName(VexoSuiteApp app)
{
    // One fixed name per target app, "abc-cmd.json" for raw value "AbC". A second enqueue before
    // the receiver reads therefore replaces the first command.
    return vexo::pathtext::asciiLowercased(VexoSuiteApps::rawValue(app)) + "-cmd.json";
}

bool VexoSuiteCommandBus::enqueue(const VexoSuiteCommandEnvelope& envelope) const
{
    // Creating the folder can succeed on one that already exists with loose permissions; the trust
    // check that follows then refuses to write.
    if (!vexo::paths::createDirectories(core_->commandsDirectory, 0700)) {
        return false;
    }
    FileDescriptor folder(openTrustedFolder(core_->commandsDirectory));
    if (folder.get() < 0) {
        return false;
    }
    try {
        // Any exception from the write, of any std::exception type, becomes a false return.
        vexo::atomicfile::write(vexo::paths::join(core_->commandsDirectory, mailboxFileName(envelope.targetApp)),
                                envelope.encoded(), 0600);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Reads without claiming, removing or sweeping. Repeated peeks return the same command until a
// consume or a newer enqueue changes the file.
std::optional<VexoSuiteCommandEnvelope> VexoSuiteCommandBus::peekPendingCommand(VexoSuiteApp app, vexo::Date now,
                                                                                double maxAgeSeconds) const
{
    FileDescriptor folder(openTrustedFolder(core_->commandsDirectory));
    if (folder.get() < 0) {
        return std::nullopt;
    }
    return acceptedEnvelope(readMailbox(folder.get(), mailboxFileName(app)), app, now, maxAgeSeconds);
}

std::optional<VexoSuiteCommandEnvelope> VexoSuiteCommandBus::consumePendingCommand(VexoSuiteApp app, vexo::Date now,
                                                                                   double maxAgeSeconds) const
{
    return consumeFrom(*core_, app, now, maxAgeSeconds);
}

bool VexoSuiteCommandBus::send(VexoSuiteCommandKind kind, VexoSuiteApp from, VexoSuiteApp to,
                               std::optional<std::int32_t> targetPID, std::optional<std::string> targetName,
                               std::optional<std::string> payload, bool launchIfNeeded, bool bringToFront) const
{
    // Negative ids, 0 and 1 are refused before any envelope is built, tool is run or file is
    // written.
    if (targetPID && *targetPID < 2) {
        return false;
    }
    const VexoSuiteCommandEnvelope envelope{vexo::uuid::make(), core_->mainExecutor()->currentDate(), from, to, kind,
                                            targetPID, std::move(targetName), std::move(payload)};
    const Style style = VexoSuiteCommandKinds::executionStyle(kind);
    // A found tool runs on a detached thread, and send returns true once that thread is started,
    // not when the tool succeeds. Without a tool, the mailbox is used only when the target is
    // already running.
    if (style == Style::headlessFeature) {
        // The tool of the sibling that carries the kind out, looked up once: exactly that file runs.
        if (const auto call = VexoSuiteCLIBridge::invocation(envelope)) {
            if (const auto executable = VexoSuiteApps::cliExecutableURL(call->targetApp, {})) {
                std::thread([executable = *executable, arguments = call->arguments] {
                    VexoSuiteCLIBridge::runExecutable(executable, arguments, kHeadlessToolTimeoutSeconds);
                }).detach();
                return true;
            }
        }
        if (!VexoSuiteApps::isRunning(to) || !enqueue(envelope)) {
            return false;
        }
        vexo::DistributedNotificationCenter::shared().post(notificationName(to));
        return true;
    }
    // Activation happens only for openUI, and only when the sender asks for it.
    const bool activate = style == Style::openUI && bringToFront;
    if (VexoSuiteApps::isRunning(to)) {
        if (!enqueue(envelope)) {
            return false;
        }
        vexo::DistributedNotificationCenter::shared().post(notificationName(to));
        if (activate) {
            // On an app that is already running, VexoSuiteApps::launch is what brings it to the
            // front.
            VexoSuiteApps::launch(to);
        }
        return true;
    }
    // The mailbox is written before the launch, so the started app finds the command on its
    // delayed startup read, as long as that read comes within the age limit.
    if (!launchIfNeeded || !VexoSuiteApps::isInstalled(to) || !enqueue(envelope)) {
        return false;
    }
    const auto entry = VexoSuiteApps::installedURL(to);
    // True only when the launch reports started. When the launch fails, the command written above
    // stays in the mailbox.
    return entry && vexo::desktop::launchDesktopEntry(*entry, {}, activate) == vexo::desktop::LaunchOutcome::started;
}

// Routes like send, but runs the tool synchronously with the caller's search folders and timeout.
// Exit codes are 2 for a bad process id, 127 for no tool with the target not running, 1 for a
// failed mailbox write or an unavailable app, and 0 for success.
VexoSuiteCommandResult VexoSuiteCommandBus::execute(VexoSuiteCommandKind kind, VexoSuiteApp from, VexoSuiteApp to,
                                                    std::optional<std::int32_t> targetPID,
                                                    std::optional<std::string> targetName,
                                                    std::optional<std::string> payload, bool launchIfNeeded,
                                                    bool bringToFront,
                                                    const std::vector<std::string>& extraCLISearchDirectories,
                                                    double timeoutSeconds) const
{
    if (targetPID && *targetPID < 2) {
        return makeResult(false, 2, "Invalid target PID.", Transport::unavailable(),
                          text("Invalid target process ID.", "Geçersiz hedef süreç kimliği."));
    }
    const std::string app = VexoSuiteApps::rawValue(to);
    const std::string kindName = VexoSuiteCommandKinds::rawValue(kind);
    const VexoSuiteCommandEnvelope envelope{vexo::uuid::make(), core_->mainExecutor()->currentDate(), from, to, kind,
                                            targetPID, std::move(targetName), std::move(payload)};
    const Style style = VexoSuiteCommandKinds::executionStyle(kind);
    if (style == Style::headlessFeature) {
        // Only when runCLI yields no result does execution fall back to the running sibling's
        // mailbox.
        if (auto result = VexoSuiteCLIBridge::runCLI(envelope, extraCLISearchDirectories, timeoutSeconds)) {
            return *result;
        }
        if (!VexoSuiteApps::isRunning(to)) {
            return makeResult(false, 127, app + " CLI is unavailable and " + app + " is not running.",
                              Transport::unavailable(),
                              text(app + " CLI not found and app is not running in background.",
                                   app + " CLI bulunamadı ve arka planda çalışmıyor."));
        }
        if (!enqueue(envelope)) {
            return makeResult(false, 1, "Failed to enqueue silent IPC command.", Transport::liveDaemonSilentIPC(),
                              text("Failed to send command to " + app + ".", app + " uygulamasına komut gönderilemedi."));
        }
        vexo::DistributedNotificationCenter::shared().post(notificationName(to));
        return makeResult(true, 0, "", Transport::liveDaemonSilentIPC(),
                          text("Sent " + kindName + " silently to running " + app + ".",
                               app + " arka plan işlemine sessizce iletildi."));
    }
    const bool activate = style == Style::openUI && bringToFront;
    const std::string dispatched = text("Dispatched " + kindName + " to " + app + ".", app + " uygulamasına iletildi.");
    if (VexoSuiteApps::isRunning(to)) {
        if (enqueue(envelope)) {
            vexo::DistributedNotificationCenter::shared().post(notificationName(to));
            if (activate) {
                VexoSuiteApps::launch(to);
            }
            return makeResult(true, 0, "", Transport::liveDaemonSilentIPC(), dispatched);
        }
    } else if (launchIfNeeded && VexoSuiteApps::isInstalled(to) && enqueue(envelope)) {
        const auto entry = VexoSuiteApps::installedURL(to);
        if (entry
            && vexo::desktop::launchDesktopEntry(*entry, {}, activate) == vexo::desktop::LaunchOutcome::started) {
            return makeResult(true, 0, "", Transport::guiLaunch(), dispatched);
        }
    }
    return makeResult(false, 1, app + " is not installed or unavailable.", Transport::unavailable(),
                      text(app + " is not installed.", app + " kurulu değil."));
}

// Three sources wake the listener: the app's notification, the mailbox file's arrival, and one
// delayed startup read. Each wake posts a consume to the executor, and a consume with no mailbox
// file returns nothing.
std::unique_ptr<VexoSuiteObserverToken> VexoSuiteCommandBus::startListening(VexoSuiteApp app, Handler handler) const
{
    auto listener = std::make_shared<Listener>();
    listener->core = core_;
    listener->executor = core_->mainExecutor();
    listener->app = app;
    listener->handler = std::move(handler);
    // Capturing the listener weakly keeps the notification and file-watch closures from holding it
    // alive. Each posted task takes a strong reference, so it can still run safely after the token
    // stops.
    const auto wake = [weak = std::weak_ptr<Listener>(listener)] {
        if (auto strong = weak.lock(); strong && strong->active) {
            strong->executor->post([strong] { consumeAndHandle(strong); });
        }
    };
    auto& center = vexo::DistributedNotificationCenter::shared();
    const auto signalToken = center.addObserver(notificationName(app), [wake](const auto&) { wake(); });
    std::shared_ptr<vexo::FileArrivalWatch> watch;
    // When the folder cannot be created there is no file watch, and only notifications and the
    // startup read wake the listener.
    if (vexo::paths::createDirectories(core_->commandsDirectory, 0700)) {
        watch = vexo::FileArrivalWatch::start(core_->commandsDirectory, mailboxFileName(app), wake);
    }
    // Picks up a command written before the listener existed, such as one left by the sender that
    // launched this app.
    auto startup = listener->executor->postAfter(kStartupReadDelay, [listener] { consumeAndHandle(listener); });
    // active is cleared first, so any consume already posted returns early; only then are the
    // startup read, the observer and the watch torn down.
    return std::make_unique<VexoSuiteStopToken>([listener, signalToken, watch, startup]() mutable {
        listener->active = false;
        startup->cancel();
        vexo::DistributedNotificationCenter::shared().removeObserver(signalToken);
        watch.reset();
    });
}

// Relays a sibling's data-changed notification to the handler on the executor captured here.
// Before each call it checks that the token is still active and the bus still exists.
std::unique_ptr<VexoSuiteObserverToken> VexoSuiteCommandBus::observeDataChanged(VexoSuiteApp app,
                                                                                std::function<void()> handler) const
{
    struct Observer {
        std::weak_ptr<Core> core;
        std::function<void()> handler;
        std::atomic<bool> active{true};
    };
    auto observer = std::make_shared<Observer>();
    observer->core = core_;
    observer->handler = std::move(handler);
    auto executor = core_->mainExecutor();
    const auto token = vexo::DistributedNotificationCenter::shared().addObserver(
        VexoSuiteCLIBridge::dataChangedNotificationName(app),
        [weak = std::weak_ptr<Observer>(observer), executor](const auto&) {
            if (auto strong = weak.lock(); strong && strong->active) {
                executor->post([strong] {
                    if (strong->active && !strong->core.expired()) {
                        strong->handler();
                    }
                });
            }
        });
    return std::make_unique<VexoSuiteStopToken>([observer, token] {
        observer->active = false;
        vexo::DistributedNotificationCenter::shared().removeObserver(token);
    });
}
