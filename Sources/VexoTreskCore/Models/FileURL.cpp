#include "VexoTreskCore/Models/FileURL.h"

#include "VexoKit/Platform/PercentCodec.h"

namespace FileURL {

namespace {

// The path characters that a URL carries unescaped besides the unreserved ones.
constexpr std::string_view kPathAllowed = "!$&'()*+,;=:@/";

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string path(std::string_view url)
{
    while (url.size() > 1 && url.back() == '/') {
        url.remove_suffix(1);
    }
    return std::string(url);
}

std::string lastPathComponent(std::string_view url)
{
    const std::string trimmed = path(url);
    const auto slash = trimmed.rfind('/');
    const std::string last = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    return last.empty() ? std::string("/") : last;
}

std::string deletingLastPathComponent(std::string_view url)
{
    const std::string trimmed = path(url);
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return path(std::string_view(trimmed).substr(0, slash + 1));
}

std::string toString(std::string_view url)
{
    // A path that starts at the root gets the empty host; a relative one (never made by the engines) is
    // written without a host so that reading it back cannot mistake its first component for one.
    const std::string escaped = vexo::percent::encode(url, kPathAllowed);
    return (!url.empty() && url.front() == '/' ? "file://" : "file:") + escaped;
}

std::optional<std::string> fromString(std::string_view text)
{
    constexpr std::string_view scheme = "file:";
    if (text.size() < scheme.size() || !equalsIgnoringAsciiCase(text.substr(0, scheme.size()), scheme)) {
        return std::nullopt;
    }
    std::string_view rest = text.substr(scheme.size());
    if (const auto end = rest.find_first_of("?#"); end != std::string_view::npos) {
        rest = rest.substr(0, end);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !equalsIgnoringAsciiCase(host, "localhost")) {
            return std::nullopt;
        }
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    return vexo::percent::decode(rest);
}

} // namespace FileURL
