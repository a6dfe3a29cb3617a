// The kit's glass controls: the palette ground, the glass card, the primary and glass buttons, the toast
// banner and the glass input field. None keeps state of its own: a new value from the host redraws it all.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <variant>
#include <vector>

#include "VexoKitUI/Design/HuevaneTheme.h"

// The full-window ground of a palette: a diagonal gradient with a soft glow in the top-left corner. Clicks
// pass through it.
class VexoGroundBackground : public QWidget {
public:
    explicit VexoGroundBackground(VexoProductPalette palette, QWidget* parent = nullptr);
    VexoProductPalette groundPalette() const { return palette_; }
    void setGroundPalette(VexoProductPalette palette);

    // The ground as painted at the widget's size and pixel ratio, opaque; drawn once per palette, size and
    // ratio, and kept on the widget.
    QPixmap groundPixmap() const;
    // Tells one groundPixmap() from another.
    QString groundKey() const;
    // The shown ground that lies beneath the whole of `widget`: a child of one of its ancestors, stacked
    // below the branch that holds the widget; null when there is none.
    static VexoGroundBackground* beneath(const QWidget& widget);
    // A widget above the ground that paints the ground's pixels under it itself while it is opaque to Qt
    // (Qt::WA_OpaquePaintEvent): the ground leaves the part of it that shows alone, which Qt does only for
    // opaque siblings, not for opaque widgets deeper down.
    void addCoveringWidget(QWidget* widget);
    // The part of `region` the ground paints: without the shown part of each covering widget while opaque.
    QRegion regionToPaint(const QRegion& region) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VexoProductPalette palette_;
    std::vector<QPointer<QWidget>> covering_;
    mutable QPixmap ground_;
    mutable QString groundKey_;
};

// A padded translucent card round a content widget (which it takes over).
class VexoGlassCard : public QWidget {
public:
    VexoGlassCard(double padding, double cornerRadius, QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double cornerRadius_;
    QWidget* content_;
};

struct VexoPrimaryButtonStyle {};
struct VexoGlassButtonStyle {
    bool isActive = false;
};
using VexoButtonStyle = std::variant<VexoPrimaryButtonStyle, VexoGlassButtonStyle>;

// A one-line button drawn in a kit button style. The pressed state and the glass style's isActive shape its
// look; a disabled button is dimmed whole, and one that has the focus from the keyboard shows the focus ring.
// No hover state.
class VexoStyledButton : public QAbstractButton {
public:
    VexoStyledButton(const QString& text, VexoButtonStyle style, QWidget* parent = nullptr);

    const VexoButtonStyle& buttonStyle() const { return style_; }
    void setButtonStyle(VexoButtonStyle style);

    // A named symbol before the text (after it in a right-to-left layout), in the label's colour; none by
    // default.
    const QString& symbolName() const { return symbolName_; }
    void setSymbolName(const QString& name);
    // A label font of the host's own in place of the style's.
    void setLabelFont(const QFont& font);
    // A small widget (a spinner, say) drawn before the label, `spacing` apart, the two centred together; it
    // counts only while not hidden, and a button showing one draws no named symbol. The button takes it
    // over; nullptr removes it.
    void setLeadingWidget(QWidget* widget, int spacing);
    QWidget* leadingWidget() const { return leading_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The primary style's press, 0 (up) to 1 (down), eased out over 120 ms; idle for the glass style.
    QVariantAnimation& pressAnimation() { return pressAnimation_; }
    double pressProgress() const { return pressProgress_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    // The leading widget's width and spacing while it shows, else 0.
    int leadingExtent() const;
    QSize leadingSize() const;
    void placeLeading();
    bool isPrimary() const { return std::holds_alternative<VexoPrimaryButtonStyle>(style_); }
    double cornerRadius() const { return isPrimary() ? 9 : 8; }
    QMargins padding() const;
    QFont labelFont() const;
    void animatePress(bool down);

    double symbolSize() const;

    VexoButtonStyle style_;
    QString symbolName_;
    std::optional<QFont> labelFont_;
    QVariantAnimation pressAnimation_;
    double pressProgress_ = 0;
    QPointer<QWidget> leading_;
    int leadingSpacing_ = 0;
};

// The capsule-shaped transient message of a window. The host decides when it is shown and removed. It draws
// its own shadow, so it is larger than the capsule by shadowMargins().
class VexoToastBanner : public QWidget {
public:
    VexoToastBanner(const QString& message, bool isError, QWidget* parent = nullptr);

    QString message() const;
    bool isError() const { return isError_; }
    // The capsule within the widget.
    QRect capsuleRect() const;
    static QMargins shadowMargins();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isError_;
    QLabel* symbol_;
    QLabel* text_;
};

// Turns a line edit into a glass input field: frame off, font 12.5, the primary text colour (the secondary one
// for the placeholder and for disabled text) and the padding as text margins, inside a container that paints
// surface2 (surface1 while disabled), a 1-point border in the continuous shape and the focus ring while the
// field has the focus. The container takes the line edit over.
QWidget* vexoGlassInputField(QLineEdit* field, double cornerRadius, double horizontalPadding, double verticalPadding);
