// An application's version as read from its bundle, and the forms in which the suite shows it.
#pragma once

#include <optional>
#include <string>

#include "VexoKit/Platform/Bundle.h"
#include "VexoKit/Utilities/VexoSemVer.h"

struct VexoAppVersion {
    std::string shortVersion;
    std::string buildNumber;

    // "CFBundleShortVersionString" and "CFBundleVersion", trimmed; a missing, non-text or blank value
    // gives the fallback unchanged.
    static VexoAppVersion current(const vexo::Bundle& bundle = vexo::Bundle::main(),
                                  const std::string& fallbackVersion = "1.0.0",
                                  const std::string& fallbackBuild = "100");

    std::string tag() const { return "v" + shortVersion; }
    std::string detailedDisplay() const { return "v" + shortVersion + " (" + buildNumber + ")"; }
    std::optional<VexoSemVer> semVer() const { return VexoSemVer::parsing(shortVersion); }

    friend bool operator==(const VexoAppVersion&, const VexoAppVersion&) = default;
};
