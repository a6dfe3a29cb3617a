/*
 * Builds the AI settings card from five stacked sections and keeps them in step with the host's
 * configuration binding, the credits store and the model-catalog store. Every change source only
 * marks the observer dirty: UI-state changes, language revisions, the binding's notifier and both
 * stores' announcements. The observer's one sync callback rebuilds the model rows when needed and
 * pushes the current configuration into each section. Section actions come back through hooks set
 * in the constructor; these write whole configurations through the binding, then mark dirty.
 * Showing the card starts a stoppable refresh chain, and hiding or destroying it requests a stop.
 */
#include "VexoKitUI/UI/VexoAIUnifiedSettingsCard.h"

#include <QVBoxLayout>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/UI/Internal/VexoAIAdvancedSection.h"
#include "VexoKitUI/UI/Internal/VexoAIAllModelsSection.h"
#include "VexoKitUI/UI/Internal/VexoAICreditsSection.h"
#include "VexoKitUI/UI/Internal/VexoAIModelSelection.h"
#include "VexoKitUI/UI/Internal/VexoAIOwnKeySection.h"
#include "VexoKitUI/UI/Internal/VexoAIQuickPicksSection.h"
#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedCatalogBuilder.h"
#include "VexoKitUI/UI/VexoStoreObserver.h"

// uiState_ reads creditsStore_ after the move into it. This works only because creditsStore_ is
// declared before uiState_; reordering those members would dereference an emptied pointer. Both
// stores must be non-null, since they are dereferenced here and throughout.
VexoAIUnifiedSettingsCard::VexoAIUnifiedSettingsCard(
    VexoBinding<VexoAIConfig> config, bool hasSavedAPIKey, SaveAPIKey onSaveAPIKey,
    std::function<void()> onClearAPIKey, std::function<void()> onConnectVexoAlbrin, const QColor& accentColor,
    std::optional<VexoLanguage> language, std::shared_ptr<VexoCreditsAccountStore> creditsStore,
    std::shared_ptr<VexoAIModelCatalogStore> catalogStore, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), hasSavedAPIKey_(hasSavedAPIKey),
      onSaveAPIKey_(std::move(onSaveAPIKey)), onClearAPIKey_(std::move(onClearAPIKey)),
      onConnectVexoAlbrin_(std::move(onConnectVexoAlbrin)), accentColor_(accentColor), languageOverride_(language),
      creditsStore_(std::move(creditsStore)), catalogStore_(std::move(catalogStore)),
      uiState_(new VexoAIUnifiedSettingsUIState(creditsStore_->executor(), this)),
      observer_(new VexoStoreObserver([this] { sync(); }, this))
{
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(12);
    // The order of the addWidget calls is the top-to-bottom order of the sections.
    creditsSection_ = new VexoAICreditsSection(creditsStore_, accentColor_, uiState_, this);
    creditsSection_->setObjectName("creditsSection");
    stack_->addWidget(creditsSection_);
    quickPicks_ = new VexoAIQuickPicksSection(accentColor_, this);
    quickPicks_->setObjectName("quickPicksSection");
    stack_->addWidget(quickPicks_);
    allModels_ = new VexoAIAllModelsSection(accentColor_, uiState_, this);
    allModels_->setObjectName("allModelsSection");
    stack_->addWidget(allModels_);
    ownKey_ = new VexoAIOwnKeySection(accentColor_, uiState_, this);
    ownKey_->setObjectName("ownKeySection");
    stack_->addWidget(ownKey_);
    advanced_ = new VexoAIAdvancedSection(uiState_, this);
    advanced_->setObjectName("advancedSection");
    stack_->addWidget(advanced_);
    // The trailing stretch keeps the sections packed at the top when the card is taller than its
    // content.
    stack_->addStretch(1);

    // Both lists share one handler, so a row picked in either goes through the same saved-key host
    // check.
    const auto choose = [this](const VexoUnifiedModelRowItem& row) { applyModelSelection(row); };
    quickPicks_->onChoose = choose;
    allModels_->onChoose = choose;
    // The hooks read the callbacks in force when they run: a host may hand in new ones.
    ownKey_->onSelectProvider = [this](VexoAIProvider provider) { selectProvider(provider); };
    // An empty save callback reports failure instead of throwing std::bad_function_call.
    ownKey_->onSaveKey = [this](const std::string& key) { return onSaveAPIKey_ && onSaveAPIKey_(key); };
    ownKey_->onClearKey = [this] {
        if (onClearAPIKey_) {
            onClearAPIKey_();
        }
    };
    ownKey_->onConnectVexoAlbrin = [this] {
        if (onConnectVexoAlbrin_) {
            onConnectVexoAlbrin_();
        }
    };
    advanced_->onEndpointEdited = [this](const std::string& text) {
        editConfig([&](VexoAIConfig& edited) { edited.endpointURL = text; });
    };
    advanced_->onModelEdited = [this](const std::string& text) {
        editConfig([&](VexoAIConfig& edited) { edited.model = text; });
    };
    // Neither kept nor stopped: it ends when the store is done, whatever became of the card.
    advanced_->onUpdateModelList = [catalog = catalogStore_] { catalog->refresh(true, true); };

    // Each connection uses observer_ as its context object, so Qt drops it when the observer is
    // destroyed.
    connect(uiState_, &VexoAIUnifiedSettingsUIState::changed, observer_, [this] { observer_->markDirty(); });
    connect(uiState_, &VexoLanguageAwareUIState::languageRevisionChanged, observer_, [this] { observer_->markDirty(); });
    // Without a notifier, changes the host makes itself reach the card only with the next
    // markDirty from some other source.
    if (auto* notifier = config_.notifier()) {
        connect(notifier, &VexoBindingNotifier::changed, observer_, [this] { observer_->markDirty(); });
    }
    observer_->observe(creditsStore_, creditsStore_->objectWillChange);
    observer_->observe(catalogStore_, catalogStore_->objectWillChange);
    // Unlike the observer, this subscription captures this and must be removed in the destructor,
    // because the shared store may outlive the card.
    catalogSubscription_ = catalogStore_->objectWillChange.subscribe([this] { catalogAnnounced_ = true; });
    // Runs at once so the sections have content before the first show. rowsDocument_ is still
    // empty here, so the rows are built.
    sync();
}

VexoAIUnifiedSettingsCard::~VexoAIUnifiedSettingsCard()
{
    // Unsubscribes first, so a store announcement during teardown cannot write to a destroyed
    // card.
    catalogStore_->objectWillChange.unsubscribe(catalogSubscription_);
    stopAppearance();
}

VexoLanguage VexoAIUnifiedSettingsCard::language() const
{
    return languageOverride_ ? *languageOverride_ : VexoLanguages::current();
}

QString VexoAIUnifiedSettingsCard::t(std::string_view en, std::string_view tr) const
{
    return QString::fromStdString(vexoText(en, tr, language()));
}

bool VexoAIUnifiedSettingsCard::isRowSelected(const VexoUnifiedModelRowItem& row) const
{
    return VexoAIModelSelection::isRowSelected(row, config_.get());
}

void VexoAIUnifiedSettingsCard::setHasSavedAPIKey(bool hasSavedAPIKey)
{
    hasSavedAPIKey_ = hasSavedAPIKey;
    observer_->markDirty();
}

void VexoAIUnifiedSettingsCard::setOnSaveAPIKey(SaveAPIKey onSaveAPIKey) { onSaveAPIKey_ = std::move(onSaveAPIKey); }

void VexoAIUnifiedSettingsCard::setOnClearAPIKey(std::function<void()> onClearAPIKey)
{
    onClearAPIKey_ = std::move(onClearAPIKey);
    observer_->markDirty();
}

void VexoAIUnifiedSettingsCard::setOnConnectVexoAlbrin(std::function<void()> onConnectVexoAlbrin)
{
    onConnectVexoAlbrin_ = std::move(onConnectVexoAlbrin);
    observer_->markDirty();
}

void VexoAIUnifiedSettingsCard::applyModelSelection(const VexoUnifiedModelRowItem& row)
{
    const VexoAIConfig current = config_.get();
    // The candidate configuration is derived from the row, the current configuration and the
    // current catalog document; it is only written after the key check below.
    VexoAIConfig chosen = VexoAIModelSelection::configForSelection(row, current, *catalogStore_->document);
    if (hasSavedAPIKey_) {
        // The host sends the saved key wherever the configuration points.
        if (const auto host = VexoAIModelSelection::foreignKeyHost(chosen, current)) {
            const QString name = QString::fromStdString(row.displayName);
            const QString where = QString::fromStdString(*host);
            uiState_->setShowOwnKeySection(true);
            uiState_->setApiKeyFeedback(
                t("“%1” runs on %2. Your saved API key is only sent to the service it was saved for: clear it and "
                  "save a key for %2 to use this model.",
                  "“%1” %2 üzerinde çalışır. Kayıtlı API anahtarınız yalnızca kaydedildiği servise gönderilir: bu "
                  "modeli kullanmak için anahtarı temizleyip %2 için yeni bir anahtar kaydedin.")
                    .arg(name, where),
                VexoAIKeyFeedbackTone::warning);
            observer_->markDirty();
            return;
        }
    }
    config_.set(std::move(chosen));
    // The notice spoke of a row that was not applied; this one was.
    if (uiState_->apiKeyFeedbackTone() == VexoAIKeyFeedbackTone::warning) {
        uiState_->setApiKeyFeedback(std::nullopt);
    }
    // A host that announces nothing still sees its choice marked.
    observer_->markDirty();
}

void VexoAIUnifiedSettingsCard::selectProvider(VexoAIProvider provider)
{
    // Also on the selected tile: the defaults come back.
    config_.set(VexoAIConfig::make(provider));
    // Any earlier feedback no longer matches the new provider, so it is cleared.
    uiState_->setApiKeyFeedback(std::nullopt);
    switch (provider) {
    case VexoAIProvider::openAI:
        uiState_->setSelectedCategory(VexoAIModelFilterCategory::cloud);
        break;
    case VexoAIProvider::vexoraCredits:
        uiState_->setSelectedCategory(VexoAIModelFilterCategory::vexora);
        break;
    case VexoAIProvider::ollamaLocal:
        // With no discovered local models the filter shows the local catalog entries; with one or
        // more it shows the installed ones.
        uiState_->setSelectedCategory(catalogStore_->discoveredLocalModels->empty()
                                          ? VexoAIModelFilterCategory::local
                                          : VexoAIModelFilterCategory::installed);
        break;
    }
    observer_->markDirty();
}

VexoAIProviderTile* VexoAIUnifiedSettingsCard::providerTile(VexoAIProvider provider) const
{
    return ownKey_->providerTile(provider);
}

// Read, edit, write back: the edit callback runs synchronously, so the by-reference captures in
// the hooks stay valid.
void VexoAIUnifiedSettingsCard::editConfig(const std::function<void(VexoAIConfig&)>& edit)
{
    // The whole record goes back, only the one member changed.
    VexoAIConfig config = config_.get();
    edit(config);
    config_.set(std::move(config));
    observer_->markDirty();
}

// flush runs a pending sync now; tests and hosts use it when they need the sections current before
// the event loop turns.
void VexoAIUnifiedSettingsCard::syncNow() { observer_->flush(); }

void VexoAIUnifiedSettingsCard::sync()
{
    const VexoLanguage language = this->language();
    const auto& document = *catalogStore_->document;
    const auto& discovered = *catalogStore_->discoveredLocalModels;
    // For example, a keystroke in the endpoint field changes only the binding. catalogAnnounced_
    // stays false, so no catalog is compared and the rows are kept.
    const bool rowsChanged = !rowsDocument_ || rowsLanguage_ != language
        || (catalogAnnounced_ && (!(*rowsDocument_ == document) || !(rowsDiscovered_ == discovered)));
    // Reset on every sync, so the comparison is repeated only after a new catalog announcement.
    catalogAnnounced_ = false;
    if (rowsChanged) {
        rows_ = VexoUnifiedCatalogBuilder::buildRows(document, discovered, language);
        rowsDocument_ = document;
        rowsDiscovered_ = discovered;
        rowsLanguage_ = language;
    }
    const VexoAIConfig config = config_.get();
    creditsSection_->sync(language);
    quickPicks_->sync(rows_, config, language);
    // The all-models section is told whether the row list is new, not just handed the rows.
    allModels_->sync(rows_, rowsChanged, config, language);
    // Only whether the clear and connect callbacks exist reaches the section. That is why their
    // setters mark dirty and setOnSaveAPIKey does not: the save hook reads onSaveAPIKey_ only when
    // called.
    ownKey_->sync({config, hasSavedAPIKey_, static_cast<bool>(onClearAPIKey_), static_cast<bool>(onConnectVexoAlbrin_),
                   *creditsStore_->isSignedIn, language});
    advanced_->sync({config, document.catalogVersion, rows_.size(), discovered.size(), *catalogStore_->isSyncing,
                     language});
}

void VexoAIUnifiedSettingsCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Stops any earlier chain first, so a second show without a hide never runs two chains.
    stopAppearance();
    appearance_.emplace();
    const std::stop_token stop = appearance_->get_token();
    // One after the other: the account first, then the catalog and the local servers.
    creditsStore_->refreshIfStale(300, stop, [catalog = catalogStore_, stop] {
        catalog->refresh(false, true, stop);
    });
}

void VexoAIUnifiedSettingsCard::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopAppearance();
}

void VexoAIUnifiedSettingsCard::stopAppearance()
{
    // request_stop reaches tokens already handed out; they share the stop state even after the
    // source is reset.
    if (appearance_) {
        appearance_->request_stop();
        appearance_.reset();
    }
}
