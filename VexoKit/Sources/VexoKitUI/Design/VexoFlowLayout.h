// A layout that places its children left to right and wraps them into further rows.
#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

namespace VexoFlowLayoutMath {

// The size the children need within `proposedWidth` (infinity: an open width). A finite proposal reports
// exactly the proposed width. A child wraps as soon as it passes the width.
QSizeF measure(const std::vector<QSizeF>& children, double proposedWidth, double spacing, double lineSpacing);

// The top-left corner of each child within `bounds`. A child wraps only when it passes the right edge by more
// than half a point, so a child 0.3 past the edge counts as wrapped when measuring but stays on its row here.
std::vector<QPointF> place(const std::vector<QSizeF>& children, const QRectF& bounds, double spacing, double lineSpacing);

} // namespace VexoFlowLayoutMath

// Children are measured by their size hints and placed at them; rows are top- and left-aligned.
class VexoFlowLayout : public QLayout {
public:
    VexoFlowLayout(double spacing, double lineSpacing, QWidget* parent = nullptr);
    ~VexoFlowLayout() override;

    double flowSpacing() const { return spacing_; }
    double lineSpacing() const { return lineSpacing_; }
    void setFlowSpacing(double spacing);
    void setLineSpacing(double lineSpacing);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    // The open-width measure.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> childSizes() const;

    QList<QLayoutItem*> items_;
    double spacing_;
    double lineSpacing_;
};
