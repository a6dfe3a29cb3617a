// The Transfers tab: one row per job of the model's queue, newest first, or the empty-queue text. Rows are
// keyed by the job's id: a new snapshot updates its row in place, and rows are made or dropped only when
// jobs enter or leave the queue.
#pragma once

#include <QLabel>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QVBoxLayout;

namespace vexo::app {

class TransferJobRow;
class TreskModelSignals;

class TransfersDrawerTab : public QWidget {
public:
    explicit TransfersDrawerTab(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    QLabel* emptyLabel() const { return empty_; }
    // In the order shown, top first.
    std::vector<TransferJobRow*> rows() const;
    TransferJobRow* row(const std::string& jobID) const;
    // Rows made since the tab was built; tells an update in place from a new row.
    int rowsMade() const { return rowsMade_; }

private:
    void refresh();
    void retranslate();

    TreskModelSignals& modelSignals_;
    QVBoxLayout* column_ = nullptr;
    QLabel* empty_ = nullptr;
    std::map<std::string, TransferJobRow*> rows_;
    std::vector<std::string> order_;
    int rowsMade_ = 0;
};

} // namespace vexo::app
