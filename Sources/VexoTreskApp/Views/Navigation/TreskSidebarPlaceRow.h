// One place of the sidebar (This PC, the Trash, a favourite, a smart view, a workspace): a symbol and a
// title over a rounded fill that shows while the place is the active pane's.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace vexo::app {

class TreskSidebarPlaceRow : public QAbstractButton {
public:
    TreskSidebarPlaceRow(const QString& title, const QString& symbol, bool isActive, const QColor& tint,
                         QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QString& symbol() const { return symbol_; }
    bool isActive() const { return active_; }
    const QColor& tint() const { return tint_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kHorizontalInset = 8;
    static constexpr int kVerticalInset = 5;
    static constexpr int kSymbolFrame = 16;
    static constexpr int kSpacing = 8;
    static constexpr int kLineHeight = 16;
    static constexpr double kCornerRadius = 7;
    static constexpr double kActiveFillOpacity = 0.24;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString symbol_;
    bool active_;
    QColor tint_;
};

} // namespace vexo::app
