// The inspector's page viewer for a PDF: the current page's picture, previous and next buttons and the page
// counter. Its controller lives as long as the view, so a new file reuses it and a redraw keeps the page.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include "VexoKit/Localization/VexoLanguage.h"

namespace vexo::app {

class InspectorMediaGlyphButton;
class PDFPreviewController;
class PdfPagePicture;

class InspectorPDFPreviewView : public QWidget {
public:
    explicit InspectorPDFPreviewView(QWidget* parent = nullptr);

    // The file to show: opened now while the view is on screen, else when it comes on screen.
    void setURL(const QString& url);
    const QString& url() const { return url_; }
    void setLanguage(VexoLanguage language);

    PDFPreviewController& controller() const { return *controller_; }
    PdfPagePicture* picture() const { return picture_; }
    InspectorMediaGlyphButton* previousButton() const { return previous_; }
    InspectorMediaGlyphButton* nextButton() const { return next_; }
    QLabel* pageLabel() const { return label_; }

    // "3 / 12 pages" for a page index and a page count in a language.
    static QString pageText(std::int64_t pageIndex, std::int64_t totalPages, VexoLanguage language);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    PDFPreviewController* controller_;
    PdfPagePicture* picture_;
    InspectorMediaGlyphButton* previous_;
    InspectorMediaGlyphButton* next_;
    QLabel* label_;
    QString url_;
    VexoLanguage language_ = VexoLanguage::en;
    bool onScreen_ = false;
};

} // namespace vexo::app
