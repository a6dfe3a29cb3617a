// One piece of the breadcrumb bar: an optional symbol and a title on an optional rounded fill. The crumbs,
// the root button, the archive button and the plain labels (inner path, smart group, This PC) share it; a
// label is made deaf to the mouse. It keeps only what it draws.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>

namespace vexo::app {

class PaneCrumbButton : public QAbstractButton {
public:
    struct Look {
        QString symbol;        // none: the title alone
        double symbolPoints = 11.5;
        QFont font;
        QColor color;
        QColor fill;           // none: clear
        double cornerRadius = 4;
        QMargins padding{5, 2, 5, 2};
        double spacing = 4;
    };

    PaneCrumbButton(const QString& title, const Look& look, QWidget* parent = nullptr);

    const Look& look() const { return look_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

} // namespace vexo::app
