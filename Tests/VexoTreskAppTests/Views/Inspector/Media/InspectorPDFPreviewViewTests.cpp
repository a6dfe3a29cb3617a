// The PDF preview on real files written with QPdfWriter: one page, three coloured pages (a pixel tells which
// page is drawn), an empty file, a text file named ".pdf" and a missing path; the page counter's texts, the
// buttons' states, the page kept across hiding and showing, and the inspector handing over new files.
#include <QFile>
#include <QShowEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <memory>

#include "Views/Inspector/Media/PdfTestFiles.h"
#include "Support/InspectorTestModel.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "TestSupport/TestDir.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Views/Inspector/InspectorMediaSlot.h"
#include "VexoTreskApp/Views/Inspector/InspectorPreviewCard.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorMediaGlyphButton.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorPDFPreviewView.h"
#include "VexoTreskApp/Views/Inspector/Media/PDFPreviewController.h"
#include "VexoTreskApp/Views/Inspector/Media/PdfPagePicture.h"

namespace {

using vexo::app::InspectorPDFPreviewView;
using vexo::app::PDFPreviewController;
using vexo::app::test::threePdfColours;
using vexo::app::test::waitForPdfPage;
using vexo::app::test::writeColouredPdf;

// A view shown in a window of the inspector's column width.
struct PdfViewHarness {
    // Each harness gets its own temporary folder for the PDFs it writes.
    vexo::test::TestDir dir;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // The window owns the view through Qt parenting, so deleting the window deletes the view too.
    InspectorPDFPreviewView* view = new InspectorPDFPreviewView(window.get());

    PdfViewHarness()
    {
        window->resize(246, 300);
        view->setGeometry(0, 0, 246, 300);
    }
    // Showing is what makes the view open its file. Processing events delivers the show before the
    // wait for the first page begins.
    void show()
    {
        window->show();
        QCoreApplication::processEvents();
        waitForPage();
    }
    // Also used after failed loads, where the assertion still has to pass, so a wait ends once
    // loading is over, whether or not a page came.
    void waitForPage() const { ASSERT_TRUE(waitForPdfPage(view->controller())); }
    void next() const
    {
        // Each click on next is followed by a wait, since the new page is drawn asynchronously.
        view->nextButton()->click();
        waitForPage();
    }
    std::string label() const { return view->pageLabel()->text().toStdString(); }
    bool previousEnabled() const { return view->previousButton()->isEnabled(); }
    bool nextEnabled() const { return view->nextButton()->isEnabled(); }
    // The colour in the middle of the page's picture.
    QColor pageColour() const
    {
        // The pixel is read from the rendered page image, not from the widget, so layout and
        // scaling do not affect it.
        const QImage& page = view->controller().renderedPage();
        return page.pixelColor(page.width() / 2, page.height() / 2);
    }
};

bool pdfColourNear(const QColor& actual, const QColor& expected)
{
    // Each channel may differ by up to 6, so (224, 27, 33) matches (220, 30, 30).
    return std::abs(actual.red() - expected.red()) <= 6 && std::abs(actual.green() - expected.green()) <= 6 &&
           std::abs(actual.blue() - expected.blue()) <= 6;
}

TEST(InspectorPDFPreview, OnePageShowsItsPictureAndDisablesBothButtons)
{
    PdfViewHarness h;
    // Setting the URL alone only records it.
    h.view->setURL(QString::fromStdString(writeColouredPdf((h.dir.path() + "/one.pdf"), {QColor(220, 30, 30)})));
    // Nothing is opened before the view comes on screen.
    EXPECT_FALSE(h.view->controller().loadedURL().has_value());
    h.show();
    // A single page disables both previous and next.
    EXPECT_EQ(h.label(), "1 / 1 pages");
    EXPECT_FALSE(h.previousEnabled());
    EXPECT_FALSE(h.nextEnabled());
    ASSERT_FALSE(h.view->controller().renderedPage().isNull());
    EXPECT_TRUE(h.view->picture()->isVisible());
    EXPECT_TRUE(pdfColourNear(h.pageColour(), QColor(220, 30, 30)));
    // A6 is 105 × 148 mm: fitted into 520 × 680 points it is 680 high.
    const QSize size = h.view->controller().renderedPage().size();
    EXPECT_EQ(size.height(), 680);
    // 680 × 105 / 148 is about 482.4, so the width is allowed 2 either way.
    EXPECT_NEAR(size.width(), 680.0 * 105 / 148, 2);
    // The picture is at most 220 high in the column.
    EXPECT_EQ(h.view->picture()->height(), 220);
}

TEST(InspectorPDFPreview, StepsThroughThreePagesWithTheRightButtonsEnabled)
{
    PdfViewHarness h;
    h.view->setURL(QString::fromStdString(writeColouredPdf((h.dir.path() + "/three.pdf"), threePdfColours())));
    h.show();
    const struct Case {
        const char* label;
        bool previous;
        bool next;
    } pages[] = {{"1 / 3 pages", false, true}, {"2 / 3 pages", true, true}, {"3 / 3 pages", true, false}};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        // Each page is checked for its counter text, for which buttons are enabled and for its own
        // colour from threePdfColours.
        EXPECT_EQ(h.label(), pages[index].label);
        EXPECT_EQ(h.previousEnabled(), pages[index].previous);
        EXPECT_EQ(h.nextEnabled(), pages[index].next);
        EXPECT_TRUE(pdfColourNear(h.pageColour(), threePdfColours()[index]));
        // The step comes after the checks, so the last round leaves the view on page 3.
        h.next();
    }
    // The last page stays the last; a step past it draws nothing again.
    int redraws = 0;
    // Counts every change the controller announces from here on.
    QObject::connect(&h.view->controller(), &PDFPreviewController::changed, [&redraws] { ++redraws; });
    h.view->controller().step(+1);
    // A step past the last page announces no change and draws nothing.
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(h.view->controller().currentPageIndex(), 2);
    h.view->previousButton()->click();
    EXPECT_EQ(h.label(), "2 / 3 pages");
    // A step of -5 from page 2 stops at the first page instead of going below it.
    h.view->controller().step(-5);
    EXPECT_EQ(h.label(), "1 / 3 pages");
}

TEST(InspectorPDFPreview, FilesThatAreNoPdfReadZeroOfZeroWithoutAPicture)
{
    PdfViewHarness h;
    // Three kinds of failure: an empty file, a text file with a .pdf name, and a path with no file
    // behind it.
    const std::string empty = h.dir.makeFile("empty.pdf", "");
    const std::string text = h.dir.makeFile("notes.pdf", "these are notes, not a document\n");
    const std::string missing = (h.dir.path() + "/missing.pdf");
    // The view is shown first, so each setURL below loads right away.
    h.show();
    for (const std::string& path : {empty, text, missing}) {
        SCOPED_TRACE(path);
        h.view->setURL(QString::fromStdString(path));
        h.waitForPage();
        EXPECT_EQ(h.label(), "0 / 0 pages");
        EXPECT_TRUE(h.view->controller().renderedPage().isNull());
        EXPECT_FALSE(h.view->picture()->isVisible());
        EXPECT_FALSE(h.previousEnabled());
        EXPECT_FALSE(h.nextEnabled());
        EXPECT_FALSE(h.view->controller().hasDocument());
        // A failed path is still recorded as loaded, which lets a later appearance try it again.
        EXPECT_EQ(h.view->controller().loadedURL(), QString::fromStdString(path));
    }
}

TEST(InspectorPDFPreview, ANewFileStartsAtItsFirstPage)
{
    PdfViewHarness h;
    const std::string first = writeColouredPdf((h.dir.path() + "/first.pdf"), threePdfColours());
    const std::string second = writeColouredPdf((h.dir.path() + "/second.pdf"), {QColor(250, 200, 0), QColor(0, 0, 0)});
    h.view->setURL(QString::fromStdString(first));
    h.show();
    h.next();
    h.next();
    EXPECT_EQ(h.label(), "3 / 3 pages");
    // The view is on page 3 of the first file when the second is handed over.
    h.view->setURL(QString::fromStdString(second));
    // The old file's page is not shown meanwhile, nor its count.
    EXPECT_EQ(h.view->controller().renderedPageIndex(), -1);
    EXPECT_EQ(h.label(), "0 / 0 pages");
    h.waitForPage();
    // The new file opens at page 1 of 2, whatever page the old one was on.
    EXPECT_EQ(h.label(), "1 / 2 pages");
    EXPECT_TRUE(pdfColourNear(h.pageColour(), QColor(250, 200, 0)));
}

TEST(InspectorPDFPreview, ComingOnScreenAgainKeepsThePageAndAWindowRestoreIsNoAppearance)
{
    PdfViewHarness h;
    h.view->setURL(QString::fromStdString(writeColouredPdf((h.dir.path() + "/three.pdf"), threePdfColours())));
    h.show();
    h.next();
    const QImage before = h.view->controller().renderedPage();
    h.view->hide();
    // An ordinary hide and show while the file is open.
    h.view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(h.label(), "2 / 3 pages");
    // Same picture object: nothing was drawn again.
    EXPECT_EQ(h.view->controller().renderedPage().cacheKey(), before.cacheKey());

    // A spontaneous hide and show (the window minimised and restored) neither reloads nor redraws.
    QHideEvent hide;
    QSpontaneKeyEvent::setSpontaneous(&hide);
    // notify() keeps the flag that sendEvent() clears.
    QCoreApplication::instance()->notify(h.view, &hide);
    QShowEvent show;
    QSpontaneKeyEvent::setSpontaneous(&show);
    QCoreApplication::instance()->notify(h.view, &show);
    // The spontaneous pair also leaves the same image in place.
    EXPECT_EQ(h.view->controller().renderedPage().cacheKey(), before.cacheKey());
}

TEST(InspectorPDFPreview, ALoadAfterAFailureTriesAgain)
{
    PdfViewHarness h;
    const std::string path = (h.dir.path() + "/later.pdf");
    // The file does not exist yet, so the first load fails.
    h.view->setURL(QString::fromStdString(path));
    h.show();
    h.waitForPage();
    EXPECT_EQ(h.label(), "0 / 0 pages");
    // The PDF is written to the same path after the failure.
    writeColouredPdf(path, threePdfColours());
    // Same URL: the view coming on screen again opens it now.
    h.view->hide();
    // Coming on screen again reopens the URL because its last load failed, whereas a successful
    // load is kept, as in the previous test.
    h.view->show();
    h.waitForPage();
    EXPECT_EQ(h.label(), "1 / 3 pages");
    EXPECT_TRUE(h.view->picture()->isVisible());
}

TEST(InspectorPDFPreview, TheCounterEndsWithTheWordOfTheLanguage)
{
    // The page index counts from zero and is shown counting from one: index 1 of 12 reads 2 / 12,
    // and index 0 with no pages reads 0 / 0.
    EXPECT_EQ(InspectorPDFPreviewView::pageText(1, 12, VexoLanguage::tr).toStdString(), "2 / 12 sayfa");
    EXPECT_EQ(InspectorPDFPreviewView::pageText(0, 0, VexoLanguage::tr).toStdString(), "0 / 0 sayfa");
    EXPECT_EQ(InspectorPDFPreviewView::pageText(4999, 5000, VexoLanguage::en).toStdString(), "5000 / 5000 pages");
    PdfViewHarness h;
    h.view->setURL(QString::fromStdString(writeColouredPdf((h.dir.path() + "/one.pdf"), {Qt::white})));
    h.show();
    // Changing the language rewrites the shown label at once.
    h.view->setLanguage(VexoLanguage::tr);
    EXPECT_EQ(h.label(), "1 / 1 sayfa");
}

TEST(InspectorPDFPreview, TheInspectorHandsItsSlotTheFileAndTheLanguage)
{
    vexo::app::test::InspectorTestModel fixture;
    const std::string first = writeColouredPdf(fixture.home + "/first.pdf", threePdfColours());
    const std::string second = writeColouredPdf(fixture.home + "/second.pdf", {Qt::white});
    // Inspecting a PDF makes the card's media slot hold a PDF view.
    fixture.inspect(first);
    fixture.layOut();
    vexo::app::InspectorMediaSlot* slot = fixture.panel->previewCard()->mediaSlot();
    ASSERT_NE(slot, nullptr);
    InspectorPDFPreviewView* view = slot->pdfView();
    ASSERT_NE(view, nullptr);
    // The document is opened off the GUI thread.
    ASSERT_TRUE(waitForPdfPage(view->controller()));
    EXPECT_EQ(view->pageLabel()->text().toStdString(), "1 / 3 pages");
    view->nextButton()->click();
    // The language changes after the view has moved to page 2.
    fixture.setLanguage("tr");
    // settle lets the change reach the slot and its view.
    fixture.settle();
    // The same view survives the language change and keeps page 2.
    EXPECT_EQ(fixture.panel->previewCard()->mediaSlot()->pdfView(), view);
    EXPECT_EQ(view->pageLabel()->text().toStdString(), "2 / 3 sayfa");
    fixture.inspect(second);
    // The next PDF goes into the same view, which restarts at its first page.
    EXPECT_EQ(fixture.panel->previewCard()->mediaSlot()->pdfView(), view);
    ASSERT_TRUE(waitForPdfPage(view->controller()));
    EXPECT_EQ(view->pageLabel()->text().toStdString(), "1 / 1 sayfa");
}

} // namespace

namespace {

TEST(InspectorMediaPreviewSymbols, EverySymbolThePreviewsDrawIsInTheKit)
{
    // These are the glyph names that the previews' buttons draw.
    for (const char* name : {"chevron.left", "chevron.right", "play.circle.fill", "pause.circle.fill",
                             "speaker.wave.2.fill", "speaker.slash.fill", "play.fill", "pause.fill"}) {
        EXPECT_TRUE(VexoSymbols::contains(QString::fromLatin1(name))) << name;
        // Each name must also render to a non-null 12-point white image.
        EXPECT_FALSE(VexoSymbols::image(QString::fromLatin1(name), 12, Qt::white).isNull()) << name;
    }
}

} // namespace
