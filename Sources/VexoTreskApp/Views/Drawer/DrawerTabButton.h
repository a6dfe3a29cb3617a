// One tab of the bottom drawer's tab bar: a symbol and a title, semibold and white on the accent fill while
// its tab is the selected one, regular and secondary on nothing otherwise.
#pragma once

#include <QAbstractButton>
#include <QString>

namespace vexo::app {

class DrawerTabButton : public QAbstractButton {
public:
    DrawerTabButton(const QString& symbol, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    const QString& symbolName() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double kFontSize = 11.5;
    static constexpr int kHorizontalPadding = 9;
    static constexpr int kVerticalPadding = 4;
    static constexpr double kCornerRadius = 6;
    static constexpr double kSelectedFillOpacity = 0.24;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString symbol_;
    bool selected_ = false;
};

} // namespace vexo::app
