// The icon grid in the real application on a real X server, driven with xdotool as a person would: started by
// the command line with two folders, type-ahead, F5 with a kept copy and its undo, F7, a tile found on screen
// by its accent border and dragged onto the other pane, a subfolder search opened in Quick Look, and Ctrl+Q
// writing the state. Screenshots of each step are kept for a person to look at.
#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "Support/XvfbDesktop.h"

namespace icon_grid_e2e {

using vexo::app::test::DesktopRect;
using vexo::app::test::XvfbDesktop;
using namespace std::chrono_literals;

const std::string kGridApp = VEXOTRESK_APP;
const std::string kGridCli = VEXOTRESK_CLI;
const std::string kGridStudioTitle = "VexoTresk — by Vexora";

void writeGridFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readGridFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The middle of the pixels that differ between two screenshots inside a rectangle; none when nothing does.
std::optional<QPoint> changedMiddle(const std::string& before, const std::string& after, const QRect& within)
{
    const QImage first(QString::fromStdString(before));
    const QImage second(QString::fromStdString(after));
    if (first.isNull() || first.size() != second.size()) {
        return std::nullopt;
    }
    long sumX = 0;
    long sumY = 0;
    long count = 0;
    const QRect area = within.intersected(first.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor a = first.pixelColor(x, y);
            const QColor b = second.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    if (count < 200) {
        return std::nullopt;
    }
    return QPoint(static_cast<int>(sumX / count), static_cast<int>(sumY / count));
}

class IconGridOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto missing = XvfbDesktop::missingProgram()) {
            GTEST_SKIP() << *missing << " is not installed";
        }
        desktop_ = std::make_unique<XvfbDesktop>();
        ASSERT_TRUE(desktop_->isReady()) << desktop_->failure();
        desktop_->installDesktopEntry(VEXOTRESK_DESKTOP_TEMPLATE, kGridApp);
    }
    void TearDown() override
    {
        if (desktop_) {
            for (const pid_t pid : desktop_->processesOf(kGridApp)) {
                XvfbDesktop::stop(pid);
            }
        }
    }

    std::string appFolder() const { return desktop_->dataHome() + "/Vexora/VexoTresk"; }

    void writeState(const std::string& settings) const
    {
        writeGridFile(appFolder() + "/state.json",
                      R"({"settings":)" + settings
                          + R"(,"favorites":[],"workspaces":[],"shelfPaths":[],"recentFolderPaths":[],)"
                          + R"("customTemplates":[]})");
        writeGridFile(desktop_->configHome() + "/Vexora/VexoTresk.json",
                      R"({"com.vexora.preferredLanguage":"en"})"
                      "\n");
    }

    bool launched() const
    {
        return readGridFile(appFolder() + "/logs/vexotresk.log").find("launched (") != std::string::npos;
    }

    std::optional<std::uint32_t> settledStudio()
    {
        // The window may be made again as its chrome is set up: the id counts once it has stayed the one.
        return XvfbDesktop::waitForSteady<std::uint32_t>(
            [&]() -> std::optional<std::uint32_t> {
                const auto windows = desktop_->visibleWindowsNamed(kGridStudioTitle);
                if (windows.size() != 1 || !launched()) {
                    return std::nullopt;
                }
                return windows.front();
            },
            250ms, 30s);
    }

    void xdotool(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto result = desktop_->run(argv, 20s);
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }
    void key(const std::string& keys) const { xdotool({"key", "--clearmodifiers", keys}); }
    void type(const std::string& text) const { xdotool({"type", "--delay", "60", text}); }
    void clickAt(QPoint at) const
    {
        xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
        settle();
    }
    // Waits until the window's answer to the last input has landed, if it shows at all: the screen holds still.
    void settle() const { EXPECT_TRUE(desktop_->waitForStillScreen(300ms)); }
    // Input whose answer shows: the screen changes, then holds still.
    void typeShown(const std::string& text) const
    {
        const auto before = desktop_->pixels();
        type(text);
        EXPECT_TRUE(desktop_->waitForAnswerOnScreen(before)) << "nothing changed on screen after typing " << text;
    }
    void keyShown(const std::string& keys) const
    {
        const auto before = desktop_->pixels();
        key(keys);
        EXPECT_TRUE(desktop_->waitForAnswerOnScreen(before)) << "nothing changed on screen after " << keys;
    }
    std::string shot(const std::string& name) const { return desktop_->screenshot("icon-grid-" + name); }

    // A sheet over the studio window: a window of the sheet's own title and size.
    std::optional<std::uint32_t> sheetOfSize(const std::string& title, int width, int height) const
    {
        std::optional<std::uint32_t> found;
        XvfbDesktop::waitFor([&] {
            for (const std::uint32_t window : desktop_->visibleWindowsNamed(title)) {
                const DesktopRect rect = desktop_->geometry(window);
                if (rect.width == width && rect.height == height) {
                    found = window;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    std::unique_ptr<XvfbDesktop> desktop_;
};

// Where the two side-by-side panes lie in the studio window's default frame (between the sidebar and the
// inspector), as fractions of its width; and a point low in a pane, below these few tiles.
QRect paneArea(const DesktopRect& frame, int pane)
{
    const int left = frame.x + frame.width * (pane == 0 ? 16 : 48) / 100;
    const int right = frame.x + frame.width * (pane == 0 ? 47 : 79) / 100;
    return QRect(QPoint(left, frame.y + frame.height * 14 / 100), QPoint(right, frame.y + frame.height * 88 / 100));
}
QPoint emptySpot(const DesktopRect& frame, int pane)
{
    const QRect area = paneArea(frame, pane);
    return QPoint(area.center().x(), frame.y + frame.height * 3 / 4);
}

TEST_F(IconGridOnDesktop, TypeCopyUndoCreateDragSearchAndQuitAsAPersonDrivesThem)
{
    writeState(R"({"language":"en","defaultViewMode":"grid","askOnConflict":false,"conflictPolicy":"keepBoth",)"
               R"("confirmBeforeDelete":false})");
    const std::string a = desktop_->home() + "/A";
    const std::string b = desktop_->home() + "/B";
    writeGridFile(a + "/notes.md", "# notes\n");
    std::filesystem::create_directories(a + "/photos");
    writeGridFile(a + "/Report.pdf", "%PDF-1.4 not really\n");
    writeGridFile(a + "/report.txt", "report\n");
    writeGridFile(a + "/deep/x/needle.txt", "needle\n");
    writeGridFile(b + "/Report.pdf", "the other one\n");

    const auto dual = desktop_->run({kGridCli, "dual", a, b}, 40s);
    ASSERT_EQ(dual.exitCode, 0) << dual.output;
    const auto window = settledStudio();
    ASSERT_TRUE(window.has_value());
    xdotool({"windowactivate", "--sync", std::to_string(*window)});
    // Both folders list before the first key.
    EXPECT_TRUE(desktop_->waitForStillScreen(400ms));
    const DesktopRect frame = desktop_->geometry(*window);
    shot("started");

    // A click on the first pane's empty space gives its grid the keys; "rep" selects Report.pdf and F5 copies
    // it next to B's own, keeping both.
    clickAt(emptySpot(frame, 0));
    typeShown("rep");
    shot("typed-rep");
    key("F5");
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return std::filesystem::exists(b + "/Report (2).pdf"); }));
    EXPECT_EQ(readGridFile(b + "/Report.pdf"), "the other one\n");
    shot("copied");

    key("ctrl+z");
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return !std::filesystem::exists(b + "/Report (2).pdf"); }));
    shot("undone");

    key("F7");
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return std::filesystem::is_directory(a + "/New Folder"); }));
    shot("new-folder");

    // A new burst after the pause a person makes between two words (type-ahead starts afresh after a second
    // without keys: the pause is the input under test, not a wait for the window): "notes"; its tile is found by
    // the accent border the selection draws.
    std::this_thread::sleep_for(1200ms);
    clickAt(emptySpot(frame, 0));
    const std::string before = shot("before-notes");
    typeShown("notes");
    const std::string after = shot("typed-notes");
    const std::optional<QPoint> tile = changedMiddle(before, after, paneArea(frame, 0));
    ASSERT_TRUE(tile.has_value()) << after;

    // Dragged onto the second pane's empty space, it moves there.
    const QPoint to = emptySpot(frame, 1);
    std::vector<std::string> script{"mousemove", std::to_string(tile->x()), std::to_string(tile->y()), "sleep", "0.2",
                                    "mousedown", "1", "sleep", "0.2"};
    constexpr int kSteps = 16;
    for (int step = 1; step <= kSteps; ++step) {
        const QPoint at = *tile + (to - *tile) * step / kSteps;
        script.insert(script.end(), {"mousemove", std::to_string(at.x()), std::to_string(at.y()), "sleep", "0.04"});
    }
    script.insert(script.end(), {"mousemove", std::to_string(to.x() + 1), std::to_string(to.y()), "sleep", "0.8",
                                 "mouseup", "1", "sleep", "0.3"});
    xdotool(script);
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return std::filesystem::exists(b + "/notes.md"); }, 15s));
    EXPECT_FALSE(std::filesystem::exists(a + "/notes.md"));
    shot("dragged");

    // Ctrl+F and "needle" search the subfolders; back in the grid, Down and Space show the match in Quick Look.
    clickAt(emptySpot(frame, 0));
    keyShown("ctrl+f");
    typeShown("needle");
    // The search walks the subfolders on its own lane: its results land a while after the last key.
    EXPECT_TRUE(desktop_->waitForStillScreen(500ms));
    shot("searched");
    clickAt(emptySpot(frame, 0));
    keyShown("Down");
    key("space");
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return !desktop_->visibleWindowsNamed("needle.txt").empty(); }));
    shot("quick-look");
    key("Escape");
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return desktop_->visibleWindowsNamed("needle.txt").empty(); }));
    shot("quick-look-closed");

    // Ctrl+Q writes the state and ends the application.
    const std::string state = appFolder() + "/state.json";
    std::filesystem::remove(state);
    key("ctrl+q");
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return desktop_->processesOf(kGridApp).empty(); }, 15s));
    ASSERT_TRUE(std::filesystem::exists(state));
    EXPECT_NE(readGridFile(state).find("\"defaultViewMode\""), std::string::npos);
}

// The same F5 with asking on conflict: the conflict sheet comes up over the window and nothing is copied until
// "Keep Both (Rename)" is clicked.
TEST_F(IconGridOnDesktop, CopyWithAConflictAsksFirst)
{
    writeState(R"({"language":"en","defaultViewMode":"grid","askOnConflict":true,"conflictPolicy":"overwrite"})");
    const std::string a = desktop_->home() + "/A";
    const std::string b = desktop_->home() + "/B";
    writeGridFile(a + "/notes.md", "# notes\n");
    writeGridFile(a + "/Report.pdf", "%PDF-1.4 not really\n");
    writeGridFile(b + "/Report.pdf", "the other one\n");

    const auto dual = desktop_->run({kGridCli, "dual", a, b}, 40s);
    ASSERT_EQ(dual.exitCode, 0) << dual.output;
    const auto window = settledStudio();
    ASSERT_TRUE(window.has_value());
    xdotool({"windowactivate", "--sync", std::to_string(*window)});
    // Both folders list before the first key.
    EXPECT_TRUE(desktop_->waitForStillScreen(400ms));
    const DesktopRect frame = desktop_->geometry(*window);

    clickAt(emptySpot(frame, 0));
    typeShown("rep");
    key("F5");
    const auto sheet = sheetOfSize("Replace or Skip Files", 610, 500);
    ASSERT_TRUE(sheet.has_value());
    settle();
    shot("conflict-sheet");
    EXPECT_FALSE(std::filesystem::exists(b + "/Report (2).pdf"));
    EXPECT_EQ(readGridFile(b + "/Report.pdf"), "the other one\n");

    // "Keep Both (Rename)" is the first button of the second row of decisions, above the button row.
    const DesktopRect rect = desktop_->geometry(*sheet);
    xdotool({"mousemove", std::to_string(rect.x + rect.width / 4), std::to_string(rect.y + rect.height - 86), "click",
             "1"});
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return std::filesystem::exists(b + "/Report (2).pdf"); }));
    EXPECT_EQ(readGridFile(b + "/Report (2).pdf"), "%PDF-1.4 not really\n");
    EXPECT_EQ(readGridFile(b + "/Report.pdf"), "the other one\n");
    settle();
    shot("kept-both");
}

} // namespace icon_grid_e2e
