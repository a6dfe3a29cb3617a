// The address row's breadcrumb bar: the root button (the location's symbol, opening This PC), then the
// location as crumbs with subfolder menus and drop targets, an archive button with its inner path, or a
// title; a click into the free end starts editing the path. Rebuilt only when what it shows changes. Short
// of room, the ancestors elide first (leftmost first), then the current folder in its middle, and the end of
// the strip stays in view, so the current folder always shows.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "VexoTreskApp/Views/Pane/Address/PaneFolderQuery.h"

class QHBoxLayout;
class QMenu;

namespace vexo::app {

class PaneCrumbButton;
class PaneCrumbViewport;
class PaneMenuSymbolButton;
class TreskModelSignals;

class PaneBreadcrumbBar : public QWidget {
public:
    PaneBreadcrumbBar(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent = nullptr);

    // Shows the pane's location again when it, the language or the root's name changed.
    void refresh();

    PaneCrumbButton* rootButton() const { return root_; }
    // The location part's pieces in order: crumbs, the archive button, labels.
    const std::vector<PaneCrumbButton*>& pieces() const { return pieces_; }
    // One per crumb of a local folder, in order.
    const std::vector<PaneMenuSymbolButton*>& subfolderButtons() const { return subfolderButtons_; }
    QWidget* filler() const { return filler_; }
    // The window the crumbs are seen through; the strip inside it may start left of it.
    QWidget* crumbViewport() const;
    // What the bar needs to show the current folder whole (with the free end at its least).
    int wholeCurrentFolderWidth() const;
    // Lays the crumbs out for the viewport's width again.
    void fitStrip();

    // Fills `menu` for `folder`: a muted "…" row at once, the subfolders once the lane answers.
    void fillSubfolderMenu(QMenu& menu, const std::string& folder);

    static constexpr int kHeight = 26;
    static constexpr double kCornerRadius = 7;
    static constexpr double kGroundOpacity = 0.24;
    static constexpr double kBorderWidth = 0.8;
    static constexpr int kFillerMinimumWidth = 28;
    static constexpr int kSubfolderLimit = 60;
    static constexpr int kStripMargin = 4;
    // At its narrowest the current folder keeps this many characters on each side of its "…".
    static constexpr int kCurrentKeptCharacters = 2;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void addCrumbs(const std::string& folder, const std::string& rootTitle);
    void startEditing();
    int currentFolderWidth() const;
    // Shows the root and every piece (with its chevron) but the first `count`.
    void setLeadingHidden(int count);

    TreskModelSignals& modelSignals_;
    int paneIndex_;
    PaneCrumbViewport* viewport_ = nullptr;
    QWidget* strip_ = nullptr;
    QHBoxLayout* stripLayout_ = nullptr;
    QWidget* filler_ = nullptr;
    PaneCrumbButton* root_ = nullptr;
    std::vector<PaneCrumbButton*> pieces_;
    std::vector<PaneMenuSymbolButton*> subfolderButtons_;
    std::string shownKey_;
    // The open subfolder menu's request; closing the menu lets it go.
    PaneFolderQueryTicket menuTicket_;
};

} // namespace vexo::app
