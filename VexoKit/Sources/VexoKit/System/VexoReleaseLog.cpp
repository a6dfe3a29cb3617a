/*
 * Parses and writes release-log records as one JSON object per line, and reads a whole log file
 * into records, newest first. fromJsonLine fills a default-built record key by key through
 * member(), so absent or null keys keep the struct's defaults, while any TypeError thrown for a
 * wrongly typed key discards the whole line. load splits the file on line feeds, skips empty or
 * failing lines, filters by a lowercased application name and reverses the order. localized walks
 * a fixed tag chain through a translation map for localizedSummary and localizedDetails.
 */
#include "VexoKit/System/VexoReleaseLog.h"

#include <algorithm>


#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/UnicodeCase.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoMainThreadMark.h"

namespace {

using vexo::json::Value;

// Unicode lower case, independent of the process's locale.
std::vector<std::string> stringList(const Value& value, std::string_view key)
{
    // Throws instead of returning an empty list, so a non-array value fails the whole record in
    // fromJsonLine; each element must also be a string, checked by asString with `key` in its
    // message.
    if (!value.is_array()) {
        throw vexo::json::TypeError(std::string(key) + ": expected an array");
    }
    std::vector<std::string> list;
    list.reserve(value.size());
    for (const Value& element : value) {
        list.push_back(vexo::json::asString(element, key));
    }
    return list;
}

// A present, non-null member, or nothing.
const Value* member(const Value& object, const char* key)
{
    auto it = object.find(key);
    // A key holding JSON null counts as absent, so fromJsonLine keeps the default value for it.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// The language's own entry, its fallback parent's, then English; the first that `counts`.
template <typename Map, typename Counts>
const typename Map::mapped_type* localized(const Map& map, VexoLanguage language, Counts counts)
{
    std::vector<std::string> tags = {VexoLanguages::rawValue(language)};
    // Only these two languages get a middle step: for pt-PT the tags tried are its own, its
    // fallback parent's, then "en"; every other language tries its own tag, then "en".
    if (language == VexoLanguage::ptPT || language == VexoLanguage::zhHant) {
        if (const auto parent = VexoLanguages::fallbackParent(language)) {
            tags.push_back(VexoLanguages::rawValue(*parent));
        }
    }
    tags.emplace_back("en");
    for (const std::string& tag : tags) {
        auto it = map.find(tag);
        // An entry that fails `counts` is passed over rather than returned, so an empty
        // translation falls through to the next tag.
        if (it != map.end() && counts(it->second)) {
            return &it->second;
        }
    }
    // Nothing found lets the caller fall back to its untranslated field.
    return nullptr;
}

} // namespace

std::string VexoReleaseLogRecord::id() const
{
    // For example, timestamp "T", app "A", toVersion "1.2.0" and toBuild 120 give "T-A-1.2.0-120".
    return timestamp + "-" + app + "-" + toVersion + "-" + std::to_string(toBuild);
}

// A timestamp shorter than ten characters is returned whole; substr from position 0 does not
// throw.
std::string VexoReleaseLogRecord::shortDate() const { return timestamp.substr(0, 10); }

std::string VexoReleaseLogRecord::localizedSummary(VexoLanguage language) const
{
    // Only the empty string fails the test, so text made only of spaces still counts as a
    // translation.
    const auto* text = localized(summaryI18n, language, [](const std::string& value) { return !value.empty(); });
    return text ? *text : summary;
}

std::vector<std::string> VexoReleaseLogRecord::localizedDetails(VexoLanguage language) const
{
    const auto* lines =
        localized(detailsI18n, language, [](const std::vector<std::string>& value) { return !value.empty(); });
    return lines ? *lines : details;
}

std::string VexoReleaseLogRecord::jsonLine() const
{
    // ordered_json keeps insertion order, so the keys come out in the order assigned below.
    nlohmann::ordered_json object;
    object["timestamp"] = timestamp;
    object["app"] = app;
    object["fromVersion"] = fromVersion;
    object["toVersion"] = toVersion;
    object["fromBuild"] = fromBuild;
    object["toBuild"] = toBuild;
    object["bumpKind"] = bumpKind;
    object["section"] = section;
    object["summary"] = summary;
    object["details"] = details;
    object["gitCommit"] = gitCommit;
    object["summary_i18n"] = summaryI18n;
    object["details_i18n"] = detailsI18n;
    // Indent -1 gives a single line; ensure_ascii false leaves non-ASCII text as it is, and the
    // replace handler writes U+FFFD for invalid UTF-8 instead of throwing.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<VexoReleaseLogRecord> VexoReleaseLogRecord::fromJsonLine(std::string_view line)
{
    const auto value = vexo::json::tryParse(line);
    // A line that does not parse, or parses to something other than an object, yields nothing
    // without throwing.
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    // Only TypeError is caught: the lambdas below and stringList throw it for a wrongly typed key,
    // and the partly filled record is then dropped.
    try {
        VexoReleaseLogRecord record;
        const auto text = [&](const char* key, std::string& target) {
            if (const Value* found = member(*value, key)) {
                target = vexo::json::asString(*found, key);
            }
        };
        const auto integer = [&](const char* key, std::int64_t& target) {
            if (const Value* found = member(*value, key)) {
                target = vexo::json::asInt(*found, key);
            }
        };
        text("timestamp", record.timestamp);
        text("app", record.app);
        text("fromVersion", record.fromVersion);
        text("toVersion", record.toVersion);
        integer("fromBuild", record.fromBuild);
        integer("toBuild", record.toBuild);
        text("bumpKind", record.bumpKind);
        text("section", record.section);
        text("summary", record.summary);
        text("gitCommit", record.gitCommit);
        if (const Value* found = member(*value, "details")) {
            record.details = stringList(*found, "details");
        }
        if (const Value* found = member(*value, "summary_i18n")) {
            if (!found->is_object()) {
                throw vexo::json::TypeError("summary_i18n: expected an object");
            }
            // Every translation must be a string; one value of another type fails the record.
            for (const auto& [tag, translated] : found->items()) {
                record.summaryI18n.emplace(tag, vexo::json::asString(translated, "summary_i18n"));
            }
        }
        if (const Value* found = member(*value, "details_i18n")) {
            if (!found->is_object()) {
                throw vexo::json::TypeError("details_i18n: expected an object");
            }
            for (const auto& [tag, translated] : found->items()) {
                record.detailsI18n.emplace(tag, stringList(translated, "details_i18n"));
            }
        }
        return record;
    } catch (const vexo::json::TypeError&) {
        return std::nullopt;
    }
}

namespace VexoReleaseLogReader {

std::vector<VexoReleaseLogRecord> load(const std::string& path, const std::optional<std::string>& appName)
{
    std::vector<VexoReleaseLogRecord> records;
    const auto text = vexo::atomicfile::read(path);
    // A missing or unreadable file and one that is not valid UTF-8 both give an empty list.
    if (!text || !vexo::utf8::isValid(*text)) {
        return records;
    }
    // The requested name is lowercased once here; each record's app is lowercased per line for the
    // comparison.
    const std::optional<std::string> wanted = appName ? std::optional(vexo::unicode::lowercased(*appName)) : std::nullopt;
    const std::string_view all(*text);
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) {
            end = all.size();
        }
        const std::string_view line = all.substr(start, end - start);
        // start jumps past the line feed; after a last line with no line feed it passes the text's
        // end and the loop stops.
        start = end + 1;
        // Blank lines from consecutive or trailing line feeds are skipped.
        if (line.empty()) {
            continue;
        }
        auto record = VexoReleaseLogRecord::fromJsonLine(line);
        if (!record || (wanted && vexo::unicode::lowercased(record->app) != *wanted)) {
            continue;
        }
        records.push_back(std::move(*record));
    }
    // Records were appended in file order, oldest first, so reversing puts the last line first.
    std::reverse(records.begin(), records.end());
    return records;
}

std::vector<VexoReleaseLogRecord> loadBundled(const std::optional<std::string>& appName, const vexo::Bundle& bundle)
{
    // Reading the file blocks, so this call is checked to be off the main thread.
    vexo::assertNotOnMainThread("VexoReleaseLogReader::loadBundled");
    // Without a resource directory no file is touched and the result is empty.
    if (!bundle.resourceDirectory) {
        return {};
    }
    return load(vexo::paths::join(*bundle.resourceDirectory, kResourceName), appName);
}

} // namespace VexoReleaseLogReader
