// Entry point of the GUI test suites: an offscreen QApplication that sees only the fonts named below, so
// pictures do not depend on the machine's display or on which other fonts it has, and base folders isolated
// as in every suite.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport/IsolatedHome.h"

namespace {

// Each file with the Debian package that brings it. DejaVu draws every Latin, Greek, Cyrillic, Arabic and
// Hebrew text; the others cover the scripts of the language list that DejaVu lacks.
constexpr struct {
    const char* file;
    const char* package;
} kPinnedFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf", "fonts-lohit-deva"},
    {"/usr/share/fonts/truetype/tlwg/Loma.ttf", "fonts-tlwg-loma-ttf"},
    {"/usr/share/fonts/truetype/tlwg/Loma-Bold.ttf", "fonts-tlwg-loma-ttf"},
    {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "fonts-wqy-microhei"},
};

// A fontconfig setup that knows these files only, reached through links in a private folder, with the
// generic families (and so Qt's fixed-pitch system font) mapped onto them.
bool pinFonts(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder / "fonts", error);
    for (const auto& font : kPinnedFonts) {
        const std::filesystem::path file(font.file);
        if (!std::filesystem::exists(file)) {
            std::fprintf(stderr, "missing font %s (package %s)\n", font.file, font.package);
            return false;
        }
        std::filesystem::create_symlink(file, folder / "fonts" / file.filename(), error);
    }
    const std::string fallbacks = "<family>Lohit Devanagari</family><family>Loma</family>"
                                  "<family>WenQuanYi Micro Hei</family>";
    std::ofstream config(folder / "fonts.conf");
    config << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
           << "<dir>" << (folder / "fonts").string() << "</dir>\n"
           << "<cachedir>" << (folder / "cache").string() << "</cachedir>\n"
           // Drawn as Debian's default setup draws: greyscale antialiasing, slight hinting.
           << "<match target=\"font\"><edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>"
           << "<edit name=\"hinting\" mode=\"assign\"><bool>true</bool></edit>"
           << "<edit name=\"hintstyle\" mode=\"assign\"><const>hintslight</const></edit>"
           << "<edit name=\"rgba\" mode=\"assign\"><const>none</const></edit>"
           << "<edit name=\"lcdfilter\" mode=\"assign\"><const>lcddefault</const></edit></match>\n";
    for (const char* generic : {"sans-serif", "serif", "system-ui"}) {
        config << "<alias><family>" << generic << "</family><prefer><family>DejaVu Sans</family>" << fallbacks
               << "</prefer></alias>\n";
    }
    config << "<alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family>" << fallbacks
           << "</prefer></alias>\n"
           << "<alias><family>DejaVu Sans</family><accept>" << fallbacks << "</accept></alias>\n"
           << "<alias><family>DejaVu Sans Mono</family><accept>" << fallbacks << "</accept></alias>\n"
           << "</fontconfig>\n";
    config.close();
    if (!config) {
        return false;
    }
    setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
    return true;
}

// Some widgets reach sibling applications over the session bus: a run started without one (a plain ctest or
// the binary by hand) runs again inside a private bus of its own. Listing the tests needs none.
void runOnOwnSessionBus(int argc, char** argv)
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") || std::getenv("VEXO_TEST_OWN_BUS")) {
        return;
    }
    std::vector<char*> arguments{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--gtest_list_tests") {
            return;
        }
        arguments.push_back(argv[i]);
    }
    arguments.push_back(nullptr);
    setenv("VEXO_TEST_OWN_BUS", "1", 1);
    execvp("dbus-run-session", arguments.data());
    // No dbus-run-session here: go on without a bus, and the tests that need one say so.
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    runOnOwnSessionBus(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery, also in sanitizer builds that never run them) needs no Qt at all.
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/vexo-fonts-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        return 2;
    }
    const std::filesystem::path fontFolder(pattern);
    if (!pinFonts(fontFolder)) {
        std::filesystem::remove_all(fontFolder);
        return 2;
    }
    int status = 0;
    {
        QApplication application(argc, argv);
        QApplication::setFont(QFont("DejaVu Sans", 10));
        ::testing::AddGlobalTestEnvironment(new vexo::test::IsolatedHome);
        status = RUN_ALL_TESTS();
    }
    std::error_code error;
    std::filesystem::remove_all(fontFolder, error);
    return status;
}
