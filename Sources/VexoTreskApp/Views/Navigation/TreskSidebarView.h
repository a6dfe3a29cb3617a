// The window's navigation column: This PC, the Trash and iCloud Drive; the Quick Access favourites; the
// folder tree; the smart views; the drives and volumes; the tag filter of the active tab; the saved
// workspaces. It stores nothing but the model: each block is rebuilt from the model when something it
// shows changes, and every click and drop is a call of the model.
#pragma once

#include <QColor>
#include <QScrollArea>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "VexoTreskApp/ViewModels/Runtime/ModelTask.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"
#include "VexoTreskCore/Models/TreskFavorites.h"
#include "VexoTreskCore/Models/VirtualLocation.h"

class QLabel;
class QMenu;
class QVBoxLayout;
class VexoSymbolButton;

namespace vexo::app {

class ExplorerFolderTreeView;
class TreskModelSignals;
class TreskSidebarPlaceRow;
class TreskSidebarTagChip;
class TreskSidebarVolumeCard;

class TreskSidebarView : public QScrollArea {
public:
    enum class Block { thisPC, favorites, folderTree, smartGroups, volumes, tags, workspaces };

    explicit TreskSidebarView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);
    ~TreskSidebarView() override;

    // A section's caption: small bold muted capitals, inset 6 points each side.
    static QLabel* sectionHeader(const QString& text, QWidget* parent = nullptr);
    // A place row; the caller connects its clicked signal.
    static TreskSidebarPlaceRow* sidebarRow(const QString& title, const QString& symbol, bool isActive,
                                            const QColor& tint, QWidget* parent = nullptr);

    // The folder the iCloud Drive row stands for, inside the home folder.
    static std::string iCloudDrivePath();

    QWidget* block(Block block) const { return blocks_[static_cast<std::size_t>(block)]; }
    ExplorerFolderTreeView* folderTree() const { return folderTree_; }
    // The place rows of a block, top to bottom.
    const std::vector<TreskSidebarPlaceRow*>& placeRows(Block block) const
    {
        return placeRows_[static_cast<std::size_t>(block)];
    }
    TreskSidebarPlaceRow* trashRow() const { return trashRow_; }
    // None while the iCloud Drive folder is not known to exist.
    TreskSidebarPlaceRow* iCloudRow() const { return iCloudRow_; }
    const std::vector<TreskSidebarVolumeCard*>& volumeCards() const { return volumeCards_; }
    const std::vector<TreskSidebarTagChip*>& tagChips() const { return tagChips_; }
    // The note of an empty workspace list; none while there are workspaces.
    QLabel* emptyWorkspacesNote() const { return emptyWorkspacesNote_; }
    VexoSymbolButton* pinButton() const { return pinButton_; }
    VexoSymbolButton* connectButton() const { return connectButton_; }
    VexoSymbolButton* refreshVolumesButton() const { return refreshVolumesButton_; }
    VexoSymbolButton* saveWorkspaceButton() const { return saveWorkspaceButton_; }

    // The context menus, made for the model as it is now; the caller owns them.
    QMenu* makeTrashMenu(QWidget* parent = nullptr);
    QMenu* makeFavoriteMenu(const FavoritePlace& favorite, QWidget* parent = nullptr);
    QMenu* makeWorkspaceMenu(const SavedWorkspace& workspace, QWidget* parent = nullptr);

    // The active pane opens the place: with history, as a recent folder when it is a local one, and the
    // live tile republished.
    void openPlace(const VirtualLocation& location);

    static constexpr int kWidth = 224;

private:
    static constexpr std::size_t kBlockCount = 7;

    void rebuild(Block block);
    void rebuildActiveParts();
    void rebuildThisPC();
    void rebuildFavorites();
    void rebuildSmartGroups();
    void rebuildVolumes();
    void rebuildTags();
    void rebuildWorkspaces();
    // Looks for the iCloud Drive folder off the GUI thread; the block shows the row once it is found.
    void checkICloudDrive();
    QVBoxLayout* clearedLayout(Block block);
    QString text(std::string_view en, std::string_view tr) const;
    std::optional<std::string> currentFolder() const;
    void showMenu(QMenu* menu);

    TreskModelSignals& modelSignals_;
    std::array<QWidget*, kBlockCount> blocks_{};
    std::array<std::vector<TreskSidebarPlaceRow*>, kBlockCount> placeRows_;
    std::vector<TreskSidebarVolumeCard*> volumeCards_;
    std::vector<TreskSidebarTagChip*> tagChips_;
    ExplorerFolderTreeView* folderTree_ = nullptr;
    TreskSidebarPlaceRow* trashRow_ = nullptr;
    TreskSidebarPlaceRow* iCloudRow_ = nullptr;
    QLabel* emptyWorkspacesNote_ = nullptr;
    VexoSymbolButton* pinButton_ = nullptr;
    VexoSymbolButton* connectButton_ = nullptr;
    VexoSymbolButton* refreshVolumesButton_ = nullptr;
    VexoSymbolButton* saveWorkspaceButton_ = nullptr;
    bool iCloudDriveExists_ = false;
    // What the blocks that follow the active pane were last built for: its location and its tab's tag filter.
    struct ActiveShown {
        VirtualLocation location;
        std::optional<FinderTagColor> tagFilter;
        friend bool operator==(const ActiveShown&, const ActiveShown&) = default;
    };
    std::optional<ActiveShown> activeShown_;
    ActiveShown currentActiveShown() const;
    vexo::viewmodel::LifetimeToken lifetime_;
};

} // namespace vexo::app
