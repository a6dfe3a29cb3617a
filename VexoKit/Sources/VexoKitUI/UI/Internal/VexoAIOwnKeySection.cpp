/*
 * Builds a collapsible settings section whose content widget is wrapped in a disclosure card, and
 * keeps it in step with a shared UI state object. The constructor lays out the widgets and wires
 * clicks to the public callbacks or to `uiState_`, but it sets no visible text. `sync()` must run
 * to fill every text, select the matching tile, show the key block or the credits hint for the
 * chosen provider, and mirror the key input, feedback and tone from `uiState_`. `saveKey` and
 * `clearKey` write their outcome into `uiState_` rather than into widgets, so their result only
 * appears on the next `sync`.
 */
#include "VexoKitUI/UI/Internal/VexoAIOwnKeySection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "VexoKit/Cloud/VexoCreditsAccount.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/UI/Internal/VexoAIProviderTile.h"
#include "VexoKitUI/UI/Internal/VexoAISettingsCardParts.h"
#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"

using namespace VexoCreditsViewParts;

namespace {

// Fixes each tile's index. The constructor's `symbols` array and `sync`'s `tiles_[0]`, `tiles_[1]`
// and `tiles_[2]` texts assume this same order, so reordering one without the others mislabels the
// tiles. Its three entries match the size of `tiles_`.
constexpr VexoAIProvider kTileOrder[] = {VexoAIProvider::vexoraCredits, VexoAIProvider::openAI,
                                         VexoAIProvider::ollamaLocal};

// Adds an object name and word wrap to `plainLabel`, for the header hint, credits text, feedback
// and notice, whose texts can run over several lines.
QLabel* wrappingLabel(const QFont& font, const QColor& color, const char* name, QWidget* parent)
{
    auto* label = plainLabel(font, color, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

// `uiState_` is dereferenced without a check in the lambdas below and in `sync`, so it must be
// non-null for as long as this widget can receive clicks or syncs.
VexoAIOwnKeySection::VexoAIOwnKeySection(const QColor& accentColor, VexoAIUnifiedSettingsUIState* uiState,
                                         QWidget* parent)
    : QWidget(parent), accentColor_(accentColor), uiState_(uiState)
{
    // Created without a parent; the disclosure card below reparents it into its own inner widget.
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(11);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    headerText_ = wrappingLabel(vexoSystemFont(11.5), VexoGlassTokens::textSecondary(), "providerHint", content);
    header->addWidget(headerText_, 1, Qt::AlignVCenter);
    // Starts with empty text; `sync` sets its label and shows it only when the host allows
    // connecting.
    connectButton_ = new VexoStyledButton(QString(), VexoGlassButtonStyle{false}, content);
    connectButton_->setObjectName("connectVexoAlbrin");
    connectButton_->setSymbolName("bolt.fill");
    connectButton_->setLabelFont(vexoSystemFont(11.5, QFont::DemiBold));
    header->addWidget(connectButton_, 0, Qt::AlignVCenter);
    stack->addLayout(header);
    // Each callback is tested before the call, so a click with no handler set does nothing.
    connect(connectButton_, &QAbstractButton::clicked, this, [this] {
        if (onConnectVexoAlbrin) {
            onConnectVexoAlbrin();
        }
    });

    auto* tileRow = new QHBoxLayout;
    tileRow->setSpacing(8);
    const char* symbols[] = {"sparkles", "key.fill", "desktopcomputer"};
    // Runs three times, once per entry of `kTileOrder` and `symbols`. `provider` is captured by
    // value so each tile reports its own provider.
    for (std::size_t index = 0; index < tiles_.size(); ++index) {
        const VexoAIProvider provider = kTileOrder[index];
        tiles_[index] = new VexoAIProviderTile(provider, symbols[index], accentColor_, content);
        tileRow->addWidget(tiles_[index], 1);
        connect(tiles_[index], &QAbstractButton::clicked, this, [this, provider] {
            if (onSelectProvider) {
                onSelectProvider(provider);
            }
        });
    }
    stack->addLayout(tileRow);

    // The divider and the key block are shown by `sync` only while the own-key provider is chosen.
    divider_ = subtleDivider(content);
    divider_->setObjectName("keyDivider");
    stack->addWidget(divider_);

    keyBlock_ = new QWidget(content);
    keyBlock_->setObjectName("keyBlock");
    auto* key = new QVBoxLayout(keyBlock_);
    key->setContentsMargins(0, 0, 0, 0);
    key->setSpacing(6);
    auto* keyHeader = new QHBoxLayout;
    keyHeader->setSpacing(8);
    keyTitle_ = plainLabel(vexoSystemFont(11.5, QFont::DemiBold), VexoGlassTokens::textSecondary(), keyBlock_);
    keyTitle_->setObjectName("keyTitle");
    keyHeader->addWidget(keyTitle_, 0, Qt::AlignVCenter);
    keyHeader->addStretch(1);
    savedBadge_ = new QWidget(keyBlock_);
    savedBadge_->setObjectName("savedBadge");
    auto* saved = new QHBoxLayout(savedBadge_);
    saved->setContentsMargins(0, 0, 0, 0);
    saved->setSpacing(4);
    saved->addWidget(symbolLabel("checkmark.shield.fill", 11, VexoGlassTokens::success(), savedBadge_), 0,
                     Qt::AlignVCenter);
    savedText_ = plainLabel(vexoSystemFont(11, QFont::Medium), VexoGlassTokens::success(), savedBadge_);
    savedText_->setObjectName("savedText");
    saved->addWidget(savedText_, 0, Qt::AlignVCenter);
    keyHeader->addWidget(savedBadge_, 0, Qt::AlignVCenter);
    key->addLayout(keyHeader);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    keyField_ = new QLineEdit(keyBlock_);
    keyField_->setObjectName("apiKeyField");
    // Masked, so the key cannot be copied or cut back out, and kept out of input-method learning.
    keyField_->setEchoMode(QLineEdit::Password);
    keyField_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // A stretch of 1 lets the field take the row's spare width while Save and Clear keep their
    // natural size.
    fieldRow->addWidget(vexoGlassInputField(keyField_, 9, 10, 7), 1);
    saveButton_ = new VexoStyledButton(QString(), VexoPrimaryButtonStyle{}, keyBlock_);
    saveButton_->setObjectName("saveKey");
    fieldRow->addWidget(saveButton_, 0, Qt::AlignVCenter);
    clearButton_ = new VexoStyledButton(QString(), VexoGlassButtonStyle{false}, keyBlock_);
    clearButton_->setObjectName("clearKey");
    fieldRow->addWidget(clearButton_, 0, Qt::AlignVCenter);
    key->addLayout(fieldRow);
    keyFeedback_ = wrappingLabel(vexoSystemFont(11), VexoGlassTokens::success(), "keyFeedback", keyBlock_);
    key->addWidget(keyFeedback_);
    stack->addWidget(keyBlock_);
    // `textEdited` fires only on user edits, not on `setText`, so `sync` writing the field back
    // does not loop into `uiState_`. `saveKey` reads the key from `uiState_`, not from the field.
    connect(keyField_, &QLineEdit::textEdited, this, [this](const QString& text) { uiState_->setApiKeyInput(text); });
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { saveKey(); });
    connect(clearButton_, &QAbstractButton::clicked, this, [this] { clearKey(); });

    creditsBlock_ = new QWidget(content);
    creditsBlock_->setObjectName("creditsHint");
    auto* credits = new QHBoxLayout(creditsBlock_);
    credits->setContentsMargins(0, 0, 0, 0);
    credits->setSpacing(6);
    // This accent tint is only a starting value; `sync` resets the symbol and color from the
    // sign-in state.
    creditsSymbol_ = symbolLabel("info.circle", 12, accentColor_, creditsBlock_);
    creditsSymbol_->setObjectName("creditsHintSymbol");
    credits->addWidget(creditsSymbol_, 0, Qt::AlignVCenter);
    creditsText_ = wrappingLabel(vexoSystemFont(11.5), VexoGlassTokens::textSecondary(), "creditsHintText",
                                 creditsBlock_);
    credits->addWidget(creditsText_, 1, Qt::AlignVCenter);
    stack->addWidget(creditsBlock_);

    // A row kept from the saved key's service is explained under any provider.
    keyNotice_ = wrappingLabel(vexoSystemFont(11), VexoGlassTokens::warning(), "keyNotice", content);
    stack->addWidget(keyNotice_);

    // The card takes `content` as its body. The card flips the section open or closed only through
    // `setExpanded`, which `sync` calls.
    disclosure_ = new VexoAIDisclosureCard(content, this);
    // A header click only flips the flag in `uiState_`; the card follows when `sync` reads the
    // flag back into `setExpanded`.
    disclosure_->onToggle = [this] { uiState_->setShowOwnKeySection(!uiState_->showOwnKeySection()); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(disclosure_);
}

// Picks the English or Turkish text by `language_`. That is English until `sync` stores the
// state's language, which it does before any other text is set.
QString VexoAIOwnKeySection::t(std::string_view en, std::string_view tr) const { return text(en, tr, language_); }

// The return after the switch covers tone values outside the three cases, which fall back to the
// success color.
QColor VexoAIOwnKeySection::toneColor(VexoAIKeyFeedbackTone tone)
{
    switch (tone) {
    case VexoAIKeyFeedbackTone::success:
        return VexoGlassTokens::success();
    case VexoAIKeyFeedbackTone::warning:
        return VexoGlassTokens::warning();
    case VexoAIKeyFeedbackTone::danger:
        return VexoGlassTokens::danger();
    }
    return VexoGlassTokens::success();
}

// Linear search over the three tiles. A provider that has no tile yields nullptr, so callers must
// check the result.
VexoAIProviderTile* VexoAIOwnKeySection::providerTile(VexoAIProvider provider) const
{
    for (auto* tile : tiles_) {
        if (tile->provider() == provider) {
            return tile;
        }
    }
    return nullptr;
}

// The key is trimmed before use, so `"  sk-abc "` is handed over as `"sk-abc"`. Input that is
// empty or only whitespace returns without any feedback.
void VexoAIOwnKeySection::saveKey()
{
    const QString key = uiState_->apiKeyInput().trimmed();
    if (key.isEmpty()) {
        return;
    }
    // The host callback can delete this section. The guard then stops before `t()` or `uiState_`
    // is used through a dead `this`.
    const QPointer<VexoAIOwnKeySection> self(this);
    // An unset `onSaveKey` counts as a failed save and leads to the danger feedback.
    const bool stored = onSaveKey && onSaveKey(key.toStdString());
    if (!self) {
        return;
    }
    if (stored) {
        // Clearing the input on success empties the field at the next `sync`, which also disables
        // Save again.
        uiState_->setApiKeyInput(QString());
        uiState_->setApiKeyFeedback(t("API key saved.", "API anahtarı kaydedildi."));
    } else {
        // The field keeps the key, so the user can try again once the keyring is there.
        uiState_->setApiKeyFeedback(t("The API key could not be saved.", "API anahtarı kaydedilemedi."),
                                    VexoAIKeyFeedbackTone::danger);
    }
}

// The input and feedback are reset even when `onClearKey` is unset, because the callback reports
// no result. The same deletion guard as in `saveKey` applies.
void VexoAIOwnKeySection::clearKey()
{
    const QPointer<VexoAIOwnKeySection> self(this);
    if (onClearKey) {
        onClearKey();
    }
    if (!self) {
        return;
    }
    uiState_->setApiKeyInput(QString());
    uiState_->setApiKeyFeedback(t("API key removed.", "API anahtarı silindi."));
}

// `language_` is stored first because every `t()` call below depends on it.
void VexoAIOwnKeySection::sync(const State& state)
{
    language_ = state.language;
    disclosure_->setTitle(t("Use my own API key / provider (Optional)",
                            "Kendi API anahtarımı kullanmak istiyorum (İsteğe bağlı)"));
    // Expands or collapses the card from the flag that the disclosure's toggle changes.
    disclosure_->setExpanded(uiState_->showOwnKeySection());

    headerText_->setText(t("Choose whether to use Vexora Credits, your own API key, or local Ollama.",
                           "Vexora kredisi yerine kendi API anahtarınızı veya yerel Ollama motorunu seçebilirsiniz."));
    connectButton_->setText(t("Connect VexoAlbrin", "VexoAlbrin Bağla"));
    connectButton_->setVisible(state.canConnectVexoAlbrin);

    // Tile indices follow `kTileOrder`: 0 is credits, 1 is the own-key provider and 2 is local
    // Ollama. The credits tile's subtitle is the portal host name.
    tiles_[0]->setTexts(t("Vexora Credits", "Vexora Kredisi"), QString::fromLatin1(VexoCreditsHosts::portalHost));
    tiles_[1]->setTexts(t("Own API Key", "Kendi Anahtarım"), t("OpenAI / Compatible", "OpenAI / Uyumlu"));
    tiles_[2]->setTexts(t("Local Ollama", "Yerel Ollama"), t("Free · Offline", "Ücretsiz · Çevrimdışı"));
    for (auto* tile : tiles_) {
        // Only the tile whose provider equals the configured one is selected. A provider outside
        // the three leaves every tile unselected.
        tile->setSelected(tile->provider() == state.config.provider);
    }

    // Only the `openAI` provider counts as own key. The credits and Ollama providers hide the
    // divider and the whole key block.
    const bool ownKey = state.config.provider == VexoAIProvider::openAI;
    divider_->setVisible(ownKey);
    keyBlock_->setVisible(ownKey);
    keyTitle_->setText(t("API Key (Secret Service keyring)", "API Anahtarı (Secret Service anahtarlığı)"));
    savedText_->setText(t("Saved securely", "Güvenle kayıtlı"));
    // The badge follows whether a key is stored, whatever is typed in the field.
    savedBadge_->setVisible(state.hasSavedAPIKey);
    keyField_->setPlaceholderText(state.hasSavedAPIKey
                                      ? t("Saved in the keyring — enter a new key to replace…",
                                          "Anahtarlıkta kayıtlı — değiştirmek için yeni anahtar girin…")
                                      : QStringLiteral("sk-…"));
    // Only a different text is set: the field keeps its cursor while the user types.
    if (keyField_->text() != uiState_->apiKeyInput()) {
        keyField_->setText(uiState_->apiKeyInput());
    }
    saveButton_->setText(t("Save Key", "Kaydet"));
    // Save is enabled only for input that is not whitespace, the same test `saveKey` applies.
    saveButton_->setEnabled(!uiState_->apiKeyInput().trimmed().isEmpty());
    clearButton_->setText(t("Clear", "Temizle"));
    // Clear needs both a stored key and the host's permission.
    clearButton_->setVisible(state.hasSavedAPIKey && state.canClearKey);

    // `keyFeedback_` sits inside `keyBlock_`, so it appears only under the own-key provider.
    // `keyNotice_` covers the other providers, but only for warning feedback. For example, under
    // credits a warning shows the notice, while a danger message shows neither label.
    const auto& feedback = uiState_->apiKeyFeedback();
    const VexoAIKeyFeedbackTone tone = uiState_->apiKeyFeedbackTone();
    keyFeedback_->setVisible(feedback.has_value());
    keyNotice_->setVisible(!ownKey && feedback && tone == VexoAIKeyFeedbackTone::warning);
    // Both labels always get the same text and tone color. Absent feedback empties them.
    for (QLabel* line : {keyFeedback_, keyNotice_}) {
        line->setText(feedback.value_or(QString()));
        setTextColor(line, toneColor(tone));
    }

    // The credits hint appears only while the credits provider is chosen.
    creditsBlock_->setVisible(state.config.provider == VexoAIProvider::vexoraCredits);
    const QString symbol = state.isSignedIn ? "checkmark.seal.fill" : "info.circle";
    // Records the current symbol name on the label as a dynamic property, next to the drawn
    // symbol.
    creditsSymbol_->setProperty("symbol", symbol);
    if (state.isSignedIn) {
        setSymbol(creditsSymbol_, symbol, 12, VexoGlassTokens::success());
        creditsText_->setText(t("Connected automatically with your Vexora account.",
                                "Vexora hesabınızla otomatik olarak çalışır."));
    } else {
        setSymbol(creditsSymbol_, symbol, 12, accentColor_);
        creditsText_->setText(t("Sign in to Vexora above — no separate API key needed.",
                                "Yukarıdan Vexora hesabınıza giriş yapın — ayrıca API anahtarı gerekmez."));
    }
    // What was shown or hidden inside changes this section's height: the card must ask again.
    VexoAISettingsCardParts::refreshGeometryUpTo(disclosure_->content(), this);
}
