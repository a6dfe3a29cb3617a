/*
 * Shows a pane's address bar, which holds the back, forward, recent-pages, up and refresh buttons,
 * then either the breadcrumbs or the path editor, and a Git pill. It holds no path state of its
 * own. Every control writes to the model's pane at paneIndex_, and the bar redraws itself from the
 * PaneSignals and studio signals that the model emits. The path editor drives folder suggestions,
 * which are fetched off the GUI thread and shown in a list placed in a slot widget the caller
 * supplies. A generation counter throws away any answer that has gone stale.
 */
#include "VexoTreskApp/Views/Pane/Address/PaneAddressBar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/ContextMenuPresentation.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Pane/Address/PaneBreadcrumbBar.h"
#include "VexoTreskApp/Views/Pane/Address/PaneGitPillButton.h"
#include "VexoTreskApp/Views/Pane/PaneMenuSymbolButton.h"
#include "VexoTreskApp/Views/Pane/Address/PaneNavIconButton.h"
#include "VexoTreskApp/Views/Pane/Address/PanePathCommit.h"
#include "VexoTreskApp/Views/Pane/Address/PanePathEditor.h"
#include "VexoTreskApp/Views/Pane/Address/PathCompletionList.h"
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskPaneState;

PaneAddressBar::PaneAddressBar(TreskModelSignals& modelSignals, int paneIndex, QWidget* completionSlot,
                               QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
    , completionSlot_(completionSlot)
{
    setObjectName(QStringLiteral("addressBar"));
    auto& model = modelSignals_.model();
    const int index = paneIndex_;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    auto* group = new QWidget(this);
    group_ = group;
    auto* groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->setSpacing(2);
    back_ = new PaneNavIconButton(QStringLiteral("arrow.left"), false, QString(), group);
    // The lambdas capture the model and the index rather than the pane, so each click acts on
    // whatever pane state is current. Each click makes this pane the focused one before it moves.
    connect(back_, &QAbstractButton::clicked, this, [&model, index] {
        model.focusPane(index);
        model.pane(index).goBack();
    });
    forward_ = new PaneNavIconButton(QStringLiteral("arrow.right"), false, QString(), group);
    connect(forward_, &QAbstractButton::clicked, this, [&model, index] {
        model.focusPane(index);
        model.pane(index).goForward();
    });
    recent_ = new PaneMenuSymbolButton(QStringLiteral("chevron.down"), 9, VexoGlassTokens::textSecondary(),
                                       QSize(16, 24), group);
    recent_->setObjectName(QStringLiteral("recentPagesButton"));
    applyContextMenuStyle(*recent_->menu());
    // The menu is rebuilt each time it opens, so it always lists the back stack as it is at that
    // moment.
    connect(recent_->menu(), &QMenu::aboutToShow, this, [this] { fillRecentPagesMenu(*recent_->menu()); });
    up_ = new PaneNavIconButton(QStringLiteral("arrow.up"), false, QString(), group);
    connect(up_, &QAbstractButton::clicked, this, [&model, index] {
        model.focusPane(index);
        model.pane(index).goUp();
    });
    refresh_ = new PaneNavIconButton(QStringLiteral("arrow.clockwise"), true, QString(), group);
    connect(refresh_, &QAbstractButton::clicked, this, [&model, index] {
        model.focusPane(index);
        model.pane(index).reload();
    });
    for (QWidget* button : std::initializer_list<QWidget*>{back_, forward_, recent_, up_, refresh_}) {
        groupRow->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addWidget(group, 0, Qt::AlignVCenter);

    crumbs_ = new PaneBreadcrumbBar(modelSignals_, paneIndex_, this);
    row->addWidget(crumbs_, 1, Qt::AlignVCenter);
    editor_ = new PanePathEditor(this);
    connect(editor_, &PanePathEditor::edited, this,
            [&model, index](const QString& text) { model.pane(index).setEditablePathText(text.toStdString()); });
    connect(editor_, &PanePathEditor::commitRequested, this, [this] { commitPathEdit(); });
    connect(editor_, &PanePathEditor::leaveRequested, this, [&model, index] { model.pane(index).setEditingPath(false); });
    row->addWidget(editor_, 1, Qt::AlignVCenter);

    pill_ = new PaneGitPillButton(this);
    connect(pill_, &QAbstractButton::clicked, this, [&model, index] {
        if (const auto& report = model.pane(index).gitReport()) {
            model.openInSiblingApp(VexoSuiteApp::vexoXentrel, report->repoRootPath);
        }
    });
    row->addWidget(pill_, 0, Qt::AlignVCenter);

    // The list lives in the caller's slot and not in this bar. The slot must already have a
    // layout, and it stays hidden until there are suggestions to show.
    completion_ = new PathCompletionList(completionSlot_);
    connect(completion_, &PathCompletionList::chosen, this, [this, &model, index](const std::string& folder) {
        model.pane(index).setEditablePathText(folder);
        commitPathEdit();
    });
    completionSlot_->layout()->addWidget(completion_);
    completionSlot_->hide();

    const PaneSignals& paneSignals = modelSignals_.pane(paneIndex_);
    // A tab switch or tab change brings different back and forward stacks and a different path, so
    // both the buttons and the crumbs are redone.
    const auto followTab = [this] {
        refreshNavigation();
        crumbs_->refresh();
    };
    connect(&paneSignals, &PaneSignals::tabsChanged, this, followTab);
    connect(&paneSignals, &PaneSignals::activeTabChanged, this, followTab);
    connect(&paneSignals, &PaneSignals::pathEditingChanged, this, [this] { refreshMode(); });
    connect(&paneSignals, &PaneSignals::editablePathTextChanged, this, [this] {
        editor_->setText(QString::fromStdString(pane().editablePathText()));
        if (pane().isEditingPath()) {
            requestCompletions();
        }
    });
    connect(&paneSignals, &PaneSignals::gitReportChanged, this, [this] { refreshPill(); });
    connect(&paneSignals, &PaneSignals::loadingChanged, this, [this] {
        // The typed path was committed and is being looked at: the suggestions would hide the pane's
        // loading state, and an answer still on its way is for text already taken.
        if (pane().isCheckingPath()) {
            hideCompletions();
        }
    });
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        // A change of settings can change the language and the hidden-files choice. The texts and
        // crumbs follow, and open suggestions are fetched again so they match the new setting.
        if (property == StudioProperty::settings) {
            refreshTexts();
            crumbs_->refresh();
            if (pane().isEditingPath()) {
                requestCompletions();
            }
        } else if (property == StudioProperty::mountedVolumes) {
            crumbs_->refresh();
        }
    });
    // This brings the new bar in line with the pane at once, without waiting for the first signal.
    editor_->setText(QString::fromStdString(pane().editablePathText()));
    refreshNavigation();
    refreshTexts();
    refreshMode();
    refreshPill();
}

PaneAddressBar::~PaneAddressBar() = default;

// The pane is looked up through the model on each call instead of being held.
TreskPaneState& PaneAddressBar::pane() const { return modelSignals_.model().pane(paneIndex_); }

void PaneAddressBar::commitPathEdit() { vexo::app::commitPathEdit(modelSignals_.model(), paneIndex_); }

void PaneAddressBar::refreshNavigation()
{
    const TreskPaneState& shown = pane();
    // Back and Forward are enabled only while the active tab has history in that direction. Up is
    // enabled whenever the pane reports that the location has a parent.
    back_->setEnabled(!shown.activeTab().backStack.empty());
    forward_->setEnabled(!shown.activeTab().forwardStack.empty());
    up_->setEnabled(shown.canGoUp());
}

void PaneAddressBar::refreshTexts()
{
    const VexoLanguage language = modelSignals_.model().settings->language;
    // Each button's tooltip and accessible name are the same localized text, and both are
    // refreshed whenever the language changes.
    auto help = [language](QWidget* button, const char* en, const char* tr) {
        const QString text = QString::fromStdString(vexoText(en, tr, language));
        button->setToolTip(text);
        button->setAccessibleName(text);
    };
    help(back_, "Back (Ctrl+[)", "Geri (Ctrl+[)");
    help(forward_, "Forward (Ctrl+])", "İleri (Ctrl+])");
    help(recent_, "Recent Pages", "Son Konumlar");
    help(up_, "Up One Level (Ctrl+Up)", "Üst Klasöre Çık (Ctrl+Up)");
    help(refresh_, "Refresh (Ctrl+R)", "Yenile (Ctrl+R)");
}

void PaneAddressBar::refreshMode()
{
    const bool editing = pane().isEditingPath();
    // Focus is read before the editor is hidden, because hiding it would take the focus away and
    // the check below would then miss it.
    const bool keysInEditor = editor_->field()->hasFocus();
    crumbs_->setVisible(!editing);
    editor_->setVisible(editing);
    if (editing) {
        editor_->setText(QString::fromStdString(pane().editablePathText()));
        // Editing the path is a typing command: the keys go to the field, with the path ready to be replaced.
        editor_->field()->setFocus(Qt::ShortcutFocusReason);
        editor_->field()->selectAll();
        requestCompletions();
    } else {
        if (keysInEditor) {
            // The keys were in the field that is now hidden, so the owner is told it can put focus
            // back where keys belong.
            emit keysReturned();
        }
        // An answer still on its way is for a list that is gone.
        hideCompletions();
    }
}

void PaneAddressBar::hideCompletions()
{
    // Raising the generation makes a callback already on its way fail its generation check, and
    // resetting the ticket lets the request go.
    ++completionGeneration_;
    completionTicket_.reset();
    completionSlot_->hide();
}

void PaneAddressBar::refreshPill()
{
    const auto& report = pane().gitReport();
    if (report) {
        pill_->setReport(report->branchName, report->dirtyCount);
    }
    pill_->setVisible(report.has_value());
}

void PaneAddressBar::requestCompletions()
{
    // Each request takes a new generation. For example, if "/us" is generation 5 and "/usr" is
    // generation 6, a late answer for 5 is dropped. Blank or whitespace-only text skips the query,
    // and the empty list then hides the slot.
    const std::uint64_t generation = ++completionGeneration_;
    const std::string text = pane().editablePathText();
    if (vexo::utf8::trimmed(text).empty()) {
        completionTicket_.reset();
        showCompletions({});
        return;
    }
    const bool showHidden = modelSignals_.model().settings->showHiddenFiles;
    // The older request keeps running; its answer is let go with its ticket or dropped for its generation.
    completionTicket_ = askFolderQuery(
        modelSignals_.model(),
        [text, showHidden] { return ExplorerSupportEngine::pathAutocompleteSuggestions(text, showHidden, kCompletionLimit); },
        [this, generation](std::vector<std::string> folders) {
            // Only the newest request's folders are shown.
            if (generation == completionGeneration_) {
                showCompletions(folders);
            }
        });
}

void PaneAddressBar::showCompletions(const std::vector<std::string>& folders)
{
    // An answer that arrives after editing has ended, or that has no folders, hides the slot
    // instead of showing an empty or orphaned list.
    const bool shown = pane().isEditingPath() && !folders.empty();
    if (shown) {
        completion_->setSuggestions(folders, vexo::paths::homeDirectory());
    }
    completionSlot_->setVisible(shown);
}

void PaneAddressBar::fillRecentPagesMenu(QMenu& menu)
{
    auto& model = modelSignals_.model();
    const int index = paneIndex_;
    const VexoLanguage language = model.settings->language;
    menu.clear();
    const auto& backStack = pane().activeTab().backStack;
    if (backStack.empty()) {
        menu.addAction(QString::fromStdString(vexoText("No history yet", "Henüz geçmiş yok", language)))->setEnabled(false);
    } else {
        // The back stack holds the newest entry last, so it is read from the end. A stack [A, B,
        // C] lists C, B, A, cut off at kRecentPagesLimit entries.
        const std::size_t shown = std::min<std::size_t>(backStack.size(), kRecentPagesLimit);
        for (std::size_t step = 0; step < shown; ++step) {
            // The location is copied by value into the action, so the item still works after the
            // stack changes.
            const VirtualLocation location = backStack[backStack.size() - 1 - step];
            addContextItem(menu, location.displayPath(), nullptr, [&model, index, location] {
                model.focusPane(index);
                model.pane(index).navigate(location, true);
            });
        }
    }
    // The This PC entry always follows, whether or not there is history, so the menu is never left
    // without an action.
    menu.addSeparator();
    addContextItem(menu, vexoText("This PC", "Bu Bilgisayar", language), nullptr, [&model, index] {
        model.focusPane(index);
        model.pane(index).navigate(VirtualLocation::thisPC(), true);
    });
}

} // namespace vexo::app
