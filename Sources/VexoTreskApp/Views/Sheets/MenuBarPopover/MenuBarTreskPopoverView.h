// The tray popover's content: a small launcher that opens the studio window, switches the pane layout,
// jumps to one of the first six favourites, counts the shelf and the volumes, and compares two panes. Every
// action ends with openStudioRequested, so the studio window always comes forward. It fills its host and sets
// no size of its own.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

class VexoGroundBackground;
class VexoStyledButton;

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class MenuBarFavoriteRow;
class TreskModelSignals;

class MenuBarTreskPopoverView : public QWidget {
    Q_OBJECT

public:
    explicit MenuBarTreskPopoverView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    static constexpr int kPadding = 14;
    static constexpr int kSpacing = 10;
    static constexpr std::size_t kMaxFavorites = 6;

    // The parts, for tests and a person's tools.
    QLabel* productName() const { return productName_; }
    VexoStyledButton* openStudioButton() const { return openStudio_; }
    // In the order of the layouts: single, side by side, stacked, quad.
    VexoStyledButton* layoutButton(int index) const { return layoutButtons_.at(static_cast<std::size_t>(index)); }
    QLabel* quickJumpCaption() const { return caption_; }
    const std::vector<MenuBarFavoriteRow*>& favoriteRows() const { return favoriteRows_; }
    QLabel* countsLabel() const { return counts_; }
    VexoStyledButton* diffButton() const { return diff_; }

signals:
    // An action is done: the popup closes and the studio window comes forward.
    void openStudioRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void showLayout();
    void rebuildFavorites();
    void showCounts();
    // The favourite with this id, wherever the list has it now; nothing when it is gone.
    void jumpTo(const std::string& favoriteID);
    void finish();

    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    TreskModelSignals* modelSignals_;
    VexoGroundBackground* ground_;
    QLabel* productName_ = nullptr;
    VexoStyledButton* openStudio_ = nullptr;
    std::array<VexoStyledButton*, 4> layoutButtons_{};
    QLabel* caption_ = nullptr;
    QVBoxLayout* favoritesColumn_ = nullptr;
    std::vector<MenuBarFavoriteRow*> favoriteRows_;
    QLabel* counts_ = nullptr;
    VexoStyledButton* diff_ = nullptr;
};

} // namespace vexo::app
