#include "VexoKitUI/UI/VexoAIUnifiedSettingsCard.h"

#include <QVBoxLayout>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/UI/Internal/VexoAIAllModelsSection.h"
#include "VexoKitUI/UI/Internal/VexoAICreditsSection.h"
#include "VexoKitUI/UI/Internal/VexoAIModelSelection.h"
#include "VexoKitUI/UI/Internal/VexoAIQuickPicksSection.h"
#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedCatalogBuilder.h"
#include "VexoKitUI/UI/VexoStoreObserver.h"

VexoAIUnifiedSettingsCard::VexoAIUnifiedSettingsCard(
    VexoBinding<VexoAIConfig> config, bool hasSavedAPIKey, std::function<void(const std::string&)> onSaveAPIKey,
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
    creditsSection_ = new VexoAICreditsSection(creditsStore_, accentColor_, uiState_, this);
    creditsSection_->setObjectName("creditsSection");
    stack_->addWidget(creditsSection_);
    quickPicks_ = new VexoAIQuickPicksSection(accentColor_, this);
    quickPicks_->setObjectName("quickPicksSection");
    stack_->addWidget(quickPicks_);
    allModels_ = new VexoAIAllModelsSection(accentColor_, uiState_, this);
    allModels_->setObjectName("allModelsSection");
    stack_->addWidget(allModels_);
    // The own-key and provider section follows here, then the advanced settings, both as disclosure cards.
    stack_->addStretch(1);

    const auto choose = [this](const VexoUnifiedModelRowItem& row) { applyModelSelection(row); };
    quickPicks_->onChoose = choose;
    allModels_->onChoose = choose;

    connect(uiState_, &VexoAIUnifiedSettingsUIState::changed, observer_, [this] { observer_->markDirty(); });
    connect(uiState_, &VexoLanguageAwareUIState::languageRevisionChanged, observer_, [this] { observer_->markDirty(); });
    if (auto* notifier = config_.notifier()) {
        connect(notifier, &VexoBindingNotifier::changed, observer_, [this] { observer_->markDirty(); });
    }
    observer_->observe(creditsStore_, creditsStore_->objectWillChange);
    observer_->observe(catalogStore_, catalogStore_->objectWillChange);
    catalogSubscription_ = catalogStore_->objectWillChange.subscribe([this] { catalogAnnounced_ = true; });
    sync();
}

VexoAIUnifiedSettingsCard::~VexoAIUnifiedSettingsCard()
{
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

void VexoAIUnifiedSettingsCard::applyModelSelection(const VexoUnifiedModelRowItem& row)
{
    config_.set(VexoAIModelSelection::configForSelection(row, config_.get(), *catalogStore_->document));
    // A host that announces nothing still sees its choice marked.
    observer_->markDirty();
}

void VexoAIUnifiedSettingsCard::syncNow() { observer_->flush(); }

void VexoAIUnifiedSettingsCard::sync()
{
    const VexoLanguage language = this->language();
    const auto& document = *catalogStore_->document;
    const auto& discovered = *catalogStore_->discoveredLocalModels;
    const bool rowsChanged = !rowsDocument_ || rowsLanguage_ != language
        || (catalogAnnounced_ && (!(*rowsDocument_ == document) || !(rowsDiscovered_ == discovered)));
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
    allModels_->sync(rows_, rowsChanged, config, language);
}

void VexoAIUnifiedSettingsCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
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
    if (appearance_) {
        appearance_->request_stop();
        appearance_.reset();
    }
}
