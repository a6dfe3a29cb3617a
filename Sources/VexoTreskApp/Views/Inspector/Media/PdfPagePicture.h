// The PDF preview's page: the picture fitted into the column's width and at most 220 points high, centred on
// white at 0.95 in a rounded rectangle that also clips it.
#pragma once

#include <QImage>
#include <QWidget>

namespace vexo::app {

class PdfPagePicture : public QWidget {
public:
    explicit PdfPagePicture(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // Where the picture is drawn inside the widget.
    QRectF pictureRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    static constexpr int kMaxHeight = 220;
    static constexpr double kCornerRadius = 7;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF naturalSize() const;

    QImage image_;
};

} // namespace vexo::app
