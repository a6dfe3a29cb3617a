#include "VexoTreskCore/Models/VirtualLocation.h"

#include <array>
#include <string_view>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoTreskCore/Models/FileURL.h"

namespace {

// Merges several lambdas into one callable whose overloads std::visit picks from by alternative
// type.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Deduction guide: lets Overloaded{...} be written without naming the lambda types.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// The keys fromJson looks for; they must match the keys toJson writes.
constexpr std::array<std::string_view, 4> kAlternativeNames = {"thisPC", "local", "archive", "smartGroup"};

std::string urlFromJson(const vexo::json::Value& object, std::string_view key)
{
    const std::string text = vexo::json::requireString(object, key);
    // FileURL::fromString gives nothing for text that is not a file URL, which becomes a TypeError
    // naming the key and quoting the text.
    auto path = FileURL::fromString(text);
    if (!path) {
        throw vexo::json::TypeError(std::string(key) + ": not a file URL: \"" + text + "\"");
    }
    return std::move(*path);
}

} // namespace

// An archive stands on the folder that holds it: an archive at "/home/u/x.zip" gives "/home/u",
// whatever its inner path.
std::optional<std::string> VirtualLocation::localURL() const
{
    return std::visit(Overloaded{
                          [](const ThisPC&) -> std::optional<std::string> { return std::nullopt; },
                          [](const Local& local) -> std::optional<std::string> { return local.url; },
                          [](const Archive& archive) -> std::optional<std::string> {
                              return FileURL::deletingLastPathComponent(archive.archiveURL);
                          },
                          [](const SmartGroup&) -> std::optional<std::string> { return std::nullopt; },
                      },
                      value_);
}

// At an archive's root (empty innerPath) the archive file's own name is the title; deeper, the
// inner path's last component, so "docs/img" gives "img".
std::string VirtualLocation::displayTitle() const
{
    return std::visit(Overloaded{
                          [](const ThisPC&) {
                              return vexoText("This PC", "Bu Bilgisayar", std::nullopt, VexoLanguages::current());
                          },
                          [](const Local& local) {
                              return vexo::utf8::decodeLossy(FileURL::lastPathComponent(local.url));
                          },
                          [](const Archive& archive) {
                              return vexo::utf8::decodeLossy(archive.innerPath.empty()
                                                                 ? FileURL::lastPathComponent(archive.archiveURL)
                                                                 : FileURL::lastPathComponent(archive.innerPath));
                          },
                          [](const SmartGroup& group) { return title(group.kind, VexoLanguages::current()); },
                      },
                      value_);
}

// Joins archive path and inner path with ":/", e.g. "/a/x.zip" and "docs" give "/a/x.zip:/docs";
// at the root the text ends in ":/".
std::string VirtualLocation::displayPath() const
{
    return std::visit(Overloaded{
                          [](const ThisPC&) { return std::string("This PC"); },
                          [](const Local& local) { return vexo::utf8::decodeLossy(FileURL::path(local.url)); },
                          [](const Archive& archive) {
                              return vexo::utf8::decodeLossy(FileURL::path(archive.archiveURL) + ":/"
                                                             + archive.innerPath);
                          },
                          [](const SmartGroup& group) { return "smart://" + rawValue(group.kind); },
                      },
                      value_);
}

// Single-value alternatives keep their value under "_0"; This PC carries an empty object so that
// every form is a one-key object.
vexo::json::Value VirtualLocation::toJson() const
{
    using vexo::json::Value;
    return std::visit(Overloaded{
                          [](const ThisPC&) { return Value{{"thisPC", Value::object()}}; },
                          [](const Local& local) {
                              return Value{{"local", {{"_0", FileURL::toString(local.url)}}}};
                          },
                          [](const Archive& archive) {
                              return Value{{"archive",
                                            {{"archiveURL", FileURL::toString(archive.archiveURL)},
                                             {"innerPath", archive.innerPath}}}};
                          },
                          [](const SmartGroup& group) {
                              return Value{{"smartGroup", {{"_0", rawValue(group.kind)}}}};
                          },
                      },
                      value_);
}

VirtualLocation VirtualLocation::fromJson(const vexo::json::Value& json)
{
    if (!json.is_object()) {
        throw vexo::json::TypeError(std::string("VirtualLocation: expected an object, found ") + json.type_name());
    }
    std::optional<std::string_view> found;
    int count = 0;
    // Counts every alternative name present, so {"local": …, "archive": …} gives 2 and is refused;
    // keys outside the four names are not counted.
    for (const auto name : kAlternativeNames) {
        if (json.contains(name)) {
            found = name;
            ++count;
        }
    }
    if (count != 1) {
        throw vexo::json::TypeError("Invalid number of keys found, expected one.");
    }
    // The alternative's value must itself be an object, even the empty one of This PC.
    const auto& data = vexo::json::requireObject(json, *found);
    if (*found == "thisPC") {
        return thisPC();
    }
    if (*found == "local") {
        return local(urlFromJson(data, "_0"));
    }
    if (*found == "archive") {
        // Decoding archiveURL in its own statement fixes the order, so its error is reported
        // before innerPath's; the order of function arguments is unspecified.
        std::string archiveURL = urlFromJson(data, "archiveURL");
        return archive(std::move(archiveURL), vexo::json::requireString(data, "innerPath"));
    }
    // Only the four names can be found, so reaching here means "smartGroup".
    return smartGroup(enumFromJson<SmartGroupKind>(vexo::json::requireString(data, "_0"), "_0"));
}

std::size_t std::hash<VirtualLocation>::operator()(const VirtualLocation& location) const noexcept
{
    const std::hash<std::string> text;
    // Starting from the variant index keeps a Local and an Archive with the same URL text apart,
    // and gives This PC a hash of its own.
    std::size_t seed = location.value().index();
    // Folds each string hash into the seed with shifts of the seed, so the order in which values
    // are fed changes the result.
    const auto feed = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    std::visit(Overloaded{
                   [](const VirtualLocation::ThisPC&) {},
                   [&](const VirtualLocation::Local& local) { feed(text(local.url)); },
                   [&](const VirtualLocation::Archive& archive) {
                       feed(text(archive.archiveURL));
                       feed(text(archive.innerPath));
                   },
                   [&](const VirtualLocation::SmartGroup& group) { feed(text(rawValue(group.kind))); },
               },
               location.value());
    return seed;
}
