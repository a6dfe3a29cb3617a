/*
 * Fills the attributes card from the model's inspection report. The title count and the empty note
 * are rewritten on every refresh. The attribute rows are torn down and rebuilt only when the list
 * differs from the copy in shown_. Each remove button asks the model to remove its attribute by
 * name.
 */
#include "VexoTreskApp/Views/Inspector/InspectorAttributesCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Inspector/FileInspectorPanelView.h"
#include "VexoTreskApp/Views/Inspector/InspectorPlainButton.h"

namespace vexo::app {

InspectorAttributesCard::InspectorAttributesCard(TreskModelSignals& modelSignals, QWidget* parent)
    : InspectorCardFrame(6, standardLook(), parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("inspectorAttributesCard"));
    // The title and the note start empty; refresh gives them their text.
    title_ = FileInspectorPanelView::sectionTitle({}, this);
    rows()->addWidget(title_);
    empty_ = inspectorLabel({}, vexoSystemFont(VexoTextStyle::caption2), VexoGlassTokens::textMuted(), this);
    rows()->addWidget(empty_);
}

void InspectorAttributesCard::refresh()
{
    const auto& model = modelSignals_.model();
    // The report must hold a value here; the panel refreshes this card only while it does.
    const auto& attributes = (*model.inspectionReport)->extendedAttributes;
    // For example, three attributes give the title XATTR (3).
    title_->setText(QStringLiteral("XATTR (%1)").arg(attributes.size()));
    empty_->setText(inspectorText(model, "No extended attributes", "Ek öznitelik yok"));
    empty_->setVisible(attributes.empty());
    // shown_ starts empty, so the first call always builds rows, even for an empty list; later, an
    // equal list keeps the existing widgets.
    if (shown_ == attributes) {
        return;
    }
    shown_ = attributes;
    // Deleting a row also deletes its name, detail and remove button, which are its children, so
    // the other two vectors only need clearing.
    for (QWidget* row : rows_) {
        delete row;
    }
    rows_.clear();
    removeButtons_.clear();
    lines_.clear();
    for (const ExtendedAttributeItem& item : attributes) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(1);
        auto* name = new VexoTextLine(QString::fromStdString(item.name()), vexoMonospacedFont(10.5, QFont::Medium),
                                      QColor(Qt::white), row);
        // The Ignored horizontal policy keeps a long name or preview from widening the card.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        texts->addWidget(name);
        // For example, a 12-byte attribute reads 12 B · followed by its preview text.
        auto* detail = new VexoTextLine(QString::number(item.byteCount()) + QStringLiteral(" B · ") +
                                            QString::fromStdString(item.previewText()),
                                        vexoMonospacedFont(9.5), VexoGlassTokens::textMuted(), row);
        detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        texts->addWidget(detail);
        layout->addLayout(texts, 1);
        auto* remove = new InspectorPlainButton(QStringLiteral("trash"), 10, {}, vexoSystemFont(10),
                                                TreskVisualStyle::danger(), row);
        layout->addWidget(remove, 0, Qt::AlignVCenter);
        // The name is copied into the handler, so it stays valid after item and the list it
        // belongs to are gone.
        const std::string attributeName = item.name();
        connect(remove, &QAbstractButton::clicked, this,
                [this, attributeName] {
                    // The model is asked at click time, not at build time, whether the inspector
                    // may act on the item it shows.
                    if (modelSignals_.model().inspectorMayActOnShownItem()) {
                        modelSignals_.model().removeExtendedAttribute(attributeName);
                    }
                });
        // Rows go below the title and the empty note, in report order, and the three vectors stay
        // aligned by index.
        rows()->addWidget(row);
        rows_.push_back(row);
        lines_.emplace_back(name, detail);
        removeButtons_.push_back(remove);
    }
}

} // namespace vexo::app
