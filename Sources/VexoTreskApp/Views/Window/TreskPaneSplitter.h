// A draggable split between panes that never collapses one of them; its handle is a thin line in the
// window's subtle border colour with a wider grip around it.
#pragma once

#include <QSplitter>

namespace vexo::app {

class TreskPaneSplitter : public QSplitter {
public:
    explicit TreskPaneSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

    static constexpr int kHandleWidth = 5;

protected:
    QSplitterHandle* createHandle() override;
};

} // namespace vexo::app
