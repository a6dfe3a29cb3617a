// The command ribbon under the header: one row of action buttons on the active pane's selection and folder,
// split into groups, with the New, Sort, Group, View and Select drop-downs among them. It keeps no state:
// what is shown, enabled and highlighted follows the model and the active pane, and every click is one model
// operation. A window narrower than the row scrolls it sideways.
#pragma once

#include <QScrollArea>

#include <array>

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

    // Reads the model again; the ribbon calls it on every change it shows.
    void refresh();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    vexo::viewmodel::TreskStudioViewModel& model() const;
    std::string text(std::string_view en, std::string_view tr) const;
    RibbonActionButton* addAction(Action action, const char* symbol, std::function<void()> run);
    RibbonMenuPill* addPill(Menu menu, const char* symbol, std::function<void(QMenu&)> fill);
    void addDivider();
    void fillNewMenu(QMenu& menu);
    void fillSortMenu(QMenu& menu);
    void fillGroupMenu(QMenu& menu);
    void fillViewMenu(QMenu& menu);
    void fillSelectMenu(QMenu& menu);

    TreskModelSignals& modelSignals_;
    QWidget* row_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
    std::array<RibbonActionButton*, 14> actions_{};
    std::array<RibbonMenuPill*, 5> pills_{};
    std::array<QMenu*, 5> menus_{};
};

} // namespace vexo::app
