/*
 * Builds the tags card: a section title and a row of seven swatches, one per colour of
 * kInspectorTagColors, stored in swatches_ at the same indices. Clicking a swatch toggles that
 * colour on the entry inspected at that moment, through the model. refresh reads the current
 * inspection report and marks each swatch whose colour matches any of the report's tag names. It
 * also resets the localized title and tooltips. refresh dereferences the report unconditionally,
 * so it may only run while the model holds one.
 */
#include "VexoTreskApp/Views/Inspector/InspectorTagsCard.h"

#include <QHBoxLayout>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Inspector/FileInspectorPanelView.h"
#include "VexoTreskApp/Views/Inspector/InspectorTagSwatch.h"

namespace vexo::app {

namespace {

// This order fixes both the left-to-right layout and the indices of swatches_, and its size must
// match the header's array of 7.
constexpr std::array<FinderTagColor, 7> kInspectorTagColors{FinderTagColor::red,   FinderTagColor::orange,
                                                            FinderTagColor::yellow, FinderTagColor::green,
                                                            FinderTagColor::blue,  FinderTagColor::purple,
                                                            FinderTagColor::gray};

} // namespace

InspectorTagsCard::InspectorTagsCard(TreskModelSignals& modelSignals, QWidget* parent)
    : InspectorCardFrame(6, standardLook(), parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("inspectorTagsCard"));
    title_ = FileInspectorPanelView::sectionTitle({}, this);
    rows()->addWidget(title_);
    auto* circles = new QHBoxLayout;
    circles->setContentsMargins(0, 0, 0, 0);
    circles->setSpacing(8);
    for (std::size_t index = 0; index < kInspectorTagColors.size(); ++index) {
        const FinderTagColor color = kInspectorTagColors[index];
        auto* swatch = new InspectorTagSwatch(vexoColorFromHex(hexColor(color)), this);
        circles->addWidget(swatch);
        swatches_[index] = swatch;
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            auto& model = modelSignals_.model();
            // The inspected entry is read at click time rather than captured. The toggle runs only
            // when an entry exists and the model permits acting on the shown item; otherwise the
            // click is ignored.
            if (const auto& entry = *model.inspectedEntry; entry && model.inspectorMayActOnShownItem()) {
                // The entry is copied first: the toggle may publish a new inspected entry.
                const std::vector<FileEntry> entries{*entry};
                model.toggleTag(color, entries);
            }
        });
    }
    // The stretch packs the circles to the left at spacing 8.
    circles->addStretch(1);
    rows()->addLayout(circles);
}

void InspectorTagsCard::refresh()
{
    const auto& model = modelSignals_.model();
    // Assumes an inspection report is present; there is no empty-state branch here.
    const FileInspectionReport& report = **model.inspectionReport;
    title_->setText(inspectorText(model, "FILE MANAGER TAGS", "DOSYA YÖNETİCİSİ ETİKETLERİ"));
    const VexoLanguage language = model.settings->language;
    for (std::size_t index = 0; index < kInspectorTagColors.size(); ++index) {
        const FinderTagColor color = kInspectorTagColors[index];
        bool marked = false;
        // One matching name is enough to mark a swatch. Several names of the same colour still
        // mark it once, and names that map to no colour mark nothing.
        for (const std::string& name : report.finderTags) {
            if (finderTagColorFromTagName(name) == color) {
                marked = true;
                break;
            }
        }
        swatches_[index]->setMarked(marked);
        // Tooltips are set on every refresh so that a language change reaches them too.
        swatches_[index]->setToolTip(QString::fromStdString(localizedName(color, language)));
    }
}

} // namespace vexo::app
