// File and folder icons on the dark glass whatever icon theme the desktop has: Breeze and Adwaita installed in a
// private icon path, and no theme at all. Measured from drawn pixels: every icon stands out from the lightest
// ground at 3:1 at least, and an item keeps one picture at every size.
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Support/WindowTestSupport.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"

namespace vexo::app {
namespace {

// The lightest stop of the window's ground.
const QColor kLightGround(0x1D, 0x4E, 0x89);

double legibilityLuminance(const QColor& color)
{
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

double legibilityContrast(const QColor& a, const QColor& b)
{
    const double la = legibilityLuminance(a), lb = legibilityLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The icon drawn at `side` pixels onto the ground.
QImage drawnOnGround(const QIcon& icon, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(kLightGround);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, side, side));
    painter.end();
    return image;
}

// The contrast of the drawn icon's light end (the 90th percentile of the pixels that differ from the ground)
// against the ground: what an eye finds of the icon.
double drawnContrast(const QImage& image)
{
    std::vector<double> contrasts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel != kLightGround) {
                contrasts.push_back(legibilityContrast(pixel, kLightGround));
            }
        }
    }
    if (contrasts.empty()) {
        return 1.0;
    }
    const auto at = contrasts.begin() + static_cast<std::ptrdiff_t>(contrasts.size() * 9 / 10);
    std::nth_element(contrasts.begin(), at, contrasts.end());
    return *at;
}

// Mean difference per channel of two pictures of one size, 0-255.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

struct ThemeCase {
    const char* name; // empty: no theme, the style's own icons
    const char* folder;
};

class IconLegibilityTest : public ::testing::TestWithParam<ThemeCase> {
protected:
    void SetUp() override
    {
        savedPaths_ = QIcon::themeSearchPaths();
        savedTheme_ = QIcon::themeName();
        savedFallback_ = QIcon::fallbackThemeName();
        ASSERT_TRUE(root_.isValid());
        const ThemeCase& theme = GetParam();
        if (theme.folder[0] != '\0') {
            const QString installed = QStringLiteral("/usr/share/icons/") + QString::fromLatin1(theme.folder);
            if (!QFileInfo::exists(installed + QStringLiteral("/index.theme"))) {
                GTEST_SKIP() << "icon theme " << theme.folder << " is not installed (scripts/install-deps)";
            }
            // The theme reached only through the test's private icon path.
            ASSERT_TRUE(QFile::link(installed, root_.path() + QStringLiteral("/") + QString::fromLatin1(theme.folder)));
            if (QFileInfo::exists(QStringLiteral("/usr/share/icons/hicolor"))) {
                ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/icons/hicolor"), root_.path() + QStringLiteral("/hicolor")));
            }
        }
        QIcon::setThemeSearchPaths({root_.path()});
        QIcon::setThemeName(QString::fromLatin1(theme.name));
        QIcon::setFallbackThemeName(QString::fromLatin1(theme.name));
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(savedPaths_);
        QIcon::setThemeName(savedTheme_);
        QIcon::setFallbackThemeName(savedFallback_);
    }

    struct Item {
        const char* path;
        const char* extension;
        bool isDirectory;
    };
    static constexpr Item kItems[] = {
        {"/home/alice/Projects", "", true}, {"/home/alice/notes.txt", "txt", false},
        {"/home/alice/report.pdf", "pdf", false}, {"/home/alice/photo.png", "png", false},
        {"/home/alice/backup.zip", "zip", false}, {"/home/alice/main.cpp", "cpp", false},
    };
    static constexpr int kSides[] = {16, 24, 32, 48, 64};

    QTemporaryDir root_;
    QStringList savedPaths_;
    QString savedTheme_;
    QString savedFallback_;
};

TEST_P(IconLegibilityTest, EveryIconReachesThreeToOneAtEverySizeAndKeepsOnePicture)
{
    TreskIconCache cache;
    std::vector<vexo::test::SheetCell> cells;
    for (const Item& item : kItems) {
        SCOPED_TRACE(item.path);
        const QIcon icon = cache.icon(QString::fromLatin1(item.path), QString::fromLatin1(item.extension),
                                      item.isDirectory, false, false);
        ASSERT_FALSE(icon.isNull());
        const QImage largest = drawnOnGround(icon, 64);
        for (const int side : kSides) {
            SCOPED_TRACE(side);
            const QImage drawn = drawnOnGround(icon, side);
            EXPECT_GE(drawnContrast(drawn), TreskIconCache::kMinimumIconContrast);
            // The same picture as the largest one, only smaller: no other drawing at small sizes.
            const QImage scaled = largest.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_LT(meanDifference(drawn, scaled), 14.0);
            cells.push_back({drawn.scaled(64, 64), QString::number(side)});
        }
    }
    const QString name = QStringLiteral("icons-on-glass-") + (GetParam().name[0] ? QString::fromLatin1(GetParam().name).toLower()
                                                                                   : QStringLiteral("fallback"));
    const QImage sheet = vexo::test::contactSheet(cells, 5, test::windowTestGround(), Qt::white, 72, 14);
    test::keepWindowPicture(sheet, name);
    EXPECT_TRUE(test::matchesWindowGolden(sheet, name));
}

INSTANTIATE_TEST_SUITE_P(Themes, IconLegibilityTest,
                         ::testing::Values(ThemeCase{"breeze", "breeze"}, ThemeCase{"Adwaita", "Adwaita"},
                                           ThemeCase{"", ""}),
                         [](const ::testing::TestParamInfo<ThemeCase>& theme) {
                             return theme.param.name[0] ? std::string(theme.param.name) : std::string("NoTheme");
                         });

TEST(IconLegibility, ADarkGlyphGoesOnALightPlateAndALightOneStaysAsItIs)
{
    const auto flat = [](const QColor& color) {
        QImage square(48, 48, QImage::Format_ARGB32);
        square.fill(color);
        return QIcon(QPixmap::fromImage(square));
    };
    // Breeze's folder glyph colour, then a light one.
    const QIcon dark = TreskIconCache::legibleIcon(flat(QColor(0x23, 0x26, 0x29)));
    const QImage darkDrawn = drawnOnGround(dark, 48);
    EXPECT_GE(drawnContrast(darkDrawn), 3.0);
    EXPECT_GT(legibilityLuminance(darkDrawn.pixelColor(2, 24)), 0.5) << "the plate shows at the edge";
    EXPECT_TRUE(vexo::test::pixelNear(darkDrawn, QPoint(24, 24), QColor(0x23, 0x26, 0x29), 3))
        << "the glyph keeps its colour on it";

    const QIcon light = TreskIconCache::legibleIcon(flat(QColor(0xE8, 0xC5, 0x6A)));
    EXPECT_TRUE(vexo::test::pixelNear(drawnOnGround(light, 48), QPoint(2, 24), QColor(0xE8, 0xC5, 0x6A), 3))
        << "no plate";
}

} // namespace
} // namespace vexo::app
