// The row of type chips under a pane's search bar that narrows the list to one kind of entry, followed by a
// removable pill for the tab's tag filter and a pill marking the list as search results. It scrolls
// sideways without scroll bars (the wheel scrolls it sideways) and follows the pane's active tab.
#pragma once

#include <QScrollArea>

#include <array>

#include "VexoTreskCore/Models/BrowsingEnums.h"

class QAbstractButton;

namespace vexo::viewmodel {
class TreskPaneState;
}

namespace vexo::app {

class PaneChipButton;
class TreskModelSignals;
class TreskStatusPill;

class QuickTypeFilterStrip : public QScrollArea {
public:
    QuickTypeFilterStrip(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent = nullptr);

    // Whether the pane shows the strip: a local folder, listed entries or a query.
    static bool isShown(const vexo::viewmodel::TreskPaneState& pane);

    PaneChipButton* chip(QuickTypeFilter filter) const { return chips_[static_cast<std::size_t>(filter)]; }
    // Hidden while the tab has no tag filter.
    QAbstractButton* tagPillButton() const { return tagButton_; }
    TreskStatusPill* tagPill() const { return tagPill_; }
    // Hidden while the pane shows no search results.
    TreskStatusPill* searchPill() const { return searchPill_; }

    void refresh();

    // As tall as the chips with their padding; as wide as all of them, though it may be given less.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    vexo::viewmodel::TreskPaneState& pane() const;
    void chooseFilter(QuickTypeFilter filter);
    void clearTagFilter();

    TreskModelSignals& modelSignals_;
    int paneIndex_;
    std::array<PaneChipButton*, 7> chips_{};
    QAbstractButton* tagButton_ = nullptr;
    TreskStatusPill* tagPill_ = nullptr;
    TreskStatusPill* searchPill_ = nullptr;
};

} // namespace vexo::app
