/*
 * Builds the select-by-pattern sheet by hand as a fixed-size QWidget: a ground background, a title
 * row, help text, a pattern field, example buttons, then Cancel and Select Matching. The field and
 * the example buttons write the model's selectPatternDraft. When the model announces a draft
 * change, showDraft copies the draft back into the field. Return in the field and Select Matching
 * both call applySelectPattern. That path does not emit closed here; only Cancel does. A settings
 * announcement re-runs retranslate so the texts follow the chosen language.
 */
#include "VexoTreskApp/Views/Sheets/SelectPattern/SelectPatternSheetView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Properties/PropertiesDialogParts.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskStudioViewModel;

const std::vector<std::string>& SelectPatternSheetView::examplePatterns()
{
    // Built once on the first call. The returned reference stays valid for the program's life.
    static const std::vector<std::string> patterns = {"*.png, *.jpg, *.webp", "*.pdf, *.docx", "*.swift, *.ts",
                                                      "*.zip, *.tar.gz"};
    return patterns;
}

SelectPatternSheetView::SelectPatternSheetView(TreskModelSignals& modelSignals, QWidget* parent)
    : QWidget(parent), viewModel_(modelSignals.model()), modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("selectPatternSheet"));
    setFixedSize(kWidth, kHeight);
    // The ground is sized to rect() once. This works because setFixedSize above keeps the sheet
    // from resizing. lower() puts the ground behind the layout's widgets.
    auto* ground = new VexoGroundBackground(VexoProductPalette::deepCobalt, this);
    ground->setGeometry(rect());
    ground->lower();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    auto* symbol = new QLabel;
    symbol->setPixmap(QPixmap::fromImage(
        VexoSymbols::image(QStringLiteral("asterisk.circle"), VexoTextStyle::headline + 2, QColor(255, 255, 255), devicePixelRatioF())));
    titleLine->addWidget(symbol);
    title_ = propertiesLabel({}, vexoSystemFont(VexoTextStyle::headline, QFont::Bold), QColor(255, 255, 255));
    title_->setObjectName(QStringLiteral("selectPatternTitle"));
    titleLine->addWidget(title_);
    titleLine->addStretch();
    column->addLayout(titleLine);

    help_ = propertiesLabel({}, vexoSystemFont(VexoTextStyle::caption), VexoGlassTokens::textSecondary());
    help_->setObjectName(QStringLiteral("selectPatternHelp"));
    column->addWidget(help_);

    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("selectPatternField"));
    // The field is wrapped in a glass box, and the box goes into the layout, not field_ itself.
    // The font and placeholder are set on the inner field.
    QWidget* fieldBox = vexoGlassInputField(field_, 6, 8, 4);
    field_->setFont(vexoMonospacedFont(13));
    field_->setPlaceholderText(QStringLiteral("*.png, *.jpg"));
    connect(field_, &QLineEdit::textEdited, this,
            [this](const QString& typed) { viewModel_.selectPatternDraft = typed.toStdString(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { viewModel_.applySelectPattern(); });
    column->addWidget(fieldBox);

    auto* examples = new QHBoxLayout;
    examples->setSpacing(6);
    for (const std::string& pattern : examplePatterns()) {
        // Each example is a secondary-style button labelled with its pattern text.
        auto* button = new VexoStyledButton(QString::fromStdString(pattern), VexoGlassButtonStyle{false});
        button->setObjectName(QStringLiteral("selectPatternExample"));
        // The pattern is captured by value for each button. A click sets only the model's draft
        // and applies nothing; the field shows it once the draft change is announced.
        connect(button, &QAbstractButton::clicked, this, [this, pattern] { viewModel_.selectPatternDraft = pattern; });
        examples->addWidget(button);
    }
    examples->addStretch();
    column->addLayout(examples);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Texts are empty here and filled by retranslate below, as for every label.
    cancel_ = new VexoStyledButton({}, VexoGlassButtonStyle{false});
    cancel_->setObjectName(QStringLiteral("selectPatternCancel"));
    connect(cancel_, &QAbstractButton::clicked, this, &SelectPatternSheetView::closed);
    buttons->addWidget(cancel_);
    select_ = new VexoStyledButton({}, VexoPrimaryButtonStyle{});
    select_->setObjectName(QStringLiteral("selectPatternApply"));
    connect(select_, &QAbstractButton::clicked, this, [this] { viewModel_.applySelectPattern(); });
    buttons->addWidget(select_);
    column->addLayout(buttons);

    // Draft announcements refresh only the field, and settings announcements refresh only the
    // texts. `this` as context ends the connection with the sheet.
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::selectPatternDraft) {
            showDraft();
        } else if (property == StudioProperty::settings) {
            retranslate();
        }
    });
    // Runs after every widget exists, because both calls touch title_, help_, cancel_, select_ and
    // field_. This fills the texts and any draft left from before.
    retranslate();
    showDraft();
}

void SelectPatternSheetView::retranslate()
{
    // The language is read from the settings at each call, so a later change is picked up when
    // retranslate runs again.
    const VexoLanguage language = viewModel_.settings->language;
    const auto text = [language](const char* en, const char* tr) { return QString::fromStdString(vexoText(en, tr, language)); };
    title_->setText(text("Select Files by Pattern", "Desene Göre Dosya Seç"));
    // The help text lists the wildcards and the comma separator, with an example in each language.
    help_->setText(text("Use * and ? wildcards, separated by commas (e.g. *.png, *.jpg, report_??.pdf):",
                        "Virgülle ayrılmış * ve ? joker karakterleri kullanın (ör. *.png, *.jpg, rapor_??.pdf):"));
    cancel_->setText(text("Cancel", "İptal"));
    select_->setText(text("Select Matching", "Eşleşenleri Seç"));
}

void SelectPatternSheetView::showDraft()
{
    // The field keeps its cursor while the user types: only a text that differs is put in.
    const QString draft = QString::fromStdString(*viewModel_.selectPatternDraft);
    if (field_->text() != draft) {
        field_->setText(draft);
    }
}

} // namespace vexo::app
