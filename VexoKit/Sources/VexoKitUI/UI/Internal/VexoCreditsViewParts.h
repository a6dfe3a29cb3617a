// Small pieces the credits views share: plain-text labels in a token colour, tinted symbols, the unit word,
// the English/Turkish lookup for a view's language, a health light and the glass behind a card or a panel.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <initializer_list>
#include <string>
#include <string_view>

#include "VexoKit/Cloud/VexoCreditsAccount.h"
#include "VexoKit/Localization/VexoLanguage.h"

// A button without chrome over its whole rectangle, its label laid out by its children; the focus ring
// shows when it is reached by keyboard.
class VexoPlainRowButton : public QAbstractButton {
public:
    explicit VexoPlainRowButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

// One line of plain text elided in the middle when narrower than the text.
class VexoElidedLabel : public QWidget {
public:
    explicit VexoElidedLabel(QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return text_; }
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// A filled circle of one colour.
class VexoColorDot : public QWidget {
public:
    VexoColorDot(int side, QWidget* parent);
    void setColor(const QColor& color);
    const QColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// The first glass surface in a rounded rectangle of radius 10 with a subtle border.
class VexoSubtleGlassPanel : public QWidget {
public:
    explicit VexoSubtleGlassPanel(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The store's last error, as stored, on a faint danger ground, behind a warning symbol.
class VexoCreditsErrorRow : public QWidget {
public:
    VexoCreditsErrorRow(int margin, double fontSize, QWidget* parent);
    void setText(const QString& text) { text_->setText(text); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* text_;
};

namespace VexoCreditsViewParts {

// The text of the pair for the language, without a key.
QString text(std::string_view en, std::string_view tr, VexoLanguage language);
inline QString qs(const std::string& text) { return QString::fromStdString(text); }
// "cr" / "kr".
QString unitWord(VexoLanguage language);

// A label that shows its text verbatim (never as rich text), in the font and colour given.
QLabel* plainLabel(const QFont& font, const QColor& color, QWidget* parent = nullptr);
void setTextColor(QWidget* widget, const QColor& color);
// A label holding the named symbol, `size` logical pixels square, in the colour given.
QLabel* symbolLabel(const QString& name, double size, const QColor& color, QWidget* parent = nullptr);
void setSymbol(QLabel* label, const QString& name, double size, const QColor& color);
// Children of a row button pass clicks through to it.
void passClicksThrough(std::initializer_list<QWidget*> widgets);
// The health light's colour: success, warning, danger, muted when disconnected.
QColor healthColor(VexoCreditsHealthStatus status);
// A one-pixel line in the subtle border colour.
QWidget* subtleDivider(QWidget* parent);

} // namespace VexoCreditsViewParts
