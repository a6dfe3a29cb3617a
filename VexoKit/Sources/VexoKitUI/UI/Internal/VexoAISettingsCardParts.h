// Small pieces of the AI settings card: capsule labels and chips, the colour of a chip's tint, and the
// collapsible section that the model list and the later sections sit in.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

#include "VexoKitUI/UI/Internal/VexoAIModelRowTexts.h"

class QAbstractButton;
class QVBoxLayout;

namespace VexoAISettingsCardParts {

QColor tintColor(VexoAIModelRowTexts::Tint tint, const QColor& accent);
QColor withOpacity(QColor color, double opacity);

// A 1-point line in `color` along the inside of the rounded rectangle's edge.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& color);

// Asks `from` and each of its ancestors up to `top` for their sizes afresh, innermost first: each layout
// keeps its children's heights for a width until that child announces a change.
void refreshGeometryUpTo(QWidget* from, QWidget* top);

// A row chip: text at 10 points medium in the tint, padded 6 by 2, on the tint at 0.14 in a capsule.
QFont chipFont();
QSizeF chipSize(const QString& text);
void paintChip(QPainter& painter, const QRectF& rect, const QString& text, const QColor& tint);

} // namespace VexoAISettingsCardParts

// One line of text on a capsule, optionally stroked inside its edge; the padding is its contents margins.
class VexoCapsuleLabel : public QLabel {
public:
    VexoCapsuleLabel(const QFont& font, QWidget* parent = nullptr);
    void setColors(const QColor& text, const QColor& fill, const QColor& stroke = Qt::transparent);
    const QColor& fillColor() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor stroke_;
};

// A glass card whose header row opens and closes its content; 12 points between the two while open.
class VexoAIDisclosureCard : public QWidget {
public:
    // Takes `content` over.
    VexoAIDisclosureCard(QWidget* content, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    QAbstractButton* header() const { return header_; }
    QWidget* content() const { return content_; }

    // Asked to flip the open state; the owner's state decides, then calls setExpanded().
    std::function<void()> onToggle;

private:
    QVBoxLayout* stack_;
    QAbstractButton* header_;
    QLabel* chevron_;
    QLabel* title_;
    QWidget* content_;
    bool expanded_ = true;
};
