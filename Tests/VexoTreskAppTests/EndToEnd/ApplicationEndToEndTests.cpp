// The application end to end on a real X server with a window manager and a panel tray: hand-off through
// xdg-open and the single-instance channel, the hot key over another program, the tray's popup, the
// window's frame across a restart and the state saved on SIGTERM. Each test starts the application once.
#include <QByteArray>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Support/XvfbDesktop.h"

namespace {

using vexo::app::test::DesktopRect;
using vexo::app::test::XvfbDesktop;
using namespace std::chrono_literals;

const std::string kApp = VEXOTRESK_APP;
const std::string kCli = VEXOTRESK_CLI;
const std::string kWindowTitle = "VexoTresk — by Vexora";

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string prettyName()
{
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("PRETTY_NAME=", 0) == 0) {
                std::string value = line.substr(12);
                if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) {
                    value = value.substr(1, value.size() - 2);
                }
                return value;
            }
        }
    }
    return "Linux";
}

class ApplicationEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto missing = XvfbDesktop::missingProgram()) {
            GTEST_SKIP() << *missing << " is not installed";
        }
        desktop_ = std::make_unique<XvfbDesktop>();
        ASSERT_TRUE(desktop_->isReady()) << desktop_->failure();
        desktop_->installDesktopEntry(VEXOTRESK_DESKTOP_TEMPLATE, kApp);
    }

    std::string appFolder() const { return desktop_->dataHome() + "/Vexora/VexoTresk"; }
    std::string statePath() const { return appFolder() + "/state.json"; }
    std::string tileTitle() const
    {
        const QJsonDocument tile = QJsonDocument::fromJson(
            QByteArray::fromStdString(fileText(desktop_->dataHome() + "/Vexora/SuiteTelemetry/LiveTiles/vexotresk.json")));
        return tile.object().value(QStringLiteral("titleEN")).toString().toStdString();
    }

    void writeState(const std::string& settings) const
    {
        std::filesystem::create_directories(appFolder());
        std::ofstream(statePath()) << R"({"settings":)" << settings
                                   << R"(,"favorites":[],"workspaces":[],"shelfPaths":[],"recentFolderPaths":[],)"
                                   << R"("customTemplates":[]})";
    }

    std::optional<std::uint32_t> studioWindow() const
    {
        const auto windows = desktop_->visibleWindowsNamed(kWindowTitle);
        return windows.empty() ? std::nullopt : std::optional<std::uint32_t>(windows.front());
    }

    // The studio window once it has settled: the window may be made again as its chrome is set up, so the
    // id counts only when the same one window is seen twice a moment apart.
    std::optional<std::uint32_t> settledStudioWindow() const
    {
        return XvfbDesktop::waitForSteady<std::uint32_t>(
            [&]() -> std::optional<std::uint32_t> {
                const auto windows = desktop_->visibleWindowsNamed(kWindowTitle);
                return windows.size() == 1 ? std::optional(windows.front()) : std::nullopt;
            },
            250ms, 20s);
    }

    // The launch line is written once launching has finished.
    bool hasLaunched() const
    {
        std::stringstream lines(fileText(appFolder() + "/logs/vexotresk.log"));
        for (std::string line; std::getline(lines, line);) {
            const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            const std::string message = entry.value(QStringLiteral("message")).toString().toStdString();
            if (entry.value(QStringLiteral("category")).toString() == QStringLiteral("lifecycle")
                && message.rfind("VexoTresk v", 0) == 0
                && message.find(" launched (" + prettyName() + ")") != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // The tray icon's window: a small viewable window of the process inside the panel.
    std::optional<DesktopRect> trayIcon(pid_t pid) const
    {
        for (const std::uint32_t window : desktop_->viewableWindowsOfProcess(pid)) {
            const DesktopRect rect = desktop_->geometry(window);
            if (!rect.isEmpty() && rect.width <= 64 && rect.height <= 64 && rect.y < 40) {
                return rect;
            }
        }
        return std::nullopt;
    }

    std::vector<std::uint32_t> popups(pid_t pid) const
    {
        std::vector<std::uint32_t> found;
        for (const std::uint32_t window : desktop_->viewableWindowsOfProcess(pid)) {
            const DesktopRect rect = desktop_->geometry(window);
            if (rect.width == 330 && rect.height == 360) {
                found.push_back(window);
            }
        }
        return found;
    }

    void xdotool(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto result = desktop_->run(argv, 10s);
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }

    void clickAt(const DesktopRect& rect) const
    {
        xdotool({"mousemove", std::to_string(rect.x + rect.width / 2), std::to_string(rect.y + rect.height / 2),
                 "click", "1"});
    }

    // Waits for a process that is not a child of this one to end.
    static bool endsWithin(pid_t pid, std::chrono::milliseconds limit)
    {
        return XvfbDesktop::waitFor(
            [pid] {
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    return true;
                }
                return kill(pid, 0) != 0;
            },
            limit);
    }

    std::unique_ptr<XvfbDesktop> desktop_;
};

TEST(ApplicationDesktopEntry, PassesTheValidator)
{
    const auto result = std::system(("desktop-file-validate --help >/dev/null 2>&1"));
    if (result != 0) {
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    EXPECT_EQ(std::system(("desktop-file-validate '" + std::string(VEXOTRESK_DESKTOP_ENTRY) + "'").c_str()), 0);
}

TEST_F(ApplicationEndToEnd, CommandLineOpensGoToOneInstanceWhetherItRunsOrNot)
{
    const std::string alpha = desktop_->home() + "/Alpha";
    const std::string beta = desktop_->home() + "/Beta";
    std::filesystem::create_directories(alpha);
    std::filesystem::create_directories(beta);

    // Not running: xdg-open starts it through the desktop entry, and returns once the folder is taken.
    auto opened = desktop_->run({kCli, "open", alpha}, 30s);
    ASSERT_EQ(opened.exitCode, 0) << opened.output;
    ASSERT_TRUE(XvfbDesktop::waitFor([&] { return desktop_->processesOf(kApp).size() == 1; }));
    const pid_t app = desktop_->processesOf(kApp).front();
    ASSERT_TRUE(settledStudioWindow().has_value());
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return tileTitle() == "VexoTresk · Alpha"; })) << tileTitle();
    EXPECT_TRUE(hasLaunched());

    // Running: the request goes to it.
    opened = desktop_->run({kCli, "open", beta}, 30s);
    ASSERT_EQ(opened.exitCode, 0) << opened.output;
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return tileTitle() == "VexoTresk · Beta"; })) << tileTitle();

    // A second plain launch is a reopen of the first.
    const auto again = desktop_->run({kApp}, 20s);
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(desktop_->processesOf(kApp), std::vector<pid_t>{app});

    const auto title = desktop_->run({"xprop", "-id", std::to_string(*studioWindow()), "_NET_WM_NAME", "_NET_WM_PID"});
    EXPECT_NE(title.output.find(kWindowTitle), std::string::npos) << title.output;
    EXPECT_NE(title.output.find(std::to_string(app)), std::string::npos) << title.output;

    // Another user cannot reach the private folder: its launch refuses it, reaches nothing of this instance
    // and runs on its own (stopped here after a moment).
    if (geteuid() == 0) {
        const auto foreign = desktop_->run(
            {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", kApp, alpha}, 3s);
        EXPECT_NE(foreign.output.find("VexoTresk: refusing the private folder"), std::string::npos) << foreign.output;
    }

    // A request announcing more than 1 MiB is dropped unread.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = desktop_->runtimeDir() + "/com.vexora.vexotresk/socket";
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const char oversized[] = {0x00, 0x10, 0x00, 0x01, '{'};
    EXPECT_EQ(send(socket, oversized, sizeof oversized, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof oversized));
    char answer = 0;
    EXPECT_LE(recv(socket, &answer, 1, 0), 0);
    close(socket);

    // Nothing of it reaches the instance: the tile keeps its folder and the one instance keeps running.
    EXPECT_FALSE(XvfbDesktop::waitFor(
        [&] { return tileTitle() != "VexoTresk · Beta" || desktop_->processesOf(kApp) != std::vector<pid_t>{app}; },
        300ms));
    EXPECT_EQ(tileTitle(), "VexoTresk · Beta");
    EXPECT_EQ(desktop_->processesOf(kApp), std::vector<pid_t>{app});
    desktop_->screenshot("hand-off");

    kill(app, SIGTERM);
    ASSERT_TRUE(endsWithin(app, 15s));
    EXPECT_NE(fileText(statePath()).find(beta), std::string::npos);
}

TEST_F(ApplicationEndToEnd, ASecondLaunchDuringASlowStartIsTakenOnceTheFirstIsUp)
{
    const std::string alpha = desktop_->home() + "/Alpha";
    std::filesystem::create_directories(alpha);
    // A large, valid state file: loading it takes the first start a while.
    {
        std::filesystem::create_directories(appFolder());
        std::ofstream state(statePath());
        state << R"({"settings":{},"favorites":[],"workspaces":[],"shelfPaths":[],"customTemplates":[],)"
              << R"("recentFolderPaths":[)";
        const std::string padding(180, 'p');
        for (int i = 0; i < 300000; ++i) {
            state << (i == 0 ? "" : ",") << "\"/nowhere/" << padding << i << "\"";
        }
        state << "]}";
    }
    const pid_t first = desktop_->start("app-slow", {kApp});
    // The second comes while the first is starting: once the first has made its private folder.
    EXPECT_TRUE(XvfbDesktop::waitFor(
        [&] { return std::filesystem::is_directory(desktop_->runtimeDir() + "/com.vexora.vexotresk"); }, 20s));
    const auto second = desktop_->run({kApp, alpha}, 60s);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return tileTitle() == "VexoTresk · Alpha"; }, 30s)) << tileTitle();
    // One instance, whichever of the two launches became it.
    ASSERT_TRUE(XvfbDesktop::waitFor([&] { return desktop_->processesOf(kApp).size() == 1; }));
    const pid_t instance = desktop_->processesOf(kApp).front();

    // Started with room for many connections: the soft limit of descriptors is the hard one.
    std::ifstream limits("/proc/" + std::to_string(instance) + "/limits");
    bool seen = false;
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind("Max open files", 0) == 0) {
            std::istringstream fields(line.substr(std::string("Max open files").size()));
            std::string soft;
            std::string hard;
            fields >> soft >> hard;
            EXPECT_EQ(soft, hard) << line;
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
    XvfbDesktop::stop(instance, 15s);
    XvfbDesktop::stop(first, 15s);
}

TEST_F(ApplicationEndToEnd, AStartThatCannotSetUpTheChannelStillOpensTheWindowAndLogsIt)
{
    // Someone put a link where the private folder goes.
    std::filesystem::create_directories(desktop_->root() + "/elsewhere");
    std::filesystem::create_symlink(desktop_->root() + "/elsewhere",
                                    desktop_->runtimeDir() + "/com.vexora.vexotresk");
    const pid_t app = desktop_->start("app-no-channel", {kApp});
    ASSERT_TRUE(settledStudioWindow().has_value());
    EXPECT_TRUE(XvfbDesktop::waitFor([&] {
        return fileText(appFolder() + "/logs/vexotresk.log").find("single-instance channel unavailable")
            != std::string::npos;
    }));
    EXPECT_TRUE(hasLaunched());
    EXPECT_FALSE(std::filesystem::exists(desktop_->root() + "/elsewhere/socket"));
    desktop_->screenshot("no-channel");
    const auto status = XvfbDesktop::stop(app, 15s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST_F(ApplicationEndToEnd, TheFrameSurvivesARestartAndNeverGoesBelowItsMinimum)
{
    pid_t app = desktop_->start("app-first", {kApp});
    const auto settled = settledStudioWindow();
    ASSERT_TRUE(settled.has_value());
    const std::uint32_t window = *settled;
    xdotool({"windowsize", std::to_string(window), "1200", "800"});
    ASSERT_TRUE(XvfbDesktop::waitFor([&] {
        const DesktopRect rect = desktop_->geometry(window);
        return rect.width == 1200 && rect.height == 800;
    }));
    xdotool({"windowsize", std::to_string(window), "300", "200"});
    ASSERT_TRUE(XvfbDesktop::waitFor([&] {
        const DesktopRect rect = desktop_->geometry(window);
        return rect.width < 1200 && rect.height < 800;
    }));
    // Its minimum is what the compact form of its layout needs: more than that, less than a small screen.
    const DesktopRect refused = desktop_->geometry(window);
    EXPECT_GT(refused.width, 300);
    EXPECT_GT(refused.height, 200);
    EXPECT_LE(refused.width, 980);
    EXPECT_LE(refused.height, 620);
    xdotool({"windowsize", std::to_string(window), "1200", "800"});
    ASSERT_TRUE(XvfbDesktop::waitFor([&] { return desktop_->geometry(window).width == 1200; }));
    desktop_->screenshot("frame-before-restart");
    const auto status = XvfbDesktop::stop(app, 15s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

    app = desktop_->start("app-second", {kApp});
    const auto again = settledStudioWindow();
    ASSERT_TRUE(again.has_value());
    const DesktopRect restored = desktop_->geometry(*again);
    EXPECT_EQ(restored.width, 1200);
    EXPECT_EQ(restored.height, 800);
    desktop_->screenshot("frame-after-restart");
}

TEST_F(ApplicationEndToEnd, TheTrayIconTogglesAFreshPopupAndSigtermSavesWithNoWindowShown)
{
    writeState(R"({"startInMenuBarOnly":true})");
    const pid_t app = desktop_->start("app", {kApp});
    std::optional<DesktopRect> icon;
    ASSERT_TRUE(XvfbDesktop::waitFor([&] { return (icon = trayIcon(app)).has_value() && hasLaunched(); }, 20s));
    EXPECT_FALSE(XvfbDesktop::waitFor([&] { return studioWindow().has_value(); }, 300ms));

    clickAt(*icon);
    ASSERT_TRUE(XvfbDesktop::waitFor([&] { return popups(app).size() == 1; }));
    const std::uint32_t first = popups(app).front();
    const DesktopRect placed = desktop_->geometry(first);
    EXPECT_GE(placed.y, icon->y + icon->height - 1);
    desktop_->screenshot("tray-popup");

    // Two clicks a person makes apart, not a double click: the pause is the input, not a wait for the window.
    std::this_thread::sleep_for(400ms);
    clickAt(*icon);
    ASSERT_TRUE(XvfbDesktop::waitFor([&] { return popups(app).empty(); }));
    // The closing click must not open the next one.
    EXPECT_FALSE(XvfbDesktop::waitFor([&] { return !popups(app).empty(); }, 400ms));

    clickAt(*icon);
    ASSERT_TRUE(XvfbDesktop::waitFor([&] { return popups(app).size() == 1; }));
    EXPECT_NE(popups(app).front(), first);
    EXPECT_FALSE(studioWindow().has_value());

    const auto before = fileText(statePath());
    const auto status = XvfbDesktop::stop(app, 15s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    const std::string saved = fileText(statePath());
    EXPECT_NE(saved, before);
    EXPECT_NE(saved.find("\"hideDockIcon\""), std::string::npos);
    EXPECT_NE(saved.find("\"startInMenuBarOnly\": true"), std::string::npos) << saved;
}

TEST_F(ApplicationEndToEnd, TheHotKeyBringsTheWindowOverAnotherProgramFromEveryState)
{
    writeState(R"({"startInMenuBarOnly":true,"hideDockIcon":true})");
    const pid_t app = desktop_->start("app", {kApp});
    ASSERT_TRUE(XvfbDesktop::waitFor([&] { return trayIcon(app).has_value() && hasLaunched(); }, 20s));
    EXPECT_FALSE(studioWindow().has_value());

    desktop_->start("xmessage", {"xmessage", "-name", "other", "another program"});
    std::optional<std::uint32_t> other;
    ASSERT_TRUE(XvfbDesktop::waitFor([&] {
        const auto windows = desktop_->visibleWindowsNamed("other");
        other = windows.empty() ? std::nullopt : std::optional<std::uint32_t>(windows.front());
        return other.has_value();
    }));
    xdotool({"windowactivate", "--sync", std::to_string(*other)});
    EXPECT_EQ(desktop_->activeWindow(), other);

    xdotool({"key", "ctrl+alt+shift+f"});
    const auto settled = settledStudioWindow();
    ASSERT_TRUE(settled.has_value());
    const std::uint32_t window = *settled;
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return desktop_->activeWindow() == window; }));
    EXPECT_TRUE(XvfbDesktop::waitFor([&] {
        const auto states = desktop_->windowStates(window);
        return std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR") != states.end();
    }));
    desktop_->screenshot("hot-key-over-xmessage");

    xdotool({"windowminimize", std::to_string(window)});
    ASSERT_TRUE(XvfbDesktop::waitFor([&] { return !desktop_->isViewable(window); }));
    xdotool({"key", "ctrl+alt+shift+f"});
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return desktop_->isViewable(window); }));

    // Closed, the window only hides: the application runs on and the hot key brings back the same frame.
    const DesktopRect frame = desktop_->geometry(window);
    // Asked again now and then: a window manager may drop a request that comes in the middle of a change.
    int asked = 0;
    ASSERT_TRUE(XvfbDesktop::waitFor([&] {
        if (asked++ % 40 == 0) {
            desktop_->requestClose(window);
        }
        return !studioWindow().has_value();
    }));
    EXPECT_FALSE(XvfbDesktop::waitFor(
        [&] { return desktop_->processesOf(kApp) != std::vector<pid_t>{app}; }, 200ms));
    xdotool({"key", "ctrl+alt+shift+f"});
    const auto back = settledStudioWindow();
    ASSERT_TRUE(back.has_value());
    const DesktopRect backFrame = desktop_->geometry(*back);
    EXPECT_EQ(backFrame.width, frame.width);
    EXPECT_EQ(backFrame.height, frame.height);
    // Still out of the task list, also when the window system's window was made anew.
    EXPECT_TRUE(XvfbDesktop::waitFor([&] {
        const auto states = desktop_->windowStates(*back);
        return std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR") != states.end();
    }));
}

// The version badge in the real window's header: a click opens the version sheet over it with the log that is
// there, in English and in Turkish; the screenshots are for a person to look at.
TEST_F(ApplicationEndToEnd, TheHeaderBadgeOpensTheVersionSheetWithTheLog)
{
    const struct {
        const char* language;
        const char* sheetTitle;
    } cases[] = {{"en", "VexoTresk · Version & Logs"}, {"tr", "VexoTresk · Sürüm & Loglar"}};
    for (const auto& c : cases) {
        // Each language on a desktop of its own: nothing the first run kept reaches the second.
        if (&c != &cases[0]) {
            desktop_ = std::make_unique<XvfbDesktop>();
            ASSERT_TRUE(desktop_->isReady()) << desktop_->failure();
            desktop_->installDesktopEntry(VEXOTRESK_DESKTOP_TEMPLATE, kApp);
        }
        writeState(std::string(R"({"language":")") + c.language + R"("})");
        // The kit's own language choice: while it follows the system the saved settings' language yields to it.
        std::filesystem::create_directories(desktop_->configHome() + "/Vexora");
        std::ofstream(desktop_->configHome() + "/Vexora/VexoTresk.json")
            << R"({"com.vexora.preferredLanguage":")" << c.language << R"("})" << '\n';
        std::filesystem::create_directories(appFolder() + "/logs");
        {
            std::ofstream log(appFolder() + "/logs/vexotresk.log", std::ios::trunc);
            const char* levels[] = {"debug", "info", "warn", "error"};
            for (int i = 0; i < 12; ++i) {
                log << R"({"build":"100","category":"e2e","id":"E2E-)" << i << R"(","level":")" << levels[i % 4]
                    << R"(","message":"Line )" << i << R"( of the filled log","timestamp":"2026-12-13T08:00:)"
                    << (10 + i) << R"(Z","version":"1.0.0"})" << '\n';
            }
        }
        const pid_t app = desktop_->start(std::string("app-badge-") + c.language, {kApp});
        const auto settled = settledStudioWindow();
        ASSERT_TRUE(settled.has_value());
        ASSERT_TRUE(XvfbDesktop::waitFor([&] { return hasLaunched(); }, 20s));
        const DesktopRect frame = desktop_->geometry(*settled);
        EXPECT_TRUE(desktop_->waitForStillScreen(300ms));

        // The badge follows the bold white title. Near the window's top lie bands of white text: a menu bar may
        // sit above the header and the command ribbon below it; the title, the largest text, is the tallest band.
        // The badge starts a few pixels after the title's last white.
        const QImage screen(QString::fromStdString(desktop_->screenshot(std::string("badge-header-") + c.language)));
        ASSERT_FALSE(screen.isNull());
        const auto isWhite = [&](int x, int y) {
            const QColor pixel = screen.pixelColor(x, y);
            return pixel.red() >= 250 && pixel.green() >= 250 && pixel.blue() >= 250;
        };
        const int right = std::min(frame.x + 500, screen.width());
        int bandBottom = -1;
        int bandTop = -1;
        int runTop = -1;
        const int lowest = std::min(frame.y + 140, screen.height() - 1);
        for (int y = frame.y; y <= lowest + 1; ++y) {
            bool white = false;
            for (int x = frame.x; y <= lowest && x < right && !white; ++x) {
                white = isWhite(x, y);
            }
            if (white && runTop < 0) {
                runTop = y;
            } else if (!white && runTop >= 0) {
                if (y - runTop > bandBottom - bandTop + 1 || bandBottom < 0) {
                    bandTop = runTop;
                    bandBottom = y - 1;
                }
                runTop = -1;
            }
        }
        ASSERT_GE(bandBottom, 0) << "no title found in the header";
        const int middle = (bandTop + bandBottom) / 2;
        int titleEnd = -1;
        for (int y = bandTop; y <= bandBottom; ++y) {
            for (int x = frame.x; x < right; ++x) {
                if (isWhite(x, y)) {
                    titleEnd = std::max(titleEnd, x);
                }
            }
        }
        clickAt(DesktopRect{titleEnd + 7 + 12, middle - 1, 2, 2});

        std::vector<std::uint32_t> sheets;
        const bool opened = XvfbDesktop::waitFor([&] {
            sheets = desktop_->visibleWindowsNamed(c.sheetTitle);
            return sheets.size() == 1;
        }, 10s);
        if (!opened) {
            desktop_->screenshot(std::string("badge-click-") + c.language);
        }
        ASSERT_TRUE(opened) << "clicked at " << titleEnd + 7 + 12 << "," << middle;
        const DesktopRect sheet = desktop_->geometry(sheets.front());
        EXPECT_GE(sheet.width, 720);
        EXPECT_GE(sheet.height, 560);
        EXPECT_TRUE(desktop_->waitForStillScreen(300ms));
        desktop_->screenshot(std::string("version-sheet-") + c.language);

        xdotool({"key", "Escape"});
        EXPECT_TRUE(XvfbDesktop::waitFor([&] { return desktop_->visibleWindowsNamed(c.sheetTitle).empty(); }));
        const auto status = XvfbDesktop::stop(app, 15s);
        ASSERT_TRUE(status.has_value());
    }
}

} // namespace

namespace {

// The main menu's keys as a real keyboard sends them, on a US and on a German layout: Ctrl+Shift+N makes a
// folder in the active pane's folder, Ctrl+Z takes it away, Ctrl+Shift+. (the full-stop key, which Qt
// reports as ">" or ":" under Shift) flips hidden files, so does Ctrl+H with the window left on screen, Ctrl+L
// then a typed path and Return take the pane there, and Ctrl+Q quits with the state saved.
class MainMenuKeysEndToEnd : public ApplicationEndToEnd, public ::testing::WithParamInterface<const char*> {};

bool logHasLine(const std::string& logFile, const std::string& category, const std::string& message)
{
    std::stringstream lines(fileText(logFile));
    for (std::string line; std::getline(lines, line);) {
        const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (entry.value(QStringLiteral("category")).toString().toStdString() == category
            && entry.value(QStringLiteral("message")).toString().toStdString() == message) {
            return true;
        }
    }
    return false;
}

TEST_P(MainMenuKeysEndToEnd, FolderUndoHiddenFilesAndQuit)
{
    const auto layout = desktop_->run({"setxkbmap", GetParam()}, 10s);
    ASSERT_EQ(layout.exitCode, 0) << layout.output;
    writeState(R"({"language":"en","showHiddenFiles":false})");
    const std::string target = desktop_->home() + "/Target Folder";
    std::filesystem::create_directories(target);
    const pid_t app = desktop_->start(std::string("app-keys-") + GetParam(), {kApp});
    const auto window = settledStudioWindow();
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(XvfbDesktop::waitFor([&] { return hasLaunched(); }, 20s));
    xdotool({"windowactivate", "--sync", std::to_string(*window)});
    // The home folder lists in the active pane before the keys come.
    EXPECT_TRUE(desktop_->waitForStillScreen(400ms));

    const std::string made = desktop_->home() + "/New Folder";
    xdotool({"key", "--clearmodifiers", "ctrl+shift+n"});
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return std::filesystem::is_directory(made); }, 10s));
    xdotool({"key", "--clearmodifiers", "ctrl+z"});
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return !std::filesystem::exists(made); }, 10s));

    const std::string log = appFolder() + "/logs/vexotresk.log";
    xdotool({"key", "--clearmodifiers", "ctrl+shift+period"});
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return logHasLine(log, "ui", "Showing hidden dotfiles"); }, 10s))
        << fileText(log);
    desktop_->screenshot(std::string("main-menu-keys-") + GetParam());

    // Ctrl+H is the hidden-files key here: the window stays mapped.
    xdotool({"key", "--clearmodifiers", "ctrl+h"});
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return logHasLine(log, "ui", "Hiding dotfiles"); }, 10s)) << fileText(log);
    EXPECT_TRUE(desktop_->isViewable(*window));
    xdotool({"key", "--clearmodifiers", "ctrl+h"});

    // Ctrl+L puts the keys in the path editor with the path selected: the typed path replaces it and Return
    // goes there; a new folder then lands in that folder.
    xdotool({"key", "--clearmodifiers", "ctrl+l"});
    xdotool({"type", "--clearmodifiers", "--delay", "30", target});
    xdotool({"key", "--clearmodifiers", "Return"});
    xdotool({"key", "--clearmodifiers", "ctrl+shift+n"});
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return std::filesystem::is_directory(target + "/New Folder"); }, 10s));
    EXPECT_TRUE(desktop_->isViewable(*window));
    desktop_->screenshot(std::string("path-editor-typed-") + GetParam());

    std::filesystem::remove(statePath());
    xdotool({"key", "--clearmodifiers", "ctrl+q"});
    EXPECT_TRUE(endsWithin(app, 20s));
    const QJsonDocument state = QJsonDocument::fromJson(QByteArray::fromStdString(fileText(statePath())));
    EXPECT_TRUE(state.object().value(QStringLiteral("settings")).toObject().value(QStringLiteral("showHiddenFiles")).toBool())
        << fileText(statePath());
}

INSTANTIATE_TEST_SUITE_P(Layouts, MainMenuKeysEndToEnd, ::testing::Values("us", "de"));

} // namespace
