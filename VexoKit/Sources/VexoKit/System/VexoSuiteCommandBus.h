// The suite command bus: one mailbox file per receiving application in a folder all suite applications
// share, a session-bus wake-up signal per receiver, and the delivery rules that pick the sibling's tool, its
// mailbox or a launch.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Platform/Date.h"
#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoKit/System/VexoSuiteCLIBridge.h"
#include "VexoKit/System/VexoSuiteCommand.h"
#include "VexoKit/System/VexoSuiteObserverToken.h"

class VexoSuiteCommandBus {
public:
    using Handler = std::function<void(const VexoSuiteCommandEnvelope&)>;

    // How long a mailbox command stays valid, in either direction of the clocks.
    static constexpr double kMaxCommandAgeSeconds = 25;
    // When a listener first looks at its mailbox, for a command left before it started.
    static constexpr std::chrono::milliseconds kStartupReadDelay{350};
    // Mailbox files larger than this are no envelope.
    static constexpr std::size_t kMaxMailboxBytes = 64 * 1024;
    static constexpr double kHeadlessToolTimeoutSeconds = 45;

    // The process-wide bus on the default folder and the program's main executor.
    static VexoSuiteCommandBus& shared();

    // Mailbox folder: baseDirectory + "/Commands", or <dataHome>/Vexora/SuiteTelemetry/Commands. Creates
    // nothing. Handlers run on `executor` (the program's main executor when none is given).
    explicit VexoSuiteCommandBus(const std::optional<std::string>& baseDirectory,
                                 std::shared_ptr<VexoMainExecutor> executor = nullptr);
    ~VexoSuiteCommandBus();
    VexoSuiteCommandBus(const VexoSuiteCommandBus&) = delete;
    VexoSuiteCommandBus& operator=(const VexoSuiteCommandBus&) = delete;

    const std::string& commandsDirectory() const;
    // "com.vexora.suite.command." and the app's raw value in lower case.
    static std::string notificationName(VexoSuiteApp app);
    // "<lower-case raw value>-cmd.json".
    static std::string mailboxFileName(VexoSuiteApp app);

    // Writes the receiver's mailbox (folder 0700, file 0600, atomically). False when the folder cannot be
    // made, is a link, is not the user's or is writable by others, or the write fails.
    bool enqueue(const VexoSuiteCommandEnvelope& envelope) const;

    // Hands a command over without waiting for it; true when it was handed over.
    bool send(VexoSuiteCommandKind kind, VexoSuiteApp from, VexoSuiteApp to, std::optional<std::int32_t> targetPID,
              std::optional<std::string> targetName, std::optional<std::string> payload, bool launchIfNeeded,
              bool bringToFront) const;

    // Blocking twin of send that reports the outcome (call from a worker thread).
    VexoSuiteCommandResult execute(VexoSuiteCommandKind kind, VexoSuiteApp from, VexoSuiteApp to,
                                   std::optional<std::int32_t> targetPID, std::optional<std::string> targetName,
                                   std::optional<std::string> payload, bool launchIfNeeded, bool bringToFront,
                                   const std::vector<std::string>& extraCLISearchDirectories,
                                   double timeoutSeconds) const;

    // The mailbox's command when it decodes, is addressed to `app` and is within `maxAgeSeconds` of `now`
    // (either way). peek leaves the file; consume claims it first (a rename), so a command written meanwhile
    // stays for the next read, and removes it whatever it held.
    std::optional<VexoSuiteCommandEnvelope> peekPendingCommand(VexoSuiteApp app, vexo::Date now,
                                                               double maxAgeSeconds) const;
    std::optional<VexoSuiteCommandEnvelope> consumePendingCommand(VexoSuiteApp app, vexo::Date now,
                                                                  double maxAgeSeconds) const;

    // Handles each command for `app` on the executor: on its wake-up signal, when its mailbox file arrives
    // (so delivery works without a bus), and once kStartupReadDelay after starting.
    std::unique_ptr<VexoSuiteObserverToken> startListening(VexoSuiteApp app, Handler handler) const;
    // Calls `handler` on the executor whenever the app's data-changed notification arrives.
    std::unique_ptr<VexoSuiteObserverToken> observeDataChanged(VexoSuiteApp app, std::function<void()> handler) const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};
