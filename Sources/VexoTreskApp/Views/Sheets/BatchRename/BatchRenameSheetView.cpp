/*
 * Builds the batch rename sheet: a rule card of controls, the painted preview list, and Reset,
 * Cancel and Apply buttons, all bound to the view model's rename rule and preview. Each user edit
 * goes through editRule, which copies the rule, changes one field and, only if the result differs,
 * stores it and asks the model to recompute the preview. Model changes return through
 * studioChanged. A rule change refills the controls under signal blockers so nothing echoes back
 * as an edit, a preview change recounts changes and conflicts and resets the list, and a settings
 * change retranslates. Apply is enabled only with at least one change and no conflicts.
 */
#include "VexoTreskApp/Views/Sheets/BatchRename/BatchRenameSheetView.h"

#include <QSignalBlocker>

#include <fmt/format.h>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/QtText.h"
#include "VexoTreskApp/Helpers/TreskStatusPill.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Sheets/BatchRename/BatchRenamePreviewList.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

namespace {

// The case picker's item order; retranslate labels item i with kCaseModes[i], so the picker and
// this array must stay in step.
constexpr BatchRenameCaseMode kCaseModes[] = {
    BatchRenameCaseMode::unchanged, BatchRenameCaseMode::lowercase, BatchRenameCaseMode::uppercase,
    BatchRenameCaseMode::titleCase, BatchRenameCaseMode::snakeCase, BatchRenameCaseMode::kebabCase,
    BatchRenameCaseMode::camelCase, BatchRenameCaseMode::asciiSlug,
};

QLineEdit* ruleField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromUtf8(name));
    return field;
}

// The field inside its rounded glass frame.
QWidget* framed(QLineEdit* field) { return vexoGlassInputField(field, 7, 8, 5); }

QCheckBox* whiteCheckbox(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    TreskSheetScaffold::setLabelColor(box, Qt::white);
    return box;
}

// Only the sheet's own edits are heard; the rule's value never loops back into an edit.
void setFieldText(QLineEdit* field, const std::string& value)
{
    // setText would move the caret, so it is skipped when the text already matches, as it does
    // when the rule comes back after the user's own keystroke.
    const QString text = qs(value);
    if (field->text() != text) {
        const QSignalBlocker blocker(field);
        field->setText(text);
    }
}

} // namespace

BatchRenameSheetView::BatchRenameSheetView(TreskModelSignals& modelSignals,
                                           QWidget* parent)
    : TreskSheetScaffold(QSize(kWidth, kHeight), 12, kPadding, parent)
    , viewModel_(modelSignals.model())
    , modelSignals_(&modelSignals)
{
    setObjectName(QStringLiteral("batchRenameSheet"));
    title_ = addTitleRow(QStringLiteral("textformat.abc.dottedunderline"), Qt::white, VexoTextStyle::headline + 2,
                         false, 6);
    title_.row->addStretch(1);
    // The pill starts empty; refreshCounts gives it its text and colour.
    pill_ = new TreskStatusPill(QString(), TreskVisualStyle::success(), std::nullopt, this);
    pill_->setObjectName(QStringLiteral("renameStatusPill"));
    title_.row->addWidget(pill_, 0, Qt::AlignVCenter);

    // The rule card.
    auto* cardContent = new QWidget();
    auto* card = new VexoGlassCard(12, 14, cardContent, this);
    auto* rule = new QVBoxLayout(cardContent);
    rule->setContentsMargins(0, 0, 0, 0);
    rule->setSpacing(10);

    auto* mode = new QHBoxLayout();
    mode->setSpacing(12);
    templateSwitch_ = whiteCheckbox(cardContent, "templateMode");
    templateSwitch_->setFont(vexoSystemFont(11));
    // clicked fires only for user clicks, not for setChecked, so filling in the rule does not
    // start an edit.
    connect(templateSwitch_, &QCheckBox::clicked, this,
            [this](bool on) { editRule([on](BatchRenameRule& edited) { edited.useTemplate = on; }); });
    mode->addWidget(templateSwitch_);
    mode->addStretch(1);
    casePicker_ = new QComboBox(cardContent);
    casePicker_->setObjectName(QStringLiteral("caseMode"));
    casePicker_->setFixedWidth(210);
    for (BatchRenameCaseMode caseMode : kCaseModes) {
        // Each item stores its case mode as an int; the labels are filled in by retranslate.
        casePicker_->addItem(QString(), static_cast<int>(caseMode));
    }
    // activated fires only on a user's choice; the item's stored mode is read back instead of
    // assuming index order.
    connect(casePicker_, &QComboBox::activated, this, [this](int index) {
        const auto chosen = static_cast<BatchRenameCaseMode>(casePicker_->itemData(index).toInt());
        editRule([chosen](BatchRenameRule& edited) { edited.caseMode = chosen; });
    });
    mode->addWidget(casePicker_);
    rule->addLayout(mode);

    templateRow_ = new QWidget(cardContent);
    templateRow_->setObjectName(QStringLiteral("templateRow"));
    auto* templateLine = new QHBoxLayout(templateRow_);
    templateLine->setContentsMargins(0, 0, 0, 0);
    templateLine->setSpacing(10);
    templateField_ = ruleField(templateRow_, "templatePattern");
    templateField_->setFont(vexoMonospacedFont(12.5));
    templateField_->setPlaceholderText(QStringLiteral("{name}_{n}_{date}"));
    // textEdited fires only for typing, never for setText.
    connect(templateField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        editRule([value = text.toStdString()](BatchRenameRule& edited) { edited.templatePattern = value; });
    });
    templateLine->addWidget(framed(templateField_), 1);
    startStepper_ = new QSpinBox(templateRow_);
    startStepper_->setObjectName(QStringLiteral("counterStart"));
    // The counter start runs from 0 to 9999; the padding runs from 1 to 6 digits.
    startStepper_->setRange(0, 9999);
    // valueChanged also fires on setValue, which is why refreshRuleControls blocks the steppers'
    // signals.
    connect(startStepper_, &QSpinBox::valueChanged, this,
            [this](int value) { editRule([value](BatchRenameRule& edited) { edited.counterStart = value; }); });
    templateLine->addWidget(startStepper_);
    padStepper_ = new QSpinBox(templateRow_);
    padStepper_->setObjectName(QStringLiteral("counterPadding"));
    padStepper_->setRange(1, 6);
    connect(padStepper_, &QSpinBox::valueChanged, this,
            [this](int value) { editRule([value](BatchRenameRule& edited) { edited.counterPadding = value; }); });
    templateLine->addWidget(padStepper_);
    for (QSpinBox* stepper : {startStepper_, padStepper_}) {
        setLabelColor(stepper, Qt::white);
        // With keyboard tracking on, every keystroke in a stepper edits the rule and updates the
        // preview.
        stepper->setKeyboardTracking(true);
    }
    rule->addWidget(templateRow_);

    findRow_ = new QWidget(cardContent);
    findRow_->setObjectName(QStringLiteral("findRow"));
    auto* findLine = new QHBoxLayout(findRow_);
    findLine->setContentsMargins(0, 0, 0, 0);
    findLine->setSpacing(10);
    findField_ = ruleField(findRow_, "findText");
    connect(findField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        editRule([value = text.toStdString()](BatchRenameRule& edited) { edited.findText = value; });
    });
    replaceField_ = ruleField(findRow_, "replaceText");
    connect(replaceField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        editRule([value = text.toStdString()](BatchRenameRule& edited) { edited.replaceText = value; });
    });
    findLine->addWidget(framed(findField_), 1);
    findLine->addWidget(framed(replaceField_), 1);
    regexCheckbox_ = whiteCheckbox(findRow_, "useRegex");
    regexCheckbox_->setText(QStringLiteral("Regex"));
    connect(regexCheckbox_, &QCheckBox::clicked, this,
            [this](bool on) { editRule([on](BatchRenameRule& edited) { edited.useRegex = on; }); });
    findLine->addWidget(regexCheckbox_);
    caseCheckbox_ = whiteCheckbox(findRow_, "caseSensitive");
    connect(caseCheckbox_, &QCheckBox::clicked, this,
            [this](bool on) { editRule([on](BatchRenameRule& edited) { edited.caseSensitive = on; }); });
    findLine->addWidget(caseCheckbox_);
    rule->addWidget(findRow_);

    affixRow_ = new QWidget(cardContent);
    affixRow_->setObjectName(QStringLiteral("affixRow"));
    auto* affixLine = new QHBoxLayout(affixRow_);
    affixLine->setContentsMargins(0, 0, 0, 0);
    affixLine->setSpacing(10);
    prefixField_ = ruleField(affixRow_, "prefix");
    connect(prefixField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        editRule([value = text.toStdString()](BatchRenameRule& edited) { edited.prefix = value; });
    });
    suffixField_ = ruleField(affixRow_, "suffix");
    connect(suffixField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        editRule([value = text.toStdString()](BatchRenameRule& edited) { edited.suffix = value; });
    });
    extensionField_ = ruleField(affixRow_, "newExtension");
    connect(extensionField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        editRule([value = text.toStdString()](BatchRenameRule& edited) { edited.newExtension = value; });
    });
    affixLine->addWidget(framed(prefixField_), 1);
    affixLine->addWidget(framed(suffixField_), 1);
    QWidget* extensionFrame = framed(extensionField_);
    extensionFrame->setFixedWidth(150);
    affixLine->addWidget(extensionFrame);
    rule->addWidget(affixRow_);
    column()->addWidget(card);

    // The list model borrows the model's preview vector; refreshPreview resets it after each
    // recompute.
    previewModel_ = new BatchRenamePreviewListModel(*viewModel_.batchRenamePreview, this);
    previewList_ = new QListView(this);
    previewList_->setObjectName(QStringLiteral("renamePreview"));
    previewList_->setModel(previewModel_);
    previewList_->setItemDelegate(new BatchRenamePreviewDelegate(previewList_));
    // Uniform sizes match the delegate's fixed row height, so the view measures one row instead of
    // every row.
    previewList_->setUniformItemSizes(true);
    // The preview is display-only: nothing can be selected or focused.
    previewList_->setSelectionMode(QAbstractItemView::NoSelection);
    previewList_->setFocusPolicy(Qt::NoFocus);
    previewList_->setFrameShape(QFrame::NoFrame);
    previewList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    previewList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Neither the list nor its viewport paints a background of its own.
    previewList_->viewport()->setAutoFillBackground(false);
    previewList_->setAutoFillBackground(false);
    column()->addWidget(previewList_, 1);

    reset_ = secondaryButton(QString(), this);
    reset_->setObjectName(QStringLiteral("resetRules"));
    connect(reset_, &QAbstractButton::clicked, this, [this] { resetRules(); });
    cancel_ = secondaryButton(QString(), this);
    cancel_->setObjectName(QStringLiteral("cancelRename"));
    // Cancel only emits closed; the rule stays as it is.
    connect(cancel_, &QAbstractButton::clicked, this, &BatchRenameSheetView::closed);
    apply_ = primaryButton(QString(), this);
    apply_->setObjectName(QStringLiteral("applyRename"));
    // Apply only calls the model; the sheet itself does not close here.
    connect(apply_, &QAbstractButton::clicked, this, [this] { viewModel_.applyBatchRename(); });
    addButtonRow({reset_}, {cancel_, apply_}, 8);

    // The controls are filled first, then the counts, so retranslate's refreshCounts works from
    // current numbers.
    refreshRuleControls();
    refreshPreview();
    retranslate();
    // Connected only after the initial fill, so the constructor does its own first refresh.
    connect(modelSignals_, &TreskModelSignals::studioChanged, this,
            [this](StudioProperty property) { onStudioChanged(static_cast<int>(property)); });
}

BatchRenameSheetView::~BatchRenameSheetView() = default;

void BatchRenameSheetView::onStudioChanged(int property)
{
    // Properties that do not concern this sheet are ignored.
    switch (static_cast<StudioProperty>(property)) {
    case StudioProperty::settings: retranslate(); break;
    case StudioProperty::batchRenameTargets: refreshTitle(); break;
    case StudioProperty::batchRenameRule: refreshRuleControls(); break;
    case StudioProperty::batchRenamePreview: refreshPreview(); break;
    default: break;
    }
}

void BatchRenameSheetView::editRule(const std::function<void(BatchRenameRule&)>& change)
{
    // Edits a copy, so a change that turns out to be no change never reaches the model.
    BatchRenameRule edited = *viewModel_.batchRenameRule;
    change(edited);
    // Setting a field to its current value, for example re-picking the same case mode, stores
    // nothing and does not recompute.
    if (edited == *viewModel_.batchRenameRule) {
        return;
    }
    viewModel_.batchRenameRule = std::move(edited);
    viewModel_.recomputeBatchRenamePreview();
}

void BatchRenameSheetView::resetRules()
{
    // Resets to the model's initial rule and recomputes the preview, even if the rule was already
    // at its initial value.
    viewModel_.batchRenameRule = vexo::viewmodel::TreskStudioViewModel::initialBatchRenameRule();
    viewModel_.recomputeBatchRenamePreview();
}

void BatchRenameSheetView::retranslate()
{
    // Picks the English or Turkish string through the model's language setting.
    const auto text = [this](std::string_view en, std::string_view tr) { return qs(viewModel_.text(en, tr)); };
    refreshTitle();
    templateSwitch_->setText(
        text("Template Mode ({name}, {n}, {date}, {parent})", "Şablon Modu ({name}, {n}, {date}, {parent})"));
    const VexoLanguage language = viewModel_.settings->language;
    // Labels each item from kCaseModes by position, so this relies on the constructor adding the
    // modes in that same order.
    for (int index = 0; index < casePicker_->count(); ++index) {
        casePicker_->setItemText(index, qs(label(kCaseModes[index], language)));
    }
    startStepper_->setPrefix(text("Start: ", "Başlangıç: "));
    padStepper_->setPrefix(text("Pad: ", "Basamak: "));
    findField_->setPlaceholderText(text("Find…", "Bul…"));
    replaceField_->setPlaceholderText(text("Replace with…", "Değiştir…"));
    caseCheckbox_->setText(text("Case", "Büyük/Küçük"));
    prefixField_->setPlaceholderText(text("Prefix…", "Önek…"));
    suffixField_->setPlaceholderText(text("Suffix…", "Sonek…"));
    extensionField_->setPlaceholderText(text("New ext (optional)", "Yeni uzantı (ops.)"));
    reset_->setText(text("Reset Rules", "Kuralları Sıfırla"));
    cancel_->setText(text("Cancel", "İptal"));
    // The pill and the Apply label are language-dependent too, so they are rebuilt here.
    refreshCounts();
}

void BatchRenameSheetView::refreshTitle()
{
    // With 3 targets this reads "Live Batch Renamer (3 items)".
    const std::size_t count = viewModel_.batchRenameTargets->size();
    title_.title->setText(qs(viewModel_.text(fmt::format("Live Batch Renamer ({} items)", count),
                                             fmt::format("Canlı Toplu Adlandırıcı ({} öğe)", count))));
}

void BatchRenameSheetView::refreshRuleControls()
{
    const BatchRenameRule& rule = *viewModel_.batchRenameRule;
    {
        const QSignalBlocker blocker(templateSwitch_);
        templateSwitch_->setChecked(rule.useTemplate);
    }
    {
        const QSignalBlocker blocker(casePicker_);
        // A mode missing from the picker gives -1, which leaves the picker with no current item.
        casePicker_->setCurrentIndex(casePicker_->findData(static_cast<int>(rule.caseMode)));
    }
    setFieldText(templateField_, rule.templatePattern);
    setFieldText(findField_, rule.findText);
    setFieldText(replaceField_, rule.replaceText);
    setFieldText(prefixField_, rule.prefix);
    setFieldText(suffixField_, rule.suffix);
    setFieldText(extensionField_, rule.newExtension);
    {
        const QSignalBlocker blocker(startStepper_);
        // QSpinBox clamps values outside 0 to 9999; the blocker stops that clamped value from
        // being written back into the rule.
        startStepper_->setValue(static_cast<int>(rule.counterStart));
    }
    {
        const QSignalBlocker blocker(padStepper_);
        padStepper_->setValue(static_cast<int>(rule.counterPadding));
    }
    {
        const QSignalBlocker blocker(regexCheckbox_);
        regexCheckbox_->setChecked(rule.useRegex);
    }
    {
        const QSignalBlocker blocker(caseCheckbox_);
        caseCheckbox_->setChecked(rule.caseSensitive);
    }
    // Hidden rows keep their values; the naming still reads them.
    templateRow_->setVisible(rule.useTemplate);
    findRow_->setVisible(!rule.useTemplate);
    affixRow_->setVisible(!rule.useTemplate);
}

void BatchRenameSheetView::refreshPreview()
{
    // The counts are rebuilt from scratch on each new preview.
    conflictCount_ = 0;
    changedCount_ = 0;
    for (const BatchRenamePreviewItem& item : *viewModel_.batchRenamePreview) {
        conflictCount_ += item.hasConflict() ? 1 : 0;
        changedCount_ += item.isChanged() ? 1 : 0;
    }
    // The list model is reset after counting, so the view reads the new vector.
    previewModel_->reset();
    refreshCounts();
}

void BatchRenameSheetView::refreshCounts()
{
    // Conflicts take priority in the pill: with 2 conflicts and 5 changes it shows the conflicts
    // in the danger colour.
    if (conflictCount_ > 0) {
        // "2 conflicts" reads as one left-to-right phrase in either interface.
        pill_->setState(LocaleFormat::isolated(QString::number(conflictCount_) + ' '
                                               + qs(viewModel_.text("conflicts", "çakışma"))),
                        TreskVisualStyle::danger());
    } else {
        pill_->setState(LocaleFormat::isolated(QString::number(changedCount_) + ' '
                                               + qs(viewModel_.text("changes", "değişiklik"))),
                        TreskVisualStyle::success());
    }
    apply_->setText(qs(viewModel_.text(fmt::format("Apply Rename ({})", changedCount_),
                                       fmt::format("Yeniden Adlandır ({})", changedCount_))));
    // For example, 5 changes with 1 conflict leaves Apply disabled, and so does 0 changes.
    apply_->setEnabled(changedCount_ >= 1 && conflictCount_ == 0);
}

} // namespace vexo::app
