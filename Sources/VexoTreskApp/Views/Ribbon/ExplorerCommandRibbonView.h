// The command ribbon under the header: one row of action buttons on the active pane's selection and folder,
// split into groups, with the New, Sort, Group, View and Select drop-downs among them. It keeps no state:
// what is shown, enabled and highlighted follows the model and the active pane, and every click is one model
// operation. In a window narrower than the row, the commands that do not fit leave the row from its end and
// wait, in the same order, in the "»" overflow menu at the row's end.
#pragma once

#include <QScrollArea>

#include <array>
#include <string>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QMenu;

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class RibbonActionButton;
class RibbonMenuPill;
class TreskModelSignals;

class ExplorerCommandRibbonView : public QScrollArea {
public:
    enum class Action {
        cut, copy, paste, rename, share, trash, properties, quickEdit, batchRename, diffSync, diskUsage,
        copyToOtherPane, moveToOtherPane, junkCleaning,
    };
    enum class Menu { newItem, sort, group, view, select };

    static constexpr int kHorizontalPadding = 12;
    static constexpr int kVerticalPadding = 6;
    static constexpr int kSpacing = 6;

    explicit ExplorerCommandRibbonView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    RibbonActionButton* actionButton(Action action) const { return actions_[static_cast<std::size_t>(action)]; }
    RibbonMenuPill* menuPill(Menu menu) const { return pills_[static_cast<std::size_t>(menu)]; }
    // Filled anew each time it is about to show.
    QMenu* menu(Menu menu) const { return menus_[static_cast<std::size_t>(menu)]; }
    // The row inside the scrolling area.
    QWidget* row() const { return row_; }
    // The "»" pill, shown while some commands do not fit, and its menu (filled each time it shows).
    RibbonMenuPill* overflowButton() const { return overflow_; }
    QMenu* overflowMenu() const { return overflowMenu_; }
    // The present commands (action buttons and menu pills) that do not fit, in row order.
    const std::vector<QAbstractButton*>& overflowedCommands() const { return overflowed_; }
    // The width that shows every present command, with the row's padding.
    int naturalWidth() const;
    // The least width: the New menu and the "»" pill.
    QSize minimumSizeHint() const override;

    // Reads the model again; the ribbon calls it on every change it shows.
    void refresh();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    vexo::viewmodel::TreskStudioViewModel& model() const;
    std::string text(std::string_view en, std::string_view tr) const;
    RibbonActionButton* addAction(Action action, const char* symbol);
    RibbonMenuPill* addPill(Menu menu, const char* symbol);
    // The model operation of an action, and the filling of a drop-down, for the row and the overflow alike.
    void run(Action action);
    void fill(Menu which, QMenu& shown);
    void addDivider();
    void fillNewMenu(QMenu& menu);
    void fillSortMenu(QMenu& menu);
    void fillGroupMenu(QMenu& menu);
    void fillViewMenu(QMenu& menu);
    void fillSelectMenu(QMenu& menu);
    // Hides what does not fit, from the row's end, and shows the "»" pill when anything is hidden.
    void fitRow();
    // The items the row holds now (the transfer pair only beside another pane), in order.
    std::vector<QWidget*> presentItems() const;
    void fillOverflowMenu(QMenu& menu);

    TreskModelSignals& modelSignals_;
    QWidget* row_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
    std::array<RibbonActionButton*, 14> actions_{};
    std::array<RibbonMenuPill*, 5> pills_{};
    std::array<QMenu*, 5> menus_{};
    // Every item of the row in order: commands and dividers.
    std::vector<QWidget*> items_;
    std::vector<QAbstractButton*> overflowed_;
    RibbonMenuPill* overflow_ = nullptr;
    QMenu* overflowMenu_ = nullptr;
    bool multiPane_ = false;
    // Whether the commands were last set for a selection: all a selection change can alter.
    bool shownForSelection_ = false;
};

} // namespace vexo::app
