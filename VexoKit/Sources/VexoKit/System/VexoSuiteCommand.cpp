/*
 * Classifies each suite command kind by how it runs (headless, opening a window, or an overlay or
 * mini interface) and converts kinds to and from their raw text. It also turns a command envelope
 * into a JSON object and back. Encoding writes the required fields and only the optional fields
 * that are set. Decoding first checks the nesting depth of the raw text, then parses it and reads
 * each field in turn, throwing a key-named TypeError at the first field that is missing or
 * invalid. Kind lookups go through a table whose position must match the enum's numeric value.
 */
#include "VexoKit/System/VexoSuiteCommand.h"

#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoSuiteJson.h"

namespace VexoSuiteCommandKinds {

namespace {

// One pair per kind, listed in the order the kinds are declared. executionStyle reads an entry by
// the kind's numeric value, not by the pair's first element, so a new kind needs its pair at the
// matching position. A pair out of place silently gives a neighbour's style.
constexpr std::pair<VexoSuiteCommandKind, VexoSuiteCommandExecutionStyle> kStyles[] = {
    {VexoSuiteCommandKind::askerelSmartOffload, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::askerelBalancedOffload, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::askerelThawAll, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::askerelFreezePID, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::askerelOpenDiskLab, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::askerelOpenAppFreezer, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::askerelToggleHUD, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::carnithAllFrozen, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::carnithOpenCrosshair, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::carnithToggleQuickHUD, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::carnithProcessTree, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::carnithInspectPID, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::carnithOpenAnalytics24h, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::carnithOpenStartup, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::carnithOpenPorts, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::brivelToggleHUD, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::brivelOpenMemoryDisk, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::brivelOpenThermalsPower, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::brivelStartThermalBenchmark, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::dravelToggleTopUp, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::selvarToggleDictation, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::nivrelNewIdentity, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::nivrelToggleConnection, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::maskelToggleCapture, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::sembToggleExpanded, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::quenrelImportRequest, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::monvelOpenMediaURL, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::jestrinOpenSFTPHost, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::lorminToggleShield, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::lorminSwitchProfile, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::ostinRunWorkflow, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::norrelQuickSearch, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::pellinSaveURL, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::torvinOpenAudioFile, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::ulmarNewBoard, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::varnelToggleRuler, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::randelTogglePlayPause, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::randelNextTrack, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::randelPreviousTrack, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::randelSetVolume, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::ivrelConnectDevice, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::quistelToggleAppMute, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::quistelMuteAllActive, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::quistelUnmuteAll, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::albrinAskPrompt, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::albrinIndexFolder, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::albrinToggleQuickBar, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::bastelCompose, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::bastelSyncNow, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::bastelOpenUnread, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::sarvinOpenConnection, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::sarvinRunQuery, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::sarvinOpenSQLiteFile, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::tesselStartAll, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::tesselStopAll, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::tesselOpenSite, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::tesselParkFolder, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::tesselToggleTLS, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::ustrelLockVault, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::ustrelUnlockVault, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::ustrelQuickSearch, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::ustrelCopyTOTP, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::ustrelInjectEnv, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::vandrelRefresh, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::vandrelStartAll, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::vandrelStopAll, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::vandrelOpenLogs, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::vandrelPruneDangling, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::xentrelOpenRepo, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::xentrelRefresh, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::xentrelOpenWorktrees, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::xentrelGenerateAICommit, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::warvelRefreshDrives, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::warvelEjectAllExternal, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::warvelInspectLocks, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::warvelOpenFlasher, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::warvelOpenBenchmark, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::corvinOpenFile, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::corvinRunSQL, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::corvinOpenDemo, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::yostelToggleLockdown, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::yostelSetMode, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::yostelSwitchProfile, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::yostelBlockProcess, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::yostelOpenAudit, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::yostelSimulateAlert, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::zarvinRefresh, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::zarvinStartMachine, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::zarvinStopMachine, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::zarvinCreateSnapshot, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::zarvinLaunchBurner, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::wistrelOpenImage, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::wistrelQuickUpscale, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::wistrelRemoveBackground, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::wistrelOpenBatch, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::abbrelScanDevices, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::abbrelStartBackup, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::abbrelExportMessages, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::abbrelOpenFiles, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::bostrelScanSnapshots, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::bostrelStartCarve, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::bostrelOpenRepair, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::bostrelOpenDiskImage, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::dorrinConnect, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::dorrinDisconnect, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::dorrinToggle, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::dorrinSwitchTopology, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::dorrinNewTorIdentity, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::dorrinToggleKillSwitch, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::dorrinImportURI, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::treskOpenPath, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::treskRevealPath, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::treskOpenDualPane, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::treskOpenDiff, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::treskOpenBatchRename, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::treskToggleShelf, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::estrelRunAll, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::estrelRunPlan, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::estrelOpenTimeTravel, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::estrelOpenVerify, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::estrelBindVolume, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::tulvarStartTaskSession, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::tulvarOpenMiniHUD, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::tulvarTogglePause, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::tulvarStopSession, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::tulvarAddFiveMinutes, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::tulvarCompleteSession, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::tulvarToggleHUD, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::tulvarToggleShield, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::tulvarToggleAmbient, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::tulvarUndockFromTask, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::tulvarSyncProjectRules, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::urvinOpenQuickCapture, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::urvinOpenMiniCompanion, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::urvinDockFocusHUD, VexoSuiteCommandExecutionStyle::overlayOrMiniUI},
    {VexoSuiteCommandKind::urvinSelectTask, VexoSuiteCommandExecutionStyle::openUI},
    {VexoSuiteCommandKind::urvinCompleteTask, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::urvinRefreshFromFocus, VexoSuiteCommandExecutionStyle::headlessFeature},
    {VexoSuiteCommandKind::urvinOpenToday, VexoSuiteCommandExecutionStyle::openUI},
};

} // namespace

// Every kind, built once and then shared. Each call returns a reference to the same vector, so
// callers may keep it for the life of the program.
const std::vector<VexoSuiteCommandKind>& allCases()
{
    // A function-local static is initialised on the first call only, and the language makes that
    // initialisation happen once even when threads race to it.
    static const std::vector<VexoSuiteCommandKind> cases = ::allCases<VexoSuiteCommandKind>();
    return cases;
}

// Delegates to the shared enum helpers, so the text here is the same as the text enumToJson writes
// for a kind.
std::string rawValue(VexoSuiteCommandKind kind) { return ::rawValue(kind); }

// Delegates to the shared enum helpers, the same lookup used when an envelope's "kind" is decoded.
std::optional<VexoSuiteCommandKind> fromRawValue(std::string_view raw)
{
    return ::fromRawValue<VexoSuiteCommandKind>(raw);
}

// Indexes kStyles by the kind's numeric value. For example, the kind declared third reads
// kStyles[2] and gets headlessFeature only if the table's third pair says so. No search is made.
VexoSuiteCommandExecutionStyle executionStyle(VexoSuiteCommandKind kind)
{
    return kStyles[static_cast<std::size_t>(kind)].second;
}

// True only for headlessFeature. Both openUI and overlayOrMiniUI give false, so toggleHUD-style
// kinds count as not headless.
bool isHeadlessFeature(VexoSuiteCommandKind kind)
{
    return executionStyle(kind) == VexoSuiteCommandExecutionStyle::headlessFeature;
}

} // namespace VexoSuiteCommandKinds

namespace {

// Returns a reference into the object for a required key. The reference stays valid only as long
// as the object does. When the key is absent it throws a TypeError whose text begins with the key,
// e.g. "kind: missing", so decoding errors say which field failed.
const vexo::json::Value& member(const vexo::json::Value& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end()) {
        throw vexo::json::TypeError(std::string(key) + ": missing");
    }
    return *it;
}

// An envelope is a flat object; anything nested deeper is no envelope, and is refused before parsing.
constexpr int kMaxNesting = 16;

} // namespace

// Builds an object with id, timestamp, sourceApp, targetApp and kind always present. The id is
// written exactly as stored. The timestamp goes through the suite's date form, and the two apps
// and the kind go through their own JSON helpers.
vexo::json::Value VexoSuiteCommandEnvelope::toJson() const
{
    vexo::json::Value object{{"id", id},
                             {"timestamp", vexo::suitejson::dateValue(timestamp)},
                             {"sourceApp", VexoSuiteApps::toJson(sourceApp)},
                             {"targetApp", VexoSuiteApps::toJson(targetApp)},
                             {"kind", enumToJson(kind)}};
    // Each unset optional field leaves its key out entirely rather than writing null. An envelope
    // with no PID, name or payload therefore has exactly the five required keys.
    if (targetPID) {
        object["targetPID"] = *targetPID;
    }
    if (targetName) {
        object["targetName"] = *targetName;
    }
    if (payload) {
        object["payload"] = *payload;
    }
    return object;
}

// The compact text of toJson. Decoding this text gives back an equal envelope except that any
// lower-case hex letters in the id come back upper-case.
std::string VexoSuiteCommandEnvelope::encoded() const { return vexo::json::compact(toJson()); }

// Reads the fields in a fixed order and throws at the first problem, so no partly filled envelope
// is ever returned. A non-object, a non-string or non-UUID id, a bad date, or an absent or unknown
// app or kind all end with a TypeError. The optional fields may be absent.
VexoSuiteCommandEnvelope VexoSuiteCommandEnvelope::fromJson(const vexo::json::Value& value)
{
    if (!value.is_object()) {
        throw vexo::json::TypeError("envelope: expected an object");
    }
    VexoSuiteCommandEnvelope envelope;
    envelope.id = vexo::json::requireString(value, "id");
    // Validity is checked on the text as received, before any case change.
    if (!vexo::uuid::isValid(envelope.id)) {
        throw vexo::json::TypeError("id: not a UUID");
    }
    // Only the ASCII letters a to f are raised; digits and hyphens stay as they are. For example
    // "3f2a…-b1c0" becomes "3F2A…-B1C0", so ids that differ only in hex case compare equal after
    // decoding.
    for (char& c : envelope.id) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // requireDate reads the timestamp in the same date form toJson writes with dateValue.
    envelope.timestamp = vexo::suitejson::requireDate(value, "timestamp");
    // member throws for an absent key before fromJson is called. The second argument names the
    // field for the error that fromJson raises on a value it does not accept.
    envelope.sourceApp = VexoSuiteApps::fromJson(member(value, "sourceApp"), "sourceApp");
    envelope.targetApp = VexoSuiteApps::fromJson(member(value, "targetApp"), "targetApp");
    // The kind is read by the same enum helpers that fromRawValue uses.
    envelope.kind = enumFromJson<VexoSuiteCommandKind>(member(value, "kind"), "kind");
    // Absent keys leave these fields empty. A targetPID must fit in 32 bits, as read by
    // optionalInt32.
    envelope.targetPID = vexo::suitejson::optionalInt32(value, "targetPID");
    envelope.targetName = vexo::json::optionalString(value, "targetName");
    envelope.payload = vexo::json::optionalString(value, "payload");
    return envelope;
}

// Entry point for text from outside. It checks depth, then parses, then validates the fields
// through fromJson. Errors raised by the parser pass through unchanged; field errors arrive as
// TypeError.
VexoSuiteCommandEnvelope VexoSuiteCommandEnvelope::decode(std::string_view text)
{
    // The depth check scans the raw text, so input nested more than kMaxNesting levels is refused
    // without building any tree. A valid envelope has one level, since every field is a scalar.
    if (vexo::json::nestingDepthExceeds(text, kMaxNesting)) {
        throw vexo::json::TypeError("envelope: nested too deeply");
    }
    // Whatever the parser produces goes straight to fromJson, which refuses anything that is not
    // an object.
    return fromJson(vexo::json::parse(text));
}
