/*
 * Checks the permission helpers and the prompt ledger. It covers the permission kind list with its
 * raw values and settings links, and the grant probes on a system that has no privacy database. It
 * checks which paths count as protected folders and which subfolders a directory walk should skip.
 * It also sorts code requirement strings and code files into signature statuses. The prompt ledger
 * stores when each key was first prompted under one defaults key, lets only one claim per key
 * succeed, and can be reset.
 */
#include <atomic>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoPermissionCenter.h"

namespace pc = VexoPermissionCenter;
using Category = VexoProtectedFolderCategory;

namespace {

// Classification takes the home folder as an argument, so a fixed path works with no such user on
// the machine.
constexpr const char* kHome = "/home/alice";

// A defaults domain of its own per test, in the isolated config folder.
vexo::DefaultsStore freshDefaults() { return vexo::DefaultsStore("PermissionTests-" + vexo::uuid::make()); }

} // namespace

TEST(VexoPermissionCenter, KindsKeepTheirRawValuesOrderAndPanes)
{
    // The kind order is fixed at nine, starting with accessibility and ending with localNetwork.
    const auto kinds = allCases<VexoSystemPermissionKind>();
    ASSERT_EQ(kinds.size(), 9u);
    EXPECT_EQ(rawValue(kinds.front()), "accessibility");
    EXPECT_EQ(rawValue(kinds.back()), "localNetwork");
    EXPECT_EQ(VexoSystemPermissionKinds::id(VexoSystemPermissionKind::screenRecording), "screenRecording");
    EXPECT_EQ(VexoSystemPermissionKinds::settingsURL(VexoSystemPermissionKind::fullDiskAccess),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");
    EXPECT_EQ(VexoSystemPermissionKinds::settingsURL(VexoSystemPermissionKind::screenRecording),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");
    EXPECT_EQ(VexoSystemPermissionKinds::settingsURL(VexoSystemPermissionKind::systemAudio),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_AudioCapture");
    // Raw values match only by exact case.
    EXPECT_FALSE(fromRawValue<VexoSystemPermissionKind>("FullDiskAccess").has_value());
    EXPECT_EQ(fromRawValue<VexoProtectedFolderCategory>("libraryAppData"), Category::libraryAppData);
    EXPECT_EQ(allCases<VexoProtectedFolderCategory>().size(), 8u);
    // Opening the settings pane reports false for every kind here.
    for (const auto kind : kinds) {
        EXPECT_FALSE(pc::openSystemSettings(kind)) << rawValue(kind);
    }
}

TEST(VexoPermissionCenter, ProbesAnswerGrantedWithoutAPrivacyDatabase)
{
    vexo::test::TestDir empty;
    // With no privacy database to consult, every probe answers granted. That holds for an empty
    // folder, "~" and a missing home with a trailing slash alike.
    for (const bool systemProbe : {true, false}) {
        EXPECT_TRUE(pc::isFullDiskAccessGranted(empty.path(), systemProbe));
        EXPECT_TRUE(pc::isFullDiskAccessGranted("~", systemProbe));
        EXPECT_TRUE(pc::isFullDiskAccessGranted("/nonexistent/home/", systemProbe));
    }
    EXPECT_TRUE(pc::isAccessibilityGranted(true));
    EXPECT_TRUE(pc::isScreenRecordingGranted());
}

// Standard folders match by whole path component and exact case, so DesktopOld and desktop do not
// match. Under Library only certain app folders count, and neither Library itself nor Preferences
// does. Paths are normalised first, so Safari/../Preferences becomes Preferences. Package
// extensions match in any case and anywhere, and they win over Desktop. Another user's home
// matches nothing.
TEST(VexoPermissionCenter, ClassifiesProtectedFolders)
{
    const struct {
        const char* path;
        const char* home;
        std::optional<Category> expected;
    } cases[] = {
        {"/home/alice/Desktop/notes.txt", kHome, Category::desktop},
        {"/home/alice/Desktop", "/home/alice/", Category::desktop},
        {"/home/alice/Documents/a/b", kHome, Category::documents},
        {"/home/alice/Downloads", kHome, Category::downloads},
        {"/home/alice/DesktopOld", kHome, std::nullopt},
        {"/home/alice/desktop", kHome, std::nullopt},
        {"/home/alice/Library/Mail/V10/INBOX", kHome, Category::libraryAppData},
        {"/home/alice/Library/Application Support/AddressBook", kHome, Category::libraryAppData},
        {"/home/alice/Library/Application Support/Other", kHome, std::nullopt},
        {"/home/alice/Library/Preferences", kHome, std::nullopt},
        {"/home/alice/Library", kHome, std::nullopt},
        {"/home/alice/Library/Safari/../Preferences", kHome, std::nullopt},
        {"/home/alice/Library/./Safari/", kHome, Category::libraryAppData},
        {"/media/disk/Pictures/Family.photoslibrary/originals/1.jpg", kHome, Category::photosLibrary},
        {"/media/disk/Family.PhotosLibrary", kHome, Category::photosLibrary},
        {"/home/alice/Music/Music.musiclibrary", kHome, Category::mediaLibrary},
        {"/home/alice/Movies/TV.tvlibrary/x", kHome, Category::mediaLibrary},
        {"/home/alice/Desktop/Trip.photoslibrary", kHome, Category::photosLibrary},
        {"/home/alice/photoslibrary", kHome, std::nullopt},
        {"/home/bob/Desktop", kHome, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc::classifyProtectedFolder(c.path, c.home), c.expected) << c.path;
    }
}

TEST(VexoPermissionCenter, TildeAndRelativeFormsClassifyLikeTheExpandedPath)
{
    // "~" in either the path or the home argument expands through HOME, so both forms classify
    // alike.
    const std::string home = std::getenv("HOME");
    EXPECT_EQ(pc::classifyProtectedFolder("~/Downloads/x", "~"), Category::downloads);
    EXPECT_EQ(pc::classifyProtectedFolder(home + "/Downloads/x", "~/"), Category::downloads);
    EXPECT_EQ(pc::classifyProtectedFolder("~/Downloads/x", home + "/"), Category::downloads);
    EXPECT_TRUE(pc::shouldSkipSubdirectoryToAvoidTCCPrompts("~/Desktop", home, false, "~"));
}

// Only the protected folder itself is skipped; once a walk is inside it, for example
// Downloads/sub, the walk goes on. A root at or inside a protected folder keeps that folder and
// every folder on the way to it. A walk from / skips Library and Safari but not the home's
// Downloads. Full disk access turns off all skipping.
TEST(VexoPermissionCenter, FolderWalksPassProtectedPlacesByUnlessAskedFor)
{
    const struct {
        const char* name;
        const char* path;
        const char* root;
        bool fullDiskAccess;
        bool skip;
    } cases[] = {
        {"home walk skips Downloads", "/home/alice/Downloads", kHome, false, true},
        {"home walk skips Desktop", "/home/alice/Desktop", kHome, false, true},
        {"home walk skips Documents", "/home/alice/Documents", kHome, false, true},
        {"home walk skips Trash", "/home/alice/.Trash", kHome, false, true},
        {"home walk skips Library", "/home/alice/Library", kHome, false, true},
        {"home walk keeps Music", "/home/alice/Music", kHome, false, false},
        {"home walk keeps inside Downloads", "/home/alice/Downloads/sub", kHome, false, false},
        {"walk above home skips Downloads", "/home/alice/Downloads", "/home", false, true},
        {"Mail walk keeps Mail", "/home/alice/Library/Mail", "/home/alice/Library/Mail", false, false},
        {"the way to the root is kept", "/home/alice/Library", "/home/alice/Library/Mail/V10", false, false},
        {"Library walk skips Safari", "/home/alice/Library/Safari", "/home/alice/Library", false, true},
        {"Library walk keeps Preferences", "/home/alice/Library/Preferences", "/home/alice/Library", false, false},
        {"Library walk keeps inside Safari", "/home/alice/Library/Safari/x", "/home/alice/Library", false, false},
        {"Library walk keeps Library", "/home/alice/Library", "/home/alice/Library", false, false},
        {"Library walk keeps trap it started in", "/home/alice/Library/Mail", "/home/alice/Library/Mail/V10/x",
         false, false},
        {"Documents walk keeps Downloads-like name", "/home/alice/Documents/Downloads", "/home/alice/Documents",
         false, false},
        {"photos package anywhere", "/data/Family.photoslibrary", "/data", false, true},
        {"music package", "/home/alice/Music/Music.MusicLibrary", kHome, false, true},
        {"package asked for", "/data/Family.photoslibrary", "/data/Family.photoslibrary", false, false},
        {"root walk does not cover home", "/home/alice/Downloads", "/", false, false},
        {"root walk skips Library", "/home/alice/Library", "/", false, true},
        {"root walk skips Safari", "/home/alice/Library/Safari", "/", false, true},
        {"root walk keeps Preferences", "/home/alice/Library/Preferences", "/", false, false},
        {"full disk access: Downloads", "/home/alice/Downloads", kHome, true, false},
        {"full disk access: Library", "/home/alice/Library", kHome, true, false},
        {"full disk access: package", "/data/Family.photoslibrary", "/data", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc::shouldSkipSubdirectoryToAvoidTCCPrompts(c.path, c.root, c.fullDiskAccess, kHome), c.skip)
            << c.name;
    }
}

// Input is trimmed, and blank input gives unknown. Anchor or certificate wording, in any case,
// makes the status stable even alongside cdhash. A cdhash alone is ad hoc, and anything else is
// unknown. Statuses compare their requirement text too.
TEST(VexoPermissionCenter, ClassifiesCodeRequirements)
{
    using Status = VexoCodeSignatureStatus;
    const struct {
        const char* requirement;
        Status expected;
    } cases[] = {
        {"", Status::unknown()},
        {"  \n\t ", Status::unknown()},
        {" identifier \"com.vexora.tresk\" and certificate leaf = H\"abc\"\n",
         Status::stableCertificate("identifier \"com.vexora.tresk\" and certificate leaf = H\"abc\"")},
        {"anchor apple generic", Status::stableCertificate("anchor apple generic")},
        {"Certificate Root = H\"1\"", Status::stableCertificate("Certificate Root = H\"1\"")},
        {"cdhash H\"0123\"", Status::adHocCDHash("cdhash H\"0123\"")},
        {"cdhash H\"1\" or anchor apple", Status::stableCertificate("cdhash H\"1\" or anchor apple")},
        {"identifier x", Status::unknown()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc::classifyCodeRequirement(c.requirement), c.expected) << c.requirement;
    }
    EXPECT_TRUE(Status::stableCertificate("r").isStableForTCC());
    EXPECT_FALSE(Status::adHocCDHash("r").isStableForTCC());
    EXPECT_EQ(Status::adHocCDHash("cdhash H\"1\"").requirementSummary(), "cdhash H\"1\"");
    EXPECT_EQ(Status::makeUnsigned().requirementSummary(), "unsigned");
    EXPECT_EQ(Status::unknown().requirementSummary(), "unknown");
    EXPECT_NE(Status::stableCertificate("a"), Status::stableCertificate("b"));
}

TEST(VexoPermissionCenter, BuildsAreUnsignedAndMissingCodeIsUnknown)
{
    vexo::test::TestDir dir;
    // A plain executable script reads as unsigned and is not stable, while a path with no file
    // reads as unknown.
    const std::string program = dir.makeFile("bin/tool", "#!/bin/sh\n", 0755);
    EXPECT_EQ(pc::codeSignatureStatus(program), VexoCodeSignatureStatus::makeUnsigned());
    EXPECT_FALSE(pc::codeSignatureStatus(program).isStableForTCC());
    EXPECT_EQ(pc::codeSignatureStatus(dir / "missing"), VexoCodeSignatureStatus::unknown());
}

TEST(VexoPermissionPromptLedger, ClaimsOncePerKeyUntilReset)
{
    auto defaults = freshDefaults();
    // The ledger stores a JSON object under the given key, mapping each prompt key to Unix
    // seconds.
    VexoPermissionPromptLedger ledger("com.vexora.permissionPrompts", defaults);
    // The quarter second survives into the stored value exactly.
    const auto at = vexo::Date::fromUnixSeconds(1'700'000'000.25);

    EXPECT_FALSE(ledger.hasPrompted("fda"));
    // Only the first claim of a key succeeds; a later one fails even with a newer date.
    EXPECT_TRUE(ledger.claimOneTimePrompt("fda", at));
    EXPECT_FALSE(ledger.claimOneTimePrompt("fda", at.addingSeconds(5)));
    EXPECT_TRUE(ledger.hasPrompted("fda"));
    EXPECT_EQ(defaults.value("com.vexora.permissionPrompts"), (vexo::json::Value{{"fda", 1'700'000'000.25}}));

    // markPrompted overwrites the time even for a key that was already claimed, and adds keys that
    // are new.
    ledger.markPrompted("fda", at.addingSeconds(10));
    ledger.markPrompted("camera", at);
    EXPECT_EQ(defaults.value("com.vexora.permissionPrompts"),
              (vexo::json::Value{{"fda", 1'700'000'010.25}, {"camera", 1'700'000'000.25}}));

    // reset drops one key, while resetAll removes the stored value entirely, so both kinds of key
    // can be claimed again.
    ledger.reset("fda");
    EXPECT_FALSE(ledger.hasPrompted("fda"));
    EXPECT_TRUE(ledger.hasPrompted("camera"));
    EXPECT_TRUE(ledger.claimOneTimePrompt("fda", at));

    ledger.resetAll();
    EXPECT_FALSE(defaults.value("com.vexora.permissionPrompts").has_value());
    EXPECT_TRUE(ledger.claimOneTimePrompt("camera", at));
}

TEST(VexoPermissionPromptLedger, StoredValuesOfAnotherShapeReadAsEmpty)
{
    // The last shape holds a valid number for fda, yet a single non-number entry makes the whole
    // value read as empty. The claim then replaces it, which drops camera.
    const vexo::json::Value shapes[] = {
        "text",
        vexo::json::Value::array({1, 2}),
        vexo::json::Value{{"fda", "yesterday"}},
        vexo::json::Value{{"fda", true}},
        vexo::json::Value{{"fda", 1.5}, {"camera", nullptr}},
    };
    for (const auto& shape : shapes) {
        auto defaults = freshDefaults();
        defaults.set("ledger", shape);
        VexoPermissionPromptLedger ledger("ledger", defaults);
        EXPECT_FALSE(ledger.hasPrompted("fda")) << shape.dump();
        EXPECT_TRUE(ledger.claimOneTimePrompt("fda", vexo::Date::fromUnixSeconds(2))) << shape.dump();
        EXPECT_EQ(defaults.value("ledger"), (vexo::json::Value{{"fda", 2.0}})) << shape.dump();
    }
}

// Eight threads race on one key, and exactly one claim wins, so the check and the write act as one
// step across the threads sharing this ledger.
TEST(VexoPermissionPromptLedger, ExactlyOneOfManyConcurrentClaimsWins)
{
    auto defaults = freshDefaults();
    VexoPermissionPromptLedger ledger("ledger", defaults);
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            if (ledger.claimOneTimePrompt("welcome")) {
                ++winners;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(winners.load(), 1);
}
