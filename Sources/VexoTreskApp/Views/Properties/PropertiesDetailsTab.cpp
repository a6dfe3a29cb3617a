// The Hashes & xattr page of the properties dialog: the three digests computed on demand, and the item's
// extended attributes, each with a button that removes it.
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbolButton.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Properties/ExplorerPropertiesSheetView.h"
#include "VexoTreskApp/Views/Properties/PropertiesDialogParts.h"

namespace vexo::app {

// Builds a new page with no parent and two cards stacked 10 apart: checksums, then extended
// attributes. Every state shown is read from the report and the view model once, while the page is
// built.
QWidget* ExplorerPropertiesSheetView::detailsTab(const FileInspectionReport& report)
{
    auto* page = new QWidget;
    auto* cards = new QVBoxLayout(page);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);

    QWidget* checksums = propertiesCard(8);
    // Both casts rely on propertiesCard returning a VexoGlassCard whose content layout is a
    // QVBoxLayout. The QVBoxLayout cast is what allows addLayout below.
    auto* checksumRows = static_cast<QVBoxLayout*>(static_cast<VexoGlassCard*>(checksums)->content()->layout());
    auto* headingLine = new QHBoxLayout;
    QLabel* heading = propertiesLabel(qtext("CRYPTOGRAPHIC CHECKSUMS", "KRİPTOGRAFİK DOĞRULAMA"),
                                      vexoSystemFont(10, QFont::Bold), VexoGlassTokens::textMuted());
    heading->setObjectName(QStringLiteral("propertiesHeading"));
    headingLine->addWidget(heading, 0, Qt::AlignVCenter);
    headingLine->addStretch();
    auto* compute = new VexoStyledButton(qtext("Compute MD5 / SHA-1 / SHA-256", "MD5 / SHA-1 / SHA-256 Hesapla"),
                                         VexoGlassButtonStyle{false});
    compute->setObjectName(QStringLiteral("checksumComputeButton"));
    // The button is off for folders and while a computation runs. Both states are read here, so
    // nothing in this code re-enables it later.
    compute->setEnabled(!report.isDirectory && !*viewModel_.isComputingChecksums);
    // The click only starts the work. The digests come back through the view model's
    // checksumReport, which this page reads when it is built.
    connect(compute, &QAbstractButton::clicked, this, [this] { viewModel_.computeChecksumsForInspected(); });
    headingLine->addWidget(compute, 0, Qt::AlignVCenter);
    checksumRows->addLayout(headingLine);
    // A report, once present, takes precedence over the folder note. A file with no report yet
    // shows only the heading line with its button.
    if (const std::optional<FileChecksumReport>& digests = *viewModel_.checksumReport) {
        checksumRows->addWidget(propRow(QStringLiteral("SHA-256"), QString::fromStdString(digests->sha256)));
        checksumRows->addWidget(propRow(QStringLiteral("SHA-1"), QString::fromStdString(digests->sha1)));
        checksumRows->addWidget(propRow(QStringLiteral("MD5"), QString::fromStdString(digests->md5)));
    } else if (report.isDirectory) {
        QLabel* note = propertiesLabel(qtext("Checksums apply to files.", "Hash doğrulaması dosyalar için hesaplanır."),
                                       vexoSystemFont(VexoTextStyle::caption), VexoGlassTokens::textMuted());
        note->setObjectName(QStringLiteral("checksumFolderNote"));
        checksumRows->addWidget(note);
    }
    cards->addWidget(checksums);

    QWidget* attributes = propertiesCard(6);
    // This card adds only widgets, so the plain QLayout is enough here.
    auto* attributeRows = static_cast<VexoGlassCard*>(attributes)->content()->layout();
    // One text in every language.
    QLabel* attributeHeading = propertiesLabel(
        QStringLiteral("EXTENDED ATTRIBUTES (%1)").arg(report.extendedAttributes.size()), vexoSystemFont(10, QFont::Bold),
        VexoGlassTokens::textMuted());
    // Same object name as the checksum heading, so anything that selects by that name treats both
    // headings alike. With 3 attributes the heading reads "EXTENDED ATTRIBUTES (3)".
    attributeHeading->setObjectName(QStringLiteral("propertiesHeading"));
    attributeRows->addWidget(attributeHeading);
    // One row per attribute, in the report's order: the name and a detail line on the left, a
    // remove button on the right.
    for (const ExtendedAttributeItem& attribute : report.extendedAttributes) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("xattrRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* name = propertiesLabel(QString::fromStdString(attribute.name()),
                                       vexoMonospacedFont(VexoTextStyle::caption, QFont::Bold), QColor(255, 255, 255));
        name->setObjectName(QStringLiteral("xattrName"));
        texts->addWidget(name);
        // One line, cut at the end when it does not fit.
        const QString detail = QString::number(attribute.byteCount()) + QStringLiteral(" B · ")
            + QString::fromStdString(attribute.previewText()).simplified();
        // simplified() collapses each run of whitespace, newlines included, to one space and trims
        // the ends. A 12-byte value previewed as "a\n  b" gives "12 B · a b".
        QLabel* preview = propertiesLabel(detail, vexoMonospacedFont(VexoTextStyle::caption2), VexoGlassTokens::textMuted());
        preview->setObjectName(QStringLiteral("xattrDetail"));
        // The uncut text stays on the label as the fullText property, while the visible text is
        // cut to 400 pixels in the label's own font.
        preview->setProperty("fullText", detail);
        preview->setText(preview->fontMetrics().elidedText(detail, Qt::ElideRight, 400));
        // Ignored horizontal policy lets the row shrink below the label's text width instead of
        // widening the card.
        preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(preview);
        line->addLayout(texts, 1);
        auto* remove = propertiesSymbolButton(QStringLiteral("trash"), 13, TreskVisualStyle::danger());
        remove->setObjectName(QStringLiteral("xattrRemoveButton"));
        connect(remove, &QAbstractButton::clicked, this,
                [this, attributeName = attribute.name()] { viewModel_.removeExtendedAttribute(attributeName); });
        line->addWidget(remove, 0, Qt::AlignVCenter);
        attributeRows->addWidget(row);
    }
    // With no attributes the heading shows (0), and this note follows it.
    if (report.extendedAttributes.empty()) {
        QLabel* none = propertiesLabel(qtext("No extended attributes attached.", "Ek öznitelik (xattr) bulunmuyor."),
                                       vexoSystemFont(VexoTextStyle::caption), VexoGlassTokens::textMuted());
        none->setObjectName(QStringLiteral("xattrEmptyNote"));
        attributeRows->addWidget(none);
    }
    cards->addWidget(attributes);
    return page;
}

} // namespace vexo::app
