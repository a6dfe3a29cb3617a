/*
 * Keeps the inspector column in step with the model's inspectionReport and inspectedEntry. The
 * constructor makes the no-selection note and every card once, in display order, then calls
 * refresh(true) and listens to studioChanged. Changes go through refreshWhenShown, which either
 * refreshes at once or, while showInspector is false, records a debt in owesRefresh_ and
 * owesEverything_ that the next showInspector change pays. refresh sets every card's visibility
 * each time, but calls a card's own refresh only when the entry or report it draws from differs
 * from the copies in shownEntry_ and shownReport_.
 */
#include "VexoTreskApp/Views/Inspector/FileInspectorPanelView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Inspector/InspectorAttributesCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorCardFrame.h"
#include "VexoTreskApp/Views/Inspector/InspectorChecksumsCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorContentMatchCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorHandoffCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorHeaderCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorMetadataCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorPermissionsCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorPreviewCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorQuarantineCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorTagsCard.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

namespace {

// The stack inside the scroll area; it lets the column's tint show through.
class InspectorPanelContent : public QWidget {
public:
    using QWidget::QWidget;
};

} // namespace

FileInspectorPanelView::FileInspectorPanelView(TreskModelSignals& modelSignals, QWidget* parent)
    : QScrollArea(parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("FileInspectorPanelView"));
    // The width is fixed at kWidth (288); after the two 12-point margins the cards get 264 points,
    // less any room the vertical scroll bar takes.
    setFixedWidth(kWidth);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Neither the viewport nor the area fills its background, so the only ground is the tint that
    // paintEvent draws.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    // Made without a parent here; setWidget below makes the scroll area its owner.
    auto* content = new InspectorPanelContent;
    stack_ = new QVBoxLayout(content);
    stack_->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    stack_->setSpacing(kSpacing);

    noSelection_ = new QWidget(content);
    auto* note = new QVBoxLayout(noSelection_);
    // The note sits 48 points below the top; its text stays empty until refresh(true) sets it in
    // the model's language.
    note->setContentsMargins(0, 48, 0, 48);
    note->setSpacing(10);
    note->addWidget(new VexoSymbolIcon(QStringLiteral("sidebar.right"), vexoSymbolSide(28),
                                       VexoGlassTokens::textMuted(), noSelection_),
                    0, Qt::AlignHCenter);
    noSelectionText_ = inspectorLabel({}, vexoSystemFont(VexoTextStyle::caption), VexoGlassTokens::textMuted(),
                                      noSelection_);
    noSelectionText_->setWordWrap(true);
    noSelectionText_->setAlignment(Qt::AlignHCenter);
    note->addWidget(noSelectionText_);
    stack_->addWidget(noSelection_);

    header_ = new InspectorHeaderCard(modelSignals_, content);
    quarantine_ = new InspectorQuarantineCard(modelSignals_, content);
    contentMatch_ = new InspectorContentMatchCard(modelSignals_, content);
    preview_ = new InspectorPreviewCard(modelSignals_, content);
    metadata_ = new InspectorMetadataCard(modelSignals_, content);
    tags_ = new InspectorTagsCard(modelSignals_, content);
    permissions_ = new InspectorPermissionsCard(modelSignals_, content);
    checksums_ = new InspectorChecksumsCard(modelSignals_, content);
    attributes_ = new InspectorAttributesCard(modelSignals_, content);
    handoff_ = new InspectorHandoffCard(modelSignals_, content);
    // The cards follow the note in this order, which is also the order shownCards reports them in.
    for (QWidget* card : std::initializer_list<QWidget*>{header_, quarantine_, contentMatch_, preview_, metadata_,
                                                         tags_, permissions_, checksums_, attributes_, handoff_}) {
        stack_->addWidget(card);
    }
    // The stretch takes the spare height, so short content packs at the top instead of spreading
    // out.
    stack_->addStretch(1);
    setWidget(content);
    // Set after setWidget, which fills the widget's background: the column's tint shows through it.
    content->setAutoFillBackground(false);

    // Called directly, not through refreshWhenShown, so the text and visibility are right even if
    // the inspector starts hidden.
    refresh(true);
    // A report or entry change needs only a partial refresh and settings need a full one; showing
    // the inspector pays only what was owed while it was hidden.
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::inspectionReport || property == StudioProperty::inspectedEntry) {
            refreshWhenShown(false);
        } else if (property == StudioProperty::settings) {
            refreshWhenShown(true);
        } else if (property == StudioProperty::showInspector && owesRefresh_) {
            refreshWhenShown(owesEverything_);
        }
    });
}

void FileInspectorPanelView::refreshWhenShown(bool everything)
{
    // While hidden, the debts only grow: owesEverything_ is ORed, so a language change followed by
    // several selection changes still ends in one full refresh when the inspector is shown.
    if (!*modelSignals_.model().showInspector) {
        owesRefresh_ = true;
        owesEverything_ = owesEverything_ || everything;
        return;
    }
    refresh(everything);
}

QLabel* FileInspectorPanelView::sectionTitle(const QString& title, QWidget* parent)
{
    QFont font = vexoSystemFont(10, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return inspectorLabel(title, font, VexoGlassTokens::textMuted(), parent);
}

QWidget* FileInspectorPanelView::kvRow(const QString& key, const QString& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* keyLabel = inspectorLabel(key, vexoSystemFont(10.5), VexoGlassTokens::textMuted(), row);
    keyLabel->setObjectName(QStringLiteral("kvKey"));
    layout->addWidget(keyLabel);
    // The stretch pushes the value to the right edge of the row.
    layout->addStretch(1);
    // Values are paths, amounts, names and dates: each reads left to right also in a right-to-left interface.
    auto* valueLine = new VexoTextLine(LocaleFormat::isolated(value), vexoMonospacedFont(10.5), VexoGlassTokens::textPrimary(), row);
    valueLine->setObjectName(QStringLiteral("kvValue"));
    // Eliding in the middle keeps both the start and the end of a long path visible.
    valueLine->setElideMode(Qt::ElideMiddle);
    valueLine->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(valueLine, 0);
    return row;
}

std::vector<QWidget*> FileInspectorPanelView::shownCards() const
{
    std::vector<QWidget*> shown;
    for (int index = 0; index < stack_->count(); ++index) {
        // The stretch item added last has no widget, so the null check skips it.
        QWidget* widget = stack_->itemAt(index)->widget();
        if (widget != nullptr && !widget->isHidden()) {
            shown.push_back(widget);
        }
    }
    return shown;
}

void FileInspectorPanelView::paintEvent(QPaintEvent* event)
{
    // Runs for the viewport's paint events, so the painter draws on the viewport; alpha 51 of 255
    // is a 20% black laid down before the base class paints.
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(0, 0, 0, 51));
    QScrollArea::paintEvent(event);
}

void FileInspectorPanelView::refresh(bool everything)
{
    // Whatever was owed is settled by this call.
    owesRefresh_ = false;
    owesEverything_ = false;
    const auto& model = modelSignals_.model();
    // The note's text depends only on the language, so it is rewritten only on a full refresh.
    if (everything) {
        noSelectionText_->setText(inspectorText(
            model, "Select a file or folder to inspect preview, POSIX chmod, xattr, tags, and SHA-256 checksums.",
            "Önizleme, POSIX chmod, xattr, etiketler ve SHA-256 doğrulama için bir dosya veya klasör seçin."));
    }
    const auto& report = *model.inspectionReport;
    const auto& entry = *model.inspectedEntry;
    // Both the report and the entry must be present; if either is missing, only the note shows.
    const bool shows = report.has_value() && entry.has_value();
    noSelection_->setVisible(!shows);
    header_->setVisible(shows);
    // The quarantine and content-match cards show only when the report has a quarantine or the
    // entry has a content-match snippet.
    quarantine_->setVisible(shows && report->hasQuarantine);
    contentMatch_->setVisible(shows && entry->contentMatchSnippet().has_value());
    for (QWidget* card : std::initializer_list<QWidget*>{preview_, metadata_, tags_, permissions_, checksums_,
                                                         attributes_, handoff_}) {
        card->setVisible(shows);
    }
    // Forgetting the shown copies makes the next selection count as changed, even when the same
    // item comes back.
    if (!shows) {
        shownEntry_.reset();
        shownReport_.reset();
        return;
    }
    // The subject changes at once and its report a moment later: each card is rebuilt for what it shows.
    const bool entryChanged = everything || shownEntry_ != entry;
    const bool reportChanged = everything || shownReport_ != report;
    // Header and tags draw from both the entry and the report, so a change in either refreshes
    // them.
    if (entryChanged || reportChanged) {
        header_->refresh();
        tags_->refresh();
    }
    // A hidden quarantine card is skipped; it is refreshed once a changed report has a quarantine.
    if (report->hasQuarantine && reportChanged) {
        quarantine_->refresh();
    }
    if (entry->contentMatchSnippet() && entryChanged) {
        contentMatch_->refresh();
    }
    // These cards draw only from the report.
    if (reportChanged) {
        preview_->refresh();
        metadata_->refresh();
        permissions_->refresh();
        checksums_->refresh();
        attributes_->refresh();
    }
    if (entryChanged) {
        handoff_->refresh();
    }
    // Stored after the refreshes, so the next call compares against what the cards now show.
    shownEntry_ = entry;
    shownReport_ = report;
}

} // namespace vexo::app
