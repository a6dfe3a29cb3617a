/*
 * Builds the new-file sheet: a wrapping strip of template chips, a filename field and a content
 * editor, all showing one NewFileTemplateDraft that the sheet owns. Choosing a chip overwrites the
 * whole draft with that template's values, and showDraft pushes the draft into the widgets with
 * their signals blocked. Typing flows the other way, through textEdited and textChanged, back into
 * the draft. Create is enabled only while the trimmed filename is non-empty; create hands the
 * draft's name and content to the view model and then emits closed. Model signals retranslate the
 * labels on a settings change and rebuild the chips when the custom templates change.
 */
#include "VexoTreskApp/Views/Sheets/NewFileTemplate/NewFileTemplateSheetView.h"

#include <QSignalBlocker>

#include "VexoKit/Platform/Utf8.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFlowLayout.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/QtText.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"
#include "VexoTreskApp/Views/Sheets/NewFileTemplate/TemplateChipButton.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

NewFileTemplateDraft NewFileTemplateDraft::fresh()
{
    // Needs at least one built-in template, since front() is taken unchecked; the draft gets that
    // template's id, default filename and content.
    const FileTemplate& first = FileTemplate::builtInTemplates().front();
    return {first.id(), first.defaultFilename(), first.content()};
}

NewFileTemplateSheetView::NewFileTemplateSheetView(TreskModelSignals& modelSignals,
                                                   QWidget* parent)
    : TreskSheetScaffold(QSize(kWidth, kHeight), 12, kPadding, parent)
    , viewModel_(modelSignals.model())
    , modelSignals_(&modelSignals)
    , draft_(NewFileTemplateDraft::fresh())
{
    setObjectName(QStringLiteral("newFileSheet"));
    title_ = addTitleRow(QStringLiteral("doc.badge.plus"), Qt::white, VexoTextStyle::headline + 2, false, 6);

    strip_ = new QScrollArea(this);
    strip_->setObjectName(QStringLiteral("templateStrip"));
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setWidgetResizable(true);
    strip_->setAutoFillBackground(false);
    strip_->viewport()->setAutoFillBackground(false);
    // The content widget is created without a parent; setWidget below gives it to the scroll area,
    // which then owns it.
    stripContent_ = new QWidget();
    // The chips wrap onto a second line rather than run off the sheet's edge unseen.
    auto* chipRow = new VexoFlowLayout(8, 8, stripContent_);
    chipRow->setContentsMargins(0, 0, 0, 0);
    strip_->setWidget(stripContent_);
    // The scroll area fills what it is given; the chips stand on the sheet's ground.
    stripContent_->setAutoFillBackground(false);
    column()->addWidget(strip_);

    filenameField_ = new QLineEdit(this);
    filenameField_->setObjectName(QStringLiteral("newFileName"));
    column()->addWidget(vexoGlassInputField(filenameField_, 6, 8, 5));
    // Set after the glass field chose its own font.
    filenameField_->setFont(vexoMonospacedFont(13));
    // textEdited fires only for user edits, not for setText, so the draft follows what is typed
    // and the Create button tracks it on every keystroke.
    connect(filenameField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.filename = text.toStdString();
        refreshCreateEnabled();
    });

    auto* editorPanel = new SheetPanel(vexoColorWithOpacity(Qt::black, 0.32), 8, std::nullopt, 0, this);
    editorPanel->setFixedHeight(150);
    auto* editorLayout = new QVBoxLayout(editorPanel);
    editorLayout->setContentsMargins(8, 8, 8, 8);
    contentEditor_ = new QPlainTextEdit(editorPanel);
    contentEditor_->setObjectName(QStringLiteral("newFileContent"));
    contentEditor_->setFont(vexoMonospacedFont(12));
    contentEditor_->setFrameShape(QFrame::NoFrame);
    contentEditor_->setAutoFillBackground(false);
    contentEditor_->viewport()->setAutoFillBackground(false);
    setLabelColor(contentEditor_, Qt::white);
    editorLayout->addWidget(contentEditor_);
    // Every change, typed or set by code, rewrites customContent in full from the editor's plain
    // text.
    connect(contentEditor_, &QPlainTextEdit::textChanged, this,
            [this] { draft_.customContent = contentEditor_->toPlainText().toStdString(); });
    column()->addWidget(editorPanel);
    column()->addStretch(1);

    cancel_ = secondaryButton(QString(), this);
    cancel_->setObjectName(QStringLiteral("cancelNewFile"));
    // Cancel emits closed straight away and leaves the model untouched.
    connect(cancel_, &QAbstractButton::clicked, this, &NewFileTemplateSheetView::closed);
    create_ = primaryButton(QString(), this);
    create_->setObjectName(QStringLiteral("createFile"));
    connect(create_, &QAbstractButton::clicked, this, [this] { create(); });
    addButtonRow({}, {cancel_, create_}, 8);

    // The order matters: chips are lit from draft_.selectedTemplateID, showDraft fills the fields,
    // and retranslate gives the title, placeholder and buttons their first text, since the buttons
    // were made with an empty label.
    rebuildChips();
    showDraft();
    retranslate();
    // Only the settings and customTemplates properties get a reaction; every other studio change
    // is ignored by this sheet.
    connect(modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            retranslate();
        } else if (property == StudioProperty::customTemplates) {
            rebuildChips();
        }
    });
}

NewFileTemplateSheetView::~NewFileTemplateSheetView() = default;

std::vector<FileTemplate> NewFileTemplateSheetView::templates() const
{
    // A copy of the built-in list with the custom ones appended, so the index of a template here
    // matches the index of its chip in chips_.
    std::vector<FileTemplate> all = FileTemplate::builtInTemplates();
    const std::vector<FileTemplate>& custom = *viewModel_.customTemplates;
    all.insert(all.end(), custom.begin(), custom.end());
    return all;
}

void NewFileTemplateSheetView::rebuildChips()
{
    // The old chips are destroyed and any items still left in the flow layout are taken out and
    // deleted, so the strip is built again from scratch.
    for (TemplateChipButton* chip : chips_) {
        delete chip;
    }
    chips_.clear();
    auto* row = static_cast<VexoFlowLayout*>(stripContent_->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item;
    }
    for (const FileTemplate& each : templates()) {
        auto* chip = new TemplateChipButton(qs(each.symbolName()), qs(each.name()), stripContent_);
        chip->setObjectName(QStringLiteral("template-") + qs(each.id()));
        // The lit chip survives a rebuild when the draft's template id is still among the
        // templates; if that template is gone, no chip is lit but the draft keeps its values.
        chip->setSelected(each.id() == draft_.selectedTemplateID);
        // The template is captured by value, so each chip keeps its own copy after the vector
        // returned by templates() is gone.
        connect(chip, &QAbstractButton::clicked, this, [this, each] { chooseTemplate(each); });
        row->addWidget(chip);
        chips_.push_back(chip);
    }
    if (!chips_.empty()) {
        // The strip is sized to exactly the wrapped chip rows at the sheet's inner width (kWidth
        // less kPadding on each side), which is why its scroll bars can stay off; with no chips it
        // keeps its previous height.
        strip_->setFixedHeight(row->heightForWidth(kWidth - 2 * kPadding));
    }
}

void NewFileTemplateSheetView::chooseTemplate(const FileTemplate& chosen)
{
    // What was typed is replaced, name and content alike.
    draft_ = {chosen.id(), chosen.defaultFilename(), chosen.content()};
    const std::vector<FileTemplate> all = templates();
    // Chips are matched to templates by index; the loop stops at the shorter of the two lists in
    // case they differ in length.
    for (std::size_t index = 0; index < chips_.size() && index < all.size(); ++index) {
        chips_[index]->setSelected(all[index].id() == draft_.selectedTemplateID);
    }
    showDraft();
}

void NewFileTemplateSheetView::showDraft()
{
    {
        // The field's signals are held off while its text is replaced from the draft.
        const QSignalBlocker blocker(filenameField_);
        filenameField_->setText(qs(draft_.filename));
    }
    {
        // The editor's own change signal writes back the same content; blocked to keep the draft exact.
        const std::string content = draft_.customContent;
        const QSignalBlocker blocker(contentEditor_);
        contentEditor_->setPlainText(qs(content));
    }
    // The filename may have changed to or from blank, so the Create button is checked again.
    refreshCreateEnabled();
}

void NewFileTemplateSheetView::refreshCreateEnabled()
{
    // A name made only of whitespace, such as "   ", trims to empty and keeps Create disabled.
    create_->setEnabled(!vexo::utf8::trimmed(draft_.filename).empty());
}

void NewFileTemplateSheetView::create()
{
    // Repeats the enabled check, so a create with a blank name does nothing and the sheet stays
    // open.
    if (vexo::utf8::trimmed(draft_.filename).empty()) {
        return;
    }
    // The model trims the name itself.
    viewModel_.createFileFromTemplate(draft_.filename, draft_.customContent);
    // closed follows the model call; nothing returned by it is looked at here.
    emit closed();
}

void NewFileTemplateSheetView::retranslate()
{
    // Each label comes as an English and a Turkish pair; the view model's text picks which one is
    // shown.
    const auto text = [this](std::string_view en, std::string_view tr) { return qs(viewModel_.text(en, tr)); };
    title_.title->setText(text("New File From Template", "Şablondan Yeni Dosya Oluştur"));
    filenameField_->setPlaceholderText(text("Filename (e.g. notes.md, script.sh)", "Dosya adı (ör. notlar.md, script.sh)"));
    cancel_->setText(text("Cancel", "İptal"));
    create_->setText(text("Create File", "Dosyayı Oluştur"));
}

} // namespace vexo::app
