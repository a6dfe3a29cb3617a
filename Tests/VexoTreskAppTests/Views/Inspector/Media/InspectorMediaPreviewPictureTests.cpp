// Pictures of the inspector's previews: goldens of the preview card holding a three-page PDF on its first,
// middle and last page and holding a file that is no PDF, and of the sound player playing, paused and
// muted (its states set directly, so the time texts do not depend on the run), with pixel probes of the
// page shown and of the player's tints, and a contact sheet for a person to look at.
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

#include "Views/Inspector/Media/PdfTestFiles.h"
#include "Support/InspectorTestModel.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Inspector/InspectorMediaSlot.h"
#include "VexoTreskApp/Views/Inspector/InspectorPreviewCard.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorAudioCard.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorAudioVideoPreviewView.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorMediaGlyphButton.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorPDFPreviewView.h"
#include "VexoTreskApp/Views/Inspector/Media/PdfPagePicture.h"

namespace {

using vexo::app::test::InspectorTestModel;
using vexo::app::test::keepWindowPicture;
using vexo::app::test::matchesWindowGolden;
using vexo::app::test::renderWindowPart;
using vexo::app::test::windowColorOver;
using vexo::app::test::windowTestGround;

QImage mediaPictureSheet(const std::vector<QImage>& pictures)
{
    int width = 8;
    int height = 0;
    for (const QImage& picture : pictures) {
        width += picture.width() + 8;
        height = std::max(height, picture.height());
    }
    QImage sheet(width, height + 16, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(40, 40, 40));
    QPainter painter(&sheet);
    int x = 8;
    for (const QImage& picture : pictures) {
        painter.drawImage(x, 8, picture);
        x += picture.width() + 8;
    }
    return sheet;
}

TEST(InspectorMediaPreviewPictures, ThePdfCardOnItsPagesAndFailed)
{
    InspectorTestModel fixture;
    const std::string path =
        vexo::app::test::writeColouredPdf(fixture.home + "/three.pdf", vexo::app::test::threePdfColours());
    fixture.inspect(path);
    fixture.picture();
    auto& card = *fixture.panel->previewCard();
    auto* view = card.mediaSlot()->pdfView();
    ASSERT_NE(view, nullptr);
    std::vector<QImage> pictures;
    const char* names[] = {"inspector-pdf-first", "inspector-pdf-middle", "inspector-pdf-last"};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(vexo::app::test::waitForPdfPage(view->controller()));
        // The picture came from the renderer's thread: its size hint climbs one widget per turn. The panel
        // grows to its content, so no scroll bar narrows the card.
        for (int round = 0; round < 4; ++round) {
            fixture.picture();
        }
        EXPECT_EQ(card.height(), card.sizeHint().height());
        const QImage image = renderWindowPart(card);
        pictures.push_back(image);
        EXPECT_TRUE(matchesWindowGolden(image, QString::fromLatin1(names[index])));
        // The middle of the page shows that page's colour.
        const QRectF shown = view->picture()->pictureRect().translated(view->picture()->mapTo(&card, QPoint(0, 0)));
        EXPECT_TRUE(vexo::test::pixelNear(image, shown.center().toPoint(), vexo::app::test::threePdfColours()[index], 8));
        // Beside the page, inside the picture's frame: white at 0.95 over the card.
        const QPoint side = view->picture()->mapTo(&card, QPoint(3, view->picture()->height() / 2));
        EXPECT_GT(QColor(image.pixel(side)).lightness(), 225);
        view->nextButton()->click();
    }
    // The engine only calls a file a PDF when it counts its pages: hand the slot a file that no longer
    // opens, as the card would hand it the next PDF.
    card.mediaSlot()->setSource(QString::fromStdString(fixture.home + "/gone.pdf"), {});
    // A change of size hint climbs one widget per turn of the event loop, through the slot and the card.
    for (int round = 0; round < 4; ++round) {
        fixture.picture();
    }
    EXPECT_EQ(card.height(), card.sizeHint().height());
    EXPECT_EQ(view->pageLabel()->text().toStdString(), "0 / 0 pages");
    const QImage failed = renderWindowPart(card);
    pictures.push_back(failed);
    EXPECT_TRUE(matchesWindowGolden(failed, QStringLiteral("inspector-pdf-failed")));
    keepWindowPicture(mediaPictureSheet(pictures), QStringLiteral("inspector-pdf-contact-sheet"));
}

TEST(InspectorMediaPreviewPictures, TheSoundPlayerPlayingPausedAndMuted)
{
    const struct Case {
        const char* golden;
        bool playing;
        bool muted;
        double time;
    } cases[] = {
        {"inspector-audio-playing", true, false, 65.7},
        {"inspector-audio-paused", false, false, 65.7},
        {"inspector-audio-muted", false, true, 0},
    };
    std::vector<QImage> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // Never shown, so no player is made and the card keeps the state given here.
        vexo::app::InspectorAudioVideoPreviewView view;
        view.setSummary(QStringLiteral("Audio · 03:00 · 44.1 kHz · 2 ch"));
        view.resize(246, view.sizeHint().height());
        view.audioCard()->setState(c.playing, c.muted, c.time, 180);
        const QImage image = renderWindowPart(view);
        pictures.push_back(image);
        EXPECT_TRUE(matchesWindowGolden(image, QString::fromLatin1(c.golden)));
        EXPECT_EQ(view.audioCard()->elapsedLabel()->text().toStdString(), c.time > 0 ? "01:05" : "00:00");
        EXPECT_EQ(view.audioCard()->durationLabel()->text().toStdString(), "03:00");
        // The card's ground: black at 0.3 over the window's.
        const QPoint ground = view.audioCard()->mapTo(&view, QPoint(view.audioCard()->width() / 2, 2));
        EXPECT_TRUE(vexo::test::pixelNear(image, ground, windowColorOver(windowTestGround(), Qt::black, 0.3), 4));
        // The mute button's tint: the warning colour while muted.
        const auto* mute = view.audioCard()->muteButton();
        EXPECT_EQ(mute->color(), c.muted ? vexo::app::TreskVisualStyle::warning() : VexoGlassTokens::textSecondary());
    }
    keepWindowPicture(mediaPictureSheet(pictures), QStringLiteral("inspector-audio-contact-sheet"));
}

} // namespace
