// Small pieces the tool sheets share: a one-line label that shortens what does not fit, and a rounded
// panel with a fill and an inside border round a layout.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace vexo::app {

// Plain text on one line, elided where it does not fit; names and paths from disk are never markup.
class SheetElidedLabel : public QWidget {
public:
    SheetElidedLabel(const QFont& font, const QColor& color, Qt::TextElideMode mode = Qt::ElideRight,
                     QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setColor(const QColor& color);
    const QColor& color() const { return color_; }
    void setTextFont(const QFont& font);
    // The text's own width, or none to stretch and elide.
    void setFitsText(bool fits);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
    Qt::TextElideMode mode_;
    bool fitsText_ = false;
};

// A rounded rectangle with continuous corners, filled and stroked inside, behind its layout.
class SheetPanel : public QWidget {
public:
    SheetPanel(const QColor& fill, double radius, std::optional<QColor> stroke = std::nullopt, double strokeWidth = 0,
               QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    double radius_;
    std::optional<QColor> stroke_;
    double strokeWidth_;
};


} // namespace vexo::app
