// The studio window's whole content: the header bar and the ribbon over a work row of the sidebar, the pane
// canvas with the bottom drawer under it, and the inspector at the right, all on the palette's ground. It
// keeps no state of the model's: what it shows follows the model, and each part reacts to what it shows.
//
// Where the window is short of room its parts give way in a fixed order, so no two panes ever overlap: first
// the inspector, then the sidebar, collapse to a rail with their toggle (which floats the panel over the
// panes); then two panes side by side become two rows; the bottom drawer gives way when the panes would be
// shorter than they need. Below that lies the window's minimum, which is what the compact form needs.
#pragma once

#include <QWidget>

class QHBoxLayout;

namespace vexo::app {

class TreskHeaderBarView;
class TreskModelSignals;
class TreskPaneCanvasView;
class TreskPanelRail;
class ToastOverlay;
class WindowSheetHost;

class MainTreskStudioView : public QWidget {
public:
    explicit MainTreskStudioView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    TreskHeaderBarView* headerBar() const { return header_; }
    TreskPaneCanvasView* paneCanvas() const { return canvas_; }
    // Where the ribbon, the sidebar, the drawer and the inspector go; each lays out one view.
    QWidget* ribbonSlot() const { return ribbon_; }
    QWidget* sidebarSlot() const { return sidebar_; }
    QWidget* drawerSlot() const { return drawer_; }
    QWidget* inspectorSlot() const { return inspector_; }
    // The toast layer over everything, and the presenter of the window's sheets.
    ToastOverlay* toastOverlay() const { return toast_; }
    WindowSheetHost* sheetHost() const { return sheets_; }

    // The sidebar's and the inspector's rails, shown while their panel has given way.
    TreskPanelRail* sidebarRail() const { return sidebarRail_; }
    TreskPanelRail* inspectorRail() const { return inspectorRail_; }
    bool isSidebarDocked() const { return sidebarDocked_; }
    bool isInspectorDocked() const { return inspectorDocked_; }
    bool isDrawerDocked() const { return drawerDocked_; }
    // Whether a collapsed panel floats over the panes now.
    bool isSidebarFloating() const { return sidebarFloating_; }
    bool isInspectorFloating() const { return inspectorFloating_; }
    void setSidebarFloating(bool floating);
    void setInspectorFloating(bool floating);

    // What the compact form of the current layout needs.
    QSize minimumSizeHint() const override;

    static constexpr int kSidebarWidth = 224;
    static constexpr int kInspectorWidth = 288;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshDrawer();
    void refreshInspector();
    // Decides which parts give way at the present size and lays them out so.
    void fit();
    void placeFloating();
    int chromeHeight() const;
    int chromeMinimumWidth() const;

    TreskModelSignals& modelSignals_;
    QWidget* ground_ = nullptr;
    TreskHeaderBarView* header_ = nullptr;
    QWidget* ribbon_ = nullptr;
    QWidget* sidebar_ = nullptr;
    QWidget* sidebarDivider_ = nullptr;
    TreskPanelRail* sidebarRail_ = nullptr;
    TreskPanelRail* inspectorRail_ = nullptr;
    QWidget* sidebarFloatGround_ = nullptr;
    QWidget* inspectorFloatGround_ = nullptr;
    QHBoxLayout* workRow_ = nullptr;
    bool sidebarDocked_ = true;
    bool inspectorDocked_ = true;
    bool drawerDocked_ = true;
    bool sidebarFloating_ = false;
    bool inspectorFloating_ = false;
    bool fitting_ = false;
    TreskPaneCanvasView* canvas_ = nullptr;
    QWidget* drawerDivider_ = nullptr;
    QWidget* drawer_ = nullptr;
    QWidget* inspectorDivider_ = nullptr;
    QWidget* inspector_ = nullptr;
    ToastOverlay* toast_ = nullptr;
    WindowSheetHost* sheets_ = nullptr;
};

} // namespace vexo::app
