// One file pane of the studio window: from the top its tab bar, the address row ending in the search box,
// the search bar and the type strip where they apply, the content area and the status footer. The content
// area shows the This PC dashboard, the listing's error, one list presentation or the empty state, with the
// loading capsule over it; a click into it makes the pane the active one, which the pane marks with a
// lighter ground and an accent border. Everything shown is read from the pane and the model.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

#include "VexoKitUI/Design/VexoVeiledGround.h"
#include "VexoTreskApp/Views/Pane/PanePresentation.h"

namespace vexo::viewmodel {
class TreskPaneState;
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

class PaneSearchBox;
class PaneAddressBar;
class PaneContentArea;
class PaneLoadingCapsule;
class PaneSearchControlBar;
class PaneStatusFooter;
class PaneTabBar;
class QuickTypeFilterStrip;
class TreskModelSignals;

class TreskPaneView : public QWidget {
public:
    TreskPaneView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent = nullptr);
    ~TreskPaneView() override;

    vexo::viewmodel::TreskPaneState& pane() const;
    vexo::viewmodel::TreskStudioViewModel& viewModel() const;

    // The active tab's filter holds more than blanks.
    bool hasActiveSearchQuery() const;
    // The line of a running search: its matches and scanned entries, or a fixed line.
    std::string liveSearchOverlayLabel() const;
    // Whether the pane's search field has the keyboard focus.
    bool isSearchFocused() const;
    bool isActivePane() const;
    int paneIndex() const { return paneIndex_; }
    // The keys go to what the pane shows: its list, grid or columns.
    void focusList();

    PaneTabBar* tabBar() const { return tabBar_; }
    // Where the address items go (left of the search box).
    QWidget* addressSlot() const { return addressSlot_; }
    PaneSearchBox* searchBox() const { return searchBox_; }
    PaneSearchControlBar* searchControlBar() const { return searchBar_; }
    QuickTypeFilterStrip* typeFilterStrip() const { return typeStrip_; }
    PaneContentArea* contentArea() const { return content_; }
    PanePresentation presentationKind() const { return presentationKind_; }
    QWidget* presentation() const;
    PaneLoadingCapsule* loadingCapsule() const;
    // The topmost layer of the content, under the address row, for the path-completion list.
    QWidget* completionSlot() const;
    PaneStatusFooter* statusFooter() const { return footer_; }
    // How often the content was chosen again; a keystroke that leaves the choice alone adds one, and never
    // a new presentation.
    std::uint64_t contentRevision() const { return contentRevision_; }

    static constexpr double kActiveGroundOpacity = 0.14;
    static constexpr double kInactiveGroundOpacity = 0.24;
    static constexpr double kActiveBorderWidth = 1.5;
    static constexpr double kActiveBorderOpacity = 0.45;

    // Whether the pane paints the window's ground beneath it itself, which makes it opaque to Qt.
    const VexoVeiledGround& veiledGround() const { return veiledGround_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshRows();
    void refreshContent();
    void refreshCapsule();
    void refreshMarking();
    void focusSearchField();
    // Gives the address row's room out: the crumbs keep the current folder whole while the search box and
    // the Git pill can shrink to their least; only then do the crumbs elide it.
    void fitAddressRow();
    // The pane became the active one: the keys follow when they were in another pane's content.
    void takeKeysFromOtherPane();
    QWidget* makePresentation(PanePresentation kind);

    TreskModelSignals& modelSignals_;
    int paneIndex_;
    PaneTabBar* tabBar_ = nullptr;
    QWidget* addressRow_ = nullptr;
    QWidget* addressSlot_ = nullptr;
    PaneAddressBar* addressBar_ = nullptr;
    PaneSearchBox* searchBox_ = nullptr;
    PaneSearchControlBar* searchBar_ = nullptr;
    QWidget* searchBarDivider_ = nullptr;
    QuickTypeFilterStrip* typeStrip_ = nullptr;
    QWidget* typeStripDivider_ = nullptr;
    PaneContentArea* content_ = nullptr;
    PaneStatusFooter* footer_ = nullptr;
    QWidget* border_ = nullptr;
    PanePresentation presentationKind_ = PanePresentation::empty;
    bool hasPresentation_ = false;
    bool active_ = false;
    std::uint64_t contentRevision_ = 0;
    // The window's ground with the pane's own over it, while a window ground lies beneath the pane.
    VexoVeiledGround veiledGround_;
};

} // namespace vexo::app
