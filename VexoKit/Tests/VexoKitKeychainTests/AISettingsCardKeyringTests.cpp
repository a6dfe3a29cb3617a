// The AI settings card's own key with a host that keeps it in the real keyring: a gnome-keyring Secret
// Service on the run's private session bus, or a bus address where nothing listens.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <cstdlib>
#include <string>

#include "VexoKit/Cloud/VexoKeychainStore.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/UI/Internal/VexoAIOwnKeySection.h"
#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"
#include "VexoKitUITests/AISettingsCardTestSupport.h"

namespace {

using namespace vexo::test::aicard;

// One fixed item that both hosts and both tests share; the first test deletes it before starting.
constexpr char kKeyService[] = "VexoKitTests.aiSettingsCard";
constexpr char kKeyAccount[] = "openAI";

// The run sets VEXO_KEYCHAIN_ROLE for each setting; when it is unset, no role matches and every
// test here skips.
bool keyringRole(const char* role)
{
    const char* actual = std::getenv("VEXO_KEYCHAIN_ROLE");
    return actual != nullptr && std::string(actual) == role;
}

// A host that stores the key in the keyring and hands the card what the keyring then holds, as a rebuild
// would.
struct KeyringHost : CardBench {
    KeyringHost()
    {
        config = VexoAIConfig::make(VexoAIProvider::openAI);
        // The saved state is read from the keyring when the host is built, so a second host sees
        // what an earlier one saved.
        hasSavedAPIKey = VexoKeychainStore::exists(kKeyService, kKeyAccount);
        // A VexoKeychainError becomes false, which leaves the typed key in the field. After a good
        // save, the card's flag follows the keyring's answer rather than assuming the item is
        // there.
        onSave = [this](const std::string& key) {
            try {
                VexoKeychainStore::save(key, kKeyService, kKeyAccount);
            } catch (const VexoKeychainError&) {
                return false;
            }
            card->setHasSavedAPIKey(VexoKeychainStore::exists(kKeyService, kKeyAccount));
            return true;
        };
        onClear = [this] {
            // Deleting an absent item is not an error here; the flag is then set from exists
            // again.
            VexoKeychainStore::deleteItem(kKeyService, kKeyAccount);
            card->setHasSavedAPIKey(VexoKeychainStore::exists(kKeyService, kKeyAccount));
        };
    }

    void openSection()
    {
        // make builds the card from the host's fields. Showing the section and settling come
        // afterwards, so the checks read widgets that match the state.
        make();
        card->uiState().setShowOwnKeySection(true);
        settle();
    }
    QLineEdit& field() const { return *card->ownKeyAndProviderDisclosure()->keyField(); }
    QString feedback() const { return part<QLabel>("keyFeedback")->text(); }
};

TEST(AISettingsCardKeyring, SaveAndClearGoThroughTheSecretService)
{
    if (!keyringRole("unlocked")) {
        GTEST_SKIP() << "runs beside an unlocked keyring";
    }
    // Removes any key left by an earlier run, so the card starts with no saved badge.
    VexoKeychainStore::deleteItem(kKeyService, kKeyAccount);
    KeyringHost host;
    host.openSection();
    EXPECT_FALSE(host.shown("savedBadge"));
    EXPECT_FALSE(host.shown("clearKey"));
    EXPECT_EQ(host.field().placeholderText(), "sk-…");

    // Surrounding newlines and spaces are typed on purpose; the keyring must receive the trimmed
    // key.
    host.card->uiState().setApiKeyInput("\n  sk-live-0123456789  \n");
    host.settle();
    host.click("saveKey");
    EXPECT_EQ(VexoKeychainStore::load(kKeyService, kKeyAccount), "sk-live-0123456789");
    // A successful save empties the field, so the key does not stay on screen.
    EXPECT_EQ(host.field().text(), "");
    EXPECT_EQ(host.feedback(), "API key saved.");
    EXPECT_TRUE(host.shown("savedBadge"));
    EXPECT_TRUE(host.shown("clearKey"));
    EXPECT_EQ(host.field().placeholderText(), "Saved in the keyring — enter a new key to replace…");

    // A card built afresh finds the key saved.
    KeyringHost again;
    // This host read exists when it was built, so it starts with hasSavedAPIKey true.
    again.openSection();
    EXPECT_TRUE(again.hasSavedAPIKey);
    EXPECT_TRUE(again.shown("clearKey"));
    again.click("clearKey");
    EXPECT_FALSE(VexoKeychainStore::exists(kKeyService, kKeyAccount));
    EXPECT_EQ(again.feedback(), "API key removed.");
    EXPECT_FALSE(again.shown("savedBadge"));
    EXPECT_FALSE(again.shown("clearKey"));
    EXPECT_EQ(again.field().placeholderText(), "sk-…");
}

TEST(AISettingsCardKeyring, WithoutASecretServiceTheKeyStaysInTheField)
{
    if (!keyringRole("absent")) {
        GTEST_SKIP() << "runs with a session bus address where no bus listens";
    }
    // With no Secret Service, exists reports false, so no badge can show.
    KeyringHost host;
    EXPECT_FALSE(host.hasSavedAPIKey);
    host.openSection();
    host.card->uiState().setApiKeyInput("sk-nowhere");
    host.settle();
    host.click("saveKey");
    // The failed save keeps the typed key, and the save button stays enabled so it can be tried
    // again.
    EXPECT_EQ(host.field().text(), "sk-nowhere");
    EXPECT_EQ(host.feedback(), "The API key could not be saved.");
    EXPECT_EQ(host.part<QLabel>("keyFeedback")->palette().color(QPalette::WindowText), VexoGlassTokens::danger());
    EXPECT_FALSE(host.shown("savedBadge"));
    EXPECT_TRUE(host.part<QAbstractButton>("saveKey")->isEnabled());
}

} // namespace
