// The bottom drawer under the panes: a tab bar of five tools with a close button over a content area of
// fixed height that shows the selected tab. It keeps no state: the tab, the titles and the drawer's
// visibility are the model's.
#pragma once

#include <QStackedWidget>
#include <QWidget>

#include <array>

#include "VexoTreskApp/ViewModels/Studio/BottomDrawerTab.h"

class QAbstractButton;
class QScrollArea;

namespace vexo::app {

class DiskSpaceAnalyzerDrawerView;
class DuplicatesDrawerTab;
class DrawerTabButton;
class ShelfDrawerTab;
class TerminalDrawerTab;
class TransfersDrawerTab;
class TreskModelSignals;

class TreskBottomDrawerView : public QWidget {
public:
    explicit TreskBottomDrawerView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    static constexpr int kContentHeight = 175;
    static constexpr int kTabSpacing = 8;
    static constexpr double kTabBarOpacity = 0.28;
    static constexpr double kContentOpacity = 0.22;

    // For tests and a person's tools.
    DrawerTabButton* tabButton(vexo::viewmodel::BottomDrawerTab tab) const;
    QAbstractButton* closeButton() const { return close_; }
    QWidget* tabBar() const { return tabBar_; }
    QStackedWidget* content() const { return content_; }
    ShelfDrawerTab* shelfContent() const { return shelf_; }
    TransfersDrawerTab* transfersContent() const { return transfers_; }
    QScrollArea* transfersScrollArea() const { return transfersScroll_; }
    TerminalDrawerTab* terminalContent() const { return terminal_; }
    DuplicatesDrawerTab* duplicatesContent() const { return duplicates_; }
    DiskSpaceAnalyzerDrawerView* diskUsageContent() const { return diskUsage_; }

private:
    DrawerTabButton* drawerTabButton(vexo::viewmodel::BottomDrawerTab tab, const QString& symbol);
    void refreshTitles();
    void refreshSelection();

    TreskModelSignals& modelSignals_;
    QWidget* tabBar_ = nullptr;
    std::array<DrawerTabButton*, 5> tabs_{};
    QAbstractButton* close_ = nullptr;
    QStackedWidget* content_ = nullptr;
    ShelfDrawerTab* shelf_ = nullptr;
    TerminalDrawerTab* terminal_ = nullptr;
    TransfersDrawerTab* transfers_ = nullptr;
    QScrollArea* transfersScroll_ = nullptr;
    DuplicatesDrawerTab* duplicates_ = nullptr;
    DiskSpaceAnalyzerDrawerView* diskUsage_ = nullptr;
};

} // namespace vexo::app
