// What an application bundle offers: typed information values and a resources folder.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace vexo {

struct Bundle {
    // Information values keep their type, so a reader can refuse one that is not text.
    using InfoValue = std::variant<std::string, double, bool>;

    std::map<std::string, InfoValue> info;
    std::optional<std::string> resourceDirectory;

    const InfoValue* objectForInfoDictionaryKey(const std::string& key) const
    {
        auto it = info.find(key);
        return it == info.end() ? nullptr : &it->second;
    }

    // The running program: version, build and name compiled in, resources per BuildInfo.
    static const Bundle& main();
};

} // namespace vexo
