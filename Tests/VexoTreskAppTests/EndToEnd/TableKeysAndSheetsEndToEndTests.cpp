// The details table's keys, double click, in-place rename and right-click menu, and the sheets over file
// operations, in the real application on a real X server, driven with xdotool as a person would. Each test
// starts the application once and runs its group of steps in it; every result is checked on disk and on
// screen, and the screenshots are kept for a person to look at.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "Support/XvfbDesktop.h"

namespace table_keys_e2e {

using vexo::app::test::DesktopRect;
using vexo::app::test::XvfbDesktop;
using namespace std::chrono_literals;

const std::string kStudioApp = VEXOTRESK_APP;
const std::string kStudioTitle = "VexoTresk — by Vexora";

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class StudioOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto missing = XvfbDesktop::missingProgram()) {
            GTEST_SKIP() << *missing << " is not installed";
        }
        desktop_ = std::make_unique<XvfbDesktop>();
        ASSERT_TRUE(desktop_->isReady()) << desktop_->failure();
    }

    std::string home() const { return desktop_->home(); }
    std::string appFolder() const { return desktop_->dataHome() + "/Vexora/VexoTresk"; }
    // The second pane starts in the downloads folder.
    std::string downloads() const { return home() + "/Downloads"; }
    std::string trashed(const std::string& name) const { return desktop_->dataHome() + "/Trash/files/" + name; }

    void writeSettings(const std::string& settings) const
    {
        writeFile(appFolder() + "/state.json",
                  R"({"settings":)" + settings
                      + R"(,"favorites":[],"workspaces":[],"shelfPaths":[],"recentFolderPaths":[],)"
                      + R"("customTemplates":[]})");
        // The kit's own language choice, so the texts are English whatever the machine says.
        writeFile(desktop_->configHome() + "/Vexora/VexoTresk.json", R"({"com.vexora.preferredLanguage":"en"})"
                                                                        "\n");
    }

    // The launch line is written once launching has finished.
    bool launched() const
    {
        return readWhole(appFolder() + "/logs/vexotresk.log").find("launched (") != std::string::npos;
    }

    // The title of the live tile names the active pane's folder.
    std::string tileTitle() const
    {
        const QJsonDocument tile = QJsonDocument::fromJson(QByteArray::fromStdString(
            readWhole(desktop_->dataHome() + "/Vexora/SuiteTelemetry/LiveTiles/vexotresk.json")));
        return tile.object().value(QStringLiteral("titleEN")).toString().toStdString();
    }

    // The studio window once it has settled: the same one window seen twice a moment apart.
    std::optional<std::uint32_t> startStudio(const std::string& logName)
    {
        app_ = desktop_->start(logName, {kStudioApp});
        // The window may be made again as its chrome is set up: the id counts once it has stayed the one.
        const auto settled = XvfbDesktop::waitForSteady<std::uint32_t>(
            [&]() -> std::optional<std::uint32_t> {
                const auto windows = desktop_->visibleWindowsNamed(kStudioTitle);
                if (windows.size() != 1 || !launched()) {
                    return std::nullopt;
                }
                return windows.front();
            },
            250ms, 25s);
        if (settled) {
            xdotool({"windowactivate", "--sync", std::to_string(*settled)});
            // The folders list in both panes before the first key.
            EXPECT_TRUE(desktop_->waitForStillScreen(400ms));
        }
        return settled;
    }

    void xdotool(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto result = desktop_->run(argv, 10s);
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }

    void key(const std::string& keys) const { xdotool({"key", "--clearmodifiers", keys}); }
    void type(const std::string& text) const { xdotool({"type", "--delay", "40", text}); }

    // Waits until the window's answer to the last input has landed, if it shows at all: the screen holds still.
    void settle() const { EXPECT_TRUE(desktop_->waitForStillScreen(300ms)); }
    // Input whose answer shows: the screen changes, then holds still.
    void keyShown(const std::string& keys) const
    {
        const auto before = desktop_->pixels();
        key(keys);
        EXPECT_TRUE(desktop_->waitForAnswerOnScreen(before)) << "nothing changed on screen after " << keys;
    }
    void typeShown(const std::string& text) const
    {
        const auto before = desktop_->pixels();
        type(text);
        EXPECT_TRUE(desktop_->waitForAnswerOnScreen(before)) << "nothing changed on screen after typing " << text;
    }

    std::string shot(const std::string& name) const { return desktop_->screenshot(name); }

    std::unique_ptr<XvfbDesktop> desktop_;
    pid_t app_ = -1;
};

// Where the panes lie in the studio window's default frame: the folder sidebar on the left, the inspector on the
// right and the two panes side by side between them, as fractions of the frame's width.
struct PaneSpan {
    int left = 0;
    int right = 0;
};

PaneSpan paneSpan(const DesktopRect& frame, int pane)
{
    const int left = frame.x + frame.width * (pane == 0 ? 16 : 48) / 100;
    const int right = frame.x + frame.width * (pane == 0 ? 47 : 79) / 100;
    return {left, right};
}

// The in-place rename field's dark ground, as it lands on screen over the pane.
bool isRenameFieldGround(const QColor& pixel)
{
    return std::abs(pixel.red() - 17) <= 2 && std::abs(pixel.green() - 44) <= 2 && std::abs(pixel.blue() - 85) <= 2;
}

// Pixels of the rename field's ground in the upper half of a pane, where the rows of these small folders lie,
// that were of another colour in `baseline` (taken before the field opened): the pane's own ground over the
// window's gradient meets the same colour here and there.
int renameFieldPixels(const std::string& screenshot, const std::string& baseline, const DesktopRect& frame, int pane)
{
    const QImage image(QString::fromStdString(screenshot));
    const QImage before(QString::fromStdString(baseline));
    const PaneSpan span = paneSpan(frame, pane);
    int count = 0;
    for (int y = frame.y + frame.height * 14 / 100; y < frame.y + frame.height / 2 && y < image.height(); ++y) {
        for (int x = span.left; x < span.right && x < image.width(); ++x) {
            const QColor now = image.pixelColor(x, y);
            // The gradient's dithering moves a pixel by a step or two between shots; the field changes it more.
            const QColor was = before.valid(x, y) ? before.pixelColor(x, y) : QColor(Qt::black);
            const bool changed = std::abs(now.red() - was.red()) + std::abs(now.green() - was.green())
                                     + std::abs(now.blue() - was.blue())
                                 > 8;
            count += isRenameFieldGround(now) && changed ? 1 : 0;
        }
    }
    return count;
}

// The middle line of the band of rows that differs between two screenshots within a pane: the row whose
// selection is the only change between them.
std::optional<int> changedRowMiddle(const std::string& before, const std::string& after, const DesktopRect& frame,
                                    int pane)
{
    const QImage first(QString::fromStdString(before));
    const QImage second(QString::fromStdString(after));
    if (first.isNull() || first.size() != second.size()) {
        return std::nullopt;
    }
    const PaneSpan span = paneSpan(frame, pane);
    int top = -1;
    int bottom = -1;
    for (int y = frame.y + frame.height * 14 / 100; y < frame.y + frame.height * 9 / 10 && y < first.height(); ++y) {
        int changed = 0;
        for (int x = span.left; x < span.right; ++x) {
            changed += first.pixel(x, y) != second.pixel(x, y) ? 1 : 0;
        }
        // A highlighted row changes across the pane's width; text or a caret would change far fewer pixels.
        if (changed * 2 > span.right - span.left) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    if (top < 0) {
        return std::nullopt;
    }
    return (top + bottom) / 2;
}

// The details table: in-place rename (extensions hidden, so the stem is what the field preselects), Escape
// keeping the name, Return into a folder and Backspace out of it, F5 to the other pane, Tab then F8 acting on
// the newly active pane only, and a right click on a selected row of the pane that is not active, whose
// "Delete (Move to Trash)" trashes that row.
class TableKeysEndToEnd : public StudioOnDesktop {};

TEST_F(TableKeysEndToEnd, RenameNavigateCopyTrashAndTheRowMenuAsAPersonDrivesThem)
{
    writeSettings(R"({"language":"en","defaultViewMode":"list","showFileExtensions":false,)"
                  R"("confirmBeforeDelete":false})");
    writeFile(home() + "/alpha.txt", "alpha\n");
    writeFile(home() + "/beta.txt", "beta\n");
    writeFile(home() + "/gamma.txt", "gamma\n");
    writeFile(home() + "/Projects/inner.txt", "inner\n");
    writeFile(downloads() + "/dl-one.txt", "one\n");
    writeFile(downloads() + "/dl-two.txt", "two\n");
    const auto window = startStudio("app-table-keys");
    ASSERT_TRUE(window.has_value());
    const DesktopRect frame = desktop_->geometry(*window);
    ASSERT_EQ(tileTitle(), "VexoTresk · home");

    // A click on the empty space below the first pane's rows gives its table the keys.
    const PaneSpan first = paneSpan(frame, 0);
    const int below = frame.y + frame.height * 3 / 4;
    xdotool({"mousemove", std::to_string((first.left + first.right) / 2), std::to_string(below), "click", "1"});
    settle();

    // F2 on "alpha" (shown without ".txt"): the field holds the whole name with the stem selected, so typing
    // replaces the stem only.
    typeShown("alp");
    const std::string beforeRename = shot("before-rename");
    keyShown("F2");
    const std::string field = shot("rename-field");
    EXPECT_GT(renameFieldPixels(field, beforeRename, frame, 0), 500) << field;
    type("renamed");
    shot("rename-field-typed");
    key("Return");
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return std::filesystem::exists(home() + "/renamed.txt"); }));
    EXPECT_FALSE(std::filesystem::exists(home() + "/alpha.txt"));
    EXPECT_EQ(readWhole(home() + "/renamed.txt"), "alpha\n");
    settle();
    EXPECT_EQ(renameFieldPixels(shot("renamed"), beforeRename, frame, 0), 0);

    // Escape ends an edit without a rename, whatever was typed.
    type("ren");
    settle();
    const std::string beforeCancel = shot("before-rename-cancel");
    keyShown("F2");
    typeShown("zzz");
    shot("rename-cancel-typed");
    keyShown("Escape");
    EXPECT_EQ(renameFieldPixels(shot("rename-cancelled"), beforeCancel, frame, 0), 0);
    EXPECT_TRUE(std::filesystem::exists(home() + "/renamed.txt"));
    EXPECT_FALSE(std::filesystem::exists(home() + "/zzz.txt"));
    EXPECT_FALSE(std::filesystem::exists(home() + "/zzz"));

    // Return enters the folder and Backspace goes back up: F7 makes "New Folder" wherever the pane is.
    typeShown("pro");
    keyShown("Return");
    key("F7");
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return std::filesystem::is_directory(home() + "/Projects/New Folder"); }));
    settle();
    shot("entered-projects");
    keyShown("BackSpace");
    key("F7");
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return std::filesystem::is_directory(home() + "/New Folder"); }));
    settle();
    shot("back-home");

    // F5 copies the selection into the other pane's folder.
    typeShown("bet");
    key("F5");
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return std::filesystem::exists(downloads() + "/beta.txt"); }));
    EXPECT_EQ(readWhole(downloads() + "/beta.txt"), "beta\n");
    EXPECT_TRUE(std::filesystem::exists(home() + "/beta.txt"));

    // Each pane holds a selection; after Tab, F8 trashes the newly active pane's only.
    settle();
    keyShown("Tab");
    typeShown("dl-o");
    keyShown("Tab");
    keyShown("Escape");
    const std::string unselected = shot("first-pane-unselected");
    typeShown("gam");
    keyShown("Tab");
    shot("before-f8");
    key("F8");
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return std::filesystem::exists(trashed("dl-one.txt")); }));
    EXPECT_FALSE(std::filesystem::exists(downloads() + "/dl-one.txt"));
    EXPECT_TRUE(std::filesystem::exists(home() + "/gamma.txt"));
    EXPECT_TRUE(std::filesystem::exists(downloads() + "/dl-two.txt"));
    settle();
    const std::string inactiveSelection = shot("after-f8");

    // A right click on the first pane's selected row while the second pane is active: the menu's trash item
    // trashes that row, not anything of the active pane.
    const auto row = changedRowMiddle(unselected, inactiveSelection, frame, 0);
    ASSERT_TRUE(row.has_value()) << unselected << " " << inactiveSelection;
    const auto beforeMenu = desktop_->pixels();
    xdotool({"mousemove", std::to_string(first.left + (first.right - first.left) / 5), std::to_string(*row), "click",
             "3"});
    EXPECT_TRUE(desktop_->waitForAnswerOnScreen(beforeMenu));
    shot("row-menu");
    // Off the menu, so no entry is under the pointer: Up then starts from the last entry ("Delete Permanently"),
    // the one before it is "Delete (Move to Trash)".
    xdotool({"mousemove", std::to_string(frame.x + frame.width - 5), std::to_string(frame.y + frame.height - 5)});
    settle();
    key("Up");
    key("Up");
    shot("row-menu-trash-item");
    key("Return");
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return std::filesystem::exists(trashed("gamma.txt")); }));
    EXPECT_FALSE(std::filesystem::exists(home() + "/gamma.txt"));
    EXPECT_TRUE(std::filesystem::exists(downloads() + "/dl-two.txt"));
    EXPECT_TRUE(std::filesystem::exists(home() + "/beta.txt"));
    settle();
    shot("after-row-menu-trash");

    const auto status = XvfbDesktop::stop(app_, 15s);
    ASSERT_TRUE(status.has_value());
}

class FileSheetsEndToEnd : public StudioOnDesktop {
protected:
    // The sheet over the studio window: a window titled with the sheet's own title, at the sheet's fixed size.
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
};

// F5 onto a folder that holds the same names, with asking on conflict turned on: the conflict sheet comes up
// over the window, "Keep Both (Rename)" is clicked and the copies land beside the originals as "name (2).txt".
// The batch rename and folder comparison sheets, opened by their menu keys, are shown for a person to look at.
TEST_F(FileSheetsEndToEnd, KeepBothFromTheConflictSheetAndTheOtherSheetsOverTheWindow)
{
    writeSettings(R"({"language":"en","defaultViewMode":"list","askOnConflict":true,"conflictPolicy":"overwrite"})");
    writeFile(home() + "/one.txt", "home one\n");
    writeFile(home() + "/two.txt", "home two\n");
    writeFile(downloads() + "/one.txt", "downloads one\n");
    writeFile(downloads() + "/two.txt", "downloads two\n");
    const auto window = startStudio("app-sheets");
    ASSERT_TRUE(window.has_value());
    const DesktopRect frame = desktop_->geometry(*window);
    const PaneSpan first = paneSpan(frame, 0);
    xdotool({"mousemove", std::to_string((first.left + first.right) / 2), std::to_string(frame.y + frame.height * 3 / 4),
             "click", "1"});
    settle();

    // Both files, by typing the first and extending down to the second.
    typeShown("one");
    keyShown("shift+Down");
    shot("conflict-selection");
    key("F5");
    const auto sheet = sheetOfSize("Replace or Skip Files", 610, 500);
    ASSERT_TRUE(sheet.has_value());
    // Over the middle of the studio window, not at the screen's edge.
    const auto studio = desktop_->visibleWindowsNamed(kStudioTitle);
    ASSERT_EQ(studio.size(), 1U);
    const DesktopRect studioRect = desktop_->geometry(studio.front());
    const DesktopRect sheetRect = desktop_->geometry(*sheet);
    EXPECT_LE(std::abs((sheetRect.x + sheetRect.width / 2) - (studioRect.x + studioRect.width / 2)), 40);
    EXPECT_LE(std::abs((sheetRect.y + sheetRect.height / 2) - (studioRect.y + studioRect.height / 2)), 40);
    settle();
    shot("conflict-sheet");
    // Nothing is copied while the sheet asks.
    EXPECT_EQ(readWhole(downloads() + "/one.txt"), "downloads one\n");
    EXPECT_FALSE(std::filesystem::exists(downloads() + "/one (2).txt"));

    // "Keep Both (Rename)" is the first button of the second row of decisions, above the button row.
    const DesktopRect rect = desktop_->geometry(*sheet);
    xdotool({"mousemove", std::to_string(rect.x + rect.width / 4), std::to_string(rect.y + rect.height - 86)});
    settle();
    shot("conflict-sheet-keep-both-hovered");
    xdotool({"click", "1"});
    EXPECT_TRUE(XvfbDesktop::waitFor([&] {
        return std::filesystem::exists(downloads() + "/one (2).txt") && std::filesystem::exists(downloads() + "/two (2).txt");
    }));
    EXPECT_EQ(readWhole(downloads() + "/one (2).txt"), "home one\n");
    EXPECT_EQ(readWhole(downloads() + "/two (2).txt"), "home two\n");
    EXPECT_EQ(readWhole(downloads() + "/one.txt"), "downloads one\n");
    EXPECT_EQ(readWhole(downloads() + "/two.txt"), "downloads two\n");
    EXPECT_EQ(readWhole(home() + "/one.txt"), "home one\n");
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return desktop_->visibleWindowsNamed(kStudioTitle).size() == 1; }));
    settle();
    shot("after-keep-both");

    // The other sheets of file operations, from the main menu's keys, closed again with Escape.
    const struct {
        const char* keys;
        const char* title;
        int width;
        int height;
        const char* name;
    } sheets[] = {{"ctrl+shift+r", "Batch Rename", 780, 540, "batch-rename-sheet"},
                  {"ctrl+alt+d", "Compare & Sync Panes", 840, 560, "directory-diff-sheet"}};
    for (const auto& other : sheets) {
        SCOPED_TRACE(other.name);
        key(other.keys);
        const auto opened = sheetOfSize(other.title, other.width, other.height);
        settle();
        shot(other.name);
        ASSERT_TRUE(opened.has_value());
        key("Escape");
        EXPECT_TRUE(XvfbDesktop::waitFor([&] { return desktop_->visibleWindowsNamed(kStudioTitle).size() == 1; }));
        settle();
    }

    const auto status = XvfbDesktop::stop(app_, 15s);
    ASSERT_TRUE(status.has_value());
}

} // namespace table_keys_e2e
