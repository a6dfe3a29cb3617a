// A sibling application's chip in the hand-off card: its symbol and product name in white on a capsule of
// surface2 with a thin inner border.
#pragma once

#include <QAbstractButton>
#include <QString>

namespace vexo::app {

class InspectorHandoffChip : public QAbstractButton {
public:
    InspectorHandoffChip(const QString& symbol, const QString& name, QWidget* parent = nullptr);

    const QString& symbolName() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kHorizontalPadding = 8;
    static constexpr int kVerticalPadding = 4;
    static constexpr int kSpacing = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
};

} // namespace vexo::app
