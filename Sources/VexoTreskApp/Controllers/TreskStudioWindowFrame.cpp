/*
 * Computes and stores the studio window's frame. load reads a JSON object under kDefaultsKey and
 * accepts it only with integer x, y, width and height and a positive size; save writes the same
 * keys plus the screen name. initialFrame and restoredFrame share fitted and centredOn, and an
 * empty available area turns off clamping and centring in both.
 */
#include "VexoTreskApp/Controllers/TreskStudioWindowFrame.h"

#include <algorithm>

#include "VexoKit/Platform/DefaultsStore.h"

namespace vexo::app::TreskStudioWindowFrame {

namespace {

// The size is shrunk to the area first and grown to the minimum last, so the minimum wins:
// 1420×860 on a 1280×800 area with minimum 1300×600 gives 1300×800.
QSize fitted(QSize size, QSize minimum, const QRect& available)
{
    if (available.isEmpty()) {
        return size.expandedTo(minimum);
    }
    return size.boundedTo(available.size()).expandedTo(minimum);
}

QRect centredOn(QSize size, const QRect& available)
{
    // With an empty area the frame stays at the origin.
    QRect frame(QPoint(0, 0), size);
    if (!available.isEmpty()) {
        frame.moveCenter(available.center());
    }
    return frame;
}

} // namespace

std::optional<SavedFrame> load(const vexo::DefaultsStore& defaults)
{
    const std::optional<json::Value> value = defaults.value(kDefaultsKey);
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    const auto integer = [&value](const char* key) -> std::optional<int> {
        const auto found = value->find(key);
        if (found == value->end() || !found->is_number_integer()) {
            return std::nullopt;
        }
        // The stored value is clamped to ±1,000,000 before narrowing to int, so a huge number
        // cannot overflow the cast; a non-integer such as 12.5 reads as missing.
        return static_cast<int>(std::clamp<std::int64_t>(found->get<std::int64_t>(), -1'000'000, 1'000'000));
    };
    const auto x = integer("x");
    const auto y = integer("y");
    const auto width = integer("width");
    const auto height = integer("height");
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) {
        return std::nullopt;
    }
    SavedFrame saved{QRect(*x, *y, *width, *height), QString()};
    const auto screen = value->find("screen");
    // A missing or non-string screen leaves the name empty, which restoredFrame treats as an
    // unknown screen.
    if (screen != value->end() && screen->is_string()) {
        saved.screen = QString::fromStdString(screen->get<std::string>());
    }
    return saved;
}

bool save(vexo::DefaultsStore& defaults, const SavedFrame& saved)
{
    json::Value value = json::Value::object();
    value["x"] = saved.frame.x();
    value["y"] = saved.frame.y();
    value["width"] = saved.frame.width();
    value["height"] = saved.frame.height();
    value["screen"] = saved.screen.toStdString();
    return defaults.set(kDefaultsKey, std::move(value));
}

QRect initialFrame(QSize wanted, QSize minimum, const QRect& available)
{
    return centredOn(fitted(wanted, minimum, available), available);
}

QRect restoredFrame(const SavedFrame& saved, QSize minimum, const std::vector<ScreenArea>& screens,
                    const QRect& fallback, bool sizeOnly)
{
    const auto screen = std::find_if(screens.begin(), screens.end(),
                                     [&saved](const ScreenArea& area) { return area.name == saved.screen; });
    // An empty saved name is refused before matching, so it never pairs with a screen whose name
    // is also empty.
    if (sizeOnly || saved.screen.isEmpty() || screen == screens.end()) {
        return centredOn(fitted(saved.frame.size(), minimum, fallback), fallback);
    }
    const QRect& available = screen->available;
    QRect frame(saved.frame.topLeft(), fitted(saved.frame.size(), minimum, available));
    if (!available.isEmpty()) {
        // Kept whole on the screen where it fits, its top-left corner on it where it does not.
        frame.moveLeft(std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width())));
        frame.moveTop(std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height())));
    }
    return frame;
}

} // namespace vexo::app::TreskStudioWindowFrame
