/*
 * Builds the Duplicates tab and keeps it in step with the studio view model through
 * TreskModelSignals::studioChanged. A change to the groups resets the list model and swaps the
 * hint for the list. A change to the being-trashed groups only repaints, a scanning change toggles
 * the button and spinner, and a settings change retranslates. The delegate's trashRequested is
 * matched to a group by id, and a copy of that group goes to trashDuplicateKeepingFirst. The three
 * refresh calls run once before the signal is connected, so the first state shows without waiting
 * for a change.
 */
#include "VexoTreskApp/Views/Drawer/DuplicatesDrawerTab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Drawer/DuplicateGroupDelegate.h"
#include "VexoTreskApp/Views/Drawer/DuplicateGroupListModel.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

DuplicatesDrawerTab::DuplicatesDrawerTab(TreskModelSignals& modelSignals, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("duplicatesContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 0);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(vexoSystemFont(VexoTextStyle::caption, QFont::DemiBold));
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(255, 255, 255));
    title_->setPalette(titlePalette);
    header->addWidget(title_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    scan_ = new VexoStyledButton(QString(), VexoGlassButtonStyle{}, this);
    scan_->setObjectName(QStringLiteral("duplicatesScanButton"));
    scan_->setSymbolName(QStringLiteral("magnifyingglass"));
    spinner_ = new VexoActivitySpinner(12, VexoGlassTokens::textPrimary());
    scan_->setLeadingWidget(spinner_, 0);
    connect(scan_, &QAbstractButton::clicked, this,
            [this] { modelSignals_.model().scanDuplicatesInActiveFolder(true); });
    header->addWidget(scan_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // The hint sits at the top of the list's place; the space under it stays empty.
    hintBox_ = new QWidget(this);
    auto* hintColumn = new QVBoxLayout(hintBox_);
    hintColumn->setContentsMargins(0, 0, 0, 0);
    hint_ = new QLabel(hintBox_);
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    hint_->setFont(vexoSystemFont(VexoTextStyle::caption));
    hint_->setContentsMargins(12 + 10, 10, 12 + 10, 10);
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette hintPalette = hint_->palette();
    hintPalette.setColor(QPalette::WindowText, VexoGlassTokens::textMuted());
    hint_->setPalette(hintPalette);
    hintColumn->addWidget(hint_);
    hintColumn->addStretch(1);
    column->addWidget(hintBox_, 1);

    // The list model holds a reference to the view model, not a copy, so the view model must
    // outlive this tab.
    groups_ = new DuplicateGroupListModel(modelSignals_.model(), this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("duplicatesList"));
    // The delegate gets a getter rather than a language value, so it reads the current language
    // each time it paints; the settings branch below repaints to pick it up.
    delegate_ = new DuplicateGroupDelegate(
        *groups_, [this] { return modelSignals_.model().settings->language; }, list_);
    list_->setModel(groups_);
    list_->setItemDelegate(delegate_);
    // Every row has the delegate's one height, so the view can lay out a scan of any size from a
    // single row's size.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    // Rows are neither selected nor edited: a row reacts only through the delegate's hover and
    // trash button.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One wheel step or arrow press moves by exactly one row, even though the view scrolls per
    // pixel.
    list_->verticalScrollBar()->setSingleStep(delegate_->rowHeight());
    // Without tracking, the viewport gets no move events while no button is held, and the
    // delegate's hover could not follow the pointer.
    list_->setMouseTracking(true);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    // The viewport's Leave event is caught in eventFilter to reset the delegate's hover.
    list_->viewport()->installEventFilter(this);
    column->addWidget(list_, 1);
    connect(delegate_, &DuplicateGroupDelegate::trashRequested, this, [this](const QString& id) {
        auto& model = modelSignals_.model();
        // The group is found by id at press time. If the groups were replaced after the row was
        // painted and the id is gone, the press does nothing.
        for (const DuplicateGroup& group : *model.duplicateGroups) {
            if (group.id() == id.toStdString()) {
                // A copy: the call may replace the list the group lives in.
                const DuplicateGroup pressed = group;
                model.trashDuplicateKeepingFirst(pressed);
                return;
            }
        }
    });

    // All three parts are filled before the studioChanged connection, so the tab is correct before
    // any property changes.
    retranslate();
    reloadGroups();
    refreshScanning();
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        switch (property) {
        case StudioProperty::duplicateGroups:
            reloadGroups();
            break;
        case StudioProperty::duplicateGroupsBeingTrashed:
            // The being-trashed state changes only how rows are drawn, not how many there are, so
            // a repaint is enough and the scroll position and hover stay.
            list_->viewport()->update();
            break;
        case StudioProperty::isScanningDuplicates:
            refreshScanning();
            break;
        // The button's text comes from refreshScanning, so it must run again along with
        // retranslate. The viewport is repainted because the delegate draws its texts in the
        // language it reads then.
        case StudioProperty::settings:
            retranslate();
            refreshScanning();
            list_->viewport()->update();
            break;
        default:
            break;
        }
    });
}

bool DuplicatesDrawerTab::eventFilter(QObject* watched, QEvent* event)
{
    // Once the pointer leaves, no move event arrives to say so, and the last hovered row would
    // stay highlighted; the event is still passed on, not consumed.
    if (watched == list_->viewport() && event->type() == QEvent::Leave) {
        delegate_->clearHover(list_->viewport());
    }
    return QWidget::eventFilter(watched, event);
}

void DuplicatesDrawerTab::retranslate()
{
    // vexoText picks the English or the Turkish string by the current language.
    const VexoLanguage language = modelSignals_.model().settings->language;
    title_->setText(QString::fromStdString(vexoText("SHA-256 Verified Duplicates in Active Folder",
                                                    "Aktif Klasörde SHA-256 Doğrulamalı Kopyalar", language)));
    hint_->setText(QString::fromStdString(
        vexoText("Click 'Scan Folder' to detect byte-identical files using 3-stage SHA-256 verification.",
                 "3 aşamalı SHA-256 taramasıyla birebir aynı dosyaları bulmak için 'Klasörü Tara'ya tıklayın.",
                 language)));
}

void DuplicatesDrawerTab::refreshScanning()
{
    const auto& model = modelSignals_.model();
    const bool scanning = *model.isScanningDuplicates;
    // While a scan runs, the button is disabled, so this button cannot start a second scan.
    scan_->setEnabled(!scanning);
    // The indicator stands in for the label while a scan runs.
    spinner_->setVisible(scanning);
    // Symbol and label are emptied so the button shows only the spinner. Its width changes with
    // them, hence updateGeometry to make the layout ask its size hint again.
    scan_->setSymbolName(scanning ? QString() : QStringLiteral("magnifyingglass"));
    scan_->setText(scanning ? QString()
                            : QString::fromStdString(vexoText("Scan Folder", "Klasörü Tara", model.settings->language)));
    scan_->updateGeometry();
    scan_->update();
}

void DuplicatesDrawerTab::reloadGroups()
{
    // A press removes one row: the rows above stay where the user sees them.
    const int scroll = list_->verticalScrollBar()->value();
    groups_->reload();
    list_->verticalScrollBar()->setValue(scroll);
    // The hint box and the list were both added with stretch 1, and exactly one of them is
    // visible, so whichever shows takes the space under the header.
    const bool empty = modelSignals_.model().duplicateGroups->empty();
    hintBox_->setVisible(empty);
    list_->setVisible(!empty);
}

} // namespace vexo::app
