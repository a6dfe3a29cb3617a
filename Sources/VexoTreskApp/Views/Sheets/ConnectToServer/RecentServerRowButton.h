// One remembered server address of the connect sheet: a server symbol and the address on a faint tile.
#pragma once

#include <QAbstractButton>

namespace vexo::app {

class RecentServerRowButton : public QAbstractButton {
public:
    explicit RecentServerRowButton(const QString& address, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vexo::app
