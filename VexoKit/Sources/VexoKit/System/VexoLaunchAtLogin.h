// The launch-at-login switch: an XDG autostart entry, $XDG_CONFIG_HOME/autostart/<identifier>.desktop.
#pragma once

#include <string>
#include <vector>

// What the autostart entry starts.
struct VexoLaunchAtLoginItem {
    // The entry's file name without ".desktop": letters, digits, ".", "-" and "_", not starting with ".".
    std::string identifier;
    // The entry's Name.
    std::string name;
    // An absolute program path followed by its arguments, each UTF-8.
    std::vector<std::string> command;

    // The running program, under the bundle's name ("VexoTresk" → identifier "vexotresk").
    static VexoLaunchAtLoginItem mainApplication();
};

namespace VexoLaunchAtLogin {

std::string autostartFilePath(const std::string& identifier);

// True when the entry exists and is not switched off (Hidden=true or X-GNOME-Autostart-enabled=false).
bool isEnabled();
bool isEnabled(const std::string& identifier);

// Writes the entry atomically (true) or removes it (false). Returns whether the switch is now in the
// asked state; an item that cannot be written faithfully (relative program, bad identifier, text that
// is not UTF-8) gives false and leaves the disk as it was.
bool setEnabled(bool enabled);
bool setEnabled(bool enabled, const VexoLaunchAtLoginItem& item);

// The Exec value for a command, quoted and escaped per the Desktop Entry rules; empty when the
// command cannot be written (see setEnabled).
std::string execValue(const std::vector<std::string>& command);

} // namespace VexoLaunchAtLogin
