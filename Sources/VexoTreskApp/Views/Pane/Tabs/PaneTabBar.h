// The top row of a pane: one chip per tab in a strip that scrolls sideways without scroll bars, and the
// new-tab button at the right end, outside the strip, so it stays in view however many tabs there are.
// A chip selects its tab, closes it, opens the tab menu (built when asked, from the state at that moment)
// and takes files dropped on a local folder's tab. It stores nothing of the pane.
#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QMenu;
class QScrollArea;
class QHBoxLayout;

namespace vexo::viewmodel {
class TreskPaneState;
}

namespace vexo::app {

class PaneNewTabButton;
class PaneTabChip;
class TreskModelSignals;

class PaneTabBar : public QWidget {
public:
    PaneTabBar(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent = nullptr);

    QScrollArea* strip() const { return strip_; }
    PaneNewTabButton* newTabButton() const { return newTab_; }
    // The chips in the order of the pane's tabs.
    const std::vector<PaneTabChip*>& chips() const { return chips_; }
    PaneTabChip* chipFor(const std::string& tabID) const;

    // The chip's menu as the pane and the model stand now; the caller owns it.
    QMenu* makeChipMenu(const std::string& tabID, QWidget* parent = nullptr);

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    vexo::viewmodel::TreskPaneState& pane() const;
    void selectTab(const std::string& tabID);
    void closeTab(const std::string& tabID);
    void addNewTab();
    void revealActiveChipLater();
    // The local folder the tab shows, if it shows one.
    std::optional<std::string> tabFolder(const std::string& tabID) const;

    TreskModelSignals& modelSignals_;
    int paneIndex_;
    QScrollArea* strip_ = nullptr;
    QHBoxLayout* chipRow_ = nullptr;
    PaneNewTabButton* newTab_ = nullptr;
    std::vector<PaneTabChip*> chips_;
    std::string shownActiveTabID_;
};

} // namespace vexo::app
