// Watches an X screen until its picture settles: grabs the root window every 10 ms and prints the time, in
// milliseconds since --since (CLOCK_REALTIME nanoseconds, default: the tool's start), of the last change
// after which the picture stayed the same for --quiet ms (default 500). Used by the file manager comparison
// to tell when a window has settled on its listing. Exits 1 when --timeout seconds (default 60) pass first.
// --first-change prints instead the CLOCK_REALTIME nanoseconds of the first change after its first grab
// (touching --ready FILE once that grab is taken, so a key can be sent after it), which tells when a key
// first showed; --save FILE writes the screen once as a binary PPM.
//
//   vexo-window-settle [--since NS] [--quiet MS] [--interval MS] [--timeout S]
//   vexo-window-settle --first-change [--ready FILE] [--interval MS] [--timeout S]
//   vexo-window-settle --save FILE
#include <xcb/xcb.h>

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

} // namespace

int main(int argc, char** argv)
{
    std::int64_t since = realtimeNanoseconds();
    long quietMilliseconds = 500;
    long intervalMilliseconds = 10;
    long timeoutSeconds = 60;
    bool firstChange = false;
    std::string readyFile;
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
        if (option == "--ready") {
            readyFile = argv[i + 1];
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
        std::uint64_t baseline = 0;
        bool haveBaseline = false;
        const std::int64_t until = realtimeNanoseconds() + static_cast<std::int64_t>(timeoutSeconds) * 1'000'000'000;
        while (realtimeNanoseconds() < until) {
            xcb_get_image_reply_t* image = grab();
            const std::int64_t now = realtimeNanoseconds();
            if (image) {
                const std::uint64_t hash = pictureHash(xcb_get_image_data(image), xcb_get_image_data_length(image));
                std::free(image);
                if (!haveBaseline) {
                    baseline = hash;
                    haveBaseline = true;
                    if (!readyFile.empty()) {
                        std::ofstream(readyFile) << now << '\n';
                    }
                } else if (hash != baseline) {
                    std::printf("%lld\n", static_cast<long long>(now));
                    xcb_disconnect(connection);
                    return 0;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMilliseconds));
        }
        xcb_disconnect(connection);
        return 1;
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
