/*
 * Shows the credits account in one panel: a header with health dot, title and a refresh icon that
 * turns into a spinner, an account part, and an error row. The account part comes in a connected
 * form and a disconnected form. It is rebuilt only when the form or the language changes;
 * otherwise sync updates its labels in place. The panel can sit in a layout or be shown by
 * presentAt as a popup: this switches window flags, places the panel above or below an anchor with
 * an arrow, and calls a closed callback once on hide. The static text helpers are shared with the
 * header pill.
 */
#include "VexoKitUI/UI/VexoCreditsWalletPopover.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "VexoKit/Cloud/VexoCreditsAccount.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFlowLayout.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"
#include "VexoKitUI/UI/Internal/VexoAppBudgetEditorBlock.h"
#include "VexoKitUI/UI/Internal/VexoAppBudgetSummaryBlock.h"
#include "VexoKitUI/UI/Internal/VexoCreditsAuthBlock.h"
#include "VexoKitUI/UI/Internal/VexoCreditsUIFormatter.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"
#include "VexoKitUI/UI/Internal/VexoCreditsWalletPopoverUIState.h"
#include "VexoKitUI/UI/VexoStoreObserver.h"

using namespace VexoCreditsViewParts;

namespace {

// Outer margin of the panel on all four sides.
constexpr int kPadding = 14;

double unitOf(const VexoCreditAccountProfile& profile)
{
    // A unit of 0, 1 or less is treated as 1, so the divisions below never divide by zero. For
    // example, creditUnitMicros 0 gives 1.0.
    return profile.creditUnitMicros <= 1 ? 1.0 : static_cast<double>(profile.creditUnitMicros);
}


} // namespace


QString VexoCreditsWalletPopover::balanceText(const VexoCreditAccountProfile& profile, VexoLanguage language)
{
    // For example, availableMicros 2,500,000 with a unit of 1,000,000 gives 2.5 credits before
    // formatting.
    const double credits = static_cast<double>(profile.availableMicros) / unitOf(profile);
    return qs(VexoCreditsUIFormatter::formatCredits(credits, language)) + " " + unitWord(language);
}

QString VexoCreditsWalletPopover::dollarText(const VexoCreditAccountProfile& profile)
{
    // Dollars always divide by one million, whatever the credit unit. A negative or non-finite
    // result is shown as zero; 1,234,567 micros gives "≈ $1.23".
    double dollars = static_cast<double>(profile.availableMicros) / 1'000'000.0;
    if (!std::isfinite(dollars) || dollars < 0) {
        dollars = 0;
    }
    return qs(fmt::format("≈ ${:.2f}", dollars));
}

QString VexoCreditsWalletPopover::heldText(const VexoCreditAccountProfile& profile, VexoLanguage language)
{
    // Nothing held gives an empty string, which sync uses to hide the label.
    if (profile.heldMicros < 1) {
        return {};
    }
    const double held = static_cast<double>(profile.heldMicros) / unitOf(profile);
    return "· " + text("Held", "Bloke", language) + ": " + qs(VexoCreditsUIFormatter::formatCredits(held, language));
}

// Builds the header and error row only; the account part is left to the sync at the end, which
// finds accountPart_ null and builds it.
VexoCreditsWalletPopover::VexoCreditsWalletPopover(std::shared_ptr<VexoCreditsAccountStore> store,
                                                   const QColor& accentColor, std::optional<VexoLanguage> language,
                                                   QWidget* parent)
    : QWidget(parent), store_(std::move(store)), accentColor_(accentColor), languageOverride_(language),
      uiState_(new VexoCreditsWalletPopoverUIState(store_->executor(), this)),
      observer_(new VexoStoreObserver([this] { sync(); }, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Its controls draw dark whatever the application uses.
    setPalette(VexoUnifiedTitlebar::darkPalette());
    // A fixed width lets heightForWidth in fitToContent size wrapped texts against a known width.
    setFixedWidth(panelWidth);

    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack_->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    dot_ = new VexoColorDot(8, this);
    dot_->setObjectName("healthDot");
    header->addWidget(dot_, 0, Qt::AlignVCenter);
    title_ = plainLabel(vexoSystemFont(13.5, QFont::Bold), VexoGlassTokens::textPrimary(), this);
    title_->setObjectName("title");
    header->addWidget(title_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    // The icon holds both the symbol and the spinner; sync shows exactly one, depending on whether
    // the store is refreshing.
    refreshIcon_ = new VexoPlainRowButton(this);
    refreshIcon_->setObjectName("refreshIcon");
    auto* iconLayout = new QHBoxLayout(refreshIcon_);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    refreshSymbol_ = symbolLabel("arrow.clockwise", 12, VexoGlassTokens::textSecondary(), refreshIcon_);
    refreshSpinner_ = new VexoActivitySpinner(10, VexoGlassTokens::textSecondary(), refreshIcon_);
    refreshSpinner_->setObjectName("refreshSpinner");
    iconLayout->addWidget(refreshSymbol_, 0, Qt::AlignCenter);
    iconLayout->addWidget(refreshSpinner_, 0, Qt::AlignCenter);
    passClicksThrough({refreshSymbol_, refreshSpinner_});
    header->addWidget(refreshIcon_, 0, Qt::AlignVCenter);
    stack_->addLayout(header);
    connect(refreshIcon_, &QAbstractButton::clicked, this, [this] { refresh(); });

    // Added after the header; the account part is later inserted at index 1, between the two.
    errorRow_ = new VexoCreditsErrorRow(8, 11, this);
    stack_->addWidget(errorRow_);

    connect(uiState_, &VexoLanguageAwareUIState::languageRevisionChanged, observer_, [this] { observer_->markDirty(); });
    observer_->observe(store_, store_->objectWillChange);
    sync();
}

VexoCreditsWalletPopover::~VexoCreditsWalletPopover()
{
}

VexoLanguage VexoCreditsWalletPopover::language() const
{
    return languageOverride_ ? *languageOverride_ : VexoLanguages::current();
}

void VexoCreditsWalletPopover::syncNow() { observer_->flush(); }

void VexoCreditsWalletPopover::fitToContent()
{
    ensurePolished();
    // Activating the layout first makes the size hints reflect the texts sync just set.
    layout()->activate();
    // Wrapped texts need the width first: the plain size hint would squeeze them.
    const int height = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    // Never shorter than the minimum size hint, even if heightForWidth reports less.
    resize(width(), std::max(height, minimumSizeHint().height()));
}

void VexoCreditsWalletPopover::refresh()
{
    // The store itself ignores a second call while one runs.
    store_->refresh();
}

void VexoCreditsWalletPopover::rebuildAccountPart(bool connected, VexoLanguage language)
{
    // A new form, or a new language, brings new embedded blocks with fresh states of their own.
    if (accountPart_) {
        // Removing the part from the layout before deleting it leaves no stale item behind in the
        // stack.
        stack_->removeWidget(accountPart_);
        delete accountPart_;
    }
    // The label, summary and button pointers of the old part are now dangling. They are nulled,
    // and stay null in the disconnected form, where sync never touches them.
    balance_ = dollars_ = held_ = nullptr;
    email_ = nullptr;
    summary_ = nullptr;
    refreshButton_ = nullptr;
    builtConnected_ = connected;
    builtLanguage_ = language;

    const auto t = [language](std::string_view en, std::string_view tr) { return text(en, tr, language); };
    accountPart_ = new QWidget(this);
    accountPart_->setObjectName(connected ? "connectedForm" : "disconnectedForm");
    auto* part = new QVBoxLayout(accountPart_);
    part->setContentsMargins(0, 0, 0, 0);
    part->setSpacing(12);
    auto* links = new QWidget(accountPart_);
    auto* flow = new VexoFlowLayout(7, 7, links);
    // Adds one styled button to the flowing link row and returns it, so callers can connect the
    // ones they need.
    const auto link = [&](const QString& label, VexoButtonStyle style, const char* name) {
        auto* button = new VexoStyledButton(label, style, links);
        button->setObjectName(name);
        flow->addWidget(button);
        return button;
    };

    if (connected) {
        auto* card = new VexoSubtleGlassPanel(accountPart_);
        card->setObjectName("balanceCard");
        auto* cardStack = new QVBoxLayout(card);
        cardStack->setContentsMargins(10, 10, 10, 10);
        cardStack->setSpacing(4);
        auto* amounts = new QHBoxLayout;
        amounts->setSpacing(8);
        // DejaVu Sans' digits share one width, which keeps amounts steady as they change.
        balance_ = plainLabel(vexoSystemFont(22, QFont::Bold), VexoGlassTokens::textPrimary(), card);
        balance_->setObjectName("balance");
        dollars_ = plainLabel(vexoSystemFont(11.5), VexoGlassTokens::textSecondary(), card);
        dollars_->setObjectName("dollars");
        amounts->addWidget(balance_, 0, Qt::AlignBottom);
        amounts->addWidget(dollars_, 0, Qt::AlignBottom);
        amounts->addStretch(1);
        cardStack->addLayout(amounts);
        auto* identity = new QHBoxLayout;
        identity->setSpacing(6);
        email_ = new VexoElidedLabel(card);
        email_->setObjectName("email");
        email_->setFont(vexoSystemFont(11.5));
        setTextColor(email_, VexoGlassTokens::textSecondary());
        held_ = plainLabel(vexoSystemFont(10.5), VexoGlassTokens::textMuted(), card);
        held_->setObjectName("held");
        identity->addWidget(email_, 0, Qt::AlignVCenter);
        identity->addWidget(held_, 0, Qt::AlignVCenter);
        identity->addStretch(1);
        cardStack->addLayout(identity);
        part->addWidget(card);

        summary_ = new VexoAppBudgetSummaryBlock(store_->currentAppName(), store_->currentAppBudget(),
                                                 store_->budgetWarnings(), language, accountPart_);
        summary_->setObjectName("budgetSummary");
        part->addWidget(summary_);
        part->addWidget(subtleDivider(accountPart_));
        // The editor is given the store and is not kept, so it updates itself; sync never reaches
        // it.
        auto* editor = new VexoAppBudgetEditorBlock(store_, language, accountPart_);
        editor->setObjectName("budgetEditor");
        part->addWidget(editor);
        part->addWidget(subtleDivider(accountPart_));
        link(t("Top Up ↗", "Kredi Yükle ↗"), VexoPrimaryButtonStyle{}, "topUp");
        link(t("Manage in Portal ↗", "Portalda Yönet ↗"), VexoGlassButtonStyle{false}, "managePortal");
        refreshButton_ = link(t("Refresh", "Yenile"), VexoGlassButtonStyle{false}, "refreshButton");
        auto* signOut = link(t("Sign Out", "Çıkış"), VexoGlassButtonStyle{false}, "signOut");
        connect(refreshButton_, &QAbstractButton::clicked, this, [this] { refresh(); });
        connect(signOut, &QAbstractButton::clicked, this, [this] { store_->signOut(); });
        part->addWidget(links);
        auto* auth = new VexoCreditsAuthBlock(store_, accentColor_, language, true, accountPart_);
        auth->setObjectName("authBlock");
        part->addWidget(auth);
    } else {
        const std::string host = VexoCreditsHosts::portalHost;
        auto* invitation = plainLabel(vexoSystemFont(11.5), VexoGlassTokens::textSecondary(), accountPart_);
        invitation->setObjectName("invitation");
        invitation->setWordWrap(true);
        invitation->setText(t("Connect your account on " + host
                                  + " once to share Vexora AI credits and per-app spending limits across every "
                                    "Vexora app.",
                              "Vexora AI kredilerini ve uygulama başına harcama limitlerini tüm Vexora "
                              "uygulamalarında paylaşmak için hesabınızı bir kez "
                                  + host + " üzerinde bağlayın."));
        part->addWidget(invitation);
        auto* auth = new VexoCreditsAuthBlock(store_, accentColor_, language, true, accountPart_);
        auth->setObjectName("authBlock");
        part->addWidget(auth);
        part->addWidget(subtleDivider(accountPart_));
        link(t("Top Up ↗", "Kredi Yükle ↗"), VexoGlassButtonStyle{false}, "topUp");
        link(t("Manage in Portal ↗", "Portalda Yönet ↗"), VexoGlassButtonStyle{false}, "managePortal");
        part->addWidget(links);
    }
    // Both forms create buttons named "topUp" and "managePortal", so findChild finds one in either
    // form. Renaming either would break this connect. The language is read at click time.
    connect(accountPart_->findChild<QAbstractButton*>("topUp"), &QAbstractButton::clicked, this,
            [this] { store_->openTopUpPage(this->language()); });
    connect(accountPart_->findChild<QAbstractButton*>("managePortal"), &QAbstractButton::clicked, this,
            [this] { store_->openBudgetsPage(this->language()); });
    // Index 1 puts the account part after the header layout and before the error row.
    stack_->insertWidget(1, accountPart_);
}

void VexoCreditsWalletPopover::sync()
{
    const VexoLanguage language = this->language();
    const auto t = [language](std::string_view en, std::string_view tr) { return text(en, tr, language); };
    // Connected needs both a sign-in and a loaded profile; signed in without a profile shows the
    // disconnected form.
    const bool connected = *store_->isSignedIn && store_->profile->has_value();
    // Rebuilding only on a change of form or language keeps the embedded blocks, and their own
    // state, across ordinary store updates.
    if (!accountPart_ || connected != builtConnected_ || builtLanguage_ != language) {
        rebuildAccountPart(connected, language);
    }

    dot_->setColor(VexoCreditsViewParts::healthColor(store_->healthStatus()));
    title_->setText(t("Vexora Credits", "Vexora Kredisi"));
    const bool refreshing = *store_->isRefreshing;
    // The icon is disabled while a refresh runs and shows the spinner in its place.
    refreshIcon_->setEnabled(!refreshing);
    refreshIcon_->setToolTip(t("Refresh", "Yenile"));
    refreshSymbol_->setVisible(!refreshing);
    refreshSpinner_->setVisible(refreshing);

    if (connected) {
        const auto& profile = **store_->profile;
        balance_->setText(balanceText(profile, language));
        dollars_->setText(dollarText(profile));
        const QString email = profile.email ? qs(*profile.email) : QString();
        email_->setText(email);
        email_->setVisible(!email.isEmpty());
        const QString held = heldText(profile, language);
        held_->setText(held);
        held_->setVisible(!held.isEmpty());
        summary_->setContent(store_->currentAppName(), store_->currentAppBudget(), store_->budgetWarnings());
        refreshButton_->setEnabled(!refreshing);
    }

    const auto& error = *store_->lastError;
    // An absent or empty error hides the row; the text is replaced only when an error exists, so a
    // hidden row keeps its old text.
    errorRow_->setVisible(error && !error->empty());
    if (error) {
        errorRow_->setText(qs(*error));
    }
    // Only a popup sizes itself; embedded, the parent layout decides the height.
    if (popup_) {
        fitToContent();
    }
}

void VexoCreditsWalletPopover::presentAt(QWidget* anchor, std::function<void()> closed)
{
    anchor_ = anchor;
    closed_ = std::move(closed);
    // Set before syncNow, so the sync and everything after it treat the panel as a popup.
    popup_ = true;
    // Qt hides a widget whose window flags change, so the show() at the end is required.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Sync first, so the measurement below uses the current content.
    syncNow();
    fitToContent();
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, a fixed area stands in for the available geometry.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);
    // Room for the panel and its arrow below the anchor, else above it.
    arrowOnTop_ = anchorRect.bottom() + 1 + arrowHeight + height() <= available.bottom() + 1
        || anchorRect.top() - height() - arrowHeight < available.top();
    const QMargins margins = arrowOnTop_ ? QMargins(0, arrowHeight, 0, 0) : QMargins(0, 0, 0, arrowHeight);
    // The margins reserve the arrow's strip, so the panel is measured again with the extra height.
    setContentsMargins(margins);
    fitToContent();
    int x = anchorRect.center().x() - width() / 2;
    // The max keeps the range valid when the panel is wider than the screen; the left edge then
    // wins.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - width()));
    const int y = arrowOnTop_ ? anchorRect.bottom() + 1 : anchorRect.top() - height();
    // Arrow position in panel coordinates, kept 16 from either side so it stays clear of the
    // rounded corners. For example, an anchor centre of 100 with x 0 gives 100.5.
    arrowX_ = std::clamp<double>(anchorRect.center().x() - x + 0.5, 16, width() - 16);
    move(x, y);
    show();
}

void VexoCreditsWalletPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ground(18, 21, 40);
    ground.setAlphaF(0.97f);
    // The panel excludes the margin strip that holds the arrow.
    const QRectF panel = QRectF(rect()).marginsRemoved(QMarginsF(contentsMargins()));
    QPainterPath shape;
    if (popup_) {
        shape = vexoContinuousRoundedRect(panel, 12);
        QPainterPath arrow;
        // The tip sits on the widget's outer edge. The base reaches one pixel into the panel, so
        // the united shape shows no seam.
        const double tipY = arrowOnTop_ ? 0 : height();
        const double baseY = arrowOnTop_ ? panel.top() + 1 : panel.bottom() - 1;
        arrow.moveTo(arrowX_ - arrowHeight - 2, baseY);
        arrow.lineTo(arrowX_, tipY);
        arrow.lineTo(arrowX_ + arrowHeight + 2, baseY);
        arrow.closeSubpath();
        shape = shape.united(arrow);
    } else {
        // Embedded, the panel is a plain rectangle with no arrow and no border.
        shape.addRect(panel);
    }
    painter.fillPath(shape, ground);
    if (popup_) {
        painter.strokePath(shape, QPen(VexoGlassTokens::borderSubtle(), 1));
    }
}

void VexoCreditsWalletPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    appearance_.shown(*store_);
}

void VexoCreditsWalletPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    appearance_.hidden();
    // The callback runs only for a popup; an embedded panel has none to call.
    if (popup_ && closed_) {
        // Called once per presentation; the callback may present again.
        auto closed = std::move(closed_);
        closed_ = nullptr;
        closed();
    }
}

void VexoCreditsWalletPopover::mousePressEvent(QMouseEvent* event)
{
    // A press on the anchor closes the popup; replayed to the anchor it would open it again at once.
    if (popup_ && anchor_ && !rect().contains(event->position().toPoint())) {
        const QPoint onAnchor = anchor_->mapFromGlobal(event->globalPosition().toPoint());
        if (anchor_->rect().contains(onAnchor)) {
            // Suppresses the replay of this press to the widget under it, here the anchor.
            setAttribute(Qt::WA_NoMouseReplay);
        }
    }
    QWidget::mousePressEvent(event);
}
