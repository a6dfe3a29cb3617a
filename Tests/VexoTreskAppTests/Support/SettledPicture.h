// A window part's picture taken once no layout request is pending: goldens show the layout as it settles.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include "Support/WindowTestSupport.h"
#include "TestSupport/Gui/LayoutSettling.h"

namespace vexo::app::test {

inline QImage renderSettledWindowPart(QWidget& widget, const QColor& ground = windowTestGround())
{
    EXPECT_TRUE(vexo::test::waitForSettledLayout(widget)) << "the layout kept moving";
    return renderWindowPart(widget, ground);
}

} // namespace vexo::app::test
