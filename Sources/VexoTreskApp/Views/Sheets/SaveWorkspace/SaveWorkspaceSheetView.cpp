/*
 * Builds the save-workspace sheet on TreskSheetScaffold: a title, a name field, then Cancel and
 * Save. Each user edit copies the field into draft_ and enables Save only for a name that is not
 * blank after trimming. Save and Return both go through save(), which hands the draft to the model
 * and emits closed. Cancel emits closed directly. Texts are set once at construction and again
 * whenever the model announces a settings change.
 */
#include "VexoTreskApp/Views/Sheets/SaveWorkspace/SaveWorkspaceSheetView.h"

#include "VexoKit/Platform/Utf8.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

SaveWorkspaceSheetView::SaveWorkspaceSheetView(TreskModelSignals& modelSignals,
                                               QWidget* parent)
    : TreskSheetScaffold(QSize(kWidth, kHeight), 12, kPadding, parent)
    , viewModel_(modelSignals.model())
    , modelSignals_(&modelSignals)
{
    setObjectName(QStringLiteral("saveWorkspaceSheet"));
    title_ = addTitleRow(QStringLiteral("square.grid.2x2"), Qt::white, VexoTextStyle::headline + 2, false, 6);

    nameField_ = new QLineEdit(this);
    nameField_->setObjectName(QStringLiteral("workspaceName"));
    column()->addWidget(vexoGlassInputField(nameField_, 6, 8, 5));
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires only for user edits, so the draft follows typing and never a
        // programmatic setText. toStdString yields UTF-8.
        draft_.name = text.toStdString();
        // A name of only spaces leaves Save disabled, because the check trims a copy while the
        // draft keeps the spaces.
        save_->setEnabled(!vexo::utf8::trimmed(draft_.name).empty());
    });
    connect(nameField_, &QLineEdit::returnPressed, this, [this] { save(); });
    column()->addStretch(1);

    cancel_ = secondaryButton(QString(), this);
    cancel_->setObjectName(QStringLiteral("cancelWorkspace"));
    connect(cancel_, &QAbstractButton::clicked, this, &SaveWorkspaceSheetView::closed);
    save_ = primaryButton(QString(), this);
    save_->setObjectName(QStringLiteral("saveWorkspace"));
    // Starts disabled because the draft starts empty.
    save_->setEnabled(false);
    connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
    addButtonRow({}, {cancel_, save_}, 8);

    retranslate();
    // The connection uses `this` as context, so it ends when the sheet is destroyed.
    connect(modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            retranslate();
        }
    });
}

SaveWorkspaceSheetView::~SaveWorkspaceSheetView() = default;

void SaveWorkspaceSheetView::save()
{
    // The model trims the name and ignores a blank one.
    viewModel_.saveCurrentWorkspace(draft_.name);
    // Closes whether or not the model accepted the name.
    emit closed();
}

void SaveWorkspaceSheetView::retranslate()
{
    // Each text is given in English and Turkish, and the model's text() picks between them.
    const auto text = [this](std::string_view en, std::string_view tr) {
        return QString::fromStdString(viewModel_.text(en, tr));
    };
    title_.title->setText(text("Save Multi-Pane Workspace", "Çoklu Panel Çalışma Alanını Kaydet"));
    nameField_->setPlaceholderText(text("e.g. Dev Projects & Downloads", "ör. Geliştirme & İndirilenler"));
    cancel_->setText(text("Cancel", "İptal"));
    save_->setText(text("Save", "Kaydet"));
}

} // namespace vexo::app
