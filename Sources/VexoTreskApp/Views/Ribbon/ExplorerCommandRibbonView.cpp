/*
 * A one-row command ribbon in a scroll area: action buttons, drop-down menu pills and dividers,
 * labelled in English or Turkish and enabled from the active pane's state. The constructor adds
 * them once, in a fixed left-to-right order, to items_; buttons are also kept in actions_ and
 * pills in pills_ and menus_, each indexed by its enum value. refresh() relabels, enables and
 * highlights everything from the model, then fitRow() keeps what fits from the left and hides the
 * rest behind a trailing "»" pill. Every menu is cleared and refilled each time it is about to
 * show, so it reads the model as it is then. Model signals drive refresh(), and resizes drive
 * fitRow().
 */
#include "VexoTreskApp/Views/Ribbon/ExplorerCommandRibbonView.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Utilities/RawValueEnum.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Ribbon/RibbonActionButton.h"
#include "VexoTreskApp/Views/Ribbon/RibbonMenuPill.h"
#include "VexoTreskCore/Models/TreskFavorites.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskPaneState;
using vexo::viewmodel::TreskStudioViewModel;

namespace {

// A menu entry's text: Qt would read a single "&" from a name as a mnemonic marker.
QString menuText(const std::string& text) { return QString::fromStdString(text).replace('&', "&&"); }

// Prefixes a check mark when `on` is true, and escapes the text the same way as menuText.
QString checked(bool on, const std::string& text) { return on ? QStringLiteral("✓ ") + menuText(text) : menuText(text); }

// A vertical hairline between groups of commands: 5 pixels wide (1 + 2 * 2) and 18 high.
class RibbonDivider : public QWidget {
public:
    explicit RibbonDivider(QWidget* parent) : QWidget(parent) { setFixedSize(1 + 2 * 2, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The line sits at x = 2 and is 1 pixel wide, which leaves 2 pixels clear on each side of
        // the 5-pixel box.
        QPainter(this).fillRect(QRect(2, 0, 1, height()), VexoGlassTokens::borderSubtle());
    }
};

// Only these studio changes alter what the ribbon shows. The active pane or layout decides
// enabling and the transfer pair, settings carry the language and the checkbox choice, and the
// clipboard lights up Paste. Any other property is ignored, so it costs no refresh.
bool showsOnRibbon(StudioProperty property)
{
    switch (property) {
    case StudioProperty::activePaneIndex:
    case StudioProperty::layoutMode:
    case StudioProperty::settings:
    case StudioProperty::clipboardState: return true;
    default: return false;
    }
}

// As the row lays it out: a divider has a fixed size and no size hint.
int itemWidth(const QWidget* item) { return item->sizeHint().expandedTo(item->minimumSize()).width(); }

} // namespace

// Both scroll bars are off: nothing scrolls by dragging, and sideways movement comes only from
// wheelEvent. A resizable widget stretches the row to the viewport's width, and the trailing
// stretch takes up whatever the items leave free.
ExplorerCommandRibbonView::ExplorerCommandRibbonView(TreskModelSignals& modelSignals, QWidget* parent)
    : QScrollArea(parent), modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("commandRibbon"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    // Neither the viewport nor the area fills its background; the only ground is the translucent
    // tint drawn in paintEvent.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    row_ = new QWidget;
    row_->setObjectName(QStringLiteral("commandRibbonRow"));
    row_->setAutoFillBackground(false);
    layout_ = new QHBoxLayout(row_);
    layout_->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
    layout_->setSpacing(kSpacing);
    layout_->setAlignment(Qt::AlignVCenter);

    // The order of these calls is the order of items_, and fitRow cuts from the right end. The
    // leftmost commands are therefore the last to move into the overflow menu.
    addPill(Menu::newItem, "plus.circle.fill");
    addDivider();
    addAction(Action::cut, "scissors");
    addAction(Action::copy, "doc.on.doc");
    addAction(Action::paste, "doc.on.clipboard");
    addAction(Action::rename, "pencil");
    addAction(Action::share, "square.and.arrow.up");
    addAction(Action::trash, "trash");
    addDivider();
    addPill(Menu::sort, "arrow.up.arrow.down");
    addPill(Menu::group, "rectangle.3.group");
    addPill(Menu::view, "eye");
    addPill(Menu::select, "square");
    addAction(Action::properties, "info.circle");
    addDivider();
    addAction(Action::quickEdit, "doc.text.magnifyingglass");
    addAction(Action::batchRename, "textformat.abc.dottedunderline");
    addAction(Action::diffSync, "arrow.left.arrow.right.square");
    addAction(Action::diskUsage, "chart.pie.fill");
    addAction(Action::copyToOtherPane, "arrow.right.doc.on.clipboard");
    addAction(Action::moveToOtherPane, "arrow.right.circle");
    addAction(Action::junkCleaning, "sparkles");
    // The overflow pill is not in items_, so it is never measured with the row or cut itself. It
    // is added after every item and before the stretch, so it sits just right of the last visible
    // item.
    overflow_ = new RibbonMenuPill(RibbonMenuPill::Look::pill, QString(), QStringLiteral("»"), row_);
    overflow_->setObjectName(QStringLiteral("commandRibbonOverflow"));
    overflowMenu_ = new QMenu(overflow_);
    overflowMenu_->setObjectName(QStringLiteral("commandRibbonMenu"));
    // Rebuilt at every opening from overflowed_, so it lists exactly what the latest fitRow hid.
    connect(overflowMenu_, &QMenu::aboutToShow, this, [this] {
        overflowMenu_->clear();
        fillOverflowMenu(*overflowMenu_);
    });
    overflow_->setMenu(overflowMenu_);
    // Stays hidden until fitRow finds at least one command that does not fit.
    overflow_->hide();
    layout_->addWidget(overflow_, 0, Qt::AlignVCenter);
    layout_->addStretch(1);
    setWidget(row_);
    // The area paints the row opaque when it takes it; the ribbon's own ground shows through instead.
    row_->setAutoFillBackground(false);

    // refresh runs before the height is fixed, so the labels are set and the row's size hint
    // already reflects them.
    refresh();
    // The ribbon is exactly as tall as the row wants: its vertical padding plus its tallest item.
    setFixedHeight(row_->sizeHint().height());

    // Filtered through showsOnRibbon, so unrelated studio changes cost nothing.
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (showsOnRibbon(property)) {
            refresh();
        }
    });
    connect(&modelSignals_, &TreskModelSignals::activePaneTabsChanged, this, [this] { refresh(); });
    connect(&modelSignals_, &TreskModelSignals::activePaneSelectionChanged, this, [this] {
        // The selection moving from row to row (every arrow key) changes nothing shown here.
        if (model().activePane().selectedIDs().empty() == shownForSelection_) {
            refresh();
        }
    });
}

TreskStudioViewModel& ExplorerCommandRibbonView::model() const { return modelSignals_.model(); }

// Picks the English or the Turkish text according to the language in the current settings.
std::string ExplorerCommandRibbonView::text(std::string_view en, std::string_view tr) const
{
    return vexoText(en, tr, model().settings->language);
}

RibbonActionButton* ExplorerCommandRibbonView::addAction(Action action, const char* symbol)
{
    // Trash is the only command tinted in the danger colour; all the others use the default look.
    const std::optional<QColor> tint
        = action == Action::trash ? std::optional<QColor>(TreskVisualStyle::danger()) : std::nullopt;
    // Only the symbol is set here; the label comes from refresh().
    auto* button = new RibbonActionButton(QString::fromLatin1(symbol), QString(), tint, row_);
    connect(button, &QAbstractButton::clicked, this, [this, action] { run(action); });
    layout_->addWidget(button, 0, Qt::AlignVCenter);
    // Stored at the Action's enum value, so fillOverflowMenu can turn a button's position in
    // actions_ back into its Action.
    actions_[static_cast<std::size_t>(action)] = button;
    items_.push_back(button);
    return button;
}

RibbonMenuPill* ExplorerCommandRibbonView::addPill(Menu which, const char* symbol)
{
    // The New menu gets the leading look; every other menu is a plain pill.
    const auto look = which == Menu::newItem ? RibbonMenuPill::Look::lead : RibbonMenuPill::Look::pill;
    auto* pill = new RibbonMenuPill(look, QString::fromLatin1(symbol), QString(), row_);
    auto* menu = new QMenu(pill);
    menu->setObjectName(QStringLiteral("commandRibbonMenu"));
    // The menu is emptied and filled again at each opening, so its checks, marks and entries are
    // current.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, which] {
        menu->clear();
        fill(which, *menu);
    });
    pill->setMenu(menu);
    layout_->addWidget(pill, 0, Qt::AlignVCenter);
    items_.push_back(pill);
    // pills_ and menus_ are indexed by the Menu value, which is how fillOverflowMenu finds a
    // pill's menu kind.
    pills_[static_cast<std::size_t>(which)] = pill;
    menus_[static_cast<std::size_t>(which)] = menu;
    return pill;
}

void ExplorerCommandRibbonView::addDivider()
{
    auto* divider = new RibbonDivider(row_);
    layout_->addWidget(divider, 0, Qt::AlignVCenter);
    items_.push_back(divider);
}

// The one way commands reach the model, used both by button clicks and by the overflow menu's
// entries.
void ExplorerCommandRibbonView::run(Action action)
{
    TreskStudioViewModel& m = model();
    switch (action) {
    case Action::cut: m.cutSelected(); break;
    case Action::copy: m.copySelected(); break;
    case Action::paste: m.pasteIntoActivePane(); break;
    case Action::rename: m.beginInlineRenameForSelection(); break;
    case Action::share: m.shareSelectedItems(); break;
    case Action::trash: m.trashSelected(); break;
    case Action::properties: m.openPropertiesSheet(); break;
    case Action::quickEdit: m.openQuickEditorForSelection(); break;
    case Action::batchRename: m.openBatchRenameSheet(); break;
    case Action::diffSync: m.openDirectoryDiffSheet(); break;
    case Action::diskUsage: m.analyzeActiveFolderDiskUsage(); break;
    case Action::copyToOtherPane: m.copySelectedToOtherPane(); break;
    case Action::moveToOtherPane: m.moveSelectedToOtherPane(); break;
    case Action::junkCleaning: m.cleanDSStoreInActiveFolder(); break;
    }
}

// Shared by the pills' own menus and by their submenus in the overflow menu, so both list the same
// entries.
void ExplorerCommandRibbonView::fill(Menu which, QMenu& shown)
{
    switch (which) {
    case Menu::newItem: fillNewMenu(shown); break;
    case Menu::sort: fillSortMenu(shown); break;
    case Menu::group: fillGroupMenu(shown); break;
    case Menu::view: fillViewMenu(shown); break;
    case Menu::select: fillSelectMenu(shown); break;
    }
}

void ExplorerCommandRibbonView::refresh()
{
    TreskStudioViewModel& m = model();
    const TreskPaneState& pane = m.activePane();
    const TreskSettings& settings = m.settings.get();
    const bool localFolder = pane.currentLocalDirectory().has_value();
    const bool selection = !pane.selectedIDs().empty();
    // Recorded for the selection-change filter in the constructor.
    shownForSelection_ = selection;
    const bool clipboardHeld = m.clipboardState->has_value();
    const bool multiPane = *m.layoutMode != PaneLayoutMode::single;
    const ExplorerGroupBy grouping = pane.activeTab().groupBy;

    struct Row {
        Action action;
        const char* en;
        const char* tr;
        bool enabled;
        bool active;
    };
    // Each row gives a label pair, whether the command is enabled and whether it is highlighted.
    // Commands that act on items need a selection, folder-wide ones need a local directory, and
    // Diff/Sync is always enabled. Paste is enabled only in a local folder and is highlighted
    // while the clipboard holds something.
    const Row rows[] = {
        {Action::cut, "Cut", "Kes", selection, false},
        {Action::copy, "Copy", "Kopyala", selection, false},
        {Action::paste, "Paste", "Yapıştır", localFolder, clipboardHeld},
        {Action::rename, "Rename", "Adlandır", selection, false},
        {Action::share, "Share", "Paylaş", selection, false},
        {Action::trash, "Delete", "Sil", selection, false},
        {Action::properties, "Properties", "Özellikler", localFolder, false},
        {Action::quickEdit, "Edit (F4)", "Düzenle (F4)", selection, false},
        {Action::batchRename, "Batch Rename", "Toplu Ad", localFolder, false},
        {Action::diffSync, "Diff/Sync", "Diff/Sync", true, false},
        {Action::diskUsage, "Space", "Alan", localFolder, false},
        {Action::copyToOtherPane, "F5 →", "F5 →", selection, false},
        {Action::moveToOtherPane, "F6 →", "F6 →", selection, false},
        {Action::junkCleaning, ".DS_Store", ".DS_Store", localFolder, false},
    };
    for (const Row& row : rows) {
        RibbonActionButton* button = actionButton(row.action);
        button->setLabel(QString::fromStdString(text(row.en, row.tr)));
        button->setEnabled(row.enabled);
        button->setActive(row.active);
    }
    // The transfer pair exists only while another pane is shown.
    multiPane_ = multiPane;

    RibbonMenuPill* newPill = menuPill(Menu::newItem);
    newPill->setTitle(QString::fromStdString(text("New", "Yeni")));
    newPill->setEnabled(localFolder);
    menuPill(Menu::sort)->setTitle(QString::fromStdString(text("Sort", "Sırala")));
    RibbonMenuPill* groupPill = menuPill(Menu::group);
    // While the tab is grouped, the pill shows the current grouping's name instead of "Group" and
    // is highlighted.
    groupPill->setTitle(QString::fromStdString(grouping == ExplorerGroupBy::none ? text("Group", "Grupla")
                                                                                : label(grouping, settings.language)));
    groupPill->setActive(grouping != ExplorerGroupBy::none);
    menuPill(Menu::view)->setTitle(QString::fromStdString(text("View", "Görünüm")));
    RibbonMenuPill* selectPill = menuPill(Menu::select);
    selectPill->setTitle(QString::fromStdString(text("Select", "Seç")));
    // The Select pill's symbol and highlight follow the item-checkbox setting.
    selectPill->setSymbol(settings.showItemCheckboxes ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"));
    selectPill->setActive(settings.showItemCheckboxes);
    // Runs last because the new labels change the items' widths.
    fitRow();
}

QSize ExplorerCommandRibbonView::minimumSizeHint() const
{
    // The narrowest useful ribbon is both paddings plus pills_[0], one gap and the overflow pill.
    // With paddings of 8, a 60-pixel pill, a gap of 4 and a 24-pixel overflow pill, that is 16 +
    // 60 + 4 + 24 = 104. The height is left to QScrollArea.
    const int least = 2 * kHorizontalPadding + pills_[0]->sizeHint().width() + kSpacing + overflow_->sizeHint().width();
    return {least, QScrollArea::minimumSizeHint().height()};
}

// The items that take part in layout, in row order: every item except the copy and move transfer
// buttons while only one pane is shown.
std::vector<QWidget*> ExplorerCommandRibbonView::presentItems() const
{
    std::vector<QWidget*> present;
    for (QWidget* item : items_) {
        const bool transfer = item == actionButton(Action::copyToOtherPane) || item == actionButton(Action::moveToOtherPane);
        if (!transfer || multiPane_) {
            present.push_back(item);
        }
    }
    return present;
}

// Both paddings, plus the sum of the present items' widths, plus one gap between each pair of
// neighbours (n - 1 gaps for n items).
int ExplorerCommandRibbonView::naturalWidth() const
{
    const std::vector<QWidget*> present = presentItems();
    int whole = 2 * kHorizontalPadding;
    for (std::size_t index = 0; index < present.size(); ++index) {
        whole += itemWidth(present[index]) + (index > 0 ? kSpacing : 0);
    }
    return whole;
}

void ExplorerCommandRibbonView::fitRow()
{
    // Items left out of the present list, here the transfer pair in a single-pane layout, are
    // hidden outright. Present items get their visibility in the loop below.
    const std::vector<QWidget*> present = presentItems();
    for (QWidget* item : items_) {
        if (std::find(present.begin(), present.end(), item) == present.end()) {
            item->hide();
        }
    }
    // Room and width are compared without the paddings, which both sides would otherwise carry.
    const int room = viewport()->width() - 2 * kHorizontalPadding;
    const auto widthOf = [](const QWidget* item) { return itemWidth(item); };
    const int whole = naturalWidth() - 2 * kHorizontalPadding;
    std::size_t cut = present.size();
    if (whole > room) {
        // Room for the "»" pill at the end; the rest from the left, each command whole.
        const int budget = room - kSpacing - overflow_->sizeHint().width();
        int used = 0;
        for (std::size_t index = 0; index < present.size(); ++index) {
            const int step = widthOf(present[index]) + (index > 0 ? kSpacing : 0);
            // The first item that does not fit ends the row, even if a later, narrower one would
            // still fit, so the order is kept. Example: with room 300, gap 4 and a 24-pixel "»",
            // the budget is 272. Items of 100, 5, 40, 40, 40 and 40 use 100, 109, 153, 197 and
            // 241; the sixth would reach 285, so cut is 5.
            if (used + step > budget) {
                cut = index;
                break;
            }
            used += step;
        }
        // The New menu always stays; a divider never ends the row.
        cut = std::max<std::size_t>(cut, 1);
        // Dividers are not buttons, so trailing dividers are stepped back over until a button ends
        // the row.
        while (cut > 1 && dynamic_cast<QAbstractButton*>(present[cut - 1]) == nullptr) {
            --cut;
        }
    }
    // Rebuilt on every fit. Dividers beyond the cut are hidden but not listed, since the overflow
    // menu has no entry for them.
    overflowed_.clear();
    for (std::size_t index = 0; index < present.size(); ++index) {
        const bool fits = index < cut;
        present[index]->setVisible(fits);
        if (!fits) {
            if (auto* command = dynamic_cast<QAbstractButton*>(present[index])) {
                overflowed_.push_back(command);
            }
        }
    }
    // The "»" pill appears only when at least one command was hidden.
    overflow_->setVisible(!overflowed_.empty());
}

// Each hidden pill becomes a submenu filled by fill() when it opens. Each hidden action button
// becomes an entry that calls run(). Both copy the command's enabled state. The Menu or Action is
// recovered from the command's position in pills_ or actions_; a command found in neither is
// skipped.
void ExplorerCommandRibbonView::fillOverflowMenu(QMenu& menu)
{
    for (QAbstractButton* command : overflowed_) {
        const auto pill = std::find(pills_.begin(), pills_.end(), command);
        if (pill != pills_.end()) {
            QMenu* submenu = menu.addMenu(menuText(command->text().toStdString()));
            submenu->setEnabled(command->isEnabled());
            const auto which = static_cast<Menu>(pill - pills_.begin());
            // The connection's context is the submenu, so it ends when the submenu is destroyed.
            connect(submenu, &QMenu::aboutToShow, submenu, [this, submenu, which] {
                submenu->clear();
                fill(which, *submenu);
            });
            continue;
        }
        const auto action = std::find(actions_.begin(), actions_.end(), command);
        if (action == actions_.end()) {
            continue;
        }
        QAction* item = menu.addAction(menuText(command->text().toStdString()));
        item->setEnabled(command->isEnabled());
        const auto which = static_cast<Action>(action - actions_.begin());
        // Bound to the menu as context, so the connection is dropped when the menu goes away.
        connect(item, &QAction::triggered, &menu, [this, which] { run(which); });
    }
}

void ExplorerCommandRibbonView::fillNewMenu(QMenu& menu)
{
    // The model is captured by pointer because these lambdas run later, when an entry is
    // triggered.
    TreskStudioViewModel* m = &model();
    const QColor iconColor = menu.palette().color(QPalette::Text);
    // Icons are 16-pixel symbols drawn in the menu's text colour at the menu's device pixel ratio,
    // so they match its theme and stay sharp on high-density screens.
    const auto icon = [&](const std::string& symbol) {
        return QIcon(QPixmap::fromImage(VexoSymbols::image(QString::fromStdString(symbol), 16, iconColor,
                                                           menu.devicePixelRatioF())));
    };
    QObject::connect(menu.addAction(icon("folder.badge.plus"), menuText(text("Folder", "Klasör"))), &QAction::triggered,
                     &menu, [m] { m->createNewFolder(m->text("New Folder", "Yeni Klasör")); });
    menu.addSeparator();
    // One entry per built-in template, titled like "name (.ext)". Each template is captured by
    // value for its lambda.
    for (const FileTemplate& fileTemplate : FileTemplate::builtInTemplates()) {
        const std::string title = fileTemplate.name() + " (." + fileTemplate.fileExtension() + ")";
        QObject::connect(menu.addAction(icon(fileTemplate.symbolName()), menuText(title)), &QAction::triggered, &menu,
                         [m, fileTemplate] { m->quickCreateFromTemplate(fileTemplate); });
    }
    menu.addSeparator();
    QObject::connect(menu.addAction(icon("doc.badge.gearshape"),
                                    menuText(text("Custom Template…", "Özel Şablonla Oluştur…"))),
                     &QAction::triggered, &menu, [m] { m->showNewFileSheet = true; });
}

void ExplorerCommandRibbonView::fillSortMenu(QMenu& menu)
{
    TreskStudioViewModel* m = &model();
    const SortSpec& sort = m->activePane().activeTab().sort;
    for (const SortField field : allCases<SortField>()) {
        QString title = menuText(label(field, m->settings->language));
        // Only the current sort field gets an arrow, ▲ for ascending and ▼ for descending.
        if (field == sort.field) {
            title.prepend(sort.ascending ? QStringLiteral("▲ ") : QStringLiteral("▼ "));
        }
        QObject::connect(menu.addAction(title), &QAction::triggered, &menu,
                         [m, field] { m->activePane().updateSort(field, true); });
    }
    menu.addSeparator();
    QObject::connect(menu.addAction(checked(m->settings->foldersAlwaysFirst,
                                            text("Folders Always On Top", "Klasörler Daima Üstte"))),
                     &QAction::triggered, &menu, [m] { m->toggleFoldersFirst(); });
}

void ExplorerCommandRibbonView::fillGroupMenu(QMenu& menu)
{
    TreskStudioViewModel* m = &model();
    const ExplorerGroupBy current = m->activePane().activeTab().groupBy;
    for (const ExplorerGroupBy grouping : allCases<ExplorerGroupBy>()) {
        QObject::connect(menu.addAction(checked(grouping == current, label(grouping, m->settings->language))),
                         &QAction::triggered, &menu, [m, grouping] {
                             m->activePane().updateGroupBy(grouping);
                             // The last choice is also the default grouping, kept on disk at once.
                             TreskSettings settings = m->settings.get();
                             settings.defaultGroupBy = grouping;
                             m->settings = settings;
                             m->persistState();
                         });
    }
}

void ExplorerCommandRibbonView::fillViewMenu(QMenu& menu)
{
    TreskStudioViewModel* m = &model();
    // Read once, so every check in this menu reflects the same snapshot of the settings.
    const TreskSettings& settings = m->settings.get();
    const QColor iconColor = menu.palette().color(QPalette::Text);
    for (const ExplorerViewPreset preset : allCases<ExplorerViewPreset>()) {
        const QIcon icon(QPixmap::fromImage(VexoSymbols::image(QString::fromStdString(std::string(symbolName(preset))),
                                                               16, iconColor, menu.devicePixelRatioF())));
        QObject::connect(menu.addAction(icon, menuText(label(preset, settings.language))), &QAction::triggered, &menu,
                         [m, preset] { m->applyExplorerViewPreset(preset); });
    }
    menu.addSeparator();
    QObject::connect(menu.addAction(checked(settings.showItemCheckboxes, text("Item Checkboxes", "Seçim Kutucukları"))),
                     &QAction::triggered, &menu, [m] { m->toggleItemCheckboxes(); });
    QObject::connect(menu.addAction(checked(settings.showHiddenFiles, text("Hidden Items", "Gizli Öğeler"))),
                     &QAction::triggered, &menu, [m] { m->toggleHiddenFiles(); });
    QObject::connect(menu.addAction(checked(settings.showFileExtensions, text("File Name Extensions", "Dosya Uzantıları"))),
                     &QAction::triggered, &menu, [m] {
                         // Done here, quietly: the lists redraw their names, the choice is kept.
                         TreskSettings changed = m->settings.get();
                         changed.showFileExtensions = !changed.showFileExtensions;
                         m->settings = changed;
                         // Each visible pane's table revision is bumped, which is what the inline
                         // comment above relies on to make the lists redraw their names.
                         for (TreskPaneState* pane : m->visiblePanes()) {
                             pane->bumpTableRevision();
                         }
                         m->persistState();
                     });
    QObject::connect(menu.addAction(checked(settings.showRelativeSizeBars,
                                            text("Relative Size Bars", "Göreli Boyut Çubukları"))),
                     &QAction::triggered, &menu, [m] { m->toggleSizeBars(); });
}

void ExplorerCommandRibbonView::fillSelectMenu(QMenu& menu)
{
    TreskStudioViewModel* m = &model();
    QObject::connect(menu.addAction(menuText(text("Select All (Ctrl+A)", "Tümünü Seç (Ctrl+A)"))), &QAction::triggered,
                     &menu, [m] { m->activePane().selectAll(); });
    QObject::connect(menu.addAction(menuText(text("Invert Selection (Ctrl+Shift+I)", "Seçimi Ters Çevir (Ctrl+Shift+I)"))),
                     &QAction::triggered, &menu, [m] { m->activePane().invertSelection(); });
    QObject::connect(menu.addAction(menuText(text("Select by Pattern… (*.png)", "Desene Göre Seç… (*.png)"))),
                     &QAction::triggered, &menu, [m] { m->showSelectPatternSheet = true; });
    QObject::connect(menu.addAction(menuText(text("Clear Selection (Esc)", "Seçimi Temizle (Esc)"))), &QAction::triggered,
                     &menu, [m] { m->activePane().clearSelection(); });
    menu.addSeparator();
    QObject::connect(menu.addAction(checked(m->settings->showItemCheckboxes,
                                            text("Show Item Checkboxes", "Seçim Kutucuklarını Göster"))),
                     &QAction::triggered, &menu, [m] { m->toggleItemCheckboxes(); });
}

void ExplorerCommandRibbonView::wheelEvent(QWheelEvent* event)
{
    // One row only: a vertical turn of the wheel moves it sideways.
    const QPoint delta = event->angleDelta();
    // A horizontal delta, such as from a trackpad, is used when present; otherwise the vertical
    // one is used.
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    // Half the delta, subtracted. A wheel notch of 120 moves the bar 60 toward its start, and a
    // notch of -120 moves it 60 the other way.
    bar->setValue(bar->value() - step / 2);
    event->accept();
}

void ExplorerCommandRibbonView::paintEvent(QPaintEvent*)
{
    // Paints on the viewport, where the row's transparent ground lets the tint show through.
    QPainter painter(viewport());
    // Black at alpha int(0.22 * 255 + 0.5) = int(56.6) = 56: a 22 percent darkening, rounded to
    // the nearest step.
    painter.fillRect(viewport()->rect(), QColor(0, 0, 0, static_cast<int>(0.22 * 255 + 0.5)));
}

void ExplorerCommandRibbonView::resizeEvent(QResizeEvent* event)
{
    // The base class runs first, so the viewport already has its new width when fitRow reads it.
    QScrollArea::resizeEvent(event);
    fitRow();
    // Repaints the tint over the whole new viewport area.
    viewport()->update();
}

} // namespace vexo::app
