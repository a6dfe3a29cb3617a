/*
 * Checks that a veiled widget paints the ground beneath it with a translucent veil on top, and
 * that VexoGroundBackground finds that ground and leaves an opaque covering widget's shown area
 * unpainted. VeiledWindow builds a window whose ground fills it, with a holder and a veiled widget
 * stacked above the ground. Its rendered picture is compared with a layered reference built from
 * the ground's own pixmap. VexoVeiledGround counts its compositions, so the tests can tell a fresh
 * composition from a reused one after each change of position, size, veil or palette.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <functional>

#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoVeiledGround.h"

namespace {

// A widget that paints the ground beneath it with a veil over it, opaque to Qt as the studio's panes are.
class VeiledWidget : public QWidget {
public:
    // Opaque paint events stop Qt from clearing the widget's area first, so anything paint()
    // leaves out keeps what lay there. The no-ground test relies on this to see the red fill come
    // through.
    explicit VeiledWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    // The veil's colour. The layered reference reads this same field, so changing it moves both
    // sides of the comparison.
    QColor veil = QColor::fromRgbF(0, 0, 0, 0.14f);
    VexoVeiledGround veiled;
    // Set from paint()'s result on each paint event; false means nothing was composed.
    bool composed = false;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        composed = veiled.paint(painter, *this, event->region(), veil);
    }
};

// A window with its ground at the bottom and, above it, a holder with a veiled widget inside.
struct VeiledWindow {
    QWidget window;
    // Created first, so it is the window's lowest child and lies beneath the holder.
    VexoGroundBackground* ground = new VexoGroundBackground(VexoProductPalette::deepViolet, &window);
    QWidget* holder = new QWidget(&window);
    VeiledWidget* widget = new VeiledWidget(holder);

    VeiledWindow()
    {
        window.resize(420, 300);
        ground->setGeometry(window.rect());
        holder->setGeometry(40, 30, 330, 240);
        // The widget sits at (40+10, 30+20) = (50, 50) in window coordinates, 220 by 160, wholly
        // inside the holder's 330 by 240.
        widget->setGeometry(10, 20, 220, 160);
    }

    // The widget's top-left in the ground's coordinates. With the ground at (0, 0), this is (50,
    // 50).
    QPoint placeInGround() const { return widget->mapTo(&window, QPoint(0, 0)) - ground->pos(); }

    // The window as Qt paints it, parents before children.
    QImage rendered()
    {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        // Black beneath, so any pixel the veiled paint leaves out shows up in the comparison.
        image.fill(Qt::black);
        window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // The widget's area as the ground and then the veil painted over it one after the other would show.
    QImage layered() const
    {
        // Cropping the ground's pixmap at the widget's place gives what lies beneath it. The veil
        // is then filled over it with the painter's default source-over blending.
        QImage image = ground->groundPixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)
                           .copy(QRect(placeInGround(), widget->size()));
        QPainter painter(&image);
        painter.fillRect(image.rect(), widget->veil);
        return image;
    }

    QImage widgetArea(const QImage& window) const
    {
        return window.copy(QRect(widget->mapTo(&this->window, QPoint(0, 0)), widget->size()));
    }
};

TEST(VexoVeiledGround, PaintsTheGroundAndTheVeilAsTheyShowLayeredAndComposesAgainOnlyWhenEitherChanges)
{
    struct Change {
        const char* what;
        std::function<void(VeiledWindow&)> apply;
    };
    const Change changes[] = {
        {"the widget moved", [](VeiledWindow& w) { w.widget->move(60, 40); }},
        {"the holder moved", [](VeiledWindow& w) { w.holder->move(20, 50); }},
        {"the widget resized", [](VeiledWindow& w) { w.widget->resize(180, 200); }},
        {"another veil", [](VeiledWindow& w) { w.widget->veil = QColor::fromRgbF(0, 0, 0, 0.24f); }},
        {"another palette", [](VeiledWindow& w) { w.ground->setGroundPalette(VexoProductPalette::deepEmerald); }},
        {"the ground resized", [](VeiledWindow& w) {
             w.window.resize(600, 400);
             w.ground->setGeometry(w.window.rect());
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        VeiledWindow w;
        w.window.show();
        EXPECT_EQ(w.widgetArea(w.rendered()), w.layered());
        EXPECT_TRUE(w.widget->composed);
        // The first show composes exactly once. ASSERT stops this case here because the later
        // counts build on this one.
        ASSERT_EQ(w.widget->veiled.compositions(), 1);
        w.rendered();
        // A second render with nothing changed reuses the composition, so the count stays at one.
        EXPECT_EQ(w.widget->veiled.compositions(), 1) << "nothing changed";

        // Each change must bring exactly one new composition, and the picture must still match the
        // layered reference.
        change.apply(w);
        EXPECT_EQ(w.widgetArea(w.rendered()), w.layered());
        EXPECT_EQ(w.widget->veiled.compositions(), 2);
    }
}

TEST(VexoVeiledGround, PaintsNothingWithoutAGroundBeneathTheWholeWidget)
{
    QWidget window;
    window.resize(300, 200);
    auto* widget = new VeiledWidget(&window);
    widget->setGeometry(10, 10, 100, 80);
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // No ground lies under the widget, so paint() reports no composition and draws nothing.
    // Because the widget is opaque, the red fill still shows at (50, 50), inside the widget.
    EXPECT_FALSE(widget->composed);
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(widget->veiled.compositions(), 0);
}

TEST(VexoGroundBackground, TheGroundBeneathAWidgetIsBelowItsBranchAndCoversItWhole)
{
    struct Case {
        const char* what;
        std::function<void(VeiledWindow&)> arrange;
        bool found;
    };
    const Case cases[] = {
        {"below the holder", [](VeiledWindow&) {}, true},
        {"stacked above the holder", [](VeiledWindow& w) { w.ground->raise(); }, false},
        {"short of the widget", [](VeiledWindow& w) { w.ground->setGeometry(0, 0, 200, 300); }, false},
        {"hidden", [](VeiledWindow& w) { w.ground->hide(); }, false},
        {"a child of the holder, below the widget", [](VeiledWindow& w) {
             // Reparented under the holder and lowered beneath the widget, the ground covers the
             // holder's whole rect and therefore the widget.
             w.ground->setParent(w.holder);
             w.ground->setGeometry(w.holder->rect());
             w.ground->lower();
             w.ground->show();
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VeiledWindow w;
        w.window.show();
        c.arrange(w);
        // beneath() returns the ground only when it is visible, stacked below the widget's branch
        // and covering the whole widget; otherwise it returns null.
        EXPECT_EQ(VexoGroundBackground::beneath(*w.widget), c.found ? w.ground : nullptr);
    }
}

TEST(VexoGroundBackground, LeavesTheShownPartOfAnOpaqueCoveringWidgetToIt)
{
    struct Case {
        const char* what;
        std::function<void(VeiledWindow&)> arrange;
        QRegion left;
    };
    // The window's whole area. An opaque, shown widget at (50, 50), 220 by 160, is taken out of
    // it.
    const QRegion whole(0, 0, 420, 300);
    const Case cases[] = {
        {"opaque", [](VeiledWindow&) {}, whole.subtracted(QRect(50, 50, 220, 160))},
        {"cut by its holder", [](VeiledWindow& w) { w.widget->move(200, 150); },
         whole.subtracted(QRect(240, 180, 130, 90))},
        {"not opaque", [](VeiledWindow& w) { w.widget->setAttribute(Qt::WA_OpaquePaintEvent, false); }, whole},
        {"hidden", [](VeiledWindow& w) { w.widget->hide(); }, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VeiledWindow w;
        w.window.show();
        w.ground->addCoveringWidget(w.widget);
        c.arrange(w);
        // The moved widget lands at (40+200, 30+150) = (240, 180), and the holder clips it at x
        // 370 and y 270, leaving 130 by 90. A widget that is not opaque, or is hidden, leaves the
        // region whole.
        EXPECT_EQ(w.ground->regionToPaint(whole), c.left);
    }
    // A covering widget that is gone leaves the ground whole.
    VeiledWindow w;
    w.window.show();
    w.ground->addCoveringWidget(w.widget);
    // Deleting the widget while it is still registered leaves the ground painting the whole region
    // again.
    delete w.widget;
    EXPECT_EQ(w.ground->regionToPaint(whole), whole);
}

} // namespace
