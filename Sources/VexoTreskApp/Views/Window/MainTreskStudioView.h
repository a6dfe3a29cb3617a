// The studio window's whole content: the header bar and the ribbon over a work row of the sidebar, the pane
// canvas with the bottom drawer under it, and the inspector at the right, all on the palette's ground. It
// keeps no state: what it shows follows the model, and each part reacts to what it shows.
#pragma once

#include <QWidget>

namespace vexo::app {

class TreskHeaderBarView;
class TreskModelSignals;
class TreskPaneCanvasView;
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

    static constexpr int kSidebarWidth = 224;
    static constexpr int kInspectorWidth = 288;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshDrawer();
    void refreshInspector();

    TreskModelSignals& modelSignals_;
    QWidget* ground_ = nullptr;
    TreskHeaderBarView* header_ = nullptr;
    QWidget* ribbon_ = nullptr;
    QWidget* sidebar_ = nullptr;
    TreskPaneCanvasView* canvas_ = nullptr;
    QWidget* drawerDivider_ = nullptr;
    QWidget* drawer_ = nullptr;
    QWidget* inspectorDivider_ = nullptr;
    QWidget* inspector_ = nullptr;
    ToastOverlay* toast_ = nullptr;
    WindowSheetHost* sheets_ = nullptr;
};

} // namespace vexo::app
