// The window on a stalled mount: a folder of the home is a FUSE file system written for this test, whose every
// call waits while the test holds it, as a dead network mount would. The real application is driven with
// xdotool on a private Xvfb; after each action on the held folder, the application must hand its clipboard to
// another program within 200 ms (it answers on the GUI thread). Once released, every action completes as it would
// have. Last, SIGTERM while a listing hangs ends the process within 2 s, and a new start shows the window.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include "Support/XvfbDesktop.h"

namespace stalled_mount_e2e {

using vexo::app::test::XvfbDesktop;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kStudioApp = VEXOTRESK_APP;
const std::string kStallFs = VEXO_STALL_FS;
const std::string kStudioTitle = "VexoTresk — by Vexora";
// The longest the window may take to answer while the mount hangs.
constexpr auto kAnswerLimit = 200ms;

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

// Asks the owner of the clipboard (the application, once it copied something) for its text, as a paste into
// another program would, and times the answer: the application answers on its GUI thread, so a window frozen
// by a call on a hung mount does not answer at all.
class ClipboardProbe {
public:
    explicit ClipboardProbe(const std::string& display)
    {
        int screenNumber = 0;
        connection_ = xcb_connect(display.c_str(), &screenNumber);
        if (xcb_connection_has_error(connection_) != 0) {
            return;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber; ++i) {
            xcb_screen_next(&screens);
        }
        requestor_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, requestor_, screens.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard_ = atom("CLIPBOARD");
        utf8_ = atom("UTF8_STRING");
        property_ = atom("VEXO_PROBE");
        xcb_flush(connection_);
    }
    ~ClipboardProbe() { xcb_disconnect(connection_); }
    ClipboardProbe(const ClipboardProbe&) = delete;
    ClipboardProbe& operator=(const ClipboardProbe&) = delete;

    // How long the clipboard's owner took to answer; nothing when it did not within `limit`.
    std::optional<std::chrono::milliseconds> ask(std::chrono::milliseconds limit = 3s)
    {
        const auto start = Clock::now();
        xcb_convert_selection(connection_, requestor_, clipboard_, utf8_, property_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        while (Clock::now() - start < limit) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                bool answered = false;
                if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
                    answered = notify->requestor == requestor_ && notify->property != XCB_ATOM_NONE;
                }
                std::free(event);
                if (answered) {
                    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
                }
            }
            // Until the server sends the next event, or the time is up.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - (Clock::now() - start));
            pollfd connection{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&connection, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        }
        return std::nullopt;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t requestor_ = 0;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    xcb_atom_t utf8_ = XCB_ATOM_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
};

// The test's FUSE file system over a backing folder, held while its flag file exists.
class StallMount {
public:
    StallMount(std::string backing, std::string mountPoint, std::string flag)
        : backing_(std::move(backing))
        , mountPoint_(std::move(mountPoint))
        , flag_(std::move(flag))
    {
        std::filesystem::create_directories(mountPoint_);
        pid_ = fork();
        if (pid_ == 0) {
            execl(kStallFs.c_str(), kStallFs.c_str(), backing_.c_str(), mountPoint_.c_str(), flag_.c_str(), nullptr);
            _exit(127);
        }
        mounted_ = XvfbDesktop::waitFor([this] { return isMounted(); }, 10s);
    }
    ~StallMount()
    {
        release();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            XvfbDesktop::waitFor([this] { return !isMounted(); }, 5s);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    StallMount(const StallMount&) = delete;
    StallMount& operator=(const StallMount&) = delete;

    bool mounted() const { return mounted_; }

    bool isMounted() const
    {
        std::ifstream table("/proc/self/mountinfo");
        for (std::string line; std::getline(table, line);) {
            if (line.find(" " + mountPoint_ + " ") != std::string::npos && line.find("vexostall") != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Every call of the file system waits from now on; returns once the file system says so.
    bool hold() const
    {
        writeFile(flag_, "");
        return XvfbDesktop::waitFor([this] { return readWhole(flag_ + ".state") == "held"; }, 5s);
    }
    bool release() const
    {
        std::filesystem::remove(flag_);
        return XvfbDesktop::waitFor([this] { return readWhole(flag_ + ".state") == "released"; }, 5s);
    }

private:
    std::string backing_;
    std::string mountPoint_;
    std::string flag_;
    pid_t pid_ = -1;
    bool mounted_ = false;
};

class StalledMountEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto missing = XvfbDesktop::missingProgram()) {
            GTEST_SKIP() << *missing << " is not installed";
        }
        const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0) {
            GTEST_SKIP() << "/dev/fuse cannot be opened (" << std::strerror(errno)
                         << "): no FUSE file system can be mounted here";
        }
        ::close(fuse);
        desktop_ = std::make_unique<XvfbDesktop>();
        ASSERT_TRUE(desktop_->isReady()) << desktop_->failure();
        probe_ = std::make_unique<ClipboardProbe>(desktop_->display());
    }

    void TearDown() override
    {
        // The application's own log tells what each step did; it is kept beside the screenshots.
        if (desktop_) {
            std::error_code ignored;
            std::filesystem::copy_file(appFolder() + "/logs/vexotresk.log", desktop_->artifacts() + "/vexotresk.log",
                                       std::filesystem::copy_options::overwrite_existing, ignored);
        }
    }

    std::string home() const { return desktop_->home(); }
    std::string appFolder() const { return desktop_->dataHome() + "/Vexora/VexoTresk"; }

    void writeSettings() const
    {
        writeFile(appFolder() + "/state.json",
                  R"({"settings":{"language":"en","defaultViewMode":"list","showInspectorByDefault":true},)"
                  R"("favorites":[],"workspaces":[],"shelfPaths":[],"recentFolderPaths":[],"customTemplates":[]})");
        writeFile(desktop_->configHome() + "/Vexora/VexoTresk.json",
                  R"({"com.vexora.preferredLanguage":"en"})"
                  "\n");
    }

    bool launched() const
    {
        return readWhole(appFolder() + "/logs/vexotresk.log").find("launched (") != std::string::npos;
    }

    std::string tileTitle() const
    {
        const QJsonDocument tile = QJsonDocument::fromJson(QByteArray::fromStdString(
            readWhole(desktop_->dataHome() + "/Vexora/SuiteTelemetry/LiveTiles/vexotresk.json")));
        return tile.object().value(QStringLiteral("titleEN")).toString().toStdString();
    }

    // `activate`: the window is also given the keys (the window manager may take a while to grant it while
    // a mount hangs, which is not the application's to answer for).
    std::optional<std::uint32_t> startStudio(const std::string& logName, bool activate = true)
    {
        app_ = desktop_->start(logName, {kStudioApp});
        std::optional<std::uint32_t> shown;
        XvfbDesktop::waitFor(
            [&] {
                const auto windows = desktop_->visibleWindowsNamed(kStudioTitle);
                if (windows.size() == 1 && launched()) {
                    shown = windows.front();
                    return true;
                }
                return false;
            },
            25s);
        if (shown && activate) {
            xdotool({"windowactivate", "--sync", std::to_string(*shown)});
        }
        return shown;
    }

    void xdotool(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto result = desktop_->run(argv, 10s);
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }
    void key(const std::string& keys) const { xdotool({"key", "--clearmodifiers", keys}); }
    void type(const std::string& text) const { xdotool({"type", "--delay", "15", text}); }

    // A click on the empty space below a pane's rows gives its list the keys and makes it the active pane (the
    // panes lie between the sidebar and the inspector, the first one from 16 % to 47 % of the frame's width, the
    // second from 47 % to 76 %). Two clicks at one place close together would be a double-click, which goes up
    // a level: a click waits until the last one is long enough ago.
    void clickPane(std::uint32_t window, int percentOfWidth)
    {
        const auto sinceLast = Clock::now() - lastClick_;
        if (sinceLast < kClickGap) {
            std::this_thread::sleep_for(kClickGap - sinceLast);
        }
        const auto frame = desktop_->geometry(window);
        const int x = frame.x + frame.width * percentOfWidth / 100;
        const int y = frame.y + frame.height * 3 / 4;
        xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        lastClick_ = Clock::now();
    }
    void focusFirstPane(std::uint32_t window) { clickPane(window, 31); }

    // Whether the first pane comes to show the folder `title`. The live tile names the active pane's folder
    // when a pane becomes the active one, so the second pane is made active first, then the first again.
    bool firstPaneShows(std::uint32_t window, const std::string& title)
    {
        const std::string wanted = "VexoTresk · " + title;
        return XvfbDesktop::waitFor([&] {
            clickPane(window, 62);
            focusFirstPane(window);
            return XvfbDesktop::waitFor([&] { return tileTitle() == wanted; }, 700ms);
        });
    }

    // The window answers at once, every time it is asked over a short while (what the step started keeps
    // running meanwhile).
    void expectAnswering(const std::string& step)
    {
        const auto until = Clock::now() + 300ms;
        do {
            const auto answer = probe_->ask();
            ASSERT_TRUE(answer.has_value()) << step << ": the window did not answer at all while the mount hung";
            EXPECT_LE(*answer, kAnswerLimit) << step << ": the window answered only after " << answer->count() << " ms";
        } while (Clock::now() < until);
        desktop_->screenshot(step);
    }

    std::unique_ptr<XvfbDesktop> desktop_;
    std::unique_ptr<ClipboardProbe> probe_;
    pid_t app_ = -1;
    Clock::time_point lastClick_{};
    static constexpr auto kClickGap = 800ms;
};

TEST_F(StalledMountEndToEnd, TheWindowAnswersWhileAMountHangsAndAQuitNeverWaitsForIt)
{
    writeSettings();
    const std::string backing = desktop_->root() + "/stall-backing";
    writeFile(backing + "/sub/inner.txt", "inner\n");
    writeFile(backing + "/zz-edit.txt", "original\n");
    std::filesystem::create_directories(home() + "/Alpha");
    // Last in the home folder's name order, so typing its start selects it.
    const std::string stalled = home() + "/zzStalled";
    StallMount mount(backing, stalled, desktop_->root() + "/stall-flag");
    ASSERT_TRUE(mount.mounted()) << "the test's FUSE file system did not mount at " << stalled;

    const auto window = startStudio("app-stalled");
    ASSERT_TRUE(window.has_value()) << "windows: " << desktop_->visibleWindowsNamed(kStudioTitle).size()
                                    << ", launched: " << launched() << ", "
                                    << desktop_->screenshot("no-window");
    ASSERT_TRUE(XvfbDesktop::waitFor([&] { return tileTitle() == "VexoTresk · home"; }));

    // The application takes the clipboard (the folder's path), which the probe asks for from now on.
    focusFirstPane(*window);
    type("zzst");
    key("ctrl+shift+c");
    ASSERT_TRUE(XvfbDesktop::waitFor([&] { return probe_->ask(500ms).has_value(); }))
        << "the application did not take the clipboard";
    // The first row (a plain folder) selected; the keys stay in the list (a second click on the empty space
    // would be a double-click, which goes up).
    key("Home");

    // 1. The stalled folder selected, with the inspector shown: its report and its hand-off suggestion
    // (a look for ".git" inside) wait on lanes.
    ASSERT_TRUE(mount.hold());
    type("zzst");
    expectAnswering("stalled-selected");

    // 2. Its right-click menu opens at once; what the desktop knows about it fills in later.
    key("Menu");
    expectAnswering("stalled-menu");
    key("Escape");

    // 3. Its path typed into the path editor: the check waits on a lane, the pane shows its loading state.
    key("ctrl+l");
    type(stalled + "/sub");
    key("Return");
    expectAnswering("stalled-path-typed");
    ASSERT_TRUE(mount.release());
    EXPECT_TRUE(firstPaneShows(*window, "sub"))
        << "the typed path opened once the mount answered; the tile says " << tileTitle();

    // 4. This PC lists the mount among the drives (its capacity is asked on a lane).
    ASSERT_TRUE(mount.hold());
    key("ctrl+l");
    type("This PC");
    key("Return");
    expectAnswering("this-pc");
    ASSERT_TRUE(mount.release());
    EXPECT_TRUE(firstPaneShows(*window, "This PC")) << tileTitle();

    // 5. A quick-edit save into the stalled folder: the spinner turns while the write waits.
    key("ctrl+l");
    type(stalled);
    key("Return");
    ASSERT_TRUE(firstPaneShows(*window, "zzStalled")) << tileTitle();
    type("zz-e");
    key("F4");
    std::optional<std::uint32_t> sheet;
    ASSERT_TRUE(XvfbDesktop::waitFor([&] {
        for (const std::uint32_t shown : desktop_->viewableWindowsOfProcess(app_)) {
            if (shown != *window && desktop_->geometry(shown).width >= 600) {
                sheet = shown;
                return true;
            }
        }
        return false;
    })) << "the quick edit sheet did not open";
    // The sheet takes the keys once it is the active window and has drawn itself.
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return desktop_->activeWindow() == sheet; }));
    EXPECT_TRUE(desktop_->waitForStillScreen(200ms));
    type("EDITED ");
    ASSERT_TRUE(mount.hold());
    key("ctrl+s");
    expectAnswering("quick-edit-saving");
    EXPECT_EQ(readWhole(backing + "/zz-edit.txt"), "original\n") << "nothing reaches the held mount";
    ASSERT_TRUE(mount.release());
    EXPECT_TRUE(XvfbDesktop::waitFor([&] { return readWhole(backing + "/zz-edit.txt") == "EDITED original\n"; }))
        << readWhole(backing + "/zz-edit.txt");
    desktop_->screenshot("quick-edit-saved");
    // The sheet's Close button (no key closes it), at its top right corner.
    const auto sheetFrame = desktop_->geometry(*sheet);
    xdotool({"mousemove", std::to_string(sheetFrame.x + sheetFrame.width - 46), std::to_string(sheetFrame.y + 33),
             "click", "1"});
    ASSERT_TRUE(XvfbDesktop::waitFor([&] { return !desktop_->isViewable(*sheet); })) << "the sheet stayed open";

    // 6. SIGTERM while a listing of the stalled folder hangs: the state is saved, the log flushed, and the
    // process is gone within 2 s, leaving no instance behind that a new start would wait for.
    ASSERT_TRUE(mount.hold());
    xdotool({"windowactivate", "--sync", std::to_string(*window)});
    key("ctrl+r");
    expectAnswering("listing-hangs");
    const auto asked = Clock::now();
    const std::optional<int> status = XvfbDesktop::stop(app_, 2s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status)) << "the process had to be killed after " << took.count() << " ms";
    EXPECT_LT(took, 2s);
    EXPECT_TRUE(std::filesystem::exists(appFolder() + "/state.json"));
    app_ = -1;

    // The mount still hangs; a new start becomes the instance and shows its window.
    const auto again = startStudio("app-stalled-again", false);
    EXPECT_TRUE(again.has_value()) << "a start right after the quit found no window";
    desktop_->screenshot("started-again");
    ASSERT_TRUE(mount.release());
    if (app_ > 0) {
        XvfbDesktop::stop(app_, 10s);
    }
}

} // namespace stalled_mount_e2e
