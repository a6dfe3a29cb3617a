// The Disk Usage tab: which direct children of the analysed folder take the most space. It shows the report
// the model last published (a bar of the first eight items and rows for the first forty), and starts,
// through the model, a new analysis, the opening and analysis of a subfolder, or the trashing of an item.
#pragma once

#include <QLabel>
#include <QWidget>

#include <array>
#include <cstddef>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class VexoActivitySpinner;
class VexoStyledButton;

namespace vexo::app {

class DiskUsageItemRow;
class RowActionPressGuard;
class DiskUsageSegmentedBar;
class TreskModelSignals;

class DiskSpaceAnalyzerDrawerView : public QWidget {
public:
    explicit DiskSpaceAnalyzerDrawerView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    // The colour of the item at `position` in the report's order; the ninth takes the first again.
    static const QColor& segmentColor(std::size_t position);
    static constexpr std::size_t kMaximumRows = 40;

    QLabel* introLabel() const { return intro_; }
    QLabel* rootLabel() const { return root_; }
    QLabel* countsLabel() const { return counts_; }
    VexoStyledButton* analyzeButton() const { return analyze_; }
    VexoActivitySpinner* spinner() const { return spinner_; }
    DiskUsageSegmentedBar* segmentedBar() const { return bar_; }
    QLabel* emptyLabel() const { return empty_; }
    QWidget* reportContent() const { return report_; }
    // The rows showing items, top first.
    std::vector<DiskUsageItemRow*> rows() const;

private:
    void refreshReport();
    void refreshButton();
    void retranslate();
    DiskUsageItemRow* rowAt(std::size_t position);

    TreskModelSignals& modelSignals_;
    QLabel* intro_ = nullptr;
    QLabel* root_ = nullptr;
    QLabel* counts_ = nullptr;
    VexoStyledButton* analyze_ = nullptr;
    VexoActivitySpinner* spinner_ = nullptr;
    QWidget* report_ = nullptr;
    DiskUsageSegmentedBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* rowColumn_ = nullptr;
    QWidget* emptyBox_ = nullptr;
    QLabel* empty_ = nullptr;
    std::vector<DiskUsageItemRow*> rows_;
    RowActionPressGuard* pressGuard_ = nullptr;
    std::size_t shownRows_ = 0;
};

} // namespace vexo::app
