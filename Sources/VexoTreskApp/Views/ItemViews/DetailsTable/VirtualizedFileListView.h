// The details table of one pane: its rows, columns, header and selection, kept in step with the pane by a
// coordinator. Rows follow the pane's row changes; the selection goes to the pane at once and comes back
// from it only with a new table revision.
#pragma once

#include <QWidget>

class QMenu;

namespace vexo::viewmodel {
class TreskPaneState;
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

class InteractiveTreskTableView;
class TreskFileTableModel;
class TreskModelSignals;

class VirtualizedFileListView : public QWidget {
public:
    class Coordinator;

    VirtualizedFileListView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent = nullptr);
    ~VirtualizedFileListView() override;

    vexo::viewmodel::TreskPaneState& pane() const;
    vexo::viewmodel::TreskStudioViewModel& viewModel() const;
    InteractiveTreskTableView* tableView() const { return table_; }
    TreskFileTableModel* tableModel() const { return model_; }
    Coordinator& coordinator() const { return *coordinator_; }

    // Row heights without the one-point gap under each row.
    static constexpr int kRowHeight = 25;
    static constexpr int kCompactRowHeight = 21;

private:
    TreskModelSignals& modelSignals_;
    int paneIndex_;
    TreskFileTableModel* model_ = nullptr;
    InteractiveTreskTableView* table_ = nullptr;
    Coordinator* coordinator_ = nullptr;
};

} // namespace vexo::app
