// One colour tag of the tags card: a 16-point circle of the tag's colour with a black check mark while the
// item carries the tag (the mark keeps its place when off, so the circles never move).
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vexo::app {

class InspectorTagSwatch : public QAbstractButton {
public:
    explicit InspectorTagSwatch(const QColor& color, QWidget* parent = nullptr);

    void setMarked(bool marked);
    bool isMarked() const { return marked_; }
    const QColor& color() const { return color_; }

    QSize sizeHint() const override { return {kSide, kSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kSide = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    bool marked_ = false;
};

} // namespace vexo::app
