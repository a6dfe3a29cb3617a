// The AI settings card a host embeds to let the user choose how AI runs: the credits account, quick model
// picks, the searchable list of every catalog, managed and local model, the provider with an own API key,
// and the catalog's sync with a manual endpoint. The host owns the configuration (through a binding), the key
// and both stores; the card keeps only its UI state.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "VexoKit/Cloud/VexoAIClient.h"
#include "VexoKit/Cloud/VexoAIModelCatalogStore.h"
#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedModelRowItem.h"
#include "VexoKitUI/UI/VexoBinding.h"

class QVBoxLayout;
class VexoAIAdvancedSection;
class VexoAIAllModelsSection;
class VexoAICreditsSection;
class VexoAIOwnKeySection;
class VexoAIProviderTile;
class VexoAIQuickPicksSection;
class VexoAIUnifiedSettingsUIState;
class VexoStoreObserver;

class VexoAIUnifiedSettingsCard : public QWidget {
public:
    // Stores a key for the own-key provider; returns whether it was stored.
    using SaveAPIKey = std::function<bool(const std::string&)>;

    // `onClearAPIKey` and `onConnectVexoAlbrin` may be empty. No language follows the application's.
    VexoAIUnifiedSettingsCard(VexoBinding<VexoAIConfig> config, bool hasSavedAPIKey, SaveAPIKey onSaveAPIKey,
                              std::function<void()> onClearAPIKey, std::function<void()> onConnectVexoAlbrin,
                              const QColor& accentColor, std::optional<VexoLanguage> language,
                              std::shared_ptr<VexoCreditsAccountStore> creditsStore,
                              std::shared_ptr<VexoAIModelCatalogStore> catalogStore, QWidget* parent = nullptr);
    ~VexoAIUnifiedSettingsCard() override;

    VexoLanguage language() const;
    const std::optional<VexoLanguage>& languageOverride() const { return languageOverride_; }
    VexoAIUnifiedSettingsUIState& uiState() const { return *uiState_; }
    bool hasSavedAPIKey() const { return hasSavedAPIKey_; }
    // What a rebuild by the host would hand in anew; the UI state (typed key, open sections) stays.
    void setHasSavedAPIKey(bool hasSavedAPIKey);
    void setOnSaveAPIKey(SaveAPIKey onSaveAPIKey);
    void setOnClearAPIKey(std::function<void()> onClearAPIKey);
    void setOnConnectVexoAlbrin(std::function<void()> onConnectVexoAlbrin);
    // The rows of the last sync.
    const std::vector<VexoUnifiedModelRowItem>& rows() const { return rows_; }

    // The pair in the card's language.
    QString t(std::string_view en, std::string_view tr) const;
    bool isRowSelected(const VexoUnifiedModelRowItem& row) const;
    // Writes the configuration that choosing `row` means through the binding, whole. While a key is saved,
    // a row that would send it to another service than the one it was saved for is not applied: the own-key
    // section opens and says why.
    void applyModelSelection(const VexoUnifiedModelRowItem& row);
    // A provider tile: the provider with its default endpoint and model, the list's matching filter.
    void selectProvider(VexoAIProvider provider);

    // Brings the card up to date now instead of on the next turn of the event loop.
    void syncNow();

    VexoAICreditsSection* creditsSection() const { return creditsSection_; }
    VexoAIQuickPicksSection* quickPicksSection() const { return quickPicks_; }
    VexoAIAllModelsSection* allModelsSection() const { return allModels_; }
    VexoAIOwnKeySection* ownKeyAndProviderDisclosure() const { return ownKey_; }
    VexoAIProviderTile* providerTile(VexoAIProvider provider) const;
    VexoAIAdvancedSection* advancedSettingsDisclosure() const { return advanced_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sync();
    void stopAppearance();
    void editConfig(const std::function<void(VexoAIConfig&)>& edit);

    VexoBinding<VexoAIConfig> config_;
    bool hasSavedAPIKey_;
    SaveAPIKey onSaveAPIKey_;
    std::function<void()> onClearAPIKey_;
    std::function<void()> onConnectVexoAlbrin_;
    QColor accentColor_;
    std::optional<VexoLanguage> languageOverride_;
    std::shared_ptr<VexoCreditsAccountStore> creditsStore_;
    std::shared_ptr<VexoAIModelCatalogStore> catalogStore_;
    VexoAIUnifiedSettingsUIState* uiState_;
    VexoStoreObserver* observer_;
    // Ends the appearance's refreshes when the card leaves the screen.
    std::optional<std::stop_source> appearance_;

    // Set by every announcement of the catalog store, so a keystroke does not compare whole catalogs.
    bool catalogAnnounced_ = true;
    VexoObjectWillChange::Subscription catalogSubscription_ = 0;
    // What the rows were built from.
    std::optional<VexoAIModelCatalogDocument> rowsDocument_;
    std::vector<VexoAIDiscoveredLocalModel> rowsDiscovered_;
    std::optional<VexoLanguage> rowsLanguage_;
    std::vector<VexoUnifiedModelRowItem> rows_;

    QVBoxLayout* stack_;
    VexoAICreditsSection* creditsSection_;
    VexoAIQuickPicksSection* quickPicks_;
    VexoAIAllModelsSection* allModels_;
    VexoAIOwnKeySection* ownKey_;
    VexoAIAdvancedSection* advanced_;
};
