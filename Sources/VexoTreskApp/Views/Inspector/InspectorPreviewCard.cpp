/*
 * Renders the preview section for whichever preview variant the current report holds. refresh
 * rebuilds only when the preview, the item path or the language differs from what is shown, and
 * records all three afterwards. rebuild either hands a new source to a live PDF or media slot of
 * the matching kind, or deletes the whole body widget and builds fresh children for the variant.
 * Image thumbnails come from the shared icon cache, either at once or later through its
 * thumbnailReady signal. showThumbnail scales and rounds them, then places them at the top of the
 * body. Every child pointer is cleared together with body_, so each refers only to widgets of the
 * current body.
 */
#include "VexoTreskApp/Views/Inspector/InspectorPreviewCard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <variant>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Inspector/FileInspectorPanelView.h"
#include "VexoTreskApp/Views/Inspector/InspectorMediaSlot.h"
#include "VexoTreskApp/Views/Inspector/InspectorPlainButton.h"
#include "VexoTreskApp/Views/Inspector/InspectorPreviewBox.h"

namespace vexo::app {

namespace {

// The card's inner width in the panel, used before the card has been laid out.
constexpr int kInnerWidthInPanel = FileInspectorPanelView::kWidth - 2 * FileInspectorPanelView::kSpacing -
                                   2 * InspectorCardFrame::kPadding;

// Plain digits with no locale grouping: 12345 stays "12345".
QString plainNumber(std::int64_t value) { return QString::number(value); }

} // namespace

InspectorPreviewCard::InspectorPreviewCard(TreskModelSignals& modelSignals, QWidget* parent)
    : InspectorCardFrame(6, standardLook(), parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("inspectorPreviewCard"));
    title_ = FileInspectorPanelView::sectionTitle({}, this);
    rows()->addWidget(title_);
    // Connected once for the card's lifetime. The shared cache may announce thumbnails for any
    // path and size, so the handler filters them.
    connect(&TreskIconCache::shared(), &TreskIconCache::thumbnailReady, this,
            [this](const QString& path, int maxPixelSize) {
                // Only while the report it was asked for is still the one shown.
                const auto& report = *modelSignals_.model().inspectionReport;
                // The thumbnail is shown only if it has this card's pixel size, a report and an
                // image preview are shown, and the signal's path, the shown path and the current
                // report's path all match. Otherwise it is ignored.
                if (maxPixelSize != kThumbnailPixels || !report || !shownPreview_ ||
                    !std::holds_alternative<FilePreviewKind::Image>(shownPreview_->value) ||
                    QString::fromStdString(shownURL_) != path || report->url != shownURL_) {
                    return;
                }
                showThumbnail(TreskIconCache::shared().thumbnail(path, kThumbnailPixels));
            });
}

void InspectorPreviewCard::refresh()
{
    const auto& model = modelSignals_.model();
    const FileInspectionReport& report = **model.inspectionReport;
    const VexoLanguage language = model.settings->language;
    title_->setText(inspectorText(model, "PREVIEW", "ÖNİZLEME"));
    // The rebuild is skipped when preview, path and language all match what was built. Refreshes
    // caused by other changes therefore keep the existing widgets and their state. The title is
    // still updated above.
    if (shownPreview_ && *shownPreview_ == report.preview && shownURL_ == report.url && shownLanguage_ == language) {
        return;
    }
    rebuild(report);
    // Recorded after rebuild, so the slot-reuse path counts as shown too.
    shownPreview_ = report.preview;
    shownURL_ = report.url;
    shownLanguage_ = language;
}

void InspectorPreviewCard::rebuild(const FileInspectionReport& report)
{
    const auto& model = modelSignals_.model();
    const QString path = QString::fromStdString(report.url);
    // A PDF or media slot stays for another file of its kind and is handed the new one.
    const auto* pdf = std::get_if<FilePreviewKind::Pdf>(&report.preview.value);
    const auto* mediaPreview = std::get_if<FilePreviewKind::Media>(&report.preview.value);
    // A slot is reused only when its kind matches the new variant: a PDF slot for a PDF, a media
    // slot for media. Every other pairing falls through to a full rebuild.
    if (media_ != nullptr && ((pdf != nullptr && media_->kind() == InspectorMediaSlot::Kind::pdf) ||
                              (mediaPreview != nullptr && media_->kind() == InspectorMediaSlot::Kind::media))) {
        media_->setLanguage(model.settings->language);
        // PDF previews have no summary, so an empty string is passed for them.
        media_->setSource(path, mediaPreview ? QString::fromStdString(mediaPreview->summary) : QString());
        return;
    }

    // Deleting body_ also destroys every widget built inside it, so each pointer into the old body
    // is cleared before the new one is built. On the first build body_ is null and the delete does
    // nothing.
    delete body_;
    box_ = nullptr;
    footer_ = nullptr;
    copy_ = nullptr;
    thumbnail_ = nullptr;
    summary_ = nullptr;
    exif_ = nullptr;
    archiveLines_.clear();
    media_ = nullptr;
    // The new body is appended below the title, the card's only other row.
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    rows()->addWidget(body_);

    std::visit(
        [&](const auto& preview) {
            using Case = std::decay_t<decltype(preview)>;
            if constexpr (std::is_same_v<Case, FilePreviewKind::Text>) {
                box_ = new InspectorPreviewBox(InspectorPreviewBox::Kind::text, body_);
                box_->setText(QString::fromStdString(preview.text));
                column->addWidget(box_);
                auto* footerRow = new QHBoxLayout;
                footerRow->setContentsMargins(0, 0, 0, 0);
                footer_ = inspectorLabel(plainNumber(preview.lineCount) + " " + inspectorText(model, "lines", "satır") +
                                             " · " + QString::fromStdString(preview.encodingName),
                                         vexoMonospacedFont(10), VexoGlassTokens::textMuted(), body_);
                footerRow->addWidget(footer_);
                footerRow->addStretch(1);
                copy_ = new InspectorPlainButton(QStringLiteral("doc.on.doc"), 10, inspectorText(model, "Copy", "Kopyala"),
                                                 vexoSystemFont(10, QFont::DemiBold), TreskVisualStyle::cyanGlow(), body_);
                footerRow->addWidget(copy_);
                column->addLayout(footerRow);
                // The text is captured by value, so the Copy button copies the excerpt it was
                // built with, independent of later reports.
                const std::string text = preview.text;
                connect(copy_, &QAbstractButton::clicked, this, [this, text] {
                    auto& studio = modelSignals_.model();
                    studio.runtime().ports.pasteboard->writeText(text);
                    studio.showToast(studio.text("Preview text copied", "Önizleme metni kopyalandı"), false);
                });
            } else if constexpr (std::is_same_v<Case, FilePreviewKind::Image>) {
                // If the cache has no thumbnail yet, none is shown until a matching thumbnailReady
                // signal arrives.
                const QPixmap pixmap = TreskIconCache::shared().thumbnail(path, kThumbnailPixels);
                if (!pixmap.isNull()) {
                    showThumbnail(pixmap);
                }
                // For example "4032 × 3024 px · sRGB", with plain unformatted numbers.
                summary_ = inspectorLabel(plainNumber(preview.width) + " × " + plainNumber(preview.height) + " px · " +
                                              QString::fromStdString(preview.colorSpace),
                                          vexoMonospacedFont(11), TreskVisualStyle::accent(), body_);
                column->addWidget(summary_);
                // The EXIF line is added only when there are facts. They are joined with middle
                // dots and the label wraps.
                if (!preview.exifSummary.empty()) {
                    QStringList facts;
                    for (const std::string& fact : preview.exifSummary) {
                        facts << QString::fromStdString(fact);
                    }
                    exif_ = inspectorLabel(facts.join(QStringLiteral(" · ")), vexoSystemFont(10.5),
                                           VexoGlassTokens::textSecondary(), body_);
                    exif_->setWordWrap(true);
                    column->addWidget(exif_);
                }
            } else if constexpr (std::is_same_v<Case, FilePreviewKind::Pdf>) {
                media_ = new InspectorMediaSlot(InspectorMediaSlot::Kind::pdf, body_);
                media_->setLanguage(model.settings->language);
                media_->setSource(path, {});
                column->addWidget(media_);
            } else if constexpr (std::is_same_v<Case, FilePreviewKind::Media>) {
                media_ = new InspectorMediaSlot(InspectorMediaSlot::Kind::media, body_);
                media_->setSource(path, QString::fromStdString(preview.summary));
                column->addWidget(media_);
            } else if constexpr (std::is_same_v<Case, FilePreviewKind::Archive>) {
                summary_ = inspectorLabel(plainNumber(preview.entryCount) + " " +
                                              inspectorText(model, "archived entries", "arşiv öğesi"),
                                          vexoMonospacedFont(11, QFont::DemiBold), TreskVisualStyle::cyanGlow(), body_);
                column->addWidget(summary_);
                auto* entries = new QVBoxLayout;
                entries->setContentsMargins(0, 0, 0, 0);
                entries->setSpacing(2);
                // At most kArchiveLines sample entries are listed, so the entry count in the
                // summary can exceed the number of lines.
                const std::size_t shown = std::min<std::size_t>(kArchiveLines, preview.sampleEntries.size());
                for (std::size_t index = 0; index < shown; ++index) {
                    auto* line = new VexoTextLine(QStringLiteral("• ") + QString::fromStdString(preview.sampleEntries[index]),
                                                  vexoMonospacedFont(10), VexoGlassTokens::textSecondary(), body_);
                    // The Ignored horizontal policy keeps a long entry name from widening the
                    // card.
                    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                    entries->addWidget(line);
                    archiveLines_.push_back(line);
                }
                column->addLayout(entries);
            } else if constexpr (std::is_same_v<Case, FilePreviewKind::BinaryHex>) {
                box_ = new InspectorPreviewBox(InspectorPreviewBox::Kind::hexDump, body_);
                box_->setText(QString::fromStdString(preview.hex));
                column->addWidget(box_);
            } else if constexpr (std::is_same_v<Case, FilePreviewKind::Directory>) {
                auto* row = new QHBoxLayout;
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(6);
                row->addWidget(new VexoSymbolIcon(QStringLiteral("folder.fill"), vexoSymbolSide(11.5),
                                                  TreskVisualStyle::accent(), body_));
                summary_ = inspectorLabel(plainNumber(preview.itemCount) + " " +
                                              inspectorText(model, "direct items", "doğrudan öğe"),
                                          vexoSystemFont(11.5), TreskVisualStyle::accent(), body_);
                row->addWidget(summary_, 1);
                column->addLayout(row);
            } else {
                // Any variant not handled above gets a muted "No preview available" caption.
                summary_ = inspectorLabel(inspectorText(model, "No preview available", "Önizleme yok"),
                                          vexoSystemFont(VexoTextStyle::caption), VexoGlassTokens::textMuted(), body_);
                column->addWidget(summary_);
            }
        },
        report.preview.value);
}

void InspectorPreviewCard::showThumbnail(const QPixmap& pixmap)
{
    // The thumbnail can arrive through the signal at any time, so it is dropped when it is empty
    // or there is no body to hold it.
    if (pixmap.isNull() || body_ == nullptr) {
        return;
    }
    // The real inner width is used once the card is visible and wider than its padding. Before
    // layout, the width computed from the panel's constants stands in.
    const int innerWidth = isVisible() && width() > 2 * kPadding ? width() - 2 * kPadding : kInnerWidthInPanel;
    const QSizeF natural = pixmap.deviceIndependentSize();
    // The scale fits the image inside innerWidth × kThumbnailMaxHeight and can exceed 1 for small
    // images. For example, with an inner width of 280 and a cap of 180, a 1000 × 500 image gets
    // min(0.28, 0.36) = 0.28 and is shown at 280 × 140.
    const double scale = std::min(innerWidth / natural.width(), kThumbnailMaxHeight / natural.height());
    const QSize shown(std::max(1, qRound(natural.width() * scale)), std::max(1, qRound(natural.height() * scale)));
    const double ratio = devicePixelRatioF();
    // The backing pixmap is sized in device pixels with its ratio set, so it draws at the shown
    // size without blurring on high-density screens.
    QPixmap rounded(shown * ratio);
    rounded.setDevicePixelRatio(ratio);
    rounded.fill(Qt::transparent);
    {
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Clipping to a rounded rectangle of radius 8 gives the thumbnail rounded corners, with
        // transparent pixels outside.
        painter.setClipPath(vexoContinuousRoundedRect(QRectF(QPointF(0, 0), QSizeF(shown)), 8));
        painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(shown)), pixmap, pixmap.rect());
    }
    // The label is created on first use and inserted at index 0. The thumbnail therefore sits
    // above the summary even when it arrives after the rest of the body was built, and later
    // thumbnails reuse the same label.
    if (thumbnail_ == nullptr) {
        thumbnail_ = new QLabel(body_);
        static_cast<QVBoxLayout*>(body_->layout())->insertWidget(0, thumbnail_, 0, Qt::AlignLeft);
    }
    thumbnail_->setFixedSize(shown);
    thumbnail_->setPixmap(rounded);
}

} // namespace vexo::app
