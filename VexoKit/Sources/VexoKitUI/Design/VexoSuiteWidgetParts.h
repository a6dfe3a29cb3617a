// Pieces the suite widgets are built from: short texts that truncate or shrink, tinted symbols, capsule and
// rounded boxes (also as buttons), progress tracks, the adaptive grid, the spinner, and the background run of
// a suite command whose report comes back on the GUI thread.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QLayout>
#include <QList>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoKit/System/VexoSuiteCLIBridge.h"
#include "VexoKit/System/VexoSuiteCommand.h"

// Tints of the suite widgets that are not design tokens (opaque sRGB).
namespace VexoSuiteTints {
const QColor& violet(); // 169, 139, 255
const QColor& cyan();   // 56, 232, 255
const QColor& teal();   // 71, 230, 193
const QColor& rose();   // 255, 107, 129
} // namespace VexoSuiteTints

// As many equal columns of at least `minimum` as fit in `width` with `spacing` between them; at least one.
int vexoAdaptiveColumnCount(double width, double minimum, double spacing);

// `color` with its alpha multiplied by `opacity`.
QColor vexoWithOpacity(const QColor& color, double opacity);

inline QString vexoQString(const std::string& text) { return QString::fromStdString(text); }

// Takes a widget out of its parent now and deletes it once control is back in the event loop: a host may
// hand a widget a new record from inside one of its own button's click handlers.
void vexoRetireWidget(QWidget* widget);

// The side of the square a symbol takes beside text of `fontPixels`.
int vexoSymbolSide(double fontPixels);

// Text that is never read as markup, on up to `maximumLines` lines; what does not fit is cut with an ellipsis
// (at the tail or in the middle), after first shrinking the font down to `minimumScale` of its size when that
// is below 1.
class VexoTextLine : public QWidget {
public:
    VexoTextLine(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    QString text() const { return text_; }
    QColor color() const { return color_; }
    void setMaximumLines(int lines);
    void setElideMode(Qt::TextElideMode mode);
    void setMinimumScale(double scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return maximumLines_ > 1; }
    int heightForWidth(int width) const override;

    // The lines as drawn at the current width, and the font they are drawn in.
    QStringList shownLines() const { return layoutFor(width()).lines; }
    QFont shownFont() const { return layoutFor(width()).font; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        QStringList lines;
        QFont font;
    };
    Layout layoutFor(int width) const;
    int lineHeight(const QFont& font) const;

    QString text_;
    QColor color_;
    int maximumLines_ = 1;
    Qt::TextElideMode elideMode_ = Qt::ElideRight;
    double minimumScale_ = 1;
};

// A named system symbol in one colour, centred in a square.
class VexoSymbolIcon : public QWidget {
public:
    VexoSymbolIcon(const QString& name, int side, const QColor& color, QWidget* parent = nullptr);
    QString symbolName() const { return name_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override { return {side_, side_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    int side_;
    QColor color_;
};

// A filled circle of the given diameter.
class VexoStatusDot : public QWidget {
public:
    VexoStatusDot(int diameter, const QColor& color, QWidget* parent = nullptr);
    QColor color() const { return color_; }
    QSize sizeHint() const override { return {diameter_, diameter_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int diameter_;
    QColor color_;
};

// A row of content on a filled shape (a capsule, or a continuous rounded rectangle) with an optional 1-point
// border inside it. It is a plain button: content widgets let clicks through to it; a box that is no button
// lets them through as well and takes no focus. A button takes Tab focus and then shows the focus ring; a
// disabled one is dimmed whole, content included.
class VexoShapeButton : public QAbstractButton {
public:
    // cornerRadius < 0: a capsule.
    VexoShapeButton(double cornerRadius, const QColor& fill, const QColor& border, QWidget* parent = nullptr);

    QHBoxLayout* row() const { return row_; }
    // Adds a content widget to the row; it never takes the clicks.
    void addContent(QWidget* widget, int stretch = 0);
    void setInteractive(bool interactive);
    void setPressedOpacity(double opacity) { pressedOpacity_ = opacity; }
    void setColors(const QColor& fill, const QColor& border);
    QColor fillColor() const { return fill_; }
    QColor borderColor() const { return border_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QPainterPath shape(double inset) const;

    double cornerRadius_;
    QColor fill_;
    QColor border_;
    double pressedOpacity_ = 1;
    QHBoxLayout* row_;
};

// A rail across the full width and a fill from the leading edge, both capsules; the fill is
// max(minimumFill, fraction × width) wide, cut at the widget's edge when wider, and shaded from `fillStart` at
// its leading edge to `fillEnd` at its trailing edge.
class VexoProgressTrack : public QWidget {
public:
    VexoProgressTrack(int height, const QColor& rail, const QColor& fillStart, const QColor& fillEnd,
                      QWidget* parent = nullptr);
    // A fraction that is not a finite number draws no fill.
    void setFill(double fraction, double minimumFill);
    double fillWidth() const { return fillWidth(width()); }
    double fillWidth(double trackWidth) const;
    QSize sizeHint() const override { return {0, height_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int height_;
    QColor rail_, fillStart_, fillEnd_;
    double fraction_ = 0;
    double minimumFill_ = 0;
};

// A small indeterminate activity indicator: twelve spokes that turn only while it is visible.
class VexoActivitySpinner : public QWidget {
public:
    VexoActivitySpinner(int side, const QColor& color, QWidget* parent = nullptr);
    bool isSpinning() const { return timer_.isActive(); }
    QSize sizeHint() const override { return {side_, side_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int side_;
    QColor color_;
    int step_ = 0;
    QTimer timer_;
};

// Equal columns, as many as fit at `minimum` (see vexoAdaptiveColumnCount), filled row by row; each child
// takes its cell's full width and is centred vertically in its row.
class VexoAdaptiveGridLayout : public QLayout {
public:
    VexoAdaptiveGridLayout(double minimum, double columnSpacing, double rowSpacing, QWidget* parent = nullptr);
    ~VexoAdaptiveGridLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    // All children on one row at the minimum width.
    QSize sizeHint() const override;
    // No width of its own; the tallest child's height.
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect& rect) override;

    int columnCount(int width) const;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    double minimum_, columnSpacing_, rowSpacing_;
};

// The headless command runs of the suite widgets.
namespace VexoSuiteWidgetCommands {

using ExecuteFunction = std::function<VexoSuiteCommandResult(VexoSuiteCommandKind, VexoSuiteApp, VexoSuiteApp)>;

// Replaces the bus for every later run (an empty function puts the bus back): the seam tests use for
// outcomes the real bus never gives.
void setExecuteOverride(ExecuteFunction execute);

// Runs `execute` of the shared bus (no process id, name or payload, no launch, not brought forward, no extra
// folders, a 45-second time-out) on a thread of its own, then `report` on the GUI thread through the
// application object, so it runs even when the widget that started it is gone. Each call is a run of its own.
void executeInBackground(VexoSuiteCommandKind kind, VexoSuiteApp from, VexoSuiteApp to,
                         std::function<void(const VexoSuiteCommandResult&)> report);

} // namespace VexoSuiteWidgetCommands
