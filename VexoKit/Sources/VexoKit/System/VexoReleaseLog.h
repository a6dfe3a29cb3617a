// The suite's release history ("release-log.jsonl"): records per release step, read newest first, with
// their texts in the user's language.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/Bundle.h"

struct VexoReleaseLogRecord {
    std::string timestamp;              // its first ten characters are the date
    std::string app;
    std::string fromVersion = "0.0.0";
    std::string toVersion = "1.0.0";
    std::int64_t fromBuild = 0;
    std::int64_t toBuild = 100;
    std::string bumpKind = "patch";     // a VexoVersionBumpKind raw value, not checked
    std::string section = "Changed";
    std::string summary;
    std::vector<std::string> details;
    std::map<std::string, std::string> summaryI18n;               // by language tag
    std::map<std::string, std::vector<std::string>> detailsI18n;  // by language tag
    std::string gitCommit;

    // "<timestamp>-<app>-<toVersion>-<toBuild>"
    std::string id() const;
    std::string shortDate() const;
    // The language's own text, then its fallback parent's (pt-PT -> pt-BR, zh-Hant -> zh-Hans), then
    // English, then `summary`. An empty text or list does not count; blanks do.
    std::string localizedSummary(VexoLanguage language) const;
    std::vector<std::string> localizedDetails(VexoLanguage language) const;

    // One JSON line with all thirteen keys in the file's order; no line feed.
    std::string jsonLine() const;
    // Missing or null keys take the defaults above; a key of the wrong type fails the record.
    static std::optional<VexoReleaseLogRecord> fromJsonLine(std::string_view line);

    friend bool operator==(const VexoReleaseLogRecord&, const VexoReleaseLogRecord&) = default;
};

namespace VexoReleaseLogReader {

inline constexpr char kResourceName[] = "release-log.jsonl";

// The file's records, newest (last line) first. With an application name, only that application's
// records, the name compared without regard to letter case. Unreadable lines are skipped; a missing,
// unreadable or non-UTF-8 file gives none.
std::vector<VexoReleaseLogRecord> load(const std::string& path, const std::optional<std::string>& appName);
// The same for the bundle's "release-log.jsonl"; none when the bundle has no such resource.
std::vector<VexoReleaseLogRecord> loadBundled(const std::optional<std::string>& appName,
                                              const vexo::Bundle& bundle = vexo::Bundle::main());

} // namespace VexoReleaseLogReader
