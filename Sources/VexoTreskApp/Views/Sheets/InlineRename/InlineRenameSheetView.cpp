/*
 * Builds the rename sheet: a title, one monospaced field tied both ways to the model's rename
 * draft, and Cancel and Rename buttons. Typing writes the draft into the model, and a draft change
 * reported by the model is copied back into the field by showDraft. Return and Rename both call
 * the model's commitInlineRename. The labels come from the model's text and are set again whenever
 * settings change.
 */
#include "VexoTreskApp/Views/Sheets/InlineRename/InlineRenameSheetView.h"

#include <QSignalBlocker>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

InlineRenameSheetView::InlineRenameSheetView(TreskModelSignals& modelSignals, QWidget* parent)
    : TreskSheetScaffold(QSize(kWidth, kHeight), 12, kPadding, parent)
    , viewModel_(modelSignals.model())
    , modelSignals_(&modelSignals)
{
    setObjectName(QStringLiteral("inlineRenameSheet"));
    title_ = addTitleRow(QStringLiteral("pencil"), Qt::white, VexoTextStyle::headline + 2, false, 6);

    nameField_ = new QLineEdit(this);
    nameField_->setObjectName(QStringLiteral("renameField"));
    column()->addWidget(vexoGlassInputField(nameField_, 6, 8, 5));
    nameField_->setFont(vexoMonospacedFont(13));
    // textEdited fires only for edits by the user, not for setText, so the model's draft is
    // written only by typing.
    connect(nameField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { viewModel_.inlineRenameDraft = text.toStdString(); });
    connect(nameField_, &QLineEdit::returnPressed, this, [this] { viewModel_.commitInlineRename(); });
    column()->addStretch(1);

    cancel_ = secondaryButton(QString(), this);
    cancel_->setObjectName(QStringLiteral("cancelRename"));
    // The draft keeps its text; only the entry goes, which closes the sheet.
    connect(cancel_, &QAbstractButton::clicked, this, [this] { viewModel_.renameTargetEntry = std::nullopt; });
    rename_ = primaryButton(QString(), this);
    rename_->setObjectName(QStringLiteral("commitRename"));
    connect(rename_, &QAbstractButton::clicked, this, [this] { viewModel_.commitInlineRename(); });
    addButtonRow({}, {cancel_, rename_}, 8);

    showDraft();
    retranslate();
    // Of all studio properties, only settings and the draft change what this sheet shows.
    connect(modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            retranslate();
        } else if (property == StudioProperty::inlineRenameDraft) {
            showDraft();
        }
    });
}

InlineRenameSheetView::~InlineRenameSheetView() = default;

void InlineRenameSheetView::showDraft()
{
    const QString draft = QString::fromStdString(*viewModel_.inlineRenameDraft);
    // The typed text comes back through studioChanged, and skipping an equal text keeps the cursor
    // and selection, which setText would reset.
    if (nameField_->text() != draft) {
        // The blocker silences the field's signals while the model's text is written in.
        const QSignalBlocker blocker(nameField_);
        nameField_->setText(draft);
    }
}

void InlineRenameSheetView::retranslate()
{
    // Each label gives both texts, and the model's text chooses one.
    const auto text = [this](std::string_view en, std::string_view tr) {
        return QString::fromStdString(viewModel_.text(en, tr));
    };
    title_.title->setText(text("Rename Item", "Öğeyi Yeniden Adlandır"));
    cancel_->setText(text("Cancel", "İptal"));
    rename_->setText(text("Rename", "Adlandır"));
}

} // namespace vexo::app
