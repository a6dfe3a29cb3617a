/*
 * Builds the inspector card that lists a file's SHA-256, SHA-1 and MD5 digests and checks a pasted
 * digest against them. The constructor lays out a heading with the Calculate button and a spinner.
 * Below it is a hidden result area with the digest rows, the verify field and a verdict row. The
 * constructor also routes the model's studioChanged signal to the refresh methods. Three model
 * properties drive what is shown: isComputingChecksums, checksumReport and expectedChecksumInput.
 * Rows and the verdict symbol are rebuilt only when the report or verdict differs from
 * shownReport_ or shownVerdict_.
 */
#include "VexoTreskApp/Views/Inspector/InspectorChecksumsCard.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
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

using vexo::viewmodel::StudioProperty;

namespace {

// The verify field's ground: black at 0.3 in a continuous rounded rectangle.
class ChecksumFieldGround : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints the dark rounded ground behind the verify field; the field's own base is made
    // transparent, so this fill is what shows around the text.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(vexoContinuousRoundedRect(rect(), 6), QColor(0, 0, 0, 77));
    }
};

// Only these six ASCII white-space characters are trimmed by verdict; any other character stays in
// the input and takes part in the comparison.
bool isChecksumBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

InspectorChecksumsCard::InspectorChecksumsCard(TreskModelSignals& modelSignals, QWidget* parent)
    : InspectorCardFrame(6, standardLook(), parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("inspectorChecksumsCard"));
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    title_ = FileInspectorPanelView::sectionTitle({}, this);
    heading->addWidget(title_);
    heading->addStretch(1);
    calculate_ = new InspectorPlainButton({}, 0, {}, vexoSystemFont(10.5, QFont::DemiBold), TreskVisualStyle::cyanGlow(),
                                          this);
    heading->addWidget(calculate_);
    spinner_ = new VexoActivitySpinner(12, VexoGlassTokens::textSecondary(), this);
    spinner_->hide();
    heading->addWidget(spinner_);
    rows()->addLayout(heading);

    results_ = new QWidget(this);
    auto* column = new QVBoxLayout(results_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // hashBlock_ holds only the digest rows, so refreshReport can delete and add them without
    // disturbing the field and verdict row below.
    hashBlock_ = new QWidget(results_);
    auto* hashColumn = new QVBoxLayout(hashBlock_);
    hashColumn->setContentsMargins(0, 0, 0, 0);
    hashColumn->setSpacing(6);
    column->addWidget(hashBlock_);

    auto* ground = new ChecksumFieldGround(results_);
    auto* groundLayout = new QHBoxLayout(ground);
    groundLayout->setContentsMargins(6, 6, 6, 6);
    field_ = new QLineEdit(ground);
    field_->setFrame(false);
    field_->setFont(vexoMonospacedFont(10.5));
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = field_->palette();
    // A transparent base lets ChecksumFieldGround's fill show; the field also draws no frame of
    // its own.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, VexoGlassTokens::textPrimary());
    palette.setColor(QPalette::PlaceholderText, VexoGlassTokens::textMuted());
    field_->setPalette(palette);
    groundLayout->addWidget(field_);
    column->addWidget(ground);

    verdictRow_ = new QWidget(results_);
    auto* verdict = new QHBoxLayout(verdictRow_);
    verdict->setContentsMargins(0, 0, 0, 0);
    verdict->setSpacing(5);
    verdictText_ = inspectorLabel({}, vexoSystemFont(VexoTextStyle::caption, QFont::DemiBold), Qt::white, verdictRow_);
    verdict->addWidget(verdictText_, 1);
    column->addWidget(verdictRow_);
    verdictRow_->hide();
    rows()->addWidget(results_);
    results_->hide();

    connect(calculate_, &QAbstractButton::clicked, this, [this] {
        // Acts only while the card still shows what the pane has selected, so a click cannot
        // compute digests for another item.
        if (modelSignals_.model().inspectorMayActOnShownItem()) {
            modelSignals_.model().computeChecksumsForInspected();
        }
    });
    // textEdited fires for user edits but not for setText, so refreshField writing the model's
    // text back into the field does not echo into the model.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        modelSignals_.model().expectedChecksumInput = text.toStdString();
    });
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        // Changes that arrive while there is no inspection report are ignored.
        if (!modelSignals_.model().inspectionReport->has_value()) {
            return;
        }
        if (property == StudioProperty::isComputingChecksums) {
            refreshComputing();
        } else if (property == StudioProperty::checksumReport) {
            refreshReport();
        } else if (property == StudioProperty::expectedChecksumInput) {
            refreshField();
            refreshVerdict();
        }
    });
}

// Trims with isChecksumBlank, lower-cases only ASCII A to Z, and needs exact equality with one of
// the three digests. For example, "  AB12" followed by a newline becomes "ab12" and is a match
// only if a digest is exactly "ab12". Input that is empty or all blank gives none, never mismatch.
InspectorChecksumsCard::Verdict InspectorChecksumsCard::verdict(const std::string& input, const FileChecksumReport& report)
{
    std::size_t begin = 0;
    std::size_t end = input.size();
    while (begin < end && isChecksumBlank(input[begin])) {
        ++begin;
    }
    while (end > begin && isChecksumBlank(input[end - 1])) {
        --end;
    }
    std::string normalized = input.substr(begin, end - begin);
    if (normalized.empty()) {
        return Verdict::none;
    }
    for (char& c : normalized) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    const bool matches = normalized == report.sha256 || normalized == report.sha1 || normalized == report.md5;
    return matches ? Verdict::match : Verdict::mismatch;
}

// Makes one row as a child of hashBlock_ and records its digest line and copy button; the caller
// adds the row to the layout and to hashRows_. The click handler holds std::string copies of the
// full digest and label, so the clipboard gets the whole digest although the line shows it cut in
// the middle.
QWidget* InspectorChecksumsCard::hashRow(const QString& label, const QString& digest)
{
    auto* row = new QWidget(hashBlock_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* name = inspectorLabel(label, vexoMonospacedFont(9.5, QFont::Bold), VexoGlassTokens::textMuted(), row);
    name->setFixedWidth(48);
    layout->addWidget(name);
    auto* value = new VexoTextLine(digest, vexoMonospacedFont(9.5), VexoGlassTokens::textPrimary(), row);
    value->setElideMode(Qt::ElideMiddle);
    // Ignored horizontally, so a long digest never widens the card; the line takes the room the
    // row leaves and elides.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(value, 1);
    digestLines_.push_back(value);
    auto* copy = new InspectorPlainButton(QStringLiteral("doc.on.doc"), 10, {}, vexoSystemFont(10),
                                          TreskVisualStyle::accent(), row);
    layout->addWidget(copy);
    copyButtons_.push_back(copy);
    const std::string whole = digest.toStdString();
    const std::string algorithm = label.toStdString();
    connect(copy, &QAbstractButton::clicked, this, [this, whole, algorithm] {
        auto& model = modelSignals_.model();
        model.runtime().ports.pasteboard->writeText(whole);
        model.showToast(algorithm + " " + model.text("copied", "kopyalandı"), false);
    });
    return row;
}

void InspectorChecksumsCard::refresh()
{
    const auto& model = modelSignals_.model();
    title_->setText(inspectorText(model, "CHECKSUMS", "DOĞRULAMA (HASH)"));
    calculate_->setContent({}, inspectorText(model, "Calculate", "Hesapla"), TreskVisualStyle::cyanGlow());
    field_->setPlaceholderText(
        inspectorText(model, "Paste expected hash to verify…", "Doğrulamak için beklenen hash yapıştır…"));
    refreshComputing();
    refreshReport();
    // The verdict's words follow the language too.
    shownVerdict_ = Verdict::none;
    // shownVerdict_ was just cleared, so refreshVerdict rebuilds the symbol and text for any due
    // verdict instead of returning early.
    refreshVerdict();
}

void InspectorChecksumsCard::refreshComputing()
{
    // While computing, the button is both disabled and hidden so a second run cannot start; the
    // spinner takes its place.
    const bool computing = *modelSignals_.model().isComputingChecksums;
    calculate_->setEnabled(!computing);
    calculate_->setVisible(!computing);
    spinner_->setVisible(computing);
}

void InspectorChecksumsCard::refreshReport()
{
    const auto& report = *modelSignals_.model().checksumReport;
    results_->setVisible(report.has_value());
    // Rows are rebuilt only when the report differs from shownReport_. Deleting a row also deletes
    // its copy button and digest line, which are its children, so those two vectors are just
    // cleared.
    if (report != shownReport_) {
        for (QWidget* row : hashRows_) {
            delete row;
        }
        hashRows_.clear();
        copyButtons_.clear();
        digestLines_.clear();
        if (report) {
            // With a report, rows come in the order SHA-256, SHA-1, MD5.
            for (const auto& [label, digest] : {std::pair{"SHA-256", report->sha256}, std::pair{"SHA-1", report->sha1},
                                                 std::pair{"MD5", report->md5}}) {
                QWidget* row = hashRow(QString::fromLatin1(label), QString::fromStdString(digest));
                hashBlock_->layout()->addWidget(row);
                hashRows_.push_back(row);
            }
        }
        shownReport_ = report;
    }
    // Field and verdict are refreshed on every call, since a new report can turn the same typed
    // input from a mismatch into a match.
    refreshField();
    refreshVerdict();
}

void InspectorChecksumsCard::refreshField()
{
    const QString text = QString::fromStdString(*modelSignals_.model().expectedChecksumInput);
    // When the change came from typing, the model already holds the field's text, so nothing is
    // set.
    if (field_->text() != text) {
        field_->setText(text);
    }
}

void InspectorChecksumsCard::refreshVerdict()
{
    const auto& model = modelSignals_.model();
    const auto& report = *model.checksumReport;
    const Verdict now = report ? verdict(*model.expectedChecksumInput, *report) : Verdict::none;
    // Visibility is set before the early return, so the row stays in step even when the verdict
    // itself is unchanged.
    verdictRow_->setVisible(now != Verdict::none);
    if (now == shownVerdict_) {
        return;
    }
    shownVerdict_ = now;
    delete verdictSymbol_;
    verdictSymbol_ = nullptr;
    if (now == Verdict::none) {
        return;
    }
    const bool match = now == Verdict::match;
    const QColor color = match ? TreskVisualStyle::success() : TreskVisualStyle::danger();
    verdictSymbol_ = new VexoSymbolIcon(match ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("xmark.octagon.fill"),
                                        vexoSymbolSide(VexoTextStyle::caption), color, verdictRow_);
    // Index 0 puts the symbol before the verdict text that the constructor added.
    static_cast<QHBoxLayout*>(verdictRow_->layout())->insertWidget(0, verdictSymbol_);
    verdictText_->setText(match ? inspectorText(model, "Checksum matches!", "Doğrulama eşleşti!")
                                : inspectorText(model, "Mismatch!", "Eşleşmiyor!"));
    setInspectorLabelColor(verdictText_, color);
}

} // namespace vexo::app
