// The preview of a picture: the decoded image fitted into the view, never enlarged, centred.
#pragma once

#include <QImage>
#include <QWidget>

namespace vexo::app {

class QuickLookImageView : public QWidget {
public:
    explicit QuickLookImageView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

} // namespace vexo::app
