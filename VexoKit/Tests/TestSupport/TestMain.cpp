// Test entry point: every base folder points into a fresh temporary folder (see IsolatedHome.h).
#include <gtest/gtest.h>

#include "TestSupport/IsolatedHome.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new vexo::test::IsolatedHome);
    return RUN_ALL_TESTS();
}
