// The details table's column header, drawn in the table's dark look whatever the desktop's style: titles
// in white at 0.72 over a faint ground, hairline separators between sections and under the header.
#pragma once

#include <QFont>
#include <QHeaderView>

namespace vexo::app {

class TreskTableHeaderView : public QHeaderView {
public:
    explicit TreskTableHeaderView(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    static constexpr int kHeight = 24;
    static constexpr int kTitleInset = 6;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
};

} // namespace vexo::app
