// The top strip of the studio window, sharing its row with the window buttons: the brand and version, the
// layout switch, the navigation and undo tools, the clipboard pill and the panel toggles. It binds no keys;
// the shortcuts its tooltips name belong to the main menu.
#pragma once

#include <QLabel>
#include <QWidget>

#include <array>
#include <optional>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"
#include "VexoTreskApp/ViewModels/Studio/BottomDrawerTab.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"

class VexoVersionBadgeButton;

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class TreskHeaderIconButton;
class TreskModelSignals;
class TreskStatusPill;

// The constructor hands VexoUnifiedHeaderBar a new parentless QWidget as the content row; build
// fills that row afterwards, reaching it through content().
class TreskHeaderBarView : public VexoUnifiedHeaderBar {
public:
    explicit TreskHeaderBarView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    // Returns the button for mode, looked up by the mode's value in layoutButtons_.
    TreskHeaderIconButton* layoutButton(PaneLayoutMode mode) const;
    TreskHeaderIconButton* quickJumpButton() const { return quickJump_; }
    TreskHeaderIconButton* thisPCButton() const { return thisPC_; }
    TreskHeaderIconButton* undoButton() const { return undo_; }
    TreskHeaderIconButton* redoButton() const { return redo_; }
    TreskHeaderIconButton* swapButton() const { return swap_; }
    TreskHeaderIconButton* shelfButton() const { return shelf_; }
    TreskHeaderIconButton* terminalButton() const { return terminal_; }
    TreskHeaderIconButton* inspectorButton() const { return inspector_; }
    TreskHeaderIconButton* settingsButton() const { return settings_; }
    TreskStatusPill* clipboardPill() const { return clipboardPill_; }
    QLabel* titleLabel() const { return title_; }
    // Where the version badge sits.
    QWidget* versionBadgeSlot() const { return versionBadgeSlot_; }
    VexoVersionBadgeButton* versionBadge() const { return versionBadge_; }

    // These three go, in this order, to the VexoUnifiedHeaderBar constructor, together with a
    // transparent colour.
    static constexpr double kMinHeight = 52;
    static constexpr double kTrailingPadding = 16;
    static constexpr double kVerticalPadding = 8;

private:
    void build();
    void connectModel();
    void refreshTexts();
    void refreshLayout();
    void refreshThisPC();
    void refreshHistory();
    void refreshClipboard();
    void refreshPanels();
    void toggleDrawer(vexo::viewmodel::BottomDrawerTab tab);

    // Both references are bound in the constructor, and model_ comes from modelSignals.model(), so
    // the signals object and its model must outlive the bar.
    TreskModelSignals& modelSignals_;
    vexo::viewmodel::TreskStudioViewModel& model_;
    // The language the tooltips were last written in; it stays empty until the first refreshTexts,
    // which makes that first call always write them.
    std::optional<VexoLanguage> shownLanguage_;

    QLabel* title_ = nullptr;
    QWidget* versionBadgeSlot_ = nullptr;
    VexoVersionBadgeButton* versionBadge_ = nullptr;
    // One button per pane layout mode, indexed by the mode's value; build fills all four slots.
    std::array<TreskHeaderIconButton*, 4> layoutButtons_{};
    TreskHeaderIconButton* quickJump_ = nullptr;
    TreskHeaderIconButton* thisPC_ = nullptr;
    TreskHeaderIconButton* undo_ = nullptr;
    TreskHeaderIconButton* redo_ = nullptr;
    TreskHeaderIconButton* swap_ = nullptr;
    // Hidden while the model's clipboard state is empty; otherwise it shows the count of cut or
    // copied URLs.
    TreskStatusPill* clipboardPill_ = nullptr;
    TreskHeaderIconButton* shelf_ = nullptr;
    TreskHeaderIconButton* terminal_ = nullptr;
    TreskHeaderIconButton* inspector_ = nullptr;
    TreskHeaderIconButton* settings_ = nullptr;
};

} // namespace vexo::app
