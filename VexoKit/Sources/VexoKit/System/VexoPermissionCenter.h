// The platform's privacy controls as the suite sees them: permission kinds, probes, the rules that keep a
// folder walk away from protected places, code-signature classes and the ledger of one-time prompts.
// Linux keeps no privacy database, so the probes answer granted and a build counts as unsigned.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Platform/Date.h"
#include "VexoKit/Utilities/RawValueEnum.h"

namespace vexo {
class DefaultsStore;
}

// Declaration order is the order of allCases().
enum class VexoSystemPermissionKind : std::uint8_t {
    accessibility,
    screenRecording,
    systemAudio,
    fullDiskAccess,
    filesAndFolders,
    automation,
    camera,
    microphone,
    localNetwork,
};

template <>
struct RawValueTable<VexoSystemPermissionKind> {
    static constexpr std::pair<VexoSystemPermissionKind, std::string_view> entries[] = {
        {VexoSystemPermissionKind::accessibility, "accessibility"},
        {VexoSystemPermissionKind::screenRecording, "screenRecording"},
        {VexoSystemPermissionKind::systemAudio, "systemAudio"},
        {VexoSystemPermissionKind::fullDiskAccess, "fullDiskAccess"},
        {VexoSystemPermissionKind::filesAndFolders, "filesAndFolders"},
        {VexoSystemPermissionKind::automation, "automation"},
        {VexoSystemPermissionKind::camera, "camera"},
        {VexoSystemPermissionKind::microphone, "microphone"},
        {VexoSystemPermissionKind::localNetwork, "localNetwork"},
    };
};

namespace VexoSystemPermissionKinds {

std::string id(VexoSystemPermissionKind kind);
// The privacy pane's address in the suite's settings vocabulary
// ("x-apple.systempreferences:com.apple.preference.security?Privacy_…").
std::optional<std::string> settingsURL(VexoSystemPermissionKind kind);

} // namespace VexoSystemPermissionKinds

enum class VexoProtectedFolderCategory : std::uint8_t {
    desktop,
    documents,
    downloads,
    removableVolume,
    networkVolume,
    libraryAppData,
    photosLibrary,
    mediaLibrary,
};

template <>
struct RawValueTable<VexoProtectedFolderCategory> {
    static constexpr std::pair<VexoProtectedFolderCategory, std::string_view> entries[] = {
        {VexoProtectedFolderCategory::desktop, "desktop"},
        {VexoProtectedFolderCategory::documents, "documents"},
        {VexoProtectedFolderCategory::downloads, "downloads"},
        {VexoProtectedFolderCategory::removableVolume, "removableVolume"},
        {VexoProtectedFolderCategory::networkVolume, "networkVolume"},
        {VexoProtectedFolderCategory::libraryAppData, "libraryAppData"},
        {VexoProtectedFolderCategory::photosLibrary, "photosLibrary"},
        {VexoProtectedFolderCategory::mediaLibrary, "mediaLibrary"},
    };
};

class VexoCodeSignatureStatus {
public:
    // unsigned_ stands for the case `unsigned`, a reserved word here.
    enum class Kind : std::uint8_t { stableCertificate, adHocCDHash, unsigned_, unknown };

    static VexoCodeSignatureStatus stableCertificate(std::string requirement)
    {
        return {Kind::stableCertificate, std::move(requirement)};
    }
    static VexoCodeSignatureStatus adHocCDHash(std::string requirement)
    {
        return {Kind::adHocCDHash, std::move(requirement)};
    }
    static VexoCodeSignatureStatus makeUnsigned() { return {Kind::unsigned_, {}}; }
    static VexoCodeSignatureStatus unknown() { return {Kind::unknown, {}}; }

    Kind kind() const { return kind_; }
    // The requirement text; empty for unsigned_ and unknown.
    const std::string& requirement() const { return requirement_; }
    // Only a certificate-based signature keeps privacy grants from one build to the next.
    bool isStableForTCC() const { return kind_ == Kind::stableCertificate; }
    // The requirement text, or "unsigned" / "unknown".
    std::string requirementSummary() const;

    friend bool operator==(const VexoCodeSignatureStatus&, const VexoCodeSignatureStatus&) = default;

private:
    VexoCodeSignatureStatus(Kind kind, std::string requirement) : kind_(kind), requirement_(std::move(requirement))
    {
    }
    Kind kind_;
    std::string requirement_;
};

namespace VexoPermissionCenter {

// The 20 places under the home folder's "Library" whose reading raises a privacy prompt on the suite's
// other platform; folder walks pass them by all the same, so results match across platforms.
const std::vector<std::string>& tccTrapLibrarySubpaths();

// No privacy database exists here: always true.
bool isAccessibilityGranted(bool prompt = false);
// No capture preflight exists here: always true.
bool isScreenRecordingGranted();
// No privacy database exists here: always true, so a search from the home folder covers Desktop,
// Documents and Downloads.
bool isFullDiskAccessGranted(const std::string& homeDirectory, bool includeSystemTCCProbe = true);

// Nothing signs builds here: unsigned_ for an existing item, unknown when nothing is at the path.
VexoCodeSignatureStatus codeSignatureStatus(const std::string& path);
// Trimmed; empty is unknown; "certificate root", "certificate leaf" or "anchor apple" (any letter case)
// is stableCertificate; else "cdhash" is adHocCDHash; else unknown.
VexoCodeSignatureStatus classifyCodeRequirement(std::string_view requirement);

// Paths are normalised first: "~" expanded, made absolute, "." and ".." resolved, symbolic links untouched.
std::optional<VexoProtectedFolderCategory> classifyProtectedFolder(const std::string& path,
                                                                   const std::string& homeDirectory);
// Whether a walk that the user started at explicitRootPath should leave out the subfolder at path.
bool shouldSkipSubdirectoryToAvoidTCCPrompts(const std::string& path, const std::string& explicitRootPath,
                                             bool hasFullDiskAccess, const std::string& homeDirectory);

// There is no settings pane to send the user to: nothing is opened and the answer is false.
bool openSystemSettings(VexoSystemPermissionKind kind);

} // namespace VexoPermissionCenter

// Remembers which one-time prompts were shown: a dictionary under one defaults key from the caller's prompt
// key to seconds since 1970. Each operation reads, changes and writes back under the ledger's lock; two
// ledgers on the same key are not coordinated.
class VexoPermissionPromptLedger {
public:
    VexoPermissionPromptLedger(std::string storageKey, vexo::DefaultsStore& defaults);

    const std::string& storageKey() const { return storageKey_; }

    bool hasPrompted(const std::string& key);
    // Stores the moment, replacing an earlier one.
    void markPrompted(const std::string& key, vexo::Date at = vexo::Date::now());
    // True for exactly one caller: the key is stored then; false (and nothing written) when it was there.
    bool claimOneTimePrompt(const std::string& key, vexo::Date at = vexo::Date::now());
    void reset(const std::string& key);
    // Removes the whole stored dictionary.
    void resetAll();

private:
    vexo::DefaultsStore& defaults_;
    std::string storageKey_;
    std::mutex mutex_;
};
