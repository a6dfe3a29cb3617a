/*
 * Turns a launch's command-line arguments into document URLs and converts file URLs back to local
 * paths. documentURLs skips options, and the value of each listed toolkit option, until "--". It
 * passes text that has a scheme through as given. Other text is made absolute against the working
 * folder, standardized and written by fileURL. localPath is the reverse and accepts only "file:"
 * URLs with an empty host or "localhost".
 */
#include "VexoTreskApp/App/LaunchArguments.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/Platform/StandardPath.h"

namespace vexo::app::LaunchArguments {

namespace {

// The toolkit's options that take the next argument as their value.
constexpr std::array<std::string_view, 13> kOptionsWithValue = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
    "-qwindowtitle", "-display", "-geometry", "-style", "-stylesheet", "-session", "-title",
};

// Plain ASCII ranges, so the result does not depend on the locale.
bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

// "file:/x" is true at the colon, "2x:" is false on its first character, and "notes.txt" is false
// for lack of a colon.
bool hasScheme(const std::string& text)
{
    if (text.empty() || !isAsciiAlpha(text[0])) {
        return false;
    }
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') {
            return true;
        }
        if (!isAsciiAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return false;
}

std::string fileURL(const std::string& absolutePath) { return "file://" + vexo::percent::encode(absolutePath, "/"); }

std::optional<std::string> localPath(const std::string& url)
{
    // The scheme is compared without case, so "FILE:/x" is accepted.
    if (url.size() < 5 || vexo::pathtext::asciiLowercased(std::string_view(url).substr(0, 5)) != "file:") {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(url).substr(5);
    // Without "//", as in "file:/tmp/x", the text after the colon is already the path.
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string host = vexo::pathtext::asciiLowercased(rest.substr(0, slash));
        if (!host.empty() && host != "localhost") {
            return std::nullopt;
        }
        // The slash is kept, so rest now starts with the path.
        rest.remove_prefix(slash);
    }
    // A query or fragment is no part of a file's name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    // A relative form such as "file:tmp/x" is refused.
    if (rest.empty() || rest[0] != '/') {
        return std::nullopt;
    }
    std::optional<std::string> path = vexo::percent::decode(rest);
    // A "%00" would decode to a NUL, which no file name can hold.
    if (!path || path->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return path;
}

std::vector<std::string> documentURLs(const std::vector<std::string>& arguments, const std::string& workingFolder)
{
    std::vector<std::string> urls;
    bool optionsEnded = false;
    // An index loop, so an option's value can be stepped over with ++i.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Skipping empty text also guards the argument[0] reads below.
        if (argument.empty()) {
            continue;
        }
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--style=Fusion" carries its value and is skipped alone; "-platform xcb" skips both
        // words. A bare "-" counts as an option too.
        if (!optionsEnded && argument[0] == '-') {
            if (std::find(kOptionsWithValue.begin(), kOptionsWithValue.end(), argument) != kOptionsWithValue.end()) {
                // When such an option is last, the increment simply ends the loop.
                ++i;
            }
            continue;
        }
        // A relative name such as "a:b.txt" counts as a URL here and is passed on unchanged.
        if (argument[0] != '/' && hasScheme(argument)) {
            urls.push_back(argument);
            continue;
        }
        const std::string absolute = argument[0] == '/' ? argument : workingFolder + "/" + argument;
        urls.push_back(fileURL(vexo::standardpath::standardized(absolute)));
    }
    return urls;
}

} // namespace vexo::app::LaunchArguments
