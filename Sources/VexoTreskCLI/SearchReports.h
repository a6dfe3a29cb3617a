// The reports of the commands that search trees or look into single files.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace CLISearchReports {

inline constexpr std::int64_t kFindMaxResults = 500;
inline constexpr std::int64_t kFindMaxScannedEntries = 2'000'000;
inline constexpr std::int64_t kFindMaxDepth = 24;
inline constexpr std::int64_t kGrepMaxFileBytes = 524288;
inline constexpr std::int64_t kGrepMaxResults = 250;

struct FindOptions {
    bool includeHidden = false;
    bool includeCaches = false;
};

// Name search below the folder (the user's Library included), one line per match and a summary. A cap
// reached or folders that could not be read are said on `err`; false then.
bool find(const std::string& query, const std::string& folder, const FindOptions& options, std::ostream& out,
          std::ostream& err);
// Files below the folder whose text holds the query, each with its first matching line; a file given
// instead of a folder is searched itself.
// Folders that could not be read and the cap on examined entries are said on `err`; false then.
bool grep(const std::string& query, const std::string& folder, bool showHidden, std::ostream& out, std::ostream& err);
// MD5, SHA-1 and SHA-256 of a file. Throws when the file cannot be read.
void hash(const std::string& file, std::ostream& out);
// The item's extended attributes, or with `stripQuarantine` the download marks removed from it and
// everything below it (which throws when the item itself cannot be changed; each failure below it is said
// on `err`, and false returned).
bool xattr(const std::string& path, bool stripQuarantine, std::ostream& out, std::ostream& err);
// Groups of byte-identical files below the folder. Folders that could not be read are said on `err`;
// false then.
bool duplicates(const std::string& folder, std::ostream& out, std::ostream& err);

} // namespace CLISearchReports
