// The suite command bus's vocabulary: the command kinds, how each is best carried out, and the envelope that
// carries one command from a sender to a receiver (also the mailbox file's format).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VexoKit/Platform/Date.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoKit/Utilities/RawValueEnum.h"

// Declaration order is the order of allCases(). Each name's stem is the application meant to carry it out.
enum class VexoSuiteCommandKind : std::uint8_t {
    // Each kind's text form is its enumerator's spelling, letter for letter, as listed in the
    // RawValueTable below. A kind added here and left out of that table has no text form there.
    // The uint8_t underlying type leaves room for at most 256 kinds.
    askerelSmartOffload, askerelBalancedOffload, askerelThawAll, askerelFreezePID,
    askerelOpenDiskLab, askerelOpenAppFreezer, askerelToggleHUD, carnithAllFrozen,
    carnithOpenCrosshair, carnithToggleQuickHUD, carnithProcessTree, carnithInspectPID,
    carnithOpenAnalytics24h, carnithOpenStartup, carnithOpenPorts, brivelToggleHUD,
    brivelOpenMemoryDisk, brivelOpenThermalsPower, brivelStartThermalBenchmark, dravelToggleTopUp,
    selvarToggleDictation, nivrelNewIdentity, nivrelToggleConnection, maskelToggleCapture,
    sembToggleExpanded, quenrelImportRequest, monvelOpenMediaURL, jestrinOpenSFTPHost,
    lorminToggleShield, lorminSwitchProfile, ostinRunWorkflow, norrelQuickSearch,
    pellinSaveURL, torvinOpenAudioFile, ulmarNewBoard, varnelToggleRuler,
    randelTogglePlayPause, randelNextTrack, randelPreviousTrack, randelSetVolume,
    ivrelConnectDevice, quistelToggleAppMute, quistelMuteAllActive, quistelUnmuteAll,
    albrinAskPrompt, albrinIndexFolder, albrinToggleQuickBar, bastelCompose,
    bastelSyncNow, bastelOpenUnread, sarvinOpenConnection, sarvinRunQuery,
    sarvinOpenSQLiteFile, tesselStartAll, tesselStopAll, tesselOpenSite,
    tesselParkFolder, tesselToggleTLS, ustrelLockVault, ustrelUnlockVault,
    ustrelQuickSearch, ustrelCopyTOTP, ustrelInjectEnv, vandrelRefresh,
    vandrelStartAll, vandrelStopAll, vandrelOpenLogs, vandrelPruneDangling,
    xentrelOpenRepo, xentrelRefresh, xentrelOpenWorktrees, xentrelGenerateAICommit,
    warvelRefreshDrives, warvelEjectAllExternal, warvelInspectLocks, warvelOpenFlasher,
    warvelOpenBenchmark, corvinOpenFile, corvinRunSQL, corvinOpenDemo,
    yostelToggleLockdown, yostelSetMode, yostelSwitchProfile, yostelBlockProcess,
    yostelOpenAudit, yostelSimulateAlert, zarvinRefresh, zarvinStartMachine,
    zarvinStopMachine, zarvinCreateSnapshot, zarvinLaunchBurner, wistrelOpenImage,
    wistrelQuickUpscale, wistrelRemoveBackground, wistrelOpenBatch, abbrelScanDevices,
    abbrelStartBackup, abbrelExportMessages, abbrelOpenFiles, bostrelScanSnapshots,
    bostrelStartCarve, bostrelOpenRepair, bostrelOpenDiskImage, dorrinConnect,
    dorrinDisconnect, dorrinToggle, dorrinSwitchTopology, dorrinNewTorIdentity,
    dorrinToggleKillSwitch, dorrinImportURI, treskOpenPath, treskRevealPath,
    treskOpenDualPane, treskOpenDiff, treskOpenBatchRename, treskToggleShelf,
    estrelRunAll, estrelRunPlan, estrelOpenTimeTravel, estrelOpenVerify,
    estrelBindVolume, tulvarStartTaskSession, tulvarOpenMiniHUD, tulvarTogglePause,
    tulvarStopSession, tulvarAddFiveMinutes, tulvarCompleteSession, tulvarToggleHUD,
    tulvarToggleShield, tulvarToggleAmbient, tulvarUndockFromTask, tulvarSyncProjectRules,
    urvinOpenQuickCapture, urvinOpenMiniCompanion, urvinDockFocusHUD, urvinSelectTask,
    urvinCompleteTask, urvinRefreshFromFocus, urvinOpenToday,
};

// The bus picks a route from this. Only openUI combined with the sender's bringToFront request
// activates the target. A headlessFeature kind is never launched: when no tool is found, it goes
// to the mailbox only if the sibling is already running. The two UI styles may launch an installed
// sibling when the sender allows it.
enum class VexoSuiteCommandExecutionStyle : std::uint8_t {
    headlessFeature, // no window: the sibling's command-line tool, else a silent message to the running sibling
    overlayOrMiniUI, // an overlay or small window: through the mailbox, never brought to the front
    openUI,          // a window: through the mailbox, brought to the front when the sender asks
};

// Pairs every command kind with the text written into the envelope's JSON. The same text appears
// in the bus's result summaries, for example "Dispatched treskOpenPath to …".
template <>
struct RawValueTable<VexoSuiteCommandKind> {
    // A static constexpr data member is implicitly inline from C++17 on, so this array needs no
    // out-of-line definition in any source file.
    static constexpr std::pair<VexoSuiteCommandKind, std::string_view> entries[] = {
        {VexoSuiteCommandKind::askerelSmartOffload, "askerelSmartOffload"},
        {VexoSuiteCommandKind::askerelBalancedOffload, "askerelBalancedOffload"},
        {VexoSuiteCommandKind::askerelThawAll, "askerelThawAll"},
        {VexoSuiteCommandKind::askerelFreezePID, "askerelFreezePID"},
        {VexoSuiteCommandKind::askerelOpenDiskLab, "askerelOpenDiskLab"},
        {VexoSuiteCommandKind::askerelOpenAppFreezer, "askerelOpenAppFreezer"},
        {VexoSuiteCommandKind::askerelToggleHUD, "askerelToggleHUD"},
        {VexoSuiteCommandKind::carnithAllFrozen, "carnithAllFrozen"},
        {VexoSuiteCommandKind::carnithOpenCrosshair, "carnithOpenCrosshair"},
        {VexoSuiteCommandKind::carnithToggleQuickHUD, "carnithToggleQuickHUD"},
        {VexoSuiteCommandKind::carnithProcessTree, "carnithProcessTree"},
        {VexoSuiteCommandKind::carnithInspectPID, "carnithInspectPID"},
        {VexoSuiteCommandKind::carnithOpenAnalytics24h, "carnithOpenAnalytics24h"},
        {VexoSuiteCommandKind::carnithOpenStartup, "carnithOpenStartup"},
        {VexoSuiteCommandKind::carnithOpenPorts, "carnithOpenPorts"},
        {VexoSuiteCommandKind::brivelToggleHUD, "brivelToggleHUD"},
        {VexoSuiteCommandKind::brivelOpenMemoryDisk, "brivelOpenMemoryDisk"},
        {VexoSuiteCommandKind::brivelOpenThermalsPower, "brivelOpenThermalsPower"},
        {VexoSuiteCommandKind::brivelStartThermalBenchmark, "brivelStartThermalBenchmark"},
        {VexoSuiteCommandKind::dravelToggleTopUp, "dravelToggleTopUp"},
        {VexoSuiteCommandKind::selvarToggleDictation, "selvarToggleDictation"},
        {VexoSuiteCommandKind::nivrelNewIdentity, "nivrelNewIdentity"},
        {VexoSuiteCommandKind::nivrelToggleConnection, "nivrelToggleConnection"},
        {VexoSuiteCommandKind::maskelToggleCapture, "maskelToggleCapture"},
        {VexoSuiteCommandKind::sembToggleExpanded, "sembToggleExpanded"},
        {VexoSuiteCommandKind::quenrelImportRequest, "quenrelImportRequest"},
        {VexoSuiteCommandKind::monvelOpenMediaURL, "monvelOpenMediaURL"},
        {VexoSuiteCommandKind::jestrinOpenSFTPHost, "jestrinOpenSFTPHost"},
        {VexoSuiteCommandKind::lorminToggleShield, "lorminToggleShield"},
        {VexoSuiteCommandKind::lorminSwitchProfile, "lorminSwitchProfile"},
        {VexoSuiteCommandKind::ostinRunWorkflow, "ostinRunWorkflow"},
        {VexoSuiteCommandKind::norrelQuickSearch, "norrelQuickSearch"},
        {VexoSuiteCommandKind::pellinSaveURL, "pellinSaveURL"},
        {VexoSuiteCommandKind::torvinOpenAudioFile, "torvinOpenAudioFile"},
        {VexoSuiteCommandKind::ulmarNewBoard, "ulmarNewBoard"},
        {VexoSuiteCommandKind::varnelToggleRuler, "varnelToggleRuler"},
        {VexoSuiteCommandKind::randelTogglePlayPause, "randelTogglePlayPause"},
        {VexoSuiteCommandKind::randelNextTrack, "randelNextTrack"},
        {VexoSuiteCommandKind::randelPreviousTrack, "randelPreviousTrack"},
        {VexoSuiteCommandKind::randelSetVolume, "randelSetVolume"},
        {VexoSuiteCommandKind::ivrelConnectDevice, "ivrelConnectDevice"},
        {VexoSuiteCommandKind::quistelToggleAppMute, "quistelToggleAppMute"},
        {VexoSuiteCommandKind::quistelMuteAllActive, "quistelMuteAllActive"},
        {VexoSuiteCommandKind::quistelUnmuteAll, "quistelUnmuteAll"},
        {VexoSuiteCommandKind::albrinAskPrompt, "albrinAskPrompt"},
        {VexoSuiteCommandKind::albrinIndexFolder, "albrinIndexFolder"},
        {VexoSuiteCommandKind::albrinToggleQuickBar, "albrinToggleQuickBar"},
        {VexoSuiteCommandKind::bastelCompose, "bastelCompose"},
        {VexoSuiteCommandKind::bastelSyncNow, "bastelSyncNow"},
        {VexoSuiteCommandKind::bastelOpenUnread, "bastelOpenUnread"},
        {VexoSuiteCommandKind::sarvinOpenConnection, "sarvinOpenConnection"},
        {VexoSuiteCommandKind::sarvinRunQuery, "sarvinRunQuery"},
        {VexoSuiteCommandKind::sarvinOpenSQLiteFile, "sarvinOpenSQLiteFile"},
        {VexoSuiteCommandKind::tesselStartAll, "tesselStartAll"},
        {VexoSuiteCommandKind::tesselStopAll, "tesselStopAll"},
        {VexoSuiteCommandKind::tesselOpenSite, "tesselOpenSite"},
        {VexoSuiteCommandKind::tesselParkFolder, "tesselParkFolder"},
        {VexoSuiteCommandKind::tesselToggleTLS, "tesselToggleTLS"},
        {VexoSuiteCommandKind::ustrelLockVault, "ustrelLockVault"},
        {VexoSuiteCommandKind::ustrelUnlockVault, "ustrelUnlockVault"},
        {VexoSuiteCommandKind::ustrelQuickSearch, "ustrelQuickSearch"},
        {VexoSuiteCommandKind::ustrelCopyTOTP, "ustrelCopyTOTP"},
        {VexoSuiteCommandKind::ustrelInjectEnv, "ustrelInjectEnv"},
        {VexoSuiteCommandKind::vandrelRefresh, "vandrelRefresh"},
        {VexoSuiteCommandKind::vandrelStartAll, "vandrelStartAll"},
        {VexoSuiteCommandKind::vandrelStopAll, "vandrelStopAll"},
        {VexoSuiteCommandKind::vandrelOpenLogs, "vandrelOpenLogs"},
        {VexoSuiteCommandKind::vandrelPruneDangling, "vandrelPruneDangling"},
        {VexoSuiteCommandKind::xentrelOpenRepo, "xentrelOpenRepo"},
        {VexoSuiteCommandKind::xentrelRefresh, "xentrelRefresh"},
        {VexoSuiteCommandKind::xentrelOpenWorktrees, "xentrelOpenWorktrees"},
        {VexoSuiteCommandKind::xentrelGenerateAICommit, "xentrelGenerateAICommit"},
        {VexoSuiteCommandKind::warvelRefreshDrives, "warvelRefreshDrives"},
        {VexoSuiteCommandKind::warvelEjectAllExternal, "warvelEjectAllExternal"},
        {VexoSuiteCommandKind::warvelInspectLocks, "warvelInspectLocks"},
        {VexoSuiteCommandKind::warvelOpenFlasher, "warvelOpenFlasher"},
        {VexoSuiteCommandKind::warvelOpenBenchmark, "warvelOpenBenchmark"},
        {VexoSuiteCommandKind::corvinOpenFile, "corvinOpenFile"},
        {VexoSuiteCommandKind::corvinRunSQL, "corvinRunSQL"},
        {VexoSuiteCommandKind::corvinOpenDemo, "corvinOpenDemo"},
        {VexoSuiteCommandKind::yostelToggleLockdown, "yostelToggleLockdown"},
        {VexoSuiteCommandKind::yostelSetMode, "yostelSetMode"},
        {VexoSuiteCommandKind::yostelSwitchProfile, "yostelSwitchProfile"},
        {VexoSuiteCommandKind::yostelBlockProcess, "yostelBlockProcess"},
        {VexoSuiteCommandKind::yostelOpenAudit, "yostelOpenAudit"},
        {VexoSuiteCommandKind::yostelSimulateAlert, "yostelSimulateAlert"},
        {VexoSuiteCommandKind::zarvinRefresh, "zarvinRefresh"},
        {VexoSuiteCommandKind::zarvinStartMachine, "zarvinStartMachine"},
        {VexoSuiteCommandKind::zarvinStopMachine, "zarvinStopMachine"},
        {VexoSuiteCommandKind::zarvinCreateSnapshot, "zarvinCreateSnapshot"},
        {VexoSuiteCommandKind::zarvinLaunchBurner, "zarvinLaunchBurner"},
        {VexoSuiteCommandKind::wistrelOpenImage, "wistrelOpenImage"},
        {VexoSuiteCommandKind::wistrelQuickUpscale, "wistrelQuickUpscale"},
        {VexoSuiteCommandKind::wistrelRemoveBackground, "wistrelRemoveBackground"},
        {VexoSuiteCommandKind::wistrelOpenBatch, "wistrelOpenBatch"},
        {VexoSuiteCommandKind::abbrelScanDevices, "abbrelScanDevices"},
        {VexoSuiteCommandKind::abbrelStartBackup, "abbrelStartBackup"},
        {VexoSuiteCommandKind::abbrelExportMessages, "abbrelExportMessages"},
        {VexoSuiteCommandKind::abbrelOpenFiles, "abbrelOpenFiles"},
        {VexoSuiteCommandKind::bostrelScanSnapshots, "bostrelScanSnapshots"},
        {VexoSuiteCommandKind::bostrelStartCarve, "bostrelStartCarve"},
        {VexoSuiteCommandKind::bostrelOpenRepair, "bostrelOpenRepair"},
        {VexoSuiteCommandKind::bostrelOpenDiskImage, "bostrelOpenDiskImage"},
        {VexoSuiteCommandKind::dorrinConnect, "dorrinConnect"},
        {VexoSuiteCommandKind::dorrinDisconnect, "dorrinDisconnect"},
        {VexoSuiteCommandKind::dorrinToggle, "dorrinToggle"},
        {VexoSuiteCommandKind::dorrinSwitchTopology, "dorrinSwitchTopology"},
        {VexoSuiteCommandKind::dorrinNewTorIdentity, "dorrinNewTorIdentity"},
        {VexoSuiteCommandKind::dorrinToggleKillSwitch, "dorrinToggleKillSwitch"},
        {VexoSuiteCommandKind::dorrinImportURI, "dorrinImportURI"},
        {VexoSuiteCommandKind::treskOpenPath, "treskOpenPath"},
        {VexoSuiteCommandKind::treskRevealPath, "treskRevealPath"},
        {VexoSuiteCommandKind::treskOpenDualPane, "treskOpenDualPane"},
        {VexoSuiteCommandKind::treskOpenDiff, "treskOpenDiff"},
        {VexoSuiteCommandKind::treskOpenBatchRename, "treskOpenBatchRename"},
        {VexoSuiteCommandKind::treskToggleShelf, "treskToggleShelf"},
        {VexoSuiteCommandKind::estrelRunAll, "estrelRunAll"},
        {VexoSuiteCommandKind::estrelRunPlan, "estrelRunPlan"},
        {VexoSuiteCommandKind::estrelOpenTimeTravel, "estrelOpenTimeTravel"},
        {VexoSuiteCommandKind::estrelOpenVerify, "estrelOpenVerify"},
        {VexoSuiteCommandKind::estrelBindVolume, "estrelBindVolume"},
        {VexoSuiteCommandKind::tulvarStartTaskSession, "tulvarStartTaskSession"},
        {VexoSuiteCommandKind::tulvarOpenMiniHUD, "tulvarOpenMiniHUD"},
        {VexoSuiteCommandKind::tulvarTogglePause, "tulvarTogglePause"},
        {VexoSuiteCommandKind::tulvarStopSession, "tulvarStopSession"},
        {VexoSuiteCommandKind::tulvarAddFiveMinutes, "tulvarAddFiveMinutes"},
        {VexoSuiteCommandKind::tulvarCompleteSession, "tulvarCompleteSession"},
        {VexoSuiteCommandKind::tulvarToggleHUD, "tulvarToggleHUD"},
        {VexoSuiteCommandKind::tulvarToggleShield, "tulvarToggleShield"},
        {VexoSuiteCommandKind::tulvarToggleAmbient, "tulvarToggleAmbient"},
        {VexoSuiteCommandKind::tulvarUndockFromTask, "tulvarUndockFromTask"},
        {VexoSuiteCommandKind::tulvarSyncProjectRules, "tulvarSyncProjectRules"},
        {VexoSuiteCommandKind::urvinOpenQuickCapture, "urvinOpenQuickCapture"},
        {VexoSuiteCommandKind::urvinOpenMiniCompanion, "urvinOpenMiniCompanion"},
        {VexoSuiteCommandKind::urvinDockFocusHUD, "urvinDockFocusHUD"},
        {VexoSuiteCommandKind::urvinSelectTask, "urvinSelectTask"},
        {VexoSuiteCommandKind::urvinCompleteTask, "urvinCompleteTask"},
        {VexoSuiteCommandKind::urvinRefreshFromFocus, "urvinRefreshFromFocus"},
        {VexoSuiteCommandKind::urvinOpenToday, "urvinOpenToday"},
    };
};

// Text forms of the three execution styles, spelled like their enumerators.
template <>
struct RawValueTable<VexoSuiteCommandExecutionStyle> {
    static constexpr std::pair<VexoSuiteCommandExecutionStyle, std::string_view> entries[] = {
        {VexoSuiteCommandExecutionStyle::headlessFeature, "headlessFeature"},
        {VexoSuiteCommandExecutionStyle::overlayOrMiniUI, "overlayOrMiniUI"},
        {VexoSuiteCommandExecutionStyle::openUI, "openUI"},
    };
};

namespace VexoSuiteCommandKinds {

inline constexpr std::size_t kCount = 139;

// Handed out by const reference, so callers read one shared vector and never get a copy of their
// own.
const std::vector<VexoSuiteCommandKind>& allCases();
// The bus joins this text into its summaries, so a spelling change shows up in user-facing
// messages too.
std::string rawValue(VexoSuiteCommandKind kind);
// The case name exactly; letter case counts.
std::optional<VexoSuiteCommandKind> fromRawValue(std::string_view raw);
// The bus calls this on every send and execute, before anything is written or launched, to choose
// between the sibling's tool and the mailbox.
VexoSuiteCommandExecutionStyle executionStyle(VexoSuiteCommandKind kind);
bool isHeadlessFeature(VexoSuiteCommandKind kind);

} // namespace VexoSuiteCommandKinds

// One command. Equal when all eight fields are equal.
struct VexoSuiteCommandEnvelope {
    // The bus fills this with a fresh vexo::uuid::make() for each envelope it builds, so two sends
    // of the same kind still differ here.
    std::string id;        // a UUID, upper-case text
    // Set by the bus from its executor's currentDate(). The receiver compares it with its own
    // clock in both directions. With a 30-second limit and a receiver clock at 1000, stamps from
    // 970 through 1030 pass and 1031 does not.
    vexo::Date timestamp;  // the sender's clock when the command was made
    // These defaults only make a default-constructed envelope well formed. The bus always sets all
    // three fields explicitly.
    VexoSuiteApp sourceApp = VexoSuiteApp::vexoTresk;
    // A receiver drops any mailbox command whose targetApp is not its own app, even if the file
    // carries that app's mailbox name.
    VexoSuiteApp targetApp = VexoSuiteApp::vexoTresk;
    VexoSuiteCommandKind kind = VexoSuiteCommandKind::treskOpenPath;
    // The bus's send and execute refuse any value below 2 before building an envelope, so 0, 1 and
    // negative ids never reach a mailbox through them.
    std::optional<std::int32_t> targetPID;
    // Left empty, this and payload are omitted from the JSON rather than written as null.
    std::optional<std::string> targetName;
    // Free text that the bus passes through unchanged. It is neither parsed nor checked there.
    std::optional<std::string> payload;

    // Compact JSON; the optional keys only when present; the timestamp in whole seconds.
    vexo::json::Value toJson() const;
    // The exact bytes the bus writes to the target's mailbox file. They must stay under the bus's
    // kMaxMailboxBytes, or the receiver discards the whole file.
    std::string encoded() const;
    // Unknown keys are ignored; a missing key, a value of the wrong type, a name outside the lists, a timestamp
    // that is not whole-second ISO-8601 text or a process id outside 32 bits throws vexo::json::TypeError.
    static VexoSuiteCommandEnvelope fromJson(const vexo::json::Value& value);
    // The bus feeds this the mailbox bytes and catches only vexo::json::TypeError, treating one as
    // "no command".
    static VexoSuiteCommandEnvelope decode(std::string_view text);

    // The defaulted operator compares the fields in declaration order, id first. It needs equality
    // on vexo::Date and VexoSuiteApp.
    friend bool operator==(const VexoSuiteCommandEnvelope&, const VexoSuiteCommandEnvelope&) = default;
};
