// The image on the clipboard as a feedback attachment.
#pragma once

#include <QByteArray>

#include <optional>

#include "VexoKit/Cloud/VexoFeedbackService.h"

class QMimeData;

namespace VexoFeedbackPasteboard {

// PNG bytes of the clipboard's offer, in this order: "image/png" unchanged when not empty, else "image/tiff"
// decoded and written as PNG, else any image Qt can take from the owner, written as PNG. Empty when none.
QByteArray pngData(const QMimeData* mimeData);

// GUI thread: the clipboard's image named "clipboard-<seconds>.png"; nothing when it holds no image.
std::optional<VexoFeedbackScreenshot> readScreenshotFromPasteboard();

} // namespace VexoFeedbackPasteboard
