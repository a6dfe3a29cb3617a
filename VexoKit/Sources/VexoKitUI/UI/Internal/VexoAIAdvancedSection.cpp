/*
 * Builds the advanced part of the AI settings: a catalog status line with an update button and
 * spinner, and two monospaced override fields for endpoint and model, all inside a disclosure
 * card. Edits and clicks go out through optional callbacks as plain strings; this widget keeps no
 * values of its own. sync pushes a State in, relabelling everything in the chosen language,
 * reflecting the sync flag and the expanded flag held in uiState_, and writing field texts only
 * when they differ. The disclosure toggle flips that flag, so uiState_ must outlive this widget.
 */
#include "VexoKitUI/UI/Internal/VexoAIAdvancedSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/UI/Internal/VexoAISettingsCardParts.h"
#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"

using namespace VexoCreditsViewParts;

namespace {

QLabel* rowLabel(const char* name, QWidget* parent)
{
    // The fixed 72-pixel width makes both override fields start at the same x.
    auto* label = plainLabel(vexoSystemFont(11.5, QFont::Medium), VexoGlassTokens::textSecondary(), parent);
    label->setObjectName(name);
    label->setFixedWidth(72);
    // A longer label wraps inside its column rather than under the field.
    label->setWordWrap(true);
    return label;
}

QLineEdit* overrideField(const char* name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    return field;
}

} // namespace

VexoAIAdvancedSection::VexoAIAdvancedSection(VexoAIUnifiedSettingsUIState* uiState, QWidget* parent)
    : QWidget(parent), uiState_(uiState)
{
    // Built without a parent and passed to the disclosure card below as its content.
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    status_ = plainLabel(vexoSystemFont(11), VexoGlassTokens::textSecondary(), content);
    status_->setObjectName("catalogStatus");
    statusRow->addWidget(status_, 0, Qt::AlignVCenter);
    statusRow->addStretch(1);
    // The button starts without text; sync sets its label and asks for a new size.
    updateButton_ = new VexoStyledButton(QString(), VexoGlassButtonStyle{false}, content);
    updateButton_->setObjectName("updateModelList");
    updateButton_->setSymbolName("arrow.triangle.2.circlepath");
    // The spinner sits inside the button before its label, and sync shows it only while a sync
    // runs.
    spinner_ = new VexoActivitySpinner(10, VexoGlassTokens::textPrimary());
    spinner_->setObjectName("updateSpinner");
    updateButton_->setLeadingWidget(spinner_, 5);
    statusRow->addWidget(updateButton_, 0, Qt::AlignVCenter);
    stack->addLayout(statusRow);
    // Each callback is checked when it fires, so it may be set or cleared after construction.
    connect(updateButton_, &QAbstractButton::clicked, this, [this] {
        if (onUpdateModelList) {
            onUpdateModelList();
        }
    });

    auto* divider = subtleDivider(content);
    divider->setObjectName("advancedDivider");
    stack->addWidget(divider);

    auto* group = new QVBoxLayout;
    group->setSpacing(8);
    caption_ = plainLabel(vexoSystemFont(11, QFont::DemiBold), VexoGlassTokens::textSecondary(), content);
    caption_->setObjectName("overrideCaption");
    group->addWidget(caption_);
    const auto addRow = [&](QLabel* label, QLineEdit* field) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(label, 0, Qt::AlignVCenter);
        // The field is wrapped in a glass frame, and the frame, not the field, goes into the row
        // with the stretch.
        QWidget* frame = vexoGlassInputField(field, 8, 9, 6);
        // The field's own font wins over the glass styling's.
        field->setFont(vexoMonospacedFont(12));
        row->addWidget(frame, 1, Qt::AlignVCenter);
        group->addLayout(row);
    };
    endpointLabel_ = rowLabel("endpointLabel", content);
    endpointField_ = overrideField("endpointField", content);
    addRow(endpointLabel_, endpointField_);
    modelLabel_ = rowLabel("modelLabel", content);
    modelField_ = overrideField("modelField", content);
    addRow(modelLabel_, modelField_);
    stack->addLayout(group);
    // textEdited fires only for user edits, not for setText, so sync writing state back does not
    // echo into these callbacks.
    connect(endpointField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (onEndpointEdited) {
            onEndpointEdited(text.toStdString());
        }
    });
    connect(modelField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (onModelEdited) {
            onModelEdited(text.toStdString());
        }
    });

    disclosure_ = new VexoAIDisclosureCard(content, this);
    // Only the shared flag changes here; sync applies it to the card through setExpanded.
    disclosure_->onToggle = [this] { uiState_->setShowAdvancedSettings(!uiState_->showAdvancedSettings()); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(disclosure_);
}

QString VexoAIAdvancedSection::statusText(const State& state)
{
    // In English, with catalog version v12, 30 rows and 4 local models, this gives "v12 · 30
    // models · 4 local installed".
    const auto t = [&](std::string_view en, std::string_view tr) { return text(en, tr, state.language); };
    // The words stay the same for every count.
    return QString::fromStdString(state.catalogVersion) + " · " + QString::number(state.rowCount) + " "
        + t("models", "model") + " · " + QString::number(state.localModelCount) + " "
        + t("local installed", "yerel yüklü");
}

void VexoAIAdvancedSection::sync(const State& state)
{
    const auto t = [&](std::string_view en, std::string_view tr) { return text(en, tr, state.language); };
    disclosure_->setTitle(t("Advanced settings (Catalog sync & manual endpoint)",
                            "Gelişmiş ayarlar (Katalog güncelleme ve özel uç nokta)"));
    disclosure_->setExpanded(uiState_->showAdvancedSettings());

    status_->setText(statusText(state));
    updateButton_->setText(t("Update Model List", "Model Listesini Güncelle"));
    // The button is disabled during a sync, so no second update can start from here.
    // updateGeometry lets the layout measure the new text and spinner.
    spinner_->setVisible(state.isSyncing);
    updateButton_->setEnabled(!state.isSyncing);
    updateButton_->updateGeometry();

    caption_->setText(t("Manual Endpoint & Model Override", "Manuel Uç Nokta & Model Ayarı"));
    endpointLabel_->setText(t("Endpoint", "Uç Nokta"));
    modelLabel_->setText(t("Model ID", "Model Kimliği"));
    // The placeholders show the current provider's default endpoint and model, and are visible
    // while an override field is empty.
    endpointField_->setPlaceholderText(QString::fromStdString(VexoAIProviders::defaultEndpoint(state.config.provider)));
    modelField_->setPlaceholderText(QString::fromStdString(VexoAIProviders::defaultModel(state.config.provider)));
    // Only a different text is set: the field keeps its cursor while the user types.
    const QString endpoint = QString::fromStdString(state.config.endpointURL);
    if (endpointField_->text() != endpoint) {
        endpointField_->setText(endpoint);
    }
    const QString model = QString::fromStdString(state.config.model);
    if (modelField_->text() != model) {
        modelField_->setText(model);
    }
    // Runs last so the sizes reflect every text change above, up to this widget.
    VexoAISettingsCardParts::refreshGeometryUpTo(disclosure_->content(), this);
}
