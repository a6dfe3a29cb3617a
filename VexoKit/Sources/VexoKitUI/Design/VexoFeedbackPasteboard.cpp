/*
 * Turns clipboard content into PNG bytes and wraps them as a feedback screenshot. pngData tries
 * the offered formats in a fixed order. readScreenshotFromPasteboard passes whatever bytes come
 * back, even empty ones, to VexoFeedbackService::clipboardScreenshot.
 */
#include "VexoKitUI/Design/VexoFeedbackPasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>

#include <string>

namespace VexoFeedbackPasteboard {

namespace {

QByteArray asPng(const QImage& image)
{
    // A null image, or a failed write, yields an empty array, which callers read as no image.
    if (image.isNull()) {
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        return {};
    }
    return png;
}

} // namespace

QByteArray pngData(const QMimeData* mimeData)
{
    if (mimeData == nullptr) {
        return {};
    }
    const QByteArray png = mimeData->data(QStringLiteral("image/png"));
    if (!png.isEmpty()) {
        return png;
    }
    if (mimeData->hasFormat(QStringLiteral("image/tiff"))) {
        // TIFF data that cannot be decoded falls through to the generic image check.
        const QByteArray converted = asPng(QImage::fromData(mimeData->data(QStringLiteral("image/tiff")), "TIFF"));
        if (!converted.isEmpty()) {
            return converted;
        }
    }
    if (mimeData->hasImage()) {
        return asPng(qvariant_cast<QImage>(mimeData->imageData()));
    }
    return {};
}

std::optional<VexoFeedbackScreenshot> readScreenshotFromPasteboard()
{
    const QByteArray png = pngData(QGuiApplication::clipboard()->mimeData());
    // The bytes are copied by size rather than as a C string, because PNG data contains zero
    // bytes.
    return VexoFeedbackService::clipboardScreenshot(std::string(png.constData(), static_cast<std::size_t>(png.size())));
}

} // namespace VexoFeedbackPasteboard
