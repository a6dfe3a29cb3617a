/*
 * Holds one PDF for the preview and the picture of its current page. load opens the file through
 * PdfPageSource and goes back to the first page. step moves between pages. Both draw the page at
 * once into renderedPage_ and emit changed. The pixel size comes from the page's point size fitted
 * into the preview box and multiplied by devicePixelRatio_, so setDevicePixelRatio only affects
 * the next draw.
 */
#include "VexoTreskApp/Views/InspectorMediaPreviewView/PDFPreviewController.h"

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
    // Loading the same path again keeps the open document and its page; a path that failed before
    // is tried again, since document_ is empty.
    if (loadedURL_ == url && document_) {
        return;
    }
    loadedURL_ = url;
    // The old document is released before the new one is opened, so the two are never held at
    // once.
    document_.reset();
    document_ = PdfPageSource::open(url);
    totalPages_ = document_ ? document_->pageCount() : 0;
    currentPageIndex_ = 0;
    renderCurrentPage();
}

void PDFPreviewController::renderCurrentPage()
{
    renderedPage_ = QImage();
    if (document_) {
        const QSizeF points = document_->pageSize(static_cast<int>(currentPageIndex_));
        if (!points.isEmpty()) {
            // The page's own shape within 520 × 680 points, as a thumbnail of that size would be.
            const double scale = std::min(kMaxPageWidth / points.width(), kMaxPageHeight / points.height());
            const QSize pixels(std::max(1, static_cast<int>(std::lround(points.width() * scale * devicePixelRatio_))),
                               std::max(1, static_cast<int>(std::lround(points.height() * scale * devicePixelRatio_))));
            renderedPage_ = document_->render(static_cast<int>(currentPageIndex_), pixels);
            if (!renderedPage_.isNull()) {
                // Marks the picture with the ratio so it is laid out at its point size, not its
                // pixel size.
                renderedPage_.setDevicePixelRatio(devicePixelRatio_);
            }
        }
    }
    emit changed();
}

void PDFPreviewController::step(std::int64_t delta)
{
    if (totalPages_ <= 0) {
        return;
    }
    // The target is clamped into 0 … totalPages_ − 1; with 3 pages, at index 2, a step of +5 lands
    // on 2 again and nothing is redrawn.
    const std::int64_t target = std::min(std::max<std::int64_t>(currentPageIndex_ + delta, 0), totalPages_ - 1);
    if (target == currentPageIndex_) {
        return;
    }
    currentPageIndex_ = target;
    renderCurrentPage();
}

void PDFPreviewController::setDevicePixelRatio(double ratio)
{
    // Any ratio below 1 or above 2 is clamped into that range.
    devicePixelRatio_ = std::clamp(ratio, 1.0, 2.0);
}

} // namespace vexo::app
