/*
 * Builds the feedback entry point as a zero-margin row that holds one clickable child, chosen by
 * style at construction. The child is either a hand-painted capsule or a VexoStyledButton carrying
 * the feedback symbol. A click on either calls openFeedback, which passes the stored name,
 * version, kind, language and optional base URL to VexoFeedbackService::openInBrowser. applyTexts
 * sets the tooltip, plus either the accessible name or the label, and setLanguage reruns it only
 * when the language really changes.
 */
#include "VexoKitUI/Design/VexoFeedbackButton.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbols.h"

namespace {

// The compact look: the symbol alone in a small bordered capsule, skipped by Tab.
class CompactFeedbackIcon : public QAbstractButton {
public:
    explicit CompactFeedbackIcon(QWidget* parent) : QAbstractButton(parent)
    {
        // NoFocus keeps the capsule out of the Tab chain and stops a click from taking focus.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        // 12 plus 2 times 6.5 gives 25 wide, and 12 plus 2 times 3 gives 18 tall, so the hint is
        // 25 by 18.
        return {static_cast<int>(std::ceil(kSymbol + 2 * kPadX)), static_cast<int>(std::ceil(kSymbol + 2 * kPadY))};
    }
    // The minimum matches the hint, so a layout cannot squeeze the capsule.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& position) const override
    {
        // Only presses inside the capsule count, not the rectangle's corners; the half-pixel shift
        // tests each pixel's centre rather than its top-left corner.
        return vexoCapsule(QRectF(rect())).contains(QPointF(position) + QPointF(0.5, 0.5));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect());
        painter.fillPath(vexoCapsule(bounds), VexoGlassTokens::surface2());
        // The radius of half the height matches the capsule, and the inset keeps the 1-pixel
        // stroke wholly inside the bounds.
        painter.strokePath(vexoInsideBorderPath(bounds, bounds.height() / 2, 1),
                           QPen(VexoGlassTokens::borderSubtle(), 1));
        // A 12-unit square centred in the capsule.
        const QRectF symbol(bounds.center().x() - kSymbol / 2, bounds.center().y() - kSymbol / 2, kSymbol, kSymbol);
        painter.drawImage(symbol, VexoSymbols::image(VexoFeedbackButton::kSymbolName, kSymbol,
                                                     VexoGlassTokens::textSecondary(), devicePixelRatioF()));
    }

private:
    // A symbol set in the 10-point font stands about 12 points tall.
    static constexpr double kSymbol = 12;
    static constexpr double kPadX = 6.5;
    static constexpr double kPadY = 3;
};

} // namespace

VexoFeedbackButton::VexoFeedbackButton(std::string appName, VexoAppVersion version, VexoFeedbackKind kind,
                                       VexoLanguage language, VexoFeedbackButtonStyle style,
                                       std::optional<std::string> baseURL, QWidget* parent)
    : QWidget(parent),
      appName_(std::move(appName)),
      version_(std::move(version)),
      kind_(kind),
      language_(language),
      style_(style),
      baseURL_(std::move(baseURL))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // With no margins or spacing, the wrapper is exactly the size of its child.
    row->setSpacing(0);
    if (style_ == VexoFeedbackButtonStyle::compactIcon) {
        button_ = new CompactFeedbackIcon(this);
    } else {
        // The text starts empty and is filled in by applyTexts at the end of the constructor.
        auto* pill = new VexoStyledButton(QString(), VexoGlassButtonStyle{false}, this);
        pill->setSymbolName(kSymbolName);
        pill->setLabelFont(vexoSystemFont(VexoTextStyle::caption, QFont::Medium));
        button_ = pill;
    }
    // The object name differs by look, so the child can be found by name.
    button_->setObjectName(style_ == VexoFeedbackButtonStyle::compactIcon ? "feedbackCompactIcon" : "feedbackPill");
    row->addWidget(button_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Using this as the context object drops the connection when the wrapper is destroyed.
    connect(button_, &QAbstractButton::clicked, this, [this] { openFeedback(); });
    // Must run after button_ is set, because applyTexts dereferences it.
    applyTexts();
}

QString VexoFeedbackButton::title(VexoLanguage language)
{
    return QString::fromStdString(vexoText("Send Feedback & Ideas", "Geri Bildirim & Fikir Gönder", language));
}

QString VexoFeedbackButton::hint(VexoLanguage language)
{
    return QString::fromStdString(vexoText("Listening to you — Report a bug or share an idea",
                                           "Sizi dinliyoruz — Hata bildir veya fikir paylaş", language));
}

void VexoFeedbackButton::setLanguage(VexoLanguage language)
{
    // Passing the same language does nothing.
    if (language != language_) {
        language_ = language;
        applyTexts();
    }
}

void VexoFeedbackButton::applyTexts()
{
    const QString help = hint(language_);
    button_->setToolTip(help);
    if (style_ == VexoFeedbackButtonStyle::compactIcon) {
        // The compact look shows no text, so the hint also serves as its accessible name.
        button_->setAccessibleName(help);
    } else {
        button_->setText(title(language_));
    }
}

void VexoFeedbackButton::openFeedback() const
{
    VexoFeedbackService::openInBrowser(appName_, version_, kind_, language_, baseURL_);
}
