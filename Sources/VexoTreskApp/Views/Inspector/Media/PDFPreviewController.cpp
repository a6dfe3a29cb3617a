/*
 * Keeps the PDF preview's document, page index and picture. load clears everything to an empty
 * state and asks PdfPageSource::openInBackground for the document, taking only the reply whose
 * ticket matches the newest load, then draws the first page. renderCurrentPage sizes the request
 * from the page's points, the 520 × 680 box and the pixel ratio, and stores whatever picture the
 * source hands back; step clamps the index and draws again. changed is emitted on each state
 * change, including when a request starts.
 */
#include "VexoTreskApp/Views/Inspector/Media/PDFPreviewController.h"

#include <algorithm>
#include <cmath>

namespace vexo::app {

PDFPreviewController::PDFPreviewController(QObject* parent)
    : QObject(parent)
{
}

PDFPreviewController::~PDFPreviewController() = default;

void PDFPreviewController::load(const QString& url)
{
    // A failed open leaves no document and is not opening, so loading the same URL again retries
    // it.
    if (loadedURL_ == url && (document_ || opening_)) {
        return;
    }
    loadedURL_ = url;
    document_.reset();
    totalPages_ = 0;
    currentPageIndex_ = 0;
    // Nothing of the previous file stays on screen.
    renderedPage_ = QImage();
    renderedPageIndex_ = -1;
    opening_ = true;
    // Replies to earlier loads are dropped by comparing tickets.
    const std::uint64_t ticket = ++openTicket_;
    PdfPageSource::openInBackground(url, this, [this, ticket](std::unique_ptr<PdfPageSource> document) {
        if (ticket != openTicket_) {
            return;
        }
        opening_ = false;
        document_ = std::move(document);
        // A file that could not be opened gives 0 pages; renderCurrentPage then finds an empty
        // size and clears the picture.
        totalPages_ = document_ ? document_->pageCount() : 0;
        renderCurrentPage();
    });
    emit changed();
}

void PDFPreviewController::renderCurrentPage()
{
    const QSizeF points = document_ ? document_->pageSize(static_cast<int>(currentPageIndex_)) : QSizeF();
    if (points.isEmpty()) {
        renderedPage_ = QImage();
        renderedPageIndex_ = -1;
        emit changed();
        return;
    }
    // The page's own shape within 520 × 680 points, as a thumbnail of that size would be.
    const double scale = std::min(kMaxPageWidth / points.width(), kMaxPageHeight / points.height());
    const double ratio = devicePixelRatio_;
    // Example: an A4 page of 595 × 842 points scales by min(0.874, 0.808) = 0.808 to about 481 ×
    // 680, which is 961 × 1360 pixels at ratio 2.
    const QSize pixels(std::max(1, static_cast<int>(std::lround(points.width() * scale * ratio))),
                       std::max(1, static_cast<int>(std::lround(points.height() * scale * ratio))));
    document_->requestPage(static_cast<int>(currentPageIndex_), pixels, [this, ratio](int index, QImage image) {
        renderedPage_ = std::move(image);
        renderedPageIndex_ = renderedPage_.isNull() ? -1 : index;
        if (!renderedPage_.isNull()) {
            // The ratio captured at request time makes the image's device-independent size the
            // fitted point size, which is what PdfPagePicture lays out by.
            renderedPage_.setDevicePixelRatio(ratio);
        }
        emit changed();
    });
    // Emitted at once even though the picture is unchanged: the previous page stays until the
    // callback replaces it.
    emit changed();
}

void PDFPreviewController::step(std::int64_t delta)
{
    if (totalPages_ <= 0) {
        return;
    }
    // Clamped to the first and last page: from index 11 of 12, a step of +1 stays at 11 and
    // returns without drawing.
    const std::int64_t target = std::min(std::max<std::int64_t>(currentPageIndex_ + delta, 0), totalPages_ - 1);
    if (target == currentPageIndex_) {
        return;
    }
    currentPageIndex_ = target;
    renderCurrentPage();
}

void PDFPreviewController::setDevicePixelRatio(double ratio)
{
    // Ratios below 1 are raised to 1 and ratios above 2 are cut to 2.
    devicePixelRatio_ = std::clamp(ratio, 1.0, 2.0);
}

} // namespace vexo::app
