// The inspector's preview card: what the report's preview holds (a text excerpt with its line count and
// encoding, an image's thumbnail, size and EXIF facts, a PDF or media file, an archive's first entries, a hex
// dump, a folder's item count, or a notice that there is none). It draws the report; it reads no file
// itself, and the thumbnail is decoded off the GUI thread by the icon cache.
#pragma once

#include <QPixmap>
#include <QString>

#include <optional>

#include "VexoTreskApp/Views/Inspector/InspectorCardFrame.h"
#include "VexoTreskCore/Models/InspectionModels.h"
#include "VexoKit/Localization/VexoLanguage.h"

namespace vexo::app {

class InspectorMediaSlot;
class InspectorPlainButton;
class InspectorPreviewBox;
class TreskModelSignals;

class InspectorPreviewCard : public InspectorCardFrame {
public:
    InspectorPreviewCard(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    void refresh();

    // The widget below the title that shows the preview's case.
    QWidget* body() const { return body_; }
    // Present for a text excerpt or a hex dump.
    InspectorPreviewBox* previewBox() const { return box_; }
    QLabel* footerLabel() const { return footer_; }
    InspectorPlainButton* copyButton() const { return copy_; }
    // The image's picture row, present once its thumbnail has arrived.
    QLabel* thumbnailView() const { return thumbnail_; }
    // The image's dimension line, the archive's count line, the folder's line or the notice.
    QLabel* summaryLabel() const { return summary_; }
    QLabel* exifLabel() const { return exif_; }
    // One per shown archive entry.
    const std::vector<QWidget*>& archiveLines() const { return archiveLines_; }
    InspectorMediaSlot* mediaSlot() const { return media_; }

    static constexpr int kThumbnailPixels = 420;
    static constexpr int kThumbnailMaxHeight = 160;
    static constexpr int kArchiveLines = 8;

private:
    void rebuild(const FileInspectionReport& report);
    void showThumbnail(const QPixmap& pixmap);

    TreskModelSignals& modelSignals_;
    QLabel* title_ = nullptr;
    QWidget* body_ = nullptr;
    // What the body shows now.
    std::optional<FilePreviewKind> shownPreview_;
    std::string shownURL_;
    std::optional<VexoLanguage> shownLanguage_;

    InspectorPreviewBox* box_ = nullptr;
    QLabel* footer_ = nullptr;
    InspectorPlainButton* copy_ = nullptr;
    QLabel* thumbnail_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* exif_ = nullptr;
    std::vector<QWidget*> archiveLines_;
    InspectorMediaSlot* media_ = nullptr;
};

} // namespace vexo::app
