// The command-line tool starts without the heavy image and document libraries: they live in modules and
// libraries of their own that only their users load.
#include <gtest/gtest.h>

#include "CLITestSupport.h"

TEST(ProgramLinkage, TheToolLoadsNoImageOrDocumentLibrary)
{
    const VexoProcessResult result = VexoProcessRunner::run("/usr/bin/ldd", {VEXOTRESK_CLI_PATH}, std::nullopt, std::nullopt,
                                                            true);
    ASSERT_EQ(result.exitCode, 0) << result.stderrData;
    ASSERT_NE(result.stdoutData.find("libc.so"), std::string::npos) << result.stdoutData;
    for (const char* library : {"libtesseract", "libopencv", "libleptonica", "liblept.", "libpoppler", "libexiv2"}) {
        EXPECT_EQ(result.stdoutData.find(library), std::string::npos) << library << " in\n" << result.stdoutData;
    }
}
