/*
 * Implements the permission center's Linux side. The permission probes and the settings opener
 * return fixed answers, and a build's signature comes down to unsigned or unknown through stat()
 * and a text classifier. Path rules decide which folders count as protected and which subfolders a
 * walk leaves out. Paths are first normalised, then lower-cased with ICU for package-suffix tests,
 * while home-folder comparisons use the case-preserving normalised form. The prompt ledger keeps
 * an object of numbers under one defaults key and re-reads it on every call under a mutex.
 */
#include "VexoKit/System/VexoPermissionCenter.h"

#include <array>
#include <sys/stat.h>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Utf8.h"

namespace {

// The privacy panes, in the order of the kinds.
constexpr std::array<const char*, 9> kPanes{
    "Accessibility", "ScreenCapture", "AudioCapture", "AllFiles", "FilesAndFolders",
    "Automation", "Camera", "Microphone", "LocalNetwork",
};

// ASCII-only lower-casing would miss "Ä" in a package name; the root locale keeps "I" from becoming "ı".
std::string lowercased(std::string_view text)
{
    // Goes UTF-8 → ICU UTF-16 → lower case in the root locale → UTF-8 appended to out, e.g.
    // "Lib.PhotosLibrary" becomes "lib.photoslibrary".
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    // The size test comes first so the substr offset cannot wrap below zero; an empty suffix
    // matches every text.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool endsWithOrContainsFolder(std::string_view lowerPath, std::string_view suffix)
{
    // Matches a package as the last component or as a whole folder name further up:
    // "/u/a.photoslibrary/originals/x.jpg" matches ".photoslibrary" through "a.photoslibrary/",
    // while "/u/a.photoslibraryold/x" does not.
    return endsWith(lowerPath, suffix) || lowerPath.find(std::string(suffix) + "/") != std::string_view::npos;
}

bool isMediaPackage(std::string_view lowerPath)
{
    // Expects lower-cased input and looks only at the path's own ending, so a file inside a
    // package is not itself a media package here.
    return endsWith(lowerPath, ".photoslibrary") || endsWith(lowerPath, ".musiclibrary")
        || endsWith(lowerPath, ".tvlibrary");
}

std::string normalized(const std::string& path) { return vexo::standardpath::standardizedExpandingTilde(path); }

using vexo::standardpath::isInside;
using vexo::standardpath::isSameOrInside;

// The ledger's stored value: an object of numbers, or nothing usable at all.
vexo::json::Value readLedger(const vexo::DefaultsStore& defaults, const std::string& key)
{
    auto stored = defaults.value(key);
    if (!stored || !stored->is_object()) {
        return vexo::json::Value::object();
    }
    // A single non-numeric entry throws away every entry, valid ones too; the next markPrompted or
    // claim then writes back only its own key.
    for (const auto& item : stored->items()) {
        if (!item.value().is_number()) {
            return vexo::json::Value::object();
        }
    }
    return *stored;
}

} // namespace

namespace VexoSystemPermissionKinds {

std::string id(VexoSystemPermissionKind kind) { return rawValue(kind); }

std::optional<std::string> settingsURL(VexoSystemPermissionKind kind)
{
    // kPanes is indexed by the enum's underlying value, e.g. fullDiskAccess (3) gives
    // "…?Privacy_AllFiles"; at() throws std::out_of_range for a value outside the nine kinds. The
    // optional is always filled.
    return std::string("x-apple.systempreferences:com.apple.preference.security?Privacy_")
        + kPanes.at(static_cast<std::size_t>(kind));
}

} // namespace VexoSystemPermissionKinds

std::string VexoCodeSignatureStatus::requirementSummary() const
{
    // The unknown case breaks out to the final return, so an out-of-range Kind also yields
    // "unknown".
    switch (kind_) {
    case Kind::stableCertificate:
    case Kind::adHocCDHash:
        return requirement_;
    case Kind::unsigned_:
        return "unsigned";
    case Kind::unknown:
        break;
    }
    return "unknown";
}

namespace VexoPermissionCenter {

const std::vector<std::string>& tccTrapLibrarySubpaths()
{
    // Built once on first call (function-local static) and returned by reference. Every entry maps
    // to libraryAppData, so their order does not change any answer.
    static const std::vector<std::string> places{
        "Accounts", "Application Support/AddressBook", "Application Support/CallHistoryDB",
        "Application Support/MobileSync", "Application Support/com.apple.TCC", "Biome", "Calendars",
        "CloudStorage", "Contacts", "Containers", "Cookies", "Group Containers", "HomeKit", "Mail", "Messages",
        "Mobile Documents", "PersonalizationPortrait", "Reminders", "Safari", "Suggestions",
    };
    return places;
}

bool isAccessibilityGranted(bool /*prompt*/) { return true; }

bool isScreenRecordingGranted() { return true; }

bool isFullDiskAccessGranted(const std::string& /*homeDirectory*/, bool /*includeSystemTCCProbe*/) { return true; }

VexoCodeSignatureStatus codeSignatureStatus(const std::string& path)
{
    struct stat info{};
    // stat() follows symbolic links, so a dangling link gives unknown like an empty path. Any
    // existing item, file or folder, gives unsigned.
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        return VexoCodeSignatureStatus::unknown();
    }
    return VexoCodeSignatureStatus::makeUnsigned();
}

VexoCodeSignatureStatus classifyCodeRequirement(std::string_view requirement)
{
    // The trimmed text is both tested and stored. The certificate phrases are checked before
    // "cdhash", so "anchor apple … cdhash H\"…\"" is stableCertificate.
    std::string trimmed = vexo::utf8::trimmed(requirement);
    if (trimmed.empty()) {
        return VexoCodeSignatureStatus::unknown();
    }
    const std::string lower = lowercased(trimmed);
    const auto contains = [&](std::string_view needle) { return lower.find(needle) != std::string::npos; };
    if (contains("certificate root") || contains("certificate leaf") || contains("anchor apple")) {
        return VexoCodeSignatureStatus::stableCertificate(std::move(trimmed));
    }
    if (contains("cdhash")) {
        return VexoCodeSignatureStatus::adHocCDHash(std::move(trimmed));
    }
    return VexoCodeSignatureStatus::unknown();
}

std::optional<VexoProtectedFolderCategory> classifyProtectedFolder(const std::string& path,
                                                                   const std::string& homeDirectory)
{
    const std::string p = normalized(path);
    const std::string home = normalized(homeDirectory);
    const std::string lower = lowercased(p);
    // The package checks come before any location test and apply anywhere, even outside home:
    // "~/Documents/Pics.PhotosLibrary" is photosLibrary, not documents. Nothing in this function
    // yields removableVolume or networkVolume.
    if (endsWithOrContainsFolder(lower, ".photoslibrary")) {
        return VexoProtectedFolderCategory::photosLibrary;
    }
    if (endsWithOrContainsFolder(lower, ".musiclibrary") || endsWithOrContainsFolder(lower, ".tvlibrary")) {
        return VexoProtectedFolderCategory::mediaLibrary;
    }
    const struct {
        const char* folder;
        VexoProtectedFolderCategory category;
    } userFolders[] = {
        {"/Desktop", VexoProtectedFolderCategory::desktop},
        {"/Documents", VexoProtectedFolderCategory::documents},
        {"/Downloads", VexoProtectedFolderCategory::downloads},
    };
    for (const auto& folder : userFolders) {
        // Compared case-preserving on the normalised path, unlike the lower-cased package tests
        // above.
        if (isSameOrInside(p, home + folder.folder)) {
            return folder.category;
        }
    }
    const std::string library = home + "/Library";
    // Paths outside home/Library return nothing here, before the 20 subpaths are scanned.
    if (!isSameOrInside(p, library)) {
        return std::nullopt;
    }
    for (const auto& place : tccTrapLibrarySubpaths()) {
        if (isSameOrInside(p, library + "/" + place)) {
            return VexoProtectedFolderCategory::libraryAppData;
        }
    }
    return std::nullopt;
}

bool shouldSkipSubdirectoryToAvoidTCCPrompts(const std::string& path, const std::string& explicitRootPath,
                                             bool hasFullDiskAccess, const std::string& homeDirectory)
{
    // A caller that passes isFullDiskAccessGranted's answer on this platform gets false every
    // time.
    if (hasFullDiskAccess) {
        return false;
    }
    const std::string p = normalized(path);
    const std::string root = normalized(explicitRootPath);
    const std::string home = normalized(homeDirectory);
    const std::string library = home + "/Library";
    // What the user asked for, and the way to it, is never skipped.
    if (p == root || isInside(root, p)) {
        return false;
    }
    // Example: root "/home/u", path "/home/u/Pictures/Lib.PhotosLibrary" gives true. A package
    // that is the root or lies above it was already let through by the check before.
    if (isMediaPackage(lowercased(p))) {
        return true;
    }
    if (!isSameOrInside(root, library) && p == library) {
        return true;
    }
    if (root == home || isInside(home, root)) {
        // Only exact children of home are matched, and only for walks started at or below home.
        // ".Trash" is skipped here though classifyProtectedFolder has no category for it. With
        // root "/home/u/Documents/x", the path "/home/u/Documents" was already allowed as an
        // ancestor of the root.
        for (const char* folder : {"/Desktop", "/Documents", "/Downloads", "/.Trash"}) {
            if (p == home + folder) {
                return true;
            }
        }
    }
    if (!isSameOrInside(p, library)) {
        return false;
    }
    for (const auto& place : tccTrapLibrarySubpaths()) {
        const std::string trap = library + "/" + place;
        // Only the trap folder itself is skipped, not paths below it, and not when the walk's root
        // lies at or inside that trap.
        if (p == trap && !isSameOrInside(root, trap)) {
            return true;
        }
    }
    return false;
}

bool openSystemSettings(VexoSystemPermissionKind /*kind*/) { return false; }

} // namespace VexoPermissionCenter

// Holds a reference to the store, which therefore has to outlive the ledger.
VexoPermissionPromptLedger::VexoPermissionPromptLedger(std::string storageKey, vexo::DefaultsStore& defaults)
    : defaults_(defaults), storageKey_(std::move(storageKey))
{
}

bool VexoPermissionPromptLedger::hasPrompted(const std::string& key)
{
    std::lock_guard lock(mutex_);
    // Reads the store afresh on each call, so writes made to the same key through other means are
    // seen.
    return readLedger(defaults_, storageKey_).contains(key);
}

void VexoPermissionPromptLedger::markPrompted(const std::string& key, vexo::Date at)
{
    std::lock_guard lock(mutex_);
    auto ledger = readLedger(defaults_, storageKey_);
    // Overwrites any earlier moment for the key with whole seconds since 1970.
    ledger[key] = at.unixSeconds();
    defaults_.set(storageKey_, std::move(ledger));
}

bool VexoPermissionPromptLedger::claimOneTimePrompt(const std::string& key, vexo::Date at)
{
    std::lock_guard lock(mutex_);
    auto ledger = readLedger(defaults_, storageKey_);
    // Checking and writing inside one lock makes the true answer unique for this object. A
    // separate hasPrompted then markPrompted could let two callers both see the key as absent.
    if (ledger.contains(key)) {
        return false;
    }
    ledger[key] = at.unixSeconds();
    defaults_.set(storageKey_, std::move(ledger));
    return true;
}

void VexoPermissionPromptLedger::reset(const std::string& key)
{
    std::lock_guard lock(mutex_);
    auto ledger = readLedger(defaults_, storageKey_);
    // Erasing a missing key does nothing, but the ledger is still written back. A malformed stored
    // value is thereby replaced by an empty object.
    ledger.erase(key);
    defaults_.set(storageKey_, std::move(ledger));
}

void VexoPermissionPromptLedger::resetAll()
{
    std::lock_guard lock(mutex_);
    // Removes the key rather than storing an empty object; readLedger then reads it as empty.
    defaults_.remove(storageKey_);
}
