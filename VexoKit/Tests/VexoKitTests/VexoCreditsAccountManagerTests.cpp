/*
 * Tests VexoCreditsAccountManager: how the gateway address and the account folder are chosen from
 * arguments, environment variables and the defaults store. It also tests how tokens are kept per
 * gateway in one shared account.json map. Saves must merge into the existing entries and narrow
 * the file to 0600 and the folder to 0700. A symlink at the file path must be replaced rather than
 * followed, and concurrent writers must not lose each other's keys. Each test that depends on
 * configuration starts with CleanGatewaySources, so gateway and account settings come only from
 * what the test itself sets.
 */
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Cloud/VexoCreditsAccountManager.h"
#include "VexoKit/Cloud/VexoFeedbackService.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/Paths.h"

using vexo::test::EnvironmentOverride;
using vexo::test::TestDir;
using Manager = VexoCreditsAccountManager;
namespace json = vexo::json;

namespace {

// Returns only the permission bits, including the setuid, setgid and sticky bits, read with lstat.
// A symlink therefore reports its own mode, not its target's. A missing path yields 0, which no
// expected mode equals.
unsigned modeOf(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0;
}

// Reads raw bytes in binary mode, so comparisons include whitespace exactly. A file that cannot be
// opened reads as an empty string.
std::string readAll(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            text.append(buffer, got);
        }
        std::fclose(file);
    }
    return text;
}

json::Value fileJson(const std::string& path) { return json::parse(readAll(path)); }

// The gateway defaults key, removed again when the scope ends.
class ScopedGatewayDefault {
public:
    // A null value stores nothing. The destructor removes the key regardless, so a null instance
    // still clears whatever a test stored under it by the end of the scope.
    explicit ScopedGatewayDefault(const char* value)
    {
        if (value) {
            vexo::DefaultsStore::standard().set(Manager::gatewayURLDefaultsKey, value);
        }
    }
    ~ScopedGatewayDefault() { vexo::DefaultsStore::standard().remove(Manager::gatewayURLDefaultsKey); }
};

// No gateway variable, no defaults value: each test sets what it needs.
struct CleanGatewaySources {
    EnvironmentOverride api{"VEXORA_API_URL", nullptr};
    EnvironmentOverride account{"VEXORA_ACCOUNT_DIR", nullptr};
    EnvironmentOverride legacy{"VEXORADIN_ACCOUNT_DIR", nullptr};
    ScopedGatewayDefault defaults{nullptr};
};

} // namespace

TEST(VexoCreditsAccountManager, GatewayAddressResolution)
{
    CleanGatewaySources clean;
    EXPECT_EQ(Manager::resolvedGatewayURL(std::nullopt), "https://api.vexora.example");
    EXPECT_EQ(Manager::resolvedGatewayURL(std::nullopt), Manager::defaultGatewayURL);
    EXPECT_EQ(Manager::resolvedGatewayURL(" \n https://gw.example/api/ \t"), "https://gw.example/api");
    EXPECT_EQ(Manager::resolvedGatewayURL("//https://gw.example//"), "https://gw.example");
    {
        ScopedGatewayDefault stored("https://stored.example/");
        EXPECT_EQ(Manager::resolvedGatewayURL(std::nullopt), "https://stored.example");
        EnvironmentOverride environment("VEXORA_API_URL", " https://env.example ");
        EXPECT_EQ(Manager::resolvedGatewayURL("   "), "https://env.example");
        EXPECT_EQ(Manager::resolvedGatewayURL("https://given.example"), "https://given.example");
        // The newer override of the same variable is the one in effect. Its blank value counts as
        // unset, so resolution falls through to the stored default.
        EnvironmentOverride blank("VEXORA_API_URL", " \n");
        EXPECT_EQ(Manager::resolvedGatewayURL(std::nullopt), "https://stored.example");
    }
}

// With neither variable set, the primary file lies in the maker data folder. VEXORADIN_ACCOUNT_DIR
// is used as the primary folder only when VEXORA_ACCOUNT_DIR is absent. A blank primary variable
// sends the choice to the default, not to the legacy folder. The legacy file is present only when
// a second folder is passed explicitly.
TEST(VexoCreditsAccountManager, AccountFolderChoice)
{
    CleanGatewaySources clean;
    TestDir dir;
    const std::string defaultFile = vexo::paths::makerDataFolder() + "/account.json";
    {
        const Manager manager;
        EXPECT_EQ(manager.primaryAccountFile(), defaultFile);
        EXPECT_FALSE(manager.legacyVexoradinAccountFile());
    }
    {
        EnvironmentOverride blank("VEXORA_ACCOUNT_DIR", "  ");
        EnvironmentOverride legacy("VEXORADIN_ACCOUNT_DIR", (dir / "legacy").c_str());
        EXPECT_EQ(Manager().primaryAccountFile(), defaultFile);
    }
    {
        EnvironmentOverride legacy("VEXORADIN_ACCOUNT_DIR", (dir / "legacy").c_str());
        const Manager manager;
        EXPECT_EQ(manager.primaryAccountFile(), dir / "legacy/account.json");
        EXPECT_FALSE(manager.legacyVexoradinAccountFile());
    }
    {
        EnvironmentOverride chosen("VEXORA_ACCOUNT_DIR", (dir / "chosen").c_str());
        const Manager fromEnvironment;
        EXPECT_EQ(fromEnvironment.primaryAccountFile(), dir / "chosen/account.json");
        const Manager explicitFolders(dir / "a", dir / "b");
        EXPECT_EQ(explicitFolders.primaryAccountFile(), dir / "a/account.json");
        EXPECT_EQ(explicitFolders.legacyVexoradinAccountFile(), dir / "b/account.json");
    }
    // Only "chosen" is checked, but it is enough to show that constructors resolve paths without
    // touching the disk.
    EXPECT_FALSE(dir.exists("chosen")) << "nothing is created at construction";
}

TEST(VexoCreditsAccountManager, TokenMapKeepsOtherEntriesAndKeysByGateway)
{
    CleanGatewaySources clean;
    TestDir dir;
    const std::string file = dir.makeFile("acct/account.json", R"({"other":"kept","account-token https://old.example":"x"})",
                                          0644);
    ::chmod((dir / "acct").c_str(), 0755);
    // The gateway has a trailing slash, while the key it gets is "account-token " plus the
    // normalized address. The pre-existing "other" entry and the old-gateway entry must survive
    // every write.
    Manager manager(dir / "acct", std::nullopt, "https://gw.example/");
    EXPECT_FALSE(manager.savedToken());

    manager.saveToken("  \n  ");
    // A blank token writes nothing at all. The unchanged 0644 mode shows this, since any save
    // narrows the mode.
    EXPECT_EQ(modeOf(file), 0644u) << "a blank token writes nothing";

    manager.saveToken(" \ttok-1\n");
    EXPECT_EQ(manager.savedToken(), "tok-1");
    const auto stored = fileJson(file);
    EXPECT_EQ(stored, json::parse(R"({"other":"kept","account-token https://old.example":"x","account-token https://gw.example":"tok-1"})"));
    // Saving narrows an existing 0644 file to 0600 and its 0755 folder to 0700.
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(dir / "acct"), 0700u);
    // The file text must be exactly json::prettyPrinted of the stored map, which fixes the on-disk
    // format.
    EXPECT_EQ(readAll(file), json::prettyPrinted(stored));

    // Another gateway sees none of it until a token is saved for it.
    Manager other(dir / "acct", std::nullopt, "https://elsewhere.example");
    // Both managers share one file, but each reads only the key for its own gateway.
    EXPECT_FALSE(other.savedToken());
    other.saveToken("tok-2");
    EXPECT_EQ(manager.savedToken(), "tok-1");
    EXPECT_EQ(other.savedToken(), "tok-2");

    // Clearing removes only this gateway's key; the other gateway's token and unrelated keys stay.
    manager.clearLocalToken();
    EXPECT_FALSE(manager.savedToken());
    EXPECT_EQ(other.savedToken(), "tok-2");
    EXPECT_EQ(fileJson(file).value("other", ""), "kept");
}

// A primary token that is only spaces counts as missing, so the legacy file's token is returned.
// Saving trims the token ("t\n" becomes "t") and writes it to both files. It creates nested legacy
// folders, gives the new legacy file mode 0600, and keeps the legacy file's own keys.
TEST(VexoCreditsAccountManager, LegacyFileIsReadSecondAndWrittenAlongside)
{
    CleanGatewaySources clean;
    TestDir dir;
    const std::string key = "account-token https://api.vexora.example";
    dir.makeFile("primary/account.json", R"({")" + key + R"(":"   "})");
    dir.makeFile("legacy/account.json", R"({")" + key + R"(":"legacy-token","mine":"yes"})");
    Manager manager(dir / "primary", dir / "legacy");
    EXPECT_EQ(manager.savedToken(), "legacy-token");

    Manager fresh(dir / "new-primary", dir / "new/legacy");
    fresh.saveToken("t\n");
    EXPECT_EQ(fileJson(dir / "new-primary/account.json").value(key, ""), "t");
    EXPECT_EQ(fileJson(dir / "new/legacy/account.json").value(key, ""), "t");
    EXPECT_EQ(modeOf(dir / "new/legacy/account.json"), 0600u);

    manager.saveToken("both");
    EXPECT_EQ(fileJson(dir / "legacy/account.json"), json::parse(R"({")" + key + R"(":"both","mine":"yes"})"));
}

// Each case is a file the clear must leave byte-for-byte and mode-for-mode alone. The three files
// have no key, are not JSON, or have the key beside a number, so the whole file is not a map of
// texts.
TEST(VexoCreditsAccountManager, ClearingLeavesFilesWithoutTheKeyUntouched)
{
    CleanGatewaySources clean;
    TestDir dir;
    const struct {
        const char* name;
        const char* contents;
    } cases[] = {
        {"no key", "{\n\"zeta\":\"1\",   \"alpha\":\"2\"}\n"},
        {"not JSON", "account-token https://api.vexora.example = secret"},
        {"not a map of texts", R"({"account-token https://api.vexora.example":"t","n":1})"},
    };
    for (const auto& c : cases) {
        const std::string file = dir.makeFile(std::string(c.name) + "/account.json", c.contents, 0640);
        // Each manager is a temporary that uses only its folder, with every other setting at its
        // default. The key in the files therefore matches the default gateway address.
        Manager(dir / c.name).clearLocalToken();
        EXPECT_EQ(readAll(file), c.contents) << c.name;
        EXPECT_EQ(modeOf(file), 0640u) << c.name;
    }
    // A file that is not a map counts as empty before a write: the token still gets saved.
    Manager(dir / "not JSON").saveToken("fresh");
    EXPECT_EQ(Manager(dir / "not JSON").savedToken(), "fresh");
}

TEST(VexoCreditsAccountManager, TheFileIsNeverMoreOpenThanOwnerOnly)
{
    CleanGatewaySources clean;
    TestDir dir;
    // A zero umask means the 0600 and 0700 results come from the manager itself, not from the
    // process mask. The mask is process-wide and is set back right after the save.
    const mode_t previous = ::umask(0);
    const std::string outside = dir.makeFile("outside.txt", "do not touch", 0644);
    dir.makeFolder("acct", 0777);
    // The account path starts as a symlink to a 0644 file outside the folder. After the save, it
    // must be a regular file and the outside file must be untouched.
    dir.makeSymlink("acct/account.json", outside);
    Manager manager(dir / "acct");
    manager.saveToken("secret");
    ::umask(previous);

    EXPECT_EQ(readAll(outside), "do not touch") << "a link at the account file is replaced, not followed";
    EXPECT_EQ(modeOf(outside), 0644u);
    EXPECT_EQ(modeOf(dir / "acct/account.json"), 0600u);
    struct stat info {};
    ASSERT_EQ(::lstat((dir / "acct/account.json").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(modeOf(dir / "acct"), 0700u);
    EXPECT_EQ(manager.savedToken(), "secret");
    // No temporary file is left beside it.
    for (const auto& name : {".account.lock", "account.json"}) {
        // Two entries remain, the data file and the lock file. The lock file is kept after the
        // save, with mode 0600.
        EXPECT_TRUE(dir.exists(std::string("acct/") + name)) << name;
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir / "acct")) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u);
    EXPECT_EQ(modeOf(dir / "acct/.account.lock"), 0600u);
}

// Every round uses a new gateway address, so 4 writers × 25 rounds must leave 100 distinct keys. A
// read-modify-write that ran without the lock could drop one writer's key and leave fewer.
TEST(VexoCreditsAccountManager, TwoWritersAtOnceKeepEachOthersEntries)
{
    CleanGatewaySources clean;
    TestDir dir;
    // Separate managers share no in-process lock: only the lock file keeps their rewrites apart.
    constexpr int kWriters = 4;
    constexpr int kRounds = 25;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&dir, writer] {
            for (int round = 0; round < kRounds; ++round) {
                // Each manager lives for a single save, so nothing in memory carries over between
                // rounds.
                Manager manager(dir / "acct", std::nullopt,
                                "https://gw" + std::to_string(writer) + "-" + std::to_string(round) + ".example");
                manager.saveToken("t" + std::to_string(writer));
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(fileJson(dir / "acct/account.json").size(), static_cast<std::size_t>(kWriters * kRounds));
}

// Turkish gets the paths "/kredi" and "/kullanim" without a language prefix. English, and German
// as the cases show, get "/en/credits" and "/en/usage". A base that is not an address yields no
// URL, and stray slashes around the base are removed.
TEST(VexoCreditsAccountManager, PortalPagesAndAppHeader)
{
    EXPECT_EQ(Manager::topUpURL("https://account.vexora.example/", VexoLanguage::tr),
              "https://account.vexora.example/kredi");
    EXPECT_EQ(Manager::topUpURL("https://account.vexora.example", VexoLanguage::de),
              "https://account.vexora.example/en/credits");
    EXPECT_EQ(Manager::budgetsURL("/https://p.example//", VexoLanguage::tr), "https://p.example/kullanim");
    EXPECT_EQ(Manager::budgetsURL("https://p.example", VexoLanguage::en), "https://p.example/en/usage");
    EXPECT_FALSE(Manager::topUpURL("not an address", VexoLanguage::en));

    // The header must be the resolved app name, a slash, then text ending in " Linux".
    const std::string header = Manager::currentAppHeader();
    const auto slash = header.find('/');
    ASSERT_NE(slash, std::string::npos);
    EXPECT_FALSE(header.substr(0, slash).empty());
    EXPECT_EQ(header.substr(header.size() - 6), " Linux");
    EXPECT_EQ(header.substr(0, slash), VexoFeedbackService::resolvedCurrentAppName(vexo::Bundle::main(), "Vexora"));
}
