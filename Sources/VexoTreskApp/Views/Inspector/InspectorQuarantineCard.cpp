/*
 * Builds the warning card for an inspected item that carries the download-origin attribute: a
 * shield icon with a bold heading in the warning colour, a wrapped explanation line, and a
 * full-width button. The constructor lays out empty labels, and refresh fills all three texts in
 * the model's language. So refresh has to run before the card is first seen and again after the
 * language changes. The button asks the model to strip the attribute from the inspected item, but
 * only when the model allows acting on the shown item.
 */
#include "VexoTreskApp/Views/Inspector/InspectorQuarantineCard.h"

#include <QHBoxLayout>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

InspectorQuarantineCard::InspectorQuarantineCard(TreskModelSignals& modelSignals, QWidget* parent)
    : InspectorCardFrame(6, tintedLook(TreskVisualStyle::warning(), 0.9), parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("inspectorQuarantineCard"));
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setSpacing(6);
    heading->addWidget(new VexoSymbolIcon(QStringLiteral("exclamationmark.shield.fill"),
                                          vexoSymbolSide(VexoTextStyle::caption), TreskVisualStyle::warning(), this));
    title_ = inspectorLabel({}, vexoSystemFont(VexoTextStyle::caption, QFont::Bold), TreskVisualStyle::warning(), this);
    heading->addWidget(title_, 1);
    rows()->addLayout(heading);
    detail_ = inspectorLabel({}, vexoSystemFont(10.5), VexoGlassTokens::textSecondary(), this);
    detail_->setWordWrap(true);
    rows()->addWidget(detail_);
    strip_ = new VexoStyledButton(QString(), VexoGlassButtonStyle{true}, this);
    strip_->setSymbolName(QStringLiteral("checkmark.shield"));
    strip_->setLabelFont(vexoSystemFont(VexoTextStyle::caption, QFont::DemiBold));
    strip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rows()->addWidget(strip_);
    auto& model = modelSignals_.model();
    // The lambda keeps a reference to the model taken here, so the model has to outlive the card's
    // connection.
    connect(strip_, &QAbstractButton::clicked, this, [&model] {
        // The permission is checked on each click rather than once, because the inspected item can
        // change after the card was built. When the check fails, the click does nothing.
        if (model.inspectorMayActOnShownItem()) {
            model.stripQuarantineOnInspected();
        }
    });
}

void InspectorQuarantineCard::refresh()
{
    const auto& model = modelSignals_.model();
    title_->setText(inspectorText(model, "Quarantine Active", "Karantina Etiketi Var"));
    detail_->setText(inspectorText(model, "Has user.xdg.origin.url flag (marks files downloaded from the web).",
                                   "user.xdg.origin.url bayrağı içeriyor (web'den indirilen dosyaları işaretler)."));
    strip_->setText(inspectorText(model, "Strip Quarantine Flag", "Karantinayı Kaldır"));
}

} // namespace vexo::app
