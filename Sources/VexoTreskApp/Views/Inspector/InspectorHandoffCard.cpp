/*
 * Builds the hand-off card: a title over a flow layout of chips, one per suggested sibling
 * application. refresh asks for the suggestions on the utility lane through runModelTask, using
 * the suggestion_ slot and lifetime_ token. The answer reaches showApps together with the URL of
 * the entry it was asked for. showApps rebuilds the chips, and each chip's click hands that URL to
 * the model.
 */
#include "VexoTreskApp/Views/Inspector/InspectorHandoffCard.h"

#include "VexoKitUI/Design/VexoFlowLayout.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Inspector/FileInspectorPanelView.h"
#include "VexoTreskApp/Views/Inspector/InspectorHandoffChip.h"
#include "VexoTreskCore/Services/SuiteBridgeService.h"

namespace vexo::app {

InspectorHandoffCard::InspectorHandoffCard(TreskModelSignals& modelSignals, QWidget* parent)
    : InspectorCardFrame(6, standardLook(), parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("inspectorHandoffCard"));
    title_ = FileInspectorPanelView::sectionTitle({}, this);
    rows()->addWidget(title_);
    chipArea_ = new QWidget(this);
    new VexoFlowLayout(6, 6, chipArea_);
    rows()->addWidget(chipArea_);
}

void InspectorHandoffCard::refresh()
{
    auto& model = modelSignals_.model();
    title_->setText(inspectorText(model, "VEXORA SUITE", "VEXORA EKOSİSTEMİ"));
    // refresh requires an inspected entry; the entry is captured by value, so the background task
    // works on its own copy rather than the model's.
    const FileEntry& entry = **model.inspectedEntry;
    // A new report of the same entry may follow a change of its contents (a ".git" made in a folder); the
    // newest entry asked for wins.
    vexo::viewmodel::runModelTask(
        suggestion_, lifetime_, *model.runtime().lanes, vexo::viewmodel::Lane::utility, model.runtime().executor,
        [entry](std::stop_token) { return SuiteBridgeService::suggestedSiblingApps(entry); },
        [this, url = entry.url()](std::vector<VexoSuiteApp> apps) { showApps(url, std::move(apps)); });
}

void InspectorHandoffCard::showApps(const std::string& entryURL, std::vector<VexoSuiteApp> apps)
{
    // A repeated answer for the same entry leaves the chips as they are; a new entry or a
    // different list rebuilds all of them.
    if (apps == apps_ && shownEntryURL_ == entryURL) {
        return;
    }
    apps_ = std::move(apps);
    shownEntryURL_ = entryURL;
    for (InspectorHandoffChip* chip : chips_) {
        delete chip;
    }
    chips_.clear();
    for (const VexoSuiteApp app : apps_) {
        auto* chip = new InspectorHandoffChip(QString::fromStdString(VexoSuiteApps::symbolName(app)),
                                              QString::fromStdString(VexoSuiteApps::rawValue(app)), chipArea_);
        chipArea_->layout()->addWidget(chip);
        chips_.push_back(chip);
        const std::string url = entryURL;
        // Each chip's handler holds its own app and URL, so a click acts on the entry the chip was
        // made for, and only while the inspector may still act on the shown item.
        connect(chip, &QAbstractButton::clicked, this,
                [this, app, url] {
                    if (modelSignals_.model().inspectorMayActOnShownItem()) {
                        modelSignals_.model().openInSiblingApp(app, url);
                    }
                });
    }
}

} // namespace vexo::app
