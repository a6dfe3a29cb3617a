// Entry point of the GUI test suites: an offscreen QApplication with DejaVu Sans as its font, so pictures do
// not depend on the machine's display or fonts, and base folders isolated as in every suite.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include <cstdlib>
#include <cstdio>

#include <gtest/gtest.h>

#include "TestSupport/IsolatedHome.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery, also in sanitizer builds that never run them) needs no Qt at all.
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QApplication application(argc, argv);
    for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}) {
        if (QFontDatabase::addApplicationFont(file) < 0) {
            std::fprintf(stderr, "missing font %s (package fonts-dejavu-core)\n", file);
            return 2;
        }
    }
    QApplication::setFont(QFont("DejaVu Sans", 10));
    ::testing::AddGlobalTestEnvironment(new vexo::test::IsolatedHome);
    return RUN_ALL_TESTS();
}
