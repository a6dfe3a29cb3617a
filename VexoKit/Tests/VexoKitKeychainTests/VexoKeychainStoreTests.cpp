/*
 * Checks VexoKeychainStore against a real Secret Service through libsecret. VEXO_KEYCHAIN_ROLE
 * picks which tests run. An unlocked keyring covers save, load, delete, refused input and
 * concurrent replacement. A locked keyring covers reads that must not unlock. An unreachable bus
 * covers calls that must return without waiting. itemCount asks the service directly, apart from
 * the store, so a test can tell a replaced item from a second one.
 */
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "VexoKit/Cloud/VexoKeychainStore.h"

// CTest runs each suite in its own setting (see CMakeLists.txt): beside an unlocked gnome-keyring of its own,
// beside one that the test locks, and with no session bus at all.
namespace {

// Every test uses this service, so items are told apart by account.
const char kService[] = "com.vexora.tests";

// How many items of the pair the Secret Service holds, locked or not, read without unlocking.
int itemCount(const std::string& service, const std::string& account)
{
    // The table has no destroy functions and does not own its strings. The c_str pointers stay
    // valid because service and account outlive it.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    // No session and no collections are opened; when no service is reachable this is null and the
    // count below is 0.
    SecretService* secretService = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    GList* items = secretService == nullptr
        ? nullptr
        : secret_service_search_sync(secretService, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
    // g_list_length of a null list is 0.
    const int count = static_cast<int>(g_list_length(items));
    // Each found item holds a reference, released here along with the list.
    g_list_free_full(items, g_object_unref);
    if (secretService != nullptr) {
        g_object_unref(secretService);
    }
    g_hash_table_unref(attributes);
    return count;
}

bool inRole(const char* role)
{
    const char* actual = std::getenv("VEXO_KEYCHAIN_ROLE");
    return actual != nullptr && std::string(actual) == role;
}

} // namespace

TEST(VexoKeychainStore, SavesLoadsAndDeletes)
{
    if (!inRole("unlocked")) {
        GTEST_SKIP() << "runs beside an unlocked keyring";
    }
    // An account never saved loads as nullopt, and deleting it raises nothing.
    EXPECT_EQ(VexoKeychainStore::load(kService, "nobody"), std::nullopt);
    EXPECT_FALSE(VexoKeychainStore::exists(kService, "nobody"));
    VexoKeychainStore::deleteItem(kService, "nobody"); // nothing there: no failure

    VexoKeychainStore::save("first", kService, "ada");
    VexoKeychainStore::save("sécond ✓", kService, "ada");
    EXPECT_EQ(VexoKeychainStore::load(kService, "ada"), "sécond ✓");
    EXPECT_TRUE(VexoKeychainStore::exists(kService, "ada"));
    // The second save replaced the first rather than adding a second item with the same pair.
    EXPECT_EQ(itemCount(kService, "ada"), 1);

    // Pairs are told apart by both names.
    VexoKeychainStore::save("other", kService, "grace");
    // The same account under another service is a separate item and leaves the first one's value
    // alone.
    VexoKeychainStore::save("elsewhere", "com.vexora.other", "ada");
    EXPECT_EQ(VexoKeychainStore::load(kService, "ada"), "sécond ✓");
    EXPECT_EQ(VexoKeychainStore::load("com.vexora.other", "ada"), "elsewhere");

    // An empty secret is a stored empty text, not a missing one.
    VexoKeychainStore::save("", kService, "empty");
    EXPECT_EQ(VexoKeychainStore::load(kService, "empty"), std::string());
    EXPECT_TRUE(VexoKeychainStore::exists(kService, "empty"));

    VexoKeychainStore::deleteItem(kService, "ada");
    EXPECT_EQ(VexoKeychainStore::load(kService, "ada"), std::nullopt);
    EXPECT_FALSE(VexoKeychainStore::exists(kService, "ada"));
    EXPECT_EQ(VexoKeychainStore::load(kService, "grace"), "other");
}

TEST(VexoKeychainStore, ARefusedSaveKeepsTheEarlierSecret)
{
    if (!inRole("unlocked")) {
        GTEST_SKIP() << "runs beside an unlocked keyring";
    }
    using namespace std::string_literals;
    struct Case {
        std::string secret;
        std::string service;
        std::string account;
        const char* refused; // the word the error names
    };
    const Case cases[] = {
        {"bad\xff", kService, "acct", "secret"},
        {"cut\0short"s, kService, "acct", "secret"},
        {"\xc3\x28", kService, "acct", "secret"},
        {"new", std::string(kService) + "\0x"s, "acct", "service"},
        {"new", kService, "acct\0A"s, "account"},
        {"new", kService, "acct\xfe", "account"},
    };
    // A known value is stored first, so each refused save can be shown to have left it untouched.
    VexoKeychainStore::save("good", kService, "acct");
    for (const auto& c : cases) {
        try {
            // Each case must throw; reaching the next line means the store accepted it.
            VexoKeychainStore::save(c.secret, c.service, c.account);
            ADD_FAILURE() << "saved: " << c.refused;
        } catch (const VexoKeychainError& error) {
            EXPECT_EQ(error.domain(), VexoKeychainError::invalidTextDomain);
            EXPECT_EQ(error.code(), VexoKeychainError::invalidTextCode);
            // The message must name the part refused: secret, service or account.
            EXPECT_NE(error.message().find(c.refused), std::string::npos) << error.message();
        }
        EXPECT_EQ(VexoKeychainStore::load(kService, "acct"), "good") << c.refused;
        // Still exactly one item, so a refused save neither added a copy nor removed the old one.
        EXPECT_EQ(itemCount(kService, "acct"), 1);
    }
    // Names cut short by a NUL are not the item's names: nothing is found, nothing is removed.
    EXPECT_EQ(VexoKeychainStore::load(kService, "acct\0A"s), std::nullopt);
    EXPECT_FALSE(VexoKeychainStore::exists(kService, "acct\0B"s));
    // Deleting under the longer name must not remove the item stored as "acct", as the load below
    // checks.
    VexoKeychainStore::deleteItem(kService, "acct\0B"s);
    EXPECT_EQ(VexoKeychainStore::load(kService, "acct"), "good");
    // Removes the item so the keyring is left as it was found.
    VexoKeychainStore::deleteItem(kService, "acct");
}

TEST(VexoKeychainStore, ReadersNeverSeeTheSecretMissingWhileItIsReplaced)
{
    if (!inRole("unlocked")) {
        GTEST_SKIP() << "runs beside an unlocked keyring";
    }
    VexoKeychainStore::save("v0", kService, "busy");
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int round = 1; round <= 30; ++round) {
            // Each save replaces the value under the same pair while the main thread keeps loading
            // it.
            VexoKeychainStore::save("v" + std::to_string(round), kService, "busy");
        }
        writing = false;
    });
    int reads = 0;
    int missing = 0;
    while (writing) {
        ++reads;
        // A load that fell between removing the old item and storing the new one would show up
        // here as missing.
        if (!VexoKeychainStore::load(kService, "busy")) {
            ++missing;
        }
    }
    writer.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(VexoKeychainStore::load(kService, "busy"), "v30");
    // Thirty replacements still leave a single item, holding the last value.
    EXPECT_EQ(itemCount(kService, "busy"), 1);
}

TEST(VexoKeychainStoreLocked, LockedItemExistsButIsNotRead)
{
    if (!inRole("locked")) {
        GTEST_SKIP() << "runs beside a keyring of its own, which it locks";
    }
    // Saved while the collection is still unlocked, so there is an item to find once it is locked.
    VexoKeychainStore::save("hidden", kService, "locked");
    SecretService* secretService = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, nullptr);
    ASSERT_NE(secretService, nullptr);
    SecretCollection* collection
        = secret_collection_for_alias_sync(secretService, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
    ASSERT_NE(collection, nullptr);
    GList* objects = g_list_append(nullptr, collection);
    GList* locked = nullptr;
    // Locks the default collection; the call returns how many objects it locked, which must be 1.
    const gint count = secret_service_lock_sync(secretService, objects, nullptr, &locked, nullptr);
    g_list_free_full(locked, g_object_unref);
    g_list_free(objects);
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(secret_collection_get_locked(collection));
    // The test's references are dropped before the store is called, so it works through its own
    // connection.
    g_object_unref(collection);
    g_object_unref(secretService);

    // No display, so no prompter: the read gives up instead of waiting for a person.
    EXPECT_TRUE(VexoKeychainStore::exists(kService, "locked"));
    EXPECT_EQ(VexoKeychainStore::load(kService, "locked"), std::nullopt);
    // A pair never saved still reports false, so exists separates a locked item from a missing
    // one.
    EXPECT_FALSE(VexoKeychainStore::exists(kService, "never-saved"));
}

TEST(VexoKeychainStoreWithoutService, NothingWaits)
{
    if (!inRole("absent")) {
        GTEST_SKIP() << "runs with a session bus address where no bus listens";
    }
    try {
        // With nothing listening on the bus, save must throw; only a non-empty domain and message
        // are required.
        VexoKeychainStore::save("s", kService, "a");
        ADD_FAILURE() << "saved without a Secret Service";
    } catch (const VexoKeychainError& error) {
        EXPECT_FALSE(error.domain().empty());
        EXPECT_FALSE(error.message().empty());
    }
    // Reads report absence, and deleting raises nothing.
    EXPECT_EQ(VexoKeychainStore::load(kService, "a"), std::nullopt);
    EXPECT_FALSE(VexoKeychainStore::exists(kService, "a"));
    VexoKeychainStore::deleteItem(kService, "a");
}
