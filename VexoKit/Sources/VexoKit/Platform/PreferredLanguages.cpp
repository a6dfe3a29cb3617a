/*
 * Collects the session's preferred language tags from the locale variables. Each locale name
 * becomes a tag through languageTagFromLocaleName, and empty or repeated tags are dropped while
 * first-seen order is kept.
 */
#include "VexoKit/Platform/PreferredLanguages.h"

#include <algorithm>
#include <cstdlib>

namespace vexo::locale {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

} // namespace

std::string languageTagFromLocaleName(const std::string& name)
{
    // Cuts at the first '.' or '@', so codeset and modifier go: "sr_RS@latin" gives "sr_RS" before
    // the underscore is replaced.
    std::string tag = name.substr(0, name.find_first_of(".@"));
    if (tag.empty() || tag == "C" || tag == "POSIX") {
        return {};
    }
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

std::vector<std::string> preferredLanguages()
{
    std::vector<std::string> tags;
    const auto add = [&tags](const std::string& name) {
        std::string tag = languageTagFromLocaleName(name);
        // Keeps only the first occurrence: a LANGUAGE entry "de_DE" and LANG "de_DE.UTF-8" both
        // give "de-DE", which is listed once.
        if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) {
            tags.push_back(std::move(tag));
        }
    };

    const std::string list = environment("LANGUAGE");
    // The loop also runs when start equals the size, so an empty LANGUAGE or a trailing colon
    // yields an empty piece, which add drops.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t colon = std::min(list.find(':', start), list.size());
        add(list.substr(start, colon - start));
        start = colon + 1;
    }
    // POSIX precedence: the first non-empty of these is the locale in force; the others do not apply.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const std::string value = environment(variable); !value.empty()) {
            add(value);
            break;
        }
    }
    return tags;
}

} // namespace vexo::locale
