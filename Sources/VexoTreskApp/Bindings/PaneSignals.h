// One pane's changes as typed Qt signals, so a view connects to the pane it shows and to the changes it
// shows, and hears nothing of the other panes. Made and fed by the window's one TreskModelSignals.
#pragma once

#include <QObject>

namespace vexo::viewmodel {
enum class PaneProperty;
struct RowChange;
class TreskPaneState;
} // namespace vexo::viewmodel

Q_MOC_INCLUDE("VexoTreskApp/ViewModels/Pane/RowChange.h")

namespace vexo::app {

class TreskModelSignals;

class PaneSignals : public QObject {
    Q_OBJECT

public:
    vexo::viewmodel::TreskPaneState& pane() const { return pane_; }
    // The pane's place among the model's panes.
    int index() const { return index_; }

signals:
    // The tabs: their places, sort, view mode, grouping and filter.
    void tabsChanged();
    // Another of the tabs became the active one.
    void activeTabChanged();
    // The listing of the active tab's folder, before any filter.
    void listingChanged();
    void visibleEntriesChanged();
    // How the shown rows changed, ranges to apply in order.
    void rowsChanged(const vexo::viewmodel::RowChange& change);
    void groupingChanged();
    void selectionChanged();
    // Something a shown row draws changed without the rows changing (cut marks, sizes, tags).
    void tableRevisionChanged();
    void loadingChanged();
    void sizeCalculationChanged();
    void gitReportChanged();
    void errorChanged();
    void pathEditingChanged();
    void editablePathTextChanged();
    void searchingSubfoldersChanged();
    void contentSearchChanged();
    void searchResultsChanged();
    // The running or finished search's report: entries looked at, time taken, its limits, a cancel.
    void searchProgressChanged();
    void searchFocusRequested();
    void inlineRenameTargetChanged();
    void inlineRenameRequested();

private:
    friend class TreskModelSignals;

    PaneSignals(vexo::viewmodel::TreskPaneState& pane, int index, QObject* parent);
    void relay(vexo::viewmodel::PaneProperty property);

    vexo::viewmodel::TreskPaneState& pane_;
    int index_;
};

} // namespace vexo::app
