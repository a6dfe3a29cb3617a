// A pane's address row, left of its search box: Back, Forward, the Recent Pages menu, Up and Refresh; then
// the breadcrumb bar or, while the pane edits its path, the path editor; then the Git branch pill while the
// shown folder lies in a work tree. It also runs the path-completion list in the content's top layer.
// Everything shown is read from the pane and the model; every click ends in one of their operations.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "VexoTreskApp/Views/Pane/Address/PaneFolderQuery.h"

class QMenu;

namespace vexo::viewmodel {
class TreskPaneState;
} // namespace vexo::viewmodel

namespace vexo::app {

class PaneBreadcrumbBar;
class PaneGitPillButton;
class PaneMenuSymbolButton;
class PaneNavIconButton;
class PanePathEditor;
class PathCompletionList;
class TreskModelSignals;

class PaneAddressBar : public QWidget {
    Q_OBJECT

public:
    // `completionSlot`: the content's layer under the row, where the completion list goes.
    PaneAddressBar(TreskModelSignals& modelSignals, int paneIndex, QWidget* completionSlot,
                   QWidget* parent = nullptr);
    ~PaneAddressBar() override;

    // Reads the typed text and acts: a blank leaves edit mode, else This PC, a folder, a file's folder with
    // the file selected, or the error toast with the editor kept.
    void commitPathEdit();

    // Back, Forward, Recent Pages, Up and Refresh.
    QWidget* navigationGroup() const { return group_; }
    PaneNavIconButton* backButton() const { return back_; }
    PaneNavIconButton* forwardButton() const { return forward_; }
    PaneMenuSymbolButton* recentPagesButton() const { return recent_; }
    PaneNavIconButton* upButton() const { return up_; }
    PaneNavIconButton* refreshButton() const { return refresh_; }
    PaneBreadcrumbBar* breadcrumbBar() const { return crumbs_; }
    PanePathEditor* pathEditor() const { return editor_; }
    PaneGitPillButton* gitPill() const { return pill_; }
    PathCompletionList* completionList() const { return completion_; }
    // Fills `menu` as the Recent Pages menu shows it now.
    void fillRecentPagesMenu(QMenu& menu);
    // How many completion requests were sent; the newest one's answer alone is shown.
    std::uint64_t completionRequests() const { return completionGeneration_; }

    static constexpr int kRecentPagesLimit = 12;
    static constexpr int kCompletionLimit = 8;

signals:
    // Edit mode ended while its field held the keys: they go back to the pane's list.
    void keysReturned();

private:
    vexo::viewmodel::TreskPaneState& pane() const;
    void refreshNavigation();
    void refreshTexts();
    void refreshMode();
    void refreshPill();
    void requestCompletions();
    void hideCompletions();
    void showCompletions(const std::vector<std::string>& folders);

    TreskModelSignals& modelSignals_;
    int paneIndex_;
    QWidget* completionSlot_ = nullptr;
    QWidget* group_ = nullptr;
    PaneNavIconButton* back_ = nullptr;
    PaneNavIconButton* forward_ = nullptr;
    PaneMenuSymbolButton* recent_ = nullptr;
    PaneNavIconButton* up_ = nullptr;
    PaneNavIconButton* refresh_ = nullptr;
    PaneBreadcrumbBar* crumbs_ = nullptr;
    PanePathEditor* editor_ = nullptr;
    PaneGitPillButton* pill_ = nullptr;
    PathCompletionList* completion_ = nullptr;
    std::uint64_t completionGeneration_ = 0;
    PaneFolderQueryTicket completionTicket_;
};

} // namespace vexo::app
