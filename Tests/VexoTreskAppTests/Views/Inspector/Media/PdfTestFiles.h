// PDFs for the preview's tests, written with QPdfWriter: pages each filled edge to edge with a colour of
// their own, so a pixel of the picture tells which page is drawn.
#pragma once

#include <QColor>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QString>

#include "VexoTreskApp/Views/Inspector/Media/PDFPreviewController.h"

#include <string>
#include <vector>

namespace vexo::app::test {

inline std::string writeColouredPdf(const std::string& path, const std::vector<QColor>& pageColours)
{
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QPageSize::A6));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (std::size_t index = 0; index < pageColours.size(); ++index) {
        if (index > 0) {
            writer.newPage();
        }
        painter.fillRect(QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(72).size()), pageColours[index]);
    }
    return path;
}

// Red, green, blue.
inline std::vector<QColor> threePdfColours() { return {QColor(220, 30, 30), QColor(30, 200, 60), QColor(40, 60, 230)}; }

// Waits until the picture of the current page has arrived from the renderer's thread; whether it did.
inline bool waitForPdfPage(const PDFPreviewController& controller)
{
    QSignalSpy changes(&controller, &PDFPreviewController::changed);
    for (int round = 0; round < 50; ++round) {
        if (!controller.isOpening()
            && (!controller.hasDocument() || controller.renderedPageIndex() == controller.currentPageIndex())) {
            return true;
        }
        changes.wait(200);
    }
    return false;
}

} // namespace vexo::app::test
