/*
 * Reads an application's short version and build number from its bundle's info dictionary, using
 * the given fallbacks where needed.
 */
#include "VexoKit/Utilities/VexoAppVersion.h"

#include "VexoKit/Platform/Utf8.h"

namespace {

std::string infoText(const vexo::Bundle& bundle, const std::string& key, const std::string& fallback)
{
    // A missing key, or a value that is not a string, gives the fallback; so does text that is
    // empty after trimming.
    const auto* value = bundle.objectForInfoDictionaryKey(key);
    if (value == nullptr || !std::holds_alternative<std::string>(*value)) {
        return fallback;
    }
    std::string text = vexo::utf8::trimmed(std::get<std::string>(*value));
    return text.empty() ? fallback : text;
}

} // namespace

VexoAppVersion VexoAppVersion::current(const vexo::Bundle& bundle, const std::string& fallbackVersion,
                                       const std::string& fallbackBuild)
{
    return VexoAppVersion{infoText(bundle, "CFBundleShortVersionString", fallbackVersion),
                          infoText(bundle, "CFBundleVersion", fallbackBuild)};
}
