/*
 * Builds the credits card: a fixed header with a health dot, a title, a refresh button with a
 * spinner and a not-connected badge, then an account part, then the error row. The account part is
 * built again from scratch whenever the connected state or the language differs from the one it
 * was built for. sync() reads the account store and the UI state on each call. It rebuilds the
 * part when needed, then updates the header, the amounts, the budget summary and the budget
 * editor. Buttons either call the store directly or flip UI-state flags, which the next sync()
 * reads.
 */
#include "VexoKitUI/UI/Internal/VexoAICreditsSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFlowLayout.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/UI/Internal/VexoAISettingsCardParts.h"
#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"
#include "VexoKitUI/UI/Internal/VexoAppBudgetEditorBlock.h"
#include "VexoKitUI/UI/Internal/VexoAppBudgetSummaryBlock.h"
#include "VexoKitUI/UI/Internal/VexoCreditsAuthBlock.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"
#include "VexoKitUI/UI/VexoCreditsWalletPopover.h"

using namespace VexoCreditsViewParts;

namespace {


} // namespace


VexoAICreditsSection::VexoAICreditsSection(std::shared_ptr<VexoCreditsAccountStore> store, const QColor& accentColor,
                                           VexoAIUnifiedSettingsUIState* uiState, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), accentColor_(accentColor), uiState_(uiState)
{
    // inner is made without a parent; the glass card at the end of the constructor wraps it.
    auto* inner = new QWidget;
    stack_ = new QVBoxLayout(inner);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    dot_ = new VexoColorDot(9, inner);
    dot_->setObjectName("healthDot");
    header->addWidget(dot_, 0, Qt::AlignVCenter);
    title_ = plainLabel(vexoSystemFont(13.5, QFont::Bold), VexoGlassTokens::textPrimary(), inner);
    title_->setObjectName("creditsTitle");
    header->addWidget(title_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    // The button starts with no label, because sync() sets its text and symbol. The spinner sits
    // in front of the label and is visible only while the store refreshes.
    refreshButton_ = new VexoStyledButton(QString(), VexoGlassButtonStyle{false}, inner);
    refreshButton_->setObjectName("refreshButton");
    refreshButton_->setLabelFont(vexoSystemFont(11.5, QFont::Medium));
    refreshSpinner_ = new VexoActivitySpinner(10, VexoGlassTokens::textPrimary());
    refreshSpinner_->setObjectName("refreshSpinner");
    refreshButton_->setLeadingWidget(refreshSpinner_, 0);
    header->addWidget(refreshButton_, 0, Qt::AlignVCenter);
    notConnected_ = new VexoCapsuleLabel(vexoSystemFont(11, QFont::Medium), inner);
    notConnected_->setObjectName("notConnectedBadge");
    notConnected_->setContentsMargins(9, 3, 9, 3);
    notConnected_->setColors(VexoGlassTokens::textSecondary(), VexoGlassTokens::surface2());
    header->addWidget(notConnected_, 0, Qt::AlignVCenter);
    stack_->addLayout(header);
    connect(refreshButton_, &QAbstractButton::clicked, this, [this] { store_->refresh(); });

    errorRow_ = new VexoCreditsErrorRow(9, 11.5, inner);
    stack_->addWidget(errorRow_);

    // The card wraps inner, and this widget's own layout holds nothing but the card.
    auto* card = new VexoGlassCard(16, 14, inner, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}

// Deleting the old part also deletes every child it holds, the budget editor included. Every
// pointer into it is then set to null, so fields of the form not being built stay null and none is
// left dangling.
void VexoAICreditsSection::rebuildAccountPart(bool connected, VexoLanguage language)
{
    if (accountPart_) {
        stack_->removeWidget(accountPart_);
        delete accountPart_;
    }
    balance_ = dollars_ = email_ = nullptr;
    summaryDivider_ = nullptr;
    summary_ = nullptr;
    editorChevron_ = nullptr;
    partStack_ = nullptr;
    editor_ = nullptr;
    // These record which form and language the part was built for, so sync() can tell when it is
    // stale.
    builtConnected_ = connected;
    builtLanguage_ = language;

    const auto t = [language](std::string_view en, std::string_view tr) { return text(en, tr, language); };
    // The part shares a parent with the header, since it sits inside the same inner widget.
    QWidget* parent = title_->parentWidget();
    accountPart_ = new QWidget(parent);
    accountPart_->setObjectName(connected ? "connectedForm" : "disconnectedForm");
    partStack_ = new QVBoxLayout(accountPart_);
    partStack_->setContentsMargins(0, 0, 0, 0);
    partStack_->setSpacing(12);

    if (connected) {
        auto* balanceRow = new QHBoxLayout;
        balanceRow->setSpacing(12);
        auto* amountsColumn = new QVBoxLayout;
        amountsColumn->setSpacing(3);
        auto* amounts = new QHBoxLayout;
        amounts->setSpacing(8);
        // DejaVu Sans' digits share one width, which keeps amounts steady as they change.
        balance_ = plainLabel(vexoSystemFont(21, QFont::Bold), VexoGlassTokens::textPrimary(), accountPart_);
        balance_->setObjectName("balance");
        dollars_ = plainLabel(vexoSystemFont(12), VexoGlassTokens::textSecondary(), accountPart_);
        dollars_->setObjectName("dollars");
        amounts->addWidget(balance_, 0, Qt::AlignBaseline);
        amounts->addWidget(dollars_, 0, Qt::AlignBaseline);
        amounts->addStretch(1);
        amountsColumn->addLayout(amounts);
        email_ = plainLabel(vexoSystemFont(11.5), VexoGlassTokens::textSecondary(), accountPart_);
        email_->setObjectName("email");
        email_->setWordWrap(true);
        amountsColumn->addWidget(email_);
        balanceRow->addLayout(amountsColumn, 1);

        auto* actions = new QWidget(accountPart_);
        auto* flow = new VexoFlowLayout(6, 6, actions);
        // Makes a named button inside the flow and returns it so the caller can connect its click.
        const auto action = [&](const QString& label, VexoButtonStyle style, const char* name) {
            auto* button = new VexoStyledButton(label, style, actions);
            button->setObjectName(name);
            flow->addWidget(button);
            return button;
        };
        auto* topUp = action(t("Top Up ↗", "Kredi Yükle ↗"), VexoPrimaryButtonStyle{}, "topUp");
        auto* spending = action(t("Spending ↗", "Harcama Özeti ↗"), VexoGlassButtonStyle{false}, "spending");
        auto* signOut = action(t("Sign Out", "Çıkış"), VexoGlassButtonStyle{false}, "signOut");
        actions->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        balanceRow->addWidget(actions, 0, Qt::AlignVCenter);
        partStack_->addLayout(balanceRow);
        // The language is captured when the part is built. A change of language rebuilds the part,
        // and these connections are made again with it.
        connect(topUp, &QAbstractButton::clicked, this, [this, language] { store_->openTopUpPage(language); });
        connect(spending, &QAbstractButton::clicked, this, [this, language] { store_->openBudgetsPage(language); });
        connect(signOut, &QAbstractButton::clicked, this, [this] { store_->signOut(); });

        summaryDivider_ = subtleDivider(accountPart_);
        summaryDivider_->setObjectName("summaryDivider");
        partStack_->addWidget(summaryDivider_);
        // The summary starts with the store's current values; sync() then keeps its content and
        // visibility up to date.
        summary_ = new VexoAppBudgetSummaryBlock(store_->currentAppName(), store_->currentAppBudget(),
                                                 store_->budgetWarnings(), language, accountPart_);
        summary_->setObjectName("budgetSummary");
        partStack_->addWidget(summary_);

        auto* disclosure = new VexoPlainRowButton(accountPart_);
        disclosure->setObjectName("budgetEditorToggle");
        auto* row = new QHBoxLayout(disclosure);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        editorChevron_ = symbolLabel("chevron.right", 9.5, VexoGlassTokens::textMuted(), disclosure);
        auto* caption = plainLabel(vexoSystemFont(11.5, QFont::Medium), VexoGlassTokens::textSecondary(), disclosure);
        caption->setText(t("Spending limits & low-balance alerts", "Harcama limiti ve düşük bakiye uyarısı"));
        row->addWidget(editorChevron_, 0, Qt::AlignVCenter);
        row->addWidget(caption, 0, Qt::AlignVCenter);
        row->addStretch(1);
        passClicksThrough({editorChevron_, caption});
        partStack_->addWidget(disclosure);
        // The row only flips the UI state; sync() creates or deletes the editor.
        connect(disclosure, &QAbstractButton::clicked, this,
                [this] { uiState_->setShowBudgetEditor(!uiState_->showBudgetEditor()); });
    } else {
        auto* pitch = plainLabel(vexoSystemFont(12), VexoGlassTokens::textSecondary(), accountPart_);
        pitch->setObjectName("pitch");
        pitch->setWordWrap(true);
        pitch->setText(t("Use all AI models right away with one account — no API keys or technical setup needed.",
                         "API anahtarı veya teknik kurulum gerekmeden tek hesapla tüm AI modellerini hemen kullanın."));
        partStack_->addWidget(pitch);
        auto* auth = new VexoCreditsAuthBlock(store_, accentColor_, language, false, accountPart_);
        auth->setObjectName("authBlock");
        partStack_->addWidget(auth);
    }
    // Index 1 places the part after the header layout and before the error row.
    stack_->insertWidget(1, accountPart_);
}

void VexoAICreditsSection::sync(VexoLanguage language)
{
    const auto t = [language](std::string_view en, std::string_view tr) { return text(en, tr, language); };
    // A user who is signed in but has no profile counts as not connected. The refresh button shows
    // and the badge hides, yet the disconnected form is built.
    const bool signedIn = *store_->isSignedIn;
    const bool connected = signedIn && store_->profile->has_value();
    // The part is rebuilt on the first call, on a switch between forms, or on a new language;
    // builtLanguage_ starts empty, so it differs from any language.
    if (!accountPart_ || connected != builtConnected_ || builtLanguage_ != language) {
        rebuildAccountPart(connected, language);
    }

    dot_->setColor(healthColor(store_->healthStatus()));
    title_->setText(t("1. Vexora Account (Easiest Way)", "1. Vexora Hesabı (En Kolay Yol)"));
    const bool refreshing = *store_->isRefreshing;
    refreshButton_->setVisible(signedIn);
    refreshButton_->setEnabled(!refreshing);
    // While a refresh runs, the button is disabled and shows only the spinner, because its text
    // and symbol are cleared.
    refreshButton_->setText(refreshing ? QString() : t("Refresh", "Yenile"));
    refreshButton_->setSymbolName(refreshing ? QString() : QStringLiteral("arrow.clockwise"));
    refreshSpinner_->setVisible(refreshing);
    notConnected_->setVisible(!signedIn);
    notConnected_->setText(t("Not connected", "Bağlı değil"));

    // Within this branch, the connected-form pointers are set, because the part was rebuilt for
    // this state above.
    if (connected) {
        // The profile is known to hold a value here, since connected requires it.
        const auto& profile = **store_->profile;
        balance_->setText(VexoCreditsWalletPopover::balanceText(profile, language));
        dollars_->setText(VexoCreditsWalletPopover::dollarText(profile));
        const QString email = profile.email ? qs(*profile.email) : QString();
        email_->setText(email);
        email_->setVisible(!email.isEmpty());
        const auto budget = store_->currentAppBudget();
        const auto warnings = store_->budgetWarnings();
        // The summary and its divider show only when there is a budget or at least one warning.
        const bool summarised = budget.has_value() || !warnings.empty();
        summaryDivider_->setVisible(summarised);
        summary_->setVisible(summarised);
        summary_->setContent(store_->currentAppName(), budget, warnings);
        const bool editorOpen = uiState_->showBudgetEditor();
        setSymbol(editorChevron_, editorOpen ? "chevron.down" : "chevron.right", 9.5, VexoGlassTokens::textMuted());
        // The editor is made only when it is opened, and it is added at the end of the part's
        // stack.
        if (editorOpen && !editor_) {
            editor_ = new VexoAppBudgetEditorBlock(store_, language, accountPart_);
            editor_->setObjectName("budgetEditor");
            partStack_->addWidget(editor_);
        } else if (!editorOpen && editor_) {
            // Closing discards the editor's own state; opening again starts afresh.
            partStack_->removeWidget(editor_);
            delete editor_;
            editor_ = nullptr;
        }
    }

    const auto& error = *store_->lastError;
    // The row shows only a non-empty message. Any error that exists still sets the text, so an
    // empty one leaves the row hidden.
    errorRow_->setVisible(error && !error->empty());
    if (error) {
        errorRow_->setText(qs(*error));
    }
}
