#include "VexoTreskCore/Engine/MediaReadersModule.h"

#include <gtest/gtest.h>

#include "VexoKit/Platform/BuildInfo.h"

namespace {

TEST(MediaReadersModule, InstalledProgramsNeverLoadFromTheBuildTree)
{
    const auto installed = MediaReadersModule::candidatePaths("/opt/vexo/bin");
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0], "/opt/vexo/" VEXOTRESK_INSTALL_LIBDIR "/vexotresk/libvexotresk-media-readers.so");
    EXPECT_TRUE(MediaReadersModule::candidatePaths("").empty());

    // This test program runs from the build tree, so its own build's module comes second and is loaded.
    const auto development = MediaReadersModule::candidatePaths(vexo::buildinfo::executableDirectory());
    ASSERT_EQ(development.size(), 2u);
    EXPECT_TRUE(development[1].ends_with("/lib/vexotresk/libvexotresk-media-readers.so"));
    ASSERT_TRUE(MediaReadersModule::entryPoints());
    EXPECT_NE(MediaReadersModule::entryPoints()->pdfPageCount, nullptr);
}

} // namespace
