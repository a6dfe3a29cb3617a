/*
 * Shows the content-search snippet of the inspected entry under a title, in a card tinted with the
 * accent colour. The constructor builds the title and a word-wrapped monospaced label; refresh
 * fills both from the model.
 */
#include "VexoTreskApp/Views/Inspector/InspectorContentMatchCard.h"

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Inspector/FileInspectorPanelView.h"

namespace vexo::app {

InspectorContentMatchCard::InspectorContentMatchCard(TreskModelSignals& modelSignals, QWidget* parent)
    : InspectorCardFrame(4, tintedLook(TreskVisualStyle::accent(), 0.8), parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("inspectorContentMatchCard"));
    title_ = FileInspectorPanelView::sectionTitle({}, this);
    rows()->addWidget(title_);
    snippet_ = inspectorLabel({}, vexoMonospacedFont(10.5), TreskVisualStyle::cyanGlow(), this, true);
    snippet_->setWordWrap(true);
    rows()->addWidget(snippet_);
}

void InspectorContentMatchCard::refresh()
{
    const auto& model = modelSignals_.model();
    title_->setText(inspectorText(model, "CONTENT MATCH", "İÇERİK EŞLEŞMESİ"));
    const auto& entry = *model.inspectedEntry;
    // With no inspected entry, or one without a snippet, the label is emptied rather than keeping
    // the previous entry's snippet.
    snippet_->setText(entry && entry->contentMatchSnippet() ? QString::fromStdString(*entry->contentMatchSnippet())
                                                            : QString());
}

} // namespace vexo::app
