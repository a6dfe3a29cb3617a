// One piece of the breadcrumb bar: an optional symbol and a title on an optional rounded fill. The crumbs,
// the root button, the archive button and the plain labels (inner path, smart group, This PC) share it; a
// label is made deaf to the mouse. It keeps only what it draws. Given less than its natural width, it
// elides its title in the middle with "…", never below the narrowest width it allows.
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

    // The widest it is drawn: below its natural width the title is elided in the middle; none (-1) gives
    // the natural width. Never below `narrowestWidth()`.
    void setDrawnWidth(int width);
    int naturalWidth() const;
    // With `keptCharacters` of the title on each side of the "…" (0: the "…" alone).
    int narrowestWidth(int keptCharacters = 0) const;
    // The title as drawn now.
    QString shownTitle() const;
    bool isElided() const { return shownTitle() != text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double titleRoom() const;

    Look look_;
    int drawnWidth_ = -1;
};

} // namespace vexo::app
