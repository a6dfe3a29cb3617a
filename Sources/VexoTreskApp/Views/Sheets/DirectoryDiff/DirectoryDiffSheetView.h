// The comparison of the first two panes' folders: their roots, a filter by status, the differing items,
// and the sync of one direction over the whole report. It holds no comparison or sync of its own: it shows
// the model's report and calls the model's comparison and sync.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QWidget>

#include <array>
#include <optional>

#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"
#include "VexoTreskCore/Models/DiffModels.h"

class VexoStyledButton;

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class TreskModelSignals;
class DirectoryDiffRowListModel;
class DiffFilterPill;
class DiffPathBadge;

class DirectoryDiffSheetView : public TreskSheetScaffold {
    Q_OBJECT

public:
    DirectoryDiffSheetView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);
    ~DirectoryDiffSheetView() override;

    static constexpr int kWidth = 840;
    static constexpr int kHeight = 560;
    static constexpr int kPillCount = 6;

    enum class Content { progress, list, empty };
    Content content() const;

    // The parts, for tests and a person's tools.
    QCheckBox* hashSwitch() const { return hashSwitch_; }
    VexoStyledButton* rescanButton() const { return rescan_; }
    QWidget* rootsRow() const { return rootsRow_; }
    QWidget* filterRow() const { return filterRow_; }
    QAbstractButton* filterPill(int index) const;
    QString pillTitle(int index) const;
    bool isPillSelected(int index) const;
    QString leftRootText() const;
    QString rightRootText() const;
    QLabel* progressLabel() const { return progressLabel_; }
    QLabel* emptyLabel() const { return emptyLabel_; }
    QListView* rowList() const { return rowList_; }
    const DirectoryDiffRowListModel& rows() const { return *rowModel_; }
    QComboBox* syncModePicker() const { return syncModePicker_; }
    VexoStyledButton* closeButton() const { return close_; }
    VexoStyledButton* executeButton() const { return execute_; }

signals:
    // The sheet is done (cancelled or carried out) and asks its host to close it.
    void closed();

private:
    void onStudioChanged(int property);
    void retranslate();
    void refreshReport();
    void refreshRows();
    void refreshPills();
    void refreshContent();
    void refreshControls();

    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    TreskModelSignals* modelSignals_;
    TitleRow title_;
    QCheckBox* hashSwitch_ = nullptr;
    VexoStyledButton* rescan_ = nullptr;
    QWidget* rootsRow_ = nullptr;
    DiffPathBadge* leftBadge_ = nullptr;
    DiffPathBadge* rightBadge_ = nullptr;
    QWidget* filterRow_ = nullptr;
    std::array<DiffFilterPill*, kPillCount> pills_{};
    // Counted once per report.
    std::array<std::int64_t, kPillCount> pillCounts_{};
    QStackedWidget* contentStack_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QListView* rowList_ = nullptr;
    DirectoryDiffRowListModel* rowModel_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    QLabel* syncModeLabel_ = nullptr;
    QComboBox* syncModePicker_ = nullptr;
    VexoStyledButton* close_ = nullptr;
    VexoStyledButton* execute_ = nullptr;
};

} // namespace vexo::app
