/*
 * Parses a vexotresk: URL into one command. parse wraps parseURL so that any exception becomes an
 * empty result. parseURL rejects control characters and a foreign scheme, splits off the fragment,
 * query and authority, and checks that every part decodes. It then picks the command from the
 * lower-cased host and reads its arguments from query items whose names are compared in lower
 * case. Any malformed part, unknown host or missing argument yields std::nullopt rather than a
 * partial command.
 */
#include "VexoTreskCore/Models/TreskURLCommand.h"

#include <algorithm>
#include <map>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/Platform/StandardPath.h"

namespace {

// Compared with the lower-cased scheme, so "VexoTresk:" is accepted as well.
constexpr std::string_view kScheme = "vexotresk";

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Enforces the generic URI scheme grammar: a letter first, then letters, digits, '+', '-' or '.'.
bool isValidScheme(std::string_view scheme)
{
    if (scheme.empty() || !isAlpha(scheme.front())) {
        return false;
    }
    for (const char c : scheme) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// A URL never carries control characters raw; one that does was not made by a URL writer.
bool hasControlCharacter(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Only ASCII control bytes are rejected. Bytes of 0x80 and above pass, so raw UTF-8 in a
        // URL is left to the later decoding steps.
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

// The host of "//[userinfo@]host[:port]"; nothing when the port is not a number.
std::optional<std::string_view> hostOfAuthority(std::string_view authority)
{
    // The last '@' marks the end of the user information, so "a@b@host" gives host "host".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::size_t hostEnd = 0;
    // A bracketed IP literal keeps its brackets in the returned host, and an unclosed '[' fails.
    if (!authority.empty() && authority.front() == '[') {
        hostEnd = authority.find(']');
        if (hostEnd == std::string_view::npos) {
            return std::nullopt;
        }
        ++hostEnd;
    } else {
        // find returns npos when there is no ':', and min turns that into the full length, so the
        // whole authority is the host.
        hostEnd = std::min(authority.find(':'), authority.size());
    }
    std::string_view rest = authority.substr(hostEnd);
    // After the host only ":" followed by digits may follow. "host:" with an empty port passes,
    // while "host:80x" or "[::1]x" fails.
    if (!rest.empty()) {
        if (rest.front() != ':') {
            return std::nullopt;
        }
        for (const char c : rest.substr(1)) {
            if (!isDigit(c)) {
                return std::nullopt;
            }
        }
    }
    return authority.substr(0, hostEnd);
}

// A decoded name or value; nothing for a malformed escape or one that stands for a NUL byte, which no
// path or name can hold.
std::optional<std::string> decoded(std::string_view text)
{
    auto value = vexo::percent::decode(text);
    // A %00 escape would put a NUL byte into a name or path, so it is refused here like a
    // malformed escape.
    if (!value || value->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return value;
}

// The items that have a value, by lower-cased name; nothing when the query cannot be read or repeats a
// name, as then no single value can be trusted to be the one the sender meant.
std::optional<std::map<std::string, std::string>> queryItems(std::string_view query)
{
    std::map<std::string, std::string> items;
    while (true) {
        const auto ampersand = query.find('&');
        const std::string_view item = query.substr(0, ampersand);
        // An item without '=' is only checked for valid escapes and then dropped, so
        // "flag&path=/tmp" yields just the path.
        if (const auto equals = item.find('='); equals != std::string_view::npos) {
            auto name = decoded(item.substr(0, equals));
            auto value = decoded(item.substr(equals + 1));
            if (!name || !value) {
                return std::nullopt;
            }
            // Names are lower-cased before insertion, so "Path=/a&path=/b" counts as a repeat and
            // fails the whole query.
            if (!items.emplace(vexo::pathtext::asciiLowercased(*name), std::move(*value)).second) {
                return std::nullopt;
            }
        } else if (!decoded(item)) {
            return std::nullopt;
        }
        if (ampersand == std::string_view::npos) {
            return items;
        }
        query.remove_prefix(ampersand + 1);
    }
}

std::optional<std::string> resolveURL(const std::map<std::string, std::string>& items, const std::string& name)
{
    const auto it = items.find(name);
    // An empty value is treated as missing, so "path=" cannot name a target.
    if (it == items.end() || it->second.empty()) {
        return std::nullopt;
    }
    // Expands a leading tilde and standardises the path, so "~/x" becomes a path under the home
    // folder.
    return vexo::standardpath::standardizedExpandingTilde(it->second);
}

std::optional<TreskURLCommand> parseURL(std::string_view url)
{
    if (hasControlCharacter(url)) {
        return std::nullopt;
    }
    const auto colon = url.find(':');
    // Only the first ':' ends the scheme, so a colon later in the path or query does not affect
    // this check.
    if (colon == std::string_view::npos || !isValidScheme(url.substr(0, colon))
        || vexo::pathtext::asciiLowercased(url.substr(0, colon)) != kScheme) {
        return std::nullopt;
    }
    std::string_view rest = url.substr(colon + 1);
    // The fragment is cut before the query is looked for, so a '?' after '#' belongs to the
    // ignored fragment.
    const auto hash = rest.find('#');
    if (hash != std::string_view::npos) {
        // The fragment is not read, but a malformed escape in it still marks a malformed URL.
        if (!decoded(rest.substr(hash + 1))) {
            return std::nullopt;
        }
        rest = rest.substr(0, hash);
    }
    std::string_view query;
    const auto question = rest.find('?');
    if (question != std::string_view::npos) {
        query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }

    std::string host;
    std::string_view path = rest;
    if (rest.starts_with("//")) {
        const std::string_view afterSlashes = rest.substr(2);
        const auto slash = afterSlashes.find('/');
        // With no '/' after the authority, substr(0, npos) takes the rest of the text as the
        // authority.
        const auto hostText = hostOfAuthority(afterSlashes.substr(0, slash));
        if (!hostText) {
            return std::nullopt;
        }
        auto decodedHost = decoded(*hostText);
        if (!decodedHost) {
            return std::nullopt;
        }
        host = vexo::pathtext::asciiLowercased(*decodedHost);
        // The path keeps its leading slash and is empty when the authority ends the URL.
        path = slash == std::string_view::npos ? std::string_view() : afterSlashes.substr(slash);
    }
    // The path is never used as an argument, but a malformed escape in it still rejects the URL.
    if (!decoded(path)) {
        return std::nullopt;
    }
    const auto items = queryItems(query);
    if (!items) {
        return std::nullopt;
    }

    // An empty host means no authority or an empty one, as in "vexotresk:?path=/tmp", and is read
    // as open.
    if (host == "open" || host.empty()) {
        if (auto target = resolveURL(*items, "path")) {
            return TreskURLCommand::open(std::move(*target));
        }
        return std::nullopt;
    }
    if (host == "reveal") {
        if (auto target = resolveURL(*items, "path")) {
            return TreskURLCommand::reveal(std::move(*target));
        }
        return std::nullopt;
    }
    // Both sides are required, and left is checked first, so a URL missing both fails on left.
    if (host == "dual" || host == "diff") {
        auto left = resolveURL(*items, "left");
        if (!left) {
            return std::nullopt;
        }
        auto right = resolveURL(*items, "right");
        if (!right) {
            return std::nullopt;
        }
        return host == "dual" ? TreskURLCommand::dual(std::move(*left), std::move(*right))
                              : TreskURLCommand::diff(std::move(*left), std::move(*right));
    }
    if (host == "rename") {
        if (auto target = resolveURL(*items, "path")) {
            return TreskURLCommand::batchRename(std::move(*target));
        }
        return std::nullopt;
    }
    if (host == "smart") {
        const auto it = items->find("kind");
        if (it == items->end()) {
            return std::nullopt;
        }
        // The kind value is matched exactly, without lower-casing. An unknown kind falls through
        // to the final std::nullopt.
        if (const auto kind = fromRawValue<SmartGroupKind>(it->second)) {
            return TreskURLCommand::smartGroup(*kind);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<TreskURLCommand> TreskURLCommand::parse(std::string_view url)
{
    // Keeps every failure inside parsing from reaching the caller, who only sees an empty result.
    try {
        return parseURL(url);
    } catch (const std::exception&) {
        return std::nullopt; // only allocation can fail here; a URL from outside must never end the program
    }
}
