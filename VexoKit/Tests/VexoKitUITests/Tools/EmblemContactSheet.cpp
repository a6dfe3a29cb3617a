// Writes a contact sheet of every emblem for a person to look at: per identity the white-glass and the flat
// drawing, each on a dark and on a light ground, captioned with the index, the case name and the motif.
//
//   vexo-emblem-sheet OUTPUT.png [PIXELS] [FIRST LAST]
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestSupport/Gui/ImageChecks.h"
#include "Tools/EmblemMotifs.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemRenderer.h"

namespace {

// The two grounds each emblem is drawn on, so every drawing can be judged against both dark and
// light surroundings.
const QColor kDark(28, 32, 44);
const QColor kLight(226, 230, 238);

// Returns a copy at the emblem's own size over an opaque fill of the ground colour; the painter's
// default source-over blending lets the ground show wherever the emblem is transparent.
QImage onGround(const QImage& emblem, const QColor& ground)
{
    QImage picture(emblem.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(ground);
    QPainter painter(&picture);
    painter.drawImage(0, 0, emblem);
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object exists, because Qt picks its platform plugin while
    // constructing QGuiApplication; the offscreen plugin lets the tool run without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [PIXELS] [FIRST LAST]\n", argv[0]);
        return 2;
    }
    // Loads the font from a fixed system path and makes it the default for the captions; if the
    // file is absent the load fails quietly and Qt falls back to another family.
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    QGuiApplication::setFont(QFont("DejaVu Sans", 10));
    // std::atoi yields 0 for text that is no number. FIRST and LAST are read only as a pair: with
    // just one extra argument both keep their defaults of 0 and 81.
    const int pixels = argc > 2 ? std::atoi(argv[2]) : 72;
    const int first = argc > 4 ? std::atoi(argv[3]) : 0;
    const int last = argc > 4 ? std::atoi(argv[4]) : 81;

    const auto flat = VexoEmblemTone::flatLight(QColor(41, 98, 255), QColor(255, 159, 10));
    std::vector<vexo::test::SheetCell> cells;
    // The index < 82 test bounds the index from above at 81 whatever LAST says.
    for (int index = first; index <= last && index < 82; ++index) {
        const auto identity = VexoAppIdentities::allCases()[static_cast<std::size_t>(index)];
        const QImage glassEmblem = VexoEmblemRenderer::makeBitmap(identity, pixels);
        const QImage flatEmblem = VexoEmblemRenderer::makeBitmap(identity, pixels, flat);
        // Four tiles side by side with a 4-pixel gap after each of the first three: at 72 pixels
        // the row is 4·72 + 12 = 300 wide, and the tiles start at 0, 76, 152 and 228.
        QImage row(pixels * 4 + 12, pixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so the fill keeps the three gaps transparent.
        row.fill(Qt::transparent);
        QPainter painter(&row);
        painter.drawImage(0, 0, onGround(glassEmblem, kDark));
        painter.drawImage(pixels + 4, 0, onGround(glassEmblem, kLight));
        painter.drawImage(2 * pixels + 8, 0, onGround(flatEmblem, kDark));
        painter.drawImage(3 * pixels + 12, 0, onGround(flatEmblem, kLight));
        // Painting is ended before the row is copied into the cell list, so the stored image holds
        // all four tiles.
        painter.end();
        const QString caption = QString("%1 %2\n%3")
                                    .arg(index)
                                    .arg(QString::fromStdString(VexoAppIdentities::caseName(identity)))
                                    .arg(QString::fromUtf8(vexo::test::kEmblemMotifs[static_cast<std::size_t>(index)]));
        cells.push_back({row, caption});
    }
    // Rows at 128 pixels or more go two per line, smaller ones four per line.
    const int columns = pixels >= 128 ? 2 : 4;
    const QImage sheet = vexo::test::contactSheet(cells, columns, QColor(120, 124, 132), Qt::white, pixels * 4 + 40, 40);
    if (!sheet.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
