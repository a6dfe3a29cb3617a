// Helpers of the window's offscreen tests: widgets painted over a known ground, a clean slate for the kept
// window frame, and the paths of the goldens and of the pictures left for a person to look at.
#pragma once

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QString>
#include <QWidget>

#include <cmath>

#include "TestSupport/Gui/ImageChecks.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoTreskApp/Controllers/TreskStudioWindowFrame.h"

namespace vexo::app::test {

// The ground the header and the pill are pictured on: the palette's dark blue.
inline QColor windowTestGround() { return QColor(9, 20, 44); }

// The widget painted over an opaque ground of its own size, its layouts settled first.
inline QImage renderWindowPart(QWidget& widget, const QColor& ground = windowTestGround())
{
    widget.ensurePolished();
    if (QLayout* layout = widget.layout()) {
        layout->activate();
    }
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A suite's goldens sit beside its source, in a Goldens folder there.
inline QString goldenFolderOfCurrentTest()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return QFileInfo(QString::fromUtf8(test->file())).absolutePath() + QStringLiteral("/Goldens");
}

inline ::testing::AssertionResult matchesWindowGolden(const QImage& image, const QString& name)
{
    return vexo::test::matchesGolden(image, goldenFolderOfCurrentTest(), name, VEXO_TEST_OUTPUT_DIR);
}

// Saves a picture in the build folder for a person to look at.
inline void keepWindowPicture(const QImage& image, const QString& name)
{
    image.save(QStringLiteral(VEXO_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".png"));
}

// No frame kept from an earlier test of the run.
inline void forgetStudioWindowFrame()
{
    vexo::DefaultsStore::standard().remove(TreskStudioWindowFrame::kDefaultsKey);
}

// `color` with its alpha times `opacity` laid over an opaque `ground`.
inline QColor windowColorOver(const QColor& ground, const QColor& color, double opacity = 1.0)
{
    const double a = color.alphaF() * opacity;
    const auto mix = [a](int top, int bottom) {
        return static_cast<int>(std::lround(top * a + bottom * (1 - a)));
    };
    return QColor(mix(color.red(), ground.red()), mix(color.green(), ground.green()), mix(color.blue(), ground.blue()));
}

} // namespace vexo::app::test
