// A drop-down of the command ribbon: a symbol, a title and a chevron on a rounded tile, opening its menu at
// once on a press. The ribbon's lead "New" menu has a larger, outlined look of its own.
#pragma once

#include <QAbstractButton>
#include <QPointer>

class QMenu;

namespace vexo::app {

class RibbonMenuPill : public QAbstractButton {
public:
    enum class Look { pill, lead };

    RibbonMenuPill(Look look, QString symbol, QString title, QWidget* parent = nullptr);

    // The menu that opens on a press; the pill does not own it.
    void setMenu(QMenu* menu) { menu_ = menu; }
    QMenu* menu() const { return menu_; }

    QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    void setTitle(const QString& title);
    bool isActive() const { return active_; }
    void setActive(bool active);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Metrics {
        double symbolSize;
        double titleSize;
        QFont::Weight titleWeight;
        double chevronSize;
        int horizontalPadding;
    };
    Metrics metrics() const;
    void openMenu();

    Look look_;
    QString symbol_;
    bool active_ = false;
    QPointer<QMenu> menu_;
};

} // namespace vexo::app
