// Small pieces the properties dialog and the select-by-pattern sheet are built from: labels in the dialog's
// fonts and colours, the glass card of a page, the tab button, a tinted symbol button and a value text that
// wraps anywhere and can be selected.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QTextEdit>

class VexoSymbolButton;

namespace vexo::app {

// A plain-text label in `font` and `color`.
QLabel* propertiesLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
// A card of a page: the glass card, padding 12 and corner radius 14, round a vertical stack aligned leading
// with `spacing` between its items; the stack is the card content's layout.
QWidget* propertiesCard(int spacing, QWidget* parent = nullptr);
// A one-point line in the subtle border colour.
QWidget* propertiesDivider(QWidget* parent = nullptr);

// A tab of the dialog's tab bar: symbol and title on a rounded fill that shows whether it is selected.
class PropertiesTabButton : public QAbstractButton {
public:
    PropertiesTabButton(const QString& symbol, QWidget* parent = nullptr);
    bool isSelectedTab() const { return selected_; }
    void setSelectedTab(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    QString symbol_;
    bool selected_ = false;
};

// A borderless button whose face is one tinted symbol of `size`, with a little room round it, dimmed while
// pressed.
VexoSymbolButton* propertiesSymbolButton(const QString& symbol, double size, const QColor& color,
                                         QWidget* parent = nullptr);

// Read-only text that wraps at word boundaries or, for long unbroken values such as digests and paths,
// anywhere; it can be selected and copied, and is as tall as its text at the width it gets.
class PropertiesValueText : public QTextEdit {
public:
    PropertiesValueText(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
    QString text() const { return toPlainText(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace vexo::app
