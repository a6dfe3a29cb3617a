// The program's one look for what opens as a window of its own: a menu, a combo box's list, a message box and
// the scroll bars take the dark glass palette, whatever the desktop's style would give them.
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <cmath>

#include "Support/WindowTestSupport.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "VexoTreskApp/Helpers/TreskApplicationStyle.h"

namespace vexo::app {
namespace {

double styleLuminance(const QColor& color)
{
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

// The mean luminance of a picture: a light popup is far above a dark one.
double meanLuminance(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            sum += styleLuminance(image.pixelColor(x, y));
        }
    }
    return sum / (image.width() * image.height());
}

QImage drawn(QWidget& widget)
{
    widget.ensurePolished();
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(test::windowTestGround());
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(TreskApplicationStyle, PopupsMenusCombosScrollBarsAndMessageBoxesShareTheDarkPalette)
{
    // The suite installs the program's look as the program's entry point does.
    ASSERT_EQ(QApplication::palette().color(QPalette::Window), TreskApplicationStyle::palette().color(QPalette::Window));

    QMenu menu;
    menu.addAction(QStringLiteral("Open"));
    menu.addAction(QStringLiteral("Copy Path"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Move to Trash"))->setEnabled(false);
    menu.resize(menu.sizeHint());

    QComboBox combo;
    combo.addItems({QStringLiteral("Icon Grid"), QStringLiteral("Details List"), QStringLiteral("Miller Columns")});
    combo.resize(200, combo.sizeHint().height());
    QListView* list = qobject_cast<QListView*>(combo.view());
    ASSERT_NE(list, nullptr);
    list->resize(200, 90);

    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.setPageStep(30);
    bar.setValue(20);
    bar.resize(bar.sizeHint().width(), 160);

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Delete"), QStringLiteral("Delete 3 items permanently?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.adjustSize();

    const std::vector<std::pair<QWidget*, QString>> parts = {{&menu, QStringLiteral("menu")},
                                                             {&combo, QStringLiteral("combo")},
                                                             {list, QStringLiteral("combo list")},
                                                             {&bar, QStringLiteral("scroll bar")},
                                                             {&box, QStringLiteral("message box")}};
    std::vector<vexo::test::SheetCell> cells;
    for (const auto& [widget, name] : parts) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(widget->palette().color(QPalette::Window), TreskApplicationStyle::palette().color(QPalette::Window));
        const QImage picture = drawn(*widget);
        // Dark, as the window is: no light grey native popup on the glass.
        EXPECT_LT(meanLuminance(picture), 0.12);
        cells.push_back({picture, name});
    }
    // The scroll bar is a slim handle with no arrows.
    EXPECT_LE(bar.sizeHint().width(), 12);
    const QImage sheet = vexo::test::contactSheet(cells, 5, test::windowTestGround(), Qt::white, 100, 16);
    test::keepWindowPicture(sheet, QStringLiteral("application-popups"));
    EXPECT_TRUE(test::matchesWindowGolden(sheet, QStringLiteral("application-popups")));
}

TEST(TreskApplicationStyle, TheScrollHandleCoversItsShareOfTheTrack)
{
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 300);
    bar.setPageStep(100);
    bar.resize(10, 200);
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = 0;
    option.maximum = 300;
    option.pageStep = 100;
    option.sliderPosition = 300;
    option.sliderValue = 300;
    const QRect handle
        = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    // A quarter of the track, at its end.
    EXPECT_EQ(handle.height(), 50);
    EXPECT_EQ(handle.bottom(), 199);
    EXPECT_TRUE(bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar).isEmpty());
}

} // namespace
} // namespace vexo::app
