// Where the studio window goes: its first frame, clamped to the screen and centred, and the frame kept in
// the application's defaults, put back only onto a screen that is still there.
#pragma once

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace vexo {
class DefaultsStore;
}

namespace vexo::app::TreskStudioWindowFrame {

// The defaults key the frame is kept under.
inline constexpr char kDefaultsKey[] = "com.vexora.vexotresk.studioWindow";

struct SavedFrame {
    QRect frame;
    // The name of the screen the frame was on.
    QString screen;

    friend bool operator==(const SavedFrame&, const SavedFrame&) = default;
};

struct ScreenArea {
    QString name;
    // The screen's area without panels.
    QRect available;
};

// None when nothing is kept, or what is kept is not a frame of a positive size.
std::optional<SavedFrame> load(const vexo::DefaultsStore& defaults);
bool save(vexo::DefaultsStore& defaults, const SavedFrame& saved);

// `wanted`, no larger than the area (but never below `minimum`), centred on it.
QRect initialFrame(QSize wanted, QSize minimum, const QRect& available);

// The saved frame on its own screen, moved and shrunk to fit the area it has there now. When that screen is
// gone, or only the size can be restored (Wayland places windows itself), the saved size centred on
// `fallback`, the primary screen's area.
QRect restoredFrame(const SavedFrame& saved, QSize minimum, const std::vector<ScreenArea>& screens,
                    const QRect& fallback, bool sizeOnly);

} // namespace vexo::app::TreskStudioWindowFrame
