// Watches an X screen until its picture settles: grabs the root window every 10 ms and prints the time, in
// milliseconds since --since (CLOCK_REALTIME nanoseconds, default: the tool's start), of the last change
// after which the picture stayed the same for --quiet ms (default 500). Used by the file manager comparison
// to tell when a window has settled on its listing. Exits 1 when --timeout seconds (default 60) pass first.
// --first-change waits until two grabs in a row agree, then sends the keys itself through XTEST (--key: one
// combination such as "Next" or "ctrl+a"; --type: a text, one key every --delay ms) and prints the
// milliseconds from the first key's press to the first grab that differs, which tells when the key first
// showed and proves it arrived. Sending from here leaves a helper program's start-up out of the figure, and
// the grab reads one bit plane, a thirty-second of the whole picture, so it can look every two milliseconds
// and hold up the screen's server, which the watched program waits on too, as little as it can.
// --save FILE writes the screen once as a binary PPM.
//
//   vexo-window-settle [--since NS] [--quiet MS] [--interval MS] [--timeout S]
//   vexo-window-settle --first-change (--key COMBO | --type TEXT [--delay MS]) [--interval MS] [--timeout S]
//   vexo-window-settle --save FILE
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ctime>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::int64_t realtimeNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// FNV-1a over the picture's bytes.
std::uint64_t pictureHash(const std::uint8_t* data, int length)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < length; ++i) {
        hash = (hash ^ data[i]) * 1099511628211ull;
    }
    return hash;
}


// The keysym a key name or a typed character stands for (the few the comparison sends), or 0.
xcb_keysym_t keysymOf(std::string_view name)
{
    static constexpr std::pair<std::string_view, xcb_keysym_t> kNamed[] = {
        {"Next", 0xff56}, {"Prior", 0xff55}, {"Down", 0xff54}, {"Up", 0xff52}, {"Home", 0xff50},
        {"End", 0xff57},  {"Escape", 0xff1b}, {"Return", 0xff0d}, {"ctrl", 0xffe3}, {"shift", 0xffe1},
    };
    for (const auto& [named, keysym] : kNamed) {
        if (name == named) {
            return keysym;
        }
    }
    // Printable ASCII is its own keysym.
    if (name.size() == 1 && name[0] > 0x20 && name[0] < 0x7f) {
        return static_cast<xcb_keysym_t>(name[0]);
    }
    return 0;
}

struct KeyStep {
    std::vector<xcb_keycode_t> chord; // pressed in order, released in reverse
    std::int64_t atNanoseconds = 0;   // after the first key
};


// The keys of a combination ("ctrl+a") or of a text, one step per character, as key codes of the current map.
std::vector<KeyStep> keySteps(xcb_connection_t* connection, const std::string& combination, const std::string& text,
                              long delayMilliseconds)
{
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    const auto codeOf = [&](std::string_view name) -> xcb_keycode_t {
        const xcb_keysym_t keysym = keysymOf(name);
        if (keysym == 0) {
            return 0;
        }
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    };
    std::vector<KeyStep> steps;
    if (!combination.empty()) {
        KeyStep step;
        std::string_view rest = combination;
        while (!rest.empty()) {
            const std::size_t plus = rest.find('+', 1);
            step.chord.push_back(codeOf(rest.substr(0, plus)));
            rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus + 1);
        }
        steps.push_back(std::move(step));
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        steps.push_back(KeyStep{{codeOf(std::string_view(&text[i], 1))},
                                static_cast<std::int64_t>(i) * delayMilliseconds * 1'000'000});
    }
    xcb_key_symbols_free(symbols);
    for (const KeyStep& step : steps) {
        for (const xcb_keycode_t code : step.chord) {
            if (code == 0) {
                return {};
            }
        }
    }
    return steps;
}

int watchFirstChange(xcb_connection_t* connection, const xcb_screen_t& screen, const std::string& combination,
                     const std::string& text, long delayMilliseconds, long intervalMilliseconds, long timeoutSeconds)
{
    const std::vector<KeyStep> steps = keySteps(connection, combination, text, delayMilliseconds);
    if (steps.empty()) {
        std::fprintf(stderr, "vexo-window-settle: no key to send, or one the keyboard map lacks\n");
        return 2;
    }
    // One bit plane, the lowest of blue: any repaint that changes what shows flips it somewhere. The screen's
    // server serves the watched program too, and each grab holds it up: a plane per colour made it three
    // times as long, and a program that asks the server on its way to a paint waited for every grab.
    const std::uint32_t lowBits = 0x000001u;
    const auto grab = [&]() -> std::uint64_t {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_XY_PIXMAP, screen.root, 0, 0, screen.width_in_pixels,
                          screen.height_in_pixels, lowBits),
            nullptr);
        if (!image) {
            return 0;
        }
        const std::uint64_t hash = pictureHash(xcb_get_image_data(image), xcb_get_image_data_length(image));
        std::free(image);
        return hash;
    };
    const auto pause = std::chrono::milliseconds(intervalMilliseconds);
    const std::int64_t until = realtimeNanoseconds() + static_cast<std::int64_t>(timeoutSeconds) * 1'000'000'000;
    // A picture that still changes (a cursor, a loading row) says nothing about a key: wait until it rests.
    std::uint64_t baseline = grab();
    for (std::uint64_t next = grab(); next != baseline; next = grab()) {
        if (realtimeNanoseconds() >= until) {
            return 1;
        }
        baseline = next;
        std::this_thread::sleep_for(pause);
    }
    const auto send = [&](const KeyStep& step) {
        for (const xcb_keycode_t code : step.chord) {
            xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        for (auto code = step.chord.rbegin(); code != step.chord.rend(); ++code) {
            xcb_test_fake_input(connection, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(connection);
    };
    const std::int64_t sent = realtimeNanoseconds();
    send(steps.front());
    std::size_t nextStep = 1;
    bool changed = false;
    while (!changed && realtimeNanoseconds() < until) {
        while (nextStep < steps.size() && realtimeNanoseconds() - sent >= steps[nextStep].atNanoseconds) {
            send(steps[nextStep++]);
        }
        if (grab() != baseline) {
            changed = true;
            std::printf("%.1f\n", static_cast<double>(realtimeNanoseconds() - sent) / 1e6);
        } else {
            std::this_thread::sleep_for(pause);
        }
    }
    // The rest of a text goes out even when its first letter already showed.
    for (; nextStep < steps.size(); ++nextStep) {
        const std::int64_t wait = sent + steps[nextStep].atNanoseconds - realtimeNanoseconds();
        if (wait > 0) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
        }
        send(steps[nextStep]);
    }
    xcb_disconnect(connection);
    return changed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::int64_t since = realtimeNanoseconds();
    long quietMilliseconds = 500;
    long intervalMilliseconds = 10;
    long timeoutSeconds = 60;
    bool firstChange = false;
    std::string keyCombination;
    std::string typedText;
    long delayMilliseconds = 30;
    std::string saveFile;
    for (int i = 1; i < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--first-change") {
            firstChange = true;
            --i;
            continue;
        }
        if (i + 1 >= argc) {
            break;
        }
        if (option == "--key") {
            keyCombination = argv[i + 1];
            continue;
        }
        if (option == "--type") {
            typedText = argv[i + 1];
            continue;
        }
        if (option == "--save") {
            saveFile = argv[i + 1];
            continue;
        }
        const long long value = std::atoll(argv[i + 1]);
        if (option == "--since") {
            since = value;
        } else if (option == "--quiet") {
            quietMilliseconds = static_cast<long>(value);
        } else if (option == "--interval") {
            intervalMilliseconds = static_cast<long>(value);
        } else if (option == "--timeout") {
            timeoutSeconds = static_cast<long>(value);
        } else if (option == "--delay") {
            delayMilliseconds = static_cast<long>(value);
        }
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "vexo-window-settle: no X display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_screen_t* screen = screens.data;
    const auto grab = [&] {
        return xcb_get_image_reply(connection,
                                   xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                                 screen->width_in_pixels, screen->height_in_pixels, ~0u),
                                   nullptr);
    };
    if (!saveFile.empty()) {
        xcb_get_image_reply_t* image = grab();
        if (!image || xcb_get_image_data_length(image) < screen->width_in_pixels * screen->height_in_pixels * 4) {
            std::fprintf(stderr, "vexo-window-settle: no picture of the screen\n");
            return 1;
        }
        // 32-bit pixels, blue first.
        const std::uint8_t* data = xcb_get_image_data(image);
        std::ofstream out(saveFile, std::ios::binary);
        out << "P6\n" << screen->width_in_pixels << ' ' << screen->height_in_pixels << "\n255\n";
        for (int pixel = 0; pixel < screen->width_in_pixels * screen->height_in_pixels; ++pixel) {
            const char rgb[3] = {static_cast<char>(data[pixel * 4 + 2]), static_cast<char>(data[pixel * 4 + 1]),
                                 static_cast<char>(data[pixel * 4])};
            out.write(rgb, 3);
        }
        std::free(image);
        xcb_disconnect(connection);
        return out ? 0 : 1;
    }
    if (firstChange) {
        return watchFirstChange(connection, *screen, keyCombination, typedText, delayMilliseconds,
                                intervalMilliseconds, timeoutSeconds);
    }
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    bool haveFirst = false;
    std::int64_t changedAt = since;
    bool changedOnce = false;
    const std::int64_t deadline = realtimeNanoseconds() + static_cast<std::int64_t>(timeoutSeconds) * 1'000'000'000;
    while (realtimeNanoseconds() < deadline) {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, ~0u),
            nullptr);
        const std::int64_t now = realtimeNanoseconds();
        if (image) {
            const std::uint64_t hash = pictureHash(xcb_get_image_data(image), xcb_get_image_data_length(image));
            std::free(image);
            if (!haveFirst) {
                first = last = hash;
                haveFirst = true;
            } else if (hash != last) {
                last = hash;
                changedAt = now;
                changedOnce = true;
            }
        }
        // Settled: something was drawn since the start and nothing changed for the quiet time.
        if (changedOnce && last != first && now - changedAt >= quietMilliseconds * 1'000'000) {
            std::printf("%lld\n", static_cast<long long>((changedAt - since) / 1'000'000));
            xcb_disconnect(connection);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMilliseconds));
    }
    xcb_disconnect(connection);
    return 1;
}
