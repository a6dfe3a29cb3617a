/*
 * Shows the credits account as a capsule button in a window header. A health dot, a label, an
 * optional warning triangle and a tooltip are all recomputed from the store by sync whenever the
 * observer fires. A click toggles the UI state's popover flag, and only that flag's change signal
 * opens or closes the wallet popover. The popover's close callback clears the flag again, so the
 * next click reopens it. Show and hide events start and stop the appearance refresh.
 */
#include "VexoKitUI/UI/VexoCreditsHeaderPill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

#include "VexoKit/Cloud/VexoCreditsAccount.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFocusCue.h"
#include "VexoKitUI/UI/Internal/VexoCreditsHeaderPillUIState.h"
#include "VexoKitUI/UI/Internal/VexoCreditsUIFormatter.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"
#include "VexoKitUI/UI/VexoCreditsWalletPopover.h"
#include "VexoKitUI/UI/VexoStoreObserver.h"

using namespace VexoCreditsViewParts;

namespace {

// Takes the colour by value, so the theme token it came from keeps its own alpha.
QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// Qt takes a tooltip that merely looks like markup for rich text; escaped inside <qt> it always shows as
// written.
QString plainToolTip(const QString& text)
{
    return "<qt><p style='white-space:pre'>" + text.toHtmlEscaped() + "</p></qt>";
}

} // namespace

VexoCreditsHeaderPill::VexoCreditsHeaderPill(std::shared_ptr<VexoCreditsAccountStore> store, const QColor& accentColor,
                                             std::optional<VexoLanguage> language, QWidget* parent)
    : QAbstractButton(parent), store_(std::move(store)), accentColor_(accentColor), languageOverride_(language),
      uiState_(new VexoCreditsHeaderPillUIState(store_->executor(), this)),
      observer_(new VexoStoreObserver([this] { sync(); }, this))
{
    setObjectName("creditsPill");
    // Strong focus plus the focus cue lets the pill be reached by keyboard and drawn with a ring
    // in paintEvent.
    setFocusPolicy(Qt::StrongFocus);
    VexoFocusCue::track(this);
    // With a fixed horizontal policy the width follows the layout's size hint, so the capsule
    // grows and shrinks with the label.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    // 4.5 points above and below: the odd half goes below.
    row->setContentsMargins(9, 4, 9, 5);
    row->setSpacing(5);
    dot_ = new VexoColorDot(7, this);
    dot_->setObjectName("dot");
    // DejaVu Sans' digits share one width, so the balance keeps its place without a tabular font.
    label_ = plainLabel(vexoSystemFont(11.5, QFont::DemiBold), VexoGlassTokens::textPrimary(), this);
    label_->setObjectName("label");
    triangle_ = new QLabel(this);
    triangle_->setObjectName("triangle");
    passClicksThrough({dot_, label_, triangle_});
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addWidget(triangle_, 0, Qt::AlignVCenter);

    // Each click flips the flag; the popover itself is opened or closed by the signal below.
    connect(this, &QAbstractButton::clicked, this,
            [this] { uiState_->setPopoverPresented(!uiState_->isPopoverPresented()); });
    // Opening and closing happen only here, so any code that sets the flag also moves the popover.
    connect(uiState_, &VexoCreditsHeaderPillUIState::popoverPresentedChanged, this,
            [this](bool present) { presentPopover(present); });
    connect(uiState_, &VexoLanguageAwareUIState::languageRevisionChanged, observer_, [this] { observer_->markDirty(); });
    observer_->observe(store_, store_->objectWillChange);
    sync();
}

VexoCreditsHeaderPill::~VexoCreditsHeaderPill()
{
    // The popover is created without a parent, so the pill deletes it. popover_ is a QPointer and
    // is already null if the popover deleted itself on close, and deleting null does nothing.
    delete popover_;
}

VexoLanguage VexoCreditsHeaderPill::language() const
{
    return languageOverride_ ? *languageOverride_ : VexoLanguages::current();
}

void VexoCreditsHeaderPill::syncNow() { observer_->flush(); }

QString VexoCreditsHeaderPill::pillLabel() const
{
    const VexoLanguage language = this->language();
    // The balance needs a loaded profile as well. While signed in with no profile yet, the label
    // falls back to "Credits".
    if (*store_->isSignedIn && store_->profile->has_value()) {
        return VexoCreditsWalletPopover::balanceText(**store_->profile, language);
    }
    return VexoCreditsViewParts::text("Credits", "Kredi", language);
}

QString VexoCreditsHeaderPill::tooltipText() const
{
    const VexoLanguage language = this->language();
    const std::string host = VexoCreditsHosts::portalHost;
    if (*store_->isSignedIn && store_->profile->has_value()) {
        const auto& profile = **store_->profile;
        // The tooltip reads balance, then email or, without one, the portal host. Only the first
        // budget warning's message is appended.
        QString tip = VexoCreditsWalletPopover::balanceText(profile, language) + " · "
            + (profile.email ? qs(*profile.email) : qs(host));
        const auto warnings = store_->budgetWarnings();
        if (!warnings.empty()) {
            tip += " — " + qs(warnings.front().message);
        }
        return tip;
    }
    return VexoCreditsViewParts::text("Connect your " + host + " shared credits wallet", host + " ortak kredi cüzdanınızı bağlayın",
                language);
}

bool VexoCreditsHeaderPill::showsTriangle() const
{
    // Signed out, no triangle shows, whatever the health or profile say.
    if (!*store_->isSignedIn) {
        return false;
    }
    const auto health = store_->healthStatus();
    // Any one of these is enough: a low balance, a budget warning, or warning or critical health.
    return (store_->profile->has_value() && (*store_->profile)->lowBalance) || !store_->budgetWarnings().empty()
        || health == VexoCreditsHealthStatus::warning || health == VexoCreditsHealthStatus::critical;
}

QColor VexoCreditsHeaderPill::borderColor() const
{
    // Healthy and disconnected both fall through to the subtle border.
    switch (store_->healthStatus()) {
    case VexoCreditsHealthStatus::warning:
        return withAlpha(VexoGlassTokens::warning(), 0.55);
    case VexoCreditsHealthStatus::critical:
        return withAlpha(VexoGlassTokens::danger(), 0.65);
    case VexoCreditsHealthStatus::healthy:
    case VexoCreditsHealthStatus::disconnected:
        break;
    }
    return VexoGlassTokens::borderSubtle();
}

QColor VexoCreditsHeaderPill::triangleColor() const
{
    // Red only for critical health; a triangle caused by low balance or a budget warning under
    // healthy status uses the warning colour.
    return store_->healthStatus() == VexoCreditsHealthStatus::critical ? VexoGlassTokens::danger()
                                                                         : VexoGlassTokens::warning();
}

void VexoCreditsHeaderPill::sync()
{
    dot_->setColor(dotColor());
    label_->setText(pillLabel());
    const bool triangle = showsTriangle();
    // The symbol is set only when it will be shown, so a hidden triangle keeps its last image.
    if (triangle) {
        setSymbol(triangle_, "exclamationmark.triangle.fill", 10, triangleColor());
    }
    triangle_->setVisible(triangle);
    setToolTip(plainToolTip(tooltipText()));
    // The label width may have changed, and with the fixed policy the parent layout must be told
    // to re-query the size hint.
    updateGeometry();
    update();
}

QSize VexoCreditsHeaderPill::sizeHint() const
{
    // Without a layout the pill reports no size rather than the button default.
    return layout() ? layout()->sizeHint() : QSize(0, 0);
}

bool VexoCreditsHeaderPill::hitButton(const QPoint& position) const
{
    // Tests the pixel centre against the rounded capsule, so presses in the square corners outside
    // the round ends do not count. For example, position (0,0) becomes (0.5,0.5), which lies
    // outside the left end's curve.
    return vexoCapsule(QRectF(rect())).contains(QPointF(position) + QPointF(0.5, 0.5));
}

void VexoCreditsHeaderPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(vexoCapsule(bounds), VexoGlassTokens::surface2());
    // Insetting by half a pixel lands the 1-pixel stroke on whole pixels inside the bounds instead
    // of half outside.
    painter.strokePath(vexoCapsule(bounds.adjusted(0.5, 0.5, -0.5, -0.5)), QPen(borderColor(), 1));
    if (VexoFocusCue::showsRing(this)) {
        // The ring is inset by half its width so none of it is clipped at the widget edge.
        const double inset = VexoFocusCue::ringWidth / 2;
        VexoFocusCue::paintRing(painter, vexoCapsule(bounds.adjusted(inset, inset, -inset, -inset)));
    }
}

QColor VexoCreditsHeaderPill::dotColor() const
{
    return VexoCreditsViewParts::healthColor(store_->healthStatus());
}

void VexoCreditsHeaderPill::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    appearance_.shown(*store_);
}

void VexoCreditsHeaderPill::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    appearance_.hidden();
}

void VexoCreditsHeaderPill::presentPopover(bool present)
{
    // close() deletes a popover built with WA_DeleteOnClose; popover_ then goes null and the next
    // presentation builds a new one.
    if (!present) {
        if (popover_) {
            popover_->close();
        }
        return;
    }
    if (!popover_) {
        // The pill's language or, without one, the application's: the popover follows it by itself.
        popover_ = new VexoCreditsWalletPopover(store_, accentColor_, languageOverride_);
        popover_->setAttribute(Qt::WA_DeleteOnClose);
        popover_->setObjectName("creditsWalletPopover");
    }
    // The callback holds a guarded pointer, not this, so a close arriving after the pill is gone
    // does nothing.
    popover_->presentAt(this, [pill = QPointer<VexoCreditsHeaderPill>(this)] {
        if (pill) {
            pill->uiState_->setPopoverPresented(false);
        }
    });
}
