// System-wide hot keys on X11: a registered combination runs its action on the GUI thread whichever program
// has the focus. Without an X11 display (Wayland, offscreen) no combination can be had and registering
// gives no id.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "VexoKitUI/System/VexoHotkeyDescriptor.h"

// The X11 form of a descriptor: its key symbol and the core modifier mask; nothing for a key code without a
// symbol here or a modifier bit outside the four known ones.
struct VexoX11KeyCombination {
    std::uint32_t keysym = 0;
    std::uint16_t modifiers = 0;
    friend bool operator==(const VexoX11KeyCombination&, const VexoX11KeyCombination&) = default;
};
std::optional<VexoX11KeyCombination> vexoX11KeyCombination(const VexoHotkeyDescriptor& descriptor);

// One per process, used on the GUI thread. Ids start at 1, grow by one per attempt (a failed one included) and
// are never reused.
class VexoGlobalHotkeyManager : private QAbstractNativeEventFilter {
public:
    using Action = std::function<void()>;

    VexoGlobalHotkeyManager();
    // Removes the event filter and every grab this manager holds.
    ~VexoGlobalHotkeyManager() override;
    VexoGlobalHotkeyManager(const VexoGlobalHotkeyManager&) = delete;
    VexoGlobalHotkeyManager& operator=(const VexoGlobalHotkeyManager&) = delete;

    // The combination grabbed with and without CapsLock and NumLock; nothing (and nothing kept) when the key
    // cannot be translated, there is no X11 display, or this manager or another client holds the combination.
    std::optional<std::uint32_t> registerHotkey(const VexoHotkeyDescriptor& descriptor, Action action);
    void unregister(std::uint32_t id);
    void unregisterAll();

    std::uint32_t nextID() const { return nextID_; }
    bool isRegistered(std::uint32_t id) const { return registrations_.count(id) != 0; }
    // Whether grabs can be made here at all.
    bool hasDisplay() const;

private:
    struct Grab {
        std::uint8_t keycode;
        std::uint16_t modifiers;
    };
    struct Registration {
        std::vector<std::uint8_t> keycodes;
        std::uint16_t modifiers;
        std::vector<Grab> grabs;
        Action action;
        bool held = false;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void releaseGrabs(const Registration& registration) const;
    std::uint16_t lockMask() const;

    std::uint32_t nextID_ = 1;
    std::map<std::uint32_t, Registration> registrations_;
    // Queued dispatches go through this object, so none runs after the manager is gone.
    std::unique_ptr<QObject> dispatcher_;
    bool filterInstalled_ = false;
    // The modifier that carries NumLock, read at each registration.
    std::uint16_t numLock_ = 0;
    // The timestamp of each key's last release: a press at the very same time is the server's auto-repeat.
    std::map<std::uint8_t, std::uint32_t> lastRelease_;
};
