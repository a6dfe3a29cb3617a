// A capsule chip of a pane: a symbol and a title on a capsule, lit or not. The search bar's scope chips, the
// type strip's chips and the footer's text buttons share it, each with its own sizes and colours. It keeps
// only what it draws.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

namespace vexo::app {

class PaneChipButton : public QAbstractButton {
public:
    struct Look {
        double symbolPoints = 10;
        double titlePoints = 10.5;
        double horizontalPadding = 8;
        double verticalPadding = 3;
        double spacing = 4;
        QColor litFill;
        QColor unlitFill;
        QColor litBorder;
        QColor unlitBorder;
        double borderWidth = 0.7;
        QColor litForeground = Qt::white;
        QColor unlitForeground; // none: the glass tokens' secondary text
        QFont::Weight litWeight = QFont::DemiBold;
        QFont::Weight unlitWeight = QFont::Normal;
    };

    PaneChipButton(const Look& look, const QString& title, const QString& symbol, bool lit, QWidget* parent = nullptr);

    void setState(const QString& title, const QString& symbol, bool lit);
    bool isLit() const { return lit_; }
    const QString& symbolName() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The box a symbol of a font of `points` is drawn in: its drawing fills about three quarters of it.
    static double symbolBox(double points) { return points * 1.3; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    QColor foreground() const;

    Look look_;
    QString symbol_;
    bool lit_ = false;
};

} // namespace vexo::app
