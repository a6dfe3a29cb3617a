// Grouping of listing rows into titled sections, and the kind categories shared with the quick type filter.
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

#include <array>
#include <cmath>
#include <memory>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"

namespace ExplorerSupportEngine {

namespace {

// One section: a stable id and its title in each of the two languages vexoText chooses between.
struct Bucket {
    std::string_view id;
    std::string_view en;
    std::string_view tr;
};

// The order here is the order in which sections appear; kindIndex finds a category key's position
// by id, and the last entry takes any key not listed.
constexpr std::array<Bucket, 8> kKindBuckets{{
    {"folders", "Folders", "Klasörler"},
    {"images", "Images & Design", "Görseller & Tasarım"},
    {"documents", "Documents & PDF", "Belgeler & PDF"},
    {"code", "Code & Config", "Kod & Yapılandırma"},
    {"media", "Audio & Video", "Ses & Video"},
    {"archives", "Archives", "Arşivler"},
    {"apps", "Applications & Packages", "Uygulamalar & Paketler"},
    {"other", "Other Files", "Diğer Dosyalar"},
}};

// Positions 0 to 3 match the four boundaries of dayBoundaries; position 4 takes everything older
// or undated.
constexpr std::array<Bucket, 5> kDateBuckets{{
    {"today", "Today", "Bugün"},
    {"yesterday", "Yesterday", "Dün"},
    {"week", "Earlier This Week", "Bu Hafta"},
    {"month", "Earlier This Month", "Bu Ay"},
    {"older", "Earlier", "Daha Eski"},
}};

// Positions are the indices sizeIndex returns: 0 for unmeasured folders, then largest to smallest.
constexpr std::array<Bucket, 6> kSizeBuckets{{
    {"folders", "Folders", "Klasörler"},
    {"gigantic", "Huge (> 100 MB)", "Çok Büyük (> 100 MB)"},
    {"large", "Large (10 \u2013 100 MB)", "Büyük (10 \u2013 100 MB)"},
    {"medium", "Medium (1 \u2013 10 MB)", "Orta (1 \u2013 10 MB)"},
    {"small", "Small (< 1 MB)", "Küçük (< 1 MB)"},
    {"empty", "Empty (0 B)", "Boş (0 B)"},
}};

// Indexed by GitFileStatus.
constexpr std::array<Bucket, 8> kGitBuckets{{
    {"U", "Conflicted (U)", "Çakışan (U)"},
    {"M", "Modified (M)", "Değiştirilen (M)"},
    {"A", "Staged / Added (A)", "Eklenen (A)"},
    {"R", "Renamed (R)", "Yeniden Adlandırılan (R)"},
    {"D", "Deleted (D)", "Silinen (D)"},
    {"?", "Untracked (?)", "İzlenmeyen (?)"},
    {"!", "Ignored (!)", "Yoksayılan (!)"},
    {"clean", "Clean / Committed", "Temiz / İşlenmiş"},
}};

struct CategoryList {
    std::string_view key;
    std::initializer_list<std::string_view> extensions;
};

// categoryKey searches these lists in this order and the first match wins; the extensions are
// compared against an already lower-cased one.
const CategoryList kCategoryLists[] = {
    {"images", {"png", "jpg", "jpeg", "webp", "heic", "gif", "svg", "tiff", "bmp", "psd", "fig", "ai", "raw", "dng",
                "ico", "icns"}},
    {"documents", {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "csv", "tsv", "txt", "rtf", "md", "pages",
                   "numbers", "key", "epub"}},
    {"code", {"swift", "ts", "tsx", "js", "jsx", "py", "rs", "go", "php", "rb", "java", "kt", "c", "cpp", "h", "hpp",
              "m", "mm", "json", "yaml", "yml", "toml", "xml", "html", "css", "scss", "sql", "sh", "zsh", "env",
              "dockerfile"}},
    {"media", {"mp4", "mov", "mkv", "avi", "webm", "m4v", "mp3", "wav", "flac", "m4a", "aac", "ogg", "aiff"}},
    {"archives", {"zip", "tar", "gz", "tgz", "bz2", "xz", "7z", "rar", "iso"}},
};

std::string title(const Bucket& bucket, VexoLanguage language)
{
    return vexoText(bucket.en, bucket.tr, language);
}

// Buckets in a fixed order; empty ones are left out.
template <std::size_t N, typename KeyOf>
std::vector<FileEntryGroup> groupInFixedOrder(const std::vector<FileEntry>& entries,
                                              const std::array<Bucket, N>& buckets, VexoLanguage language,
                                              KeyOf keyOf)
{
    // Each keyOf result must be below N. Entries are copied, so the input is left as it was, and
    // each section keeps the input's order.
    std::array<std::vector<FileEntry>, N> rows;
    for (const FileEntry& entry : entries) {
        rows[keyOf(entry)].push_back(entry);
    }
    std::vector<FileEntryGroup> groups;
    for (std::size_t i = 0; i < N; ++i) {
        if (!rows[i].empty()) {
            groups.push_back(FileEntryGroup{std::string(buckets[i].id), title(buckets[i], language), std::move(rows[i])});
        }
    }
    return groups;
}

std::size_t kindIndex(const FileEntry& entry)
{
    const std::string_view key = categoryKey(entry);
    for (std::size_t i = 0; i < kKindBuckets.size(); ++i) {
        if (kKindBuckets[i].id == key) {
            return i;
        }
    }
    return kKindBuckets.size() - 1;
}

std::size_t sizeIndex(const FileEntry& entry)
{
    // A folder counts by its calculated size once one is known; until then it stays in the folders
    // section.
    if (entry.isDirectory() && !entry.calculatedFolderBytes()) {
        return 0;
    }
    const std::int64_t bytes = entry.isDirectory() ? *entry.calculatedFolderBytes() : entry.sizeBytes();
    // Decimal thresholds: 999999 bytes is small, 1000000 medium, 10000000 large and 100000000
    // huge; a size of 0 or below goes to empty.
    if (bytes <= 0) {
        return 5;
    }
    if (bytes < 1'000'000) {
        return 4;
    }
    if (bytes < 10'000'000) {
        return 3;
    }
    if (bytes < 100'000'000) {
        return 2;
    }
    return 1;
}

// Local midnights of today and of 1, 7 and 30 calendar days before, as seconds since 1970. Day arithmetic is
// done on calendar fields, so a day across a daylight-saving change is 23 or 25 hours long. A boundary the
// calendar cannot compute is the start of today.
std::array<double, 4> dayBoundaries(vexo::Date now)
{
    const double nowUnix = now.unixSeconds();
    std::array<double, 4> result{};
    // Every boundary starts at now, so if the calendar cannot be made, all are now and only
    // entries modified at or after this instant count as today.
    result.fill(nowUnix);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::TimeZone::createDefault(),
                                                                          icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !calendar || !std::isfinite(nowUnix)) {
        return result;
    }
    // A midnight that a clock change skips starts at the first valid moment; a repeated one at its first pass.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    // ICU takes milliseconds.
    calendar->setTime(nowUnix * 1000.0, status);
    const int year = calendar->get(UCAL_EXTENDED_YEAR, status);
    const int dayOfYear = calendar->get(UCAL_DAY_OF_YEAR, status);
    if (U_FAILURE(status)) {
        return result;
    }
    constexpr std::array<int, 4> kDaysBack{0, 1, 7, 30};
    for (std::size_t i = 0; i < kDaysBack.size(); ++i) {
        UErrorCode fieldStatus = U_ZERO_ERROR;
        // Fields are cleared so that nothing from the current time, such as its minutes, survives
        // into the midnight being built.
        calendar->clear();
        calendar->set(UCAL_EXTENDED_YEAR, year);
        calendar->set(UCAL_DAY_OF_YEAR, dayOfYear - kDaysBack[i]); // lenient: rolls back into earlier years
        calendar->set(UCAL_HOUR_OF_DAY, 0);
        const UDate millis = calendar->getTime(fieldStatus);
        if (U_SUCCESS(fieldStatus)) {
            result[i] = millis / 1000.0;
        } else {
            result[i] = result[0];
        }
    }
    return result;
}

} // namespace

std::string_view categoryKey(const FileEntry& entry)
{
    if (entry.isPackage()) {
        return "apps";
    }
    const std::string& stored = entry.fileExtension();
    // These extensions are matched as stored and before the folder test, so a folder named
    // "Tool.app" falls under apps rather than folders.
    if (stored == "app" || stored == "dmg" || stored == "pkg") {
        return "apps";
    }
    if (entry.isDirectory()) {
        return "folders";
    }
    // Other extensions are matched case-insensitively: "JPG" lowers to "jpg" and ranks as images.
    const std::string extension = vexo::pathtext::asciiLowercased(stored);
    if (!extension.empty()) {
        for (const CategoryList& list : kCategoryLists) {
            for (std::string_view candidate : list.extensions) {
                if (candidate == extension) {
                    return list.key;
                }
            }
        }
    }
    return "other";
}

bool matchesQuickType(const FileEntry& entry, QuickTypeFilter filter)
{
    switch (filter) {
    case QuickTypeFilter::all:
        return true;
    case QuickTypeFilter::folders:
        return entry.isDirectory();
    case QuickTypeFilter::images:
    case QuickTypeFilter::documents:
    case QuickTypeFilter::code:
    case QuickTypeFilter::media:
    case QuickTypeFilter::archives:
        // Holds only where the filter's raw value equals the key categoryKey gives; a package or
        // an .app entry matches none of these filters.
        return categoryKey(entry) == rawValue(filter);
    }
    return false;
}

std::vector<FileEntryGroup> groupEntries(const std::vector<FileEntry>& entries, ExplorerGroupBy by,
                                         VexoLanguage language, vexo::Date now)
{
    switch (by) {
    case ExplorerGroupBy::none:
        // One untitled section holding every entry, even when there are none.
        return {FileEntryGroup{"all", "", entries}};
    case ExplorerGroupBy::kindCategory:
        return groupInFixedOrder(entries, kKindBuckets, language, kindIndex);
    case ExplorerGroupBy::sizeBucket:
        return groupInFixedOrder(entries, kSizeBuckets, language, sizeIndex);
    case ExplorerGroupBy::modifiedDate: {
        const std::array<double, 4> boundaries = dayBoundaries(now);
        // The first boundary the date reaches picks the section. A date two days back fails the
        // today and yesterday boundaries but passes the seven-day one, so it lands in "week";
        // future dates count as today.
        return groupInFixedOrder(entries, kDateBuckets, language, [&](const FileEntry& entry) -> std::size_t {
            if (!entry.modifiedAt()) {
                return 4;
            }
            const double modified = entry.modifiedAt()->unixSeconds();
            for (std::size_t i = 0; i < boundaries.size(); ++i) {
                if (modified >= boundaries[i]) {
                    return i;
                }
            }
            return 4;
        });
    }
    case ExplorerGroupBy::gitStatus: {
        std::vector<FileEntryGroup> groups;
        // Unlike the other groupings, sections follow the order in which each status first appears
        // among the entries; slot maps a status to its section's position.
        std::array<std::optional<std::size_t>, kGitBuckets.size()> slot;
        for (const FileEntry& entry : entries) {
            const auto index = static_cast<std::size_t>(entry.gitStatus());
            if (!slot[index]) {
                slot[index] = groups.size();
                groups.push_back(FileEntryGroup{std::string(kGitBuckets[index].id),
                                                title(kGitBuckets[index], language), {}});
            }
            groups[*slot[index]].entries.push_back(entry);
        }
        return groups;
    }
    }
    return {};
}

} // namespace ExplorerSupportEngine
