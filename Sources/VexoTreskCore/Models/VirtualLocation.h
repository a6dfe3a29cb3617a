// The place a tab shows: the "This PC" overview, a local folder, a folder inside an archive or a smart
// group; with its titles and its JSON form. URLs are paths kept as bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "VexoKit/Platform/Json.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"

class VirtualLocation {
public:
    struct ThisPC {
        friend bool operator==(const ThisPC&, const ThisPC&) = default;
    };
    struct Local {
        std::string url;
        friend bool operator==(const Local&, const Local&) = default;
    };
    struct Archive {
        std::string archiveURL;
        std::string innerPath; // relative to the archive's root; empty for the root itself
        friend bool operator==(const Archive&, const Archive&) = default;
    };
    struct SmartGroup {
        SmartGroupKind kind;
        friend bool operator==(const SmartGroup&, const SmartGroup&) = default;
    };
    // The order of the alternatives is part of the hash.
    using Value = std::variant<ThisPC, Local, Archive, SmartGroup>;

    explicit VirtualLocation(Value value) : value_(std::move(value)) {}

    static VirtualLocation thisPC() { return VirtualLocation(ThisPC{}); }
    static VirtualLocation local(std::string url) { return VirtualLocation(Local{std::move(url)}); }
    static VirtualLocation archive(std::string archiveURL, std::string innerPath)
    {
        return VirtualLocation(Archive{std::move(archiveURL), std::move(innerPath)});
    }
    static VirtualLocation smartGroup(SmartGroupKind kind) { return VirtualLocation(SmartGroup{kind}); }

    const Value& value() const { return value_; }
    template <typename Alternative>
    const Alternative* getIf() const
    {
        return std::get_if<Alternative>(&value_);
    }

    // The folder on disk the location stands on: a local folder itself, the folder that holds an
    // archive; nothing for a smart group or This PC.
    std::optional<std::string> localURL() const;
    // The short title of a tab or breadcrumb in the current language. Names that are not UTF-8 are
    // shown with replacement characters.
    std::string displayTitle() const;
    // The text of the path bar, never translated: "This PC", "smart://<raw value>", "<archive>:/<inner
    // path>" or the folder's path. Shown with replacement characters where a name is not UTF-8.
    std::string displayPath() const;

    // {"thisPC": {}}, {"local": {"_0": URL}}, {"archive": {"archiveURL": URL, "innerPath": text}} or
    // {"smartGroup": {"_0": raw value}}; a URL is its "file://" text.
    vexo::json::Value toJson() const;
    // Of the outer object's members only the four alternative names count, and exactly one must be
    // there ("Invalid number of keys found, expected one." otherwise); its value must be an object
    // with the alternative's data, further members ignored. Throws vexo::json::TypeError.
    static VirtualLocation fromJson(const vexo::json::Value& json);

    friend bool operator==(const VirtualLocation&, const VirtualLocation&) = default;

private:
    Value value_;
};

template <>
struct std::hash<VirtualLocation> {
    std::size_t operator()(const VirtualLocation& location) const noexcept;
};
