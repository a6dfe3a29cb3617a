/*
 * Builds the search texts from plain values only, so the same inputs always give the same text.
 * Match counts are written as bare digits, while scanned counts follow the locale's grouping.
 * PaneSearchReport::of is the one place that reads the pane, gathering the values the summary
 * needs.
 */
#include "VexoTreskApp/Views/Pane/Search/PaneSearchTexts.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

namespace vexo::app {

namespace {

// 24 characters hold any 64-bit unsigned value's at most 20 digits. to_chars writes no terminator,
// so the string runs from the buffer's start to result.ptr: 1234 gives "1234".
std::string plainDigits(std::uint64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string groupedCount(std::int64_t value) { return LocaleFormat::groupedInteger(value).toStdString(); }

} // namespace

// hasResultSet tracks whether recursive results exist, so a plain filter yields false; matchCount
// is the number of visible rows.
PaneSearchReport PaneSearchReport::of(const vexo::viewmodel::TreskPaneState& pane)
{
    return PaneSearchReport{pane.visibleEntries().size(),   pane.recursiveSearchResults().has_value(),
                            pane.searchDurationSeconds(),    pane.searchScannedEntries(),
                            pane.searchReachedMatchLimit(), pane.searchReachedScanLimit(),
                            pane.searchWasCancelled()};
}

bool hasActiveSearchQuery(std::string_view filterQuery)
{
    // The same trimming the pane's search applies, so the bar shows exactly while a query counts.
    return !vexo::utf8::trimmed(filterQuery).empty();
}

std::string searchDurationText(const std::optional<double>& seconds)
{
    if (!seconds) {
        return {};
    }
    // The test comes before rounding: 0.3496 s becomes 349.6, then 350, giving "350 ms", and
    // 0.9996 s gives "1000 ms" rather than "1.0 s".
    if (*seconds < 1) {
        return fmt::format("{} ms", std::lround(*seconds * 1000));
    }
    // One decimal: 3.24 s gives "3.2 s".
    return fmt::format("{:.1f} s", *seconds);
}

std::string completedSearchSummaryText(const PaneSearchReport& report, VexoLanguage language)
{
    const std::string count = plainDigits(report.matchCount);
    // A plain filter reports only the row count, with no state word, scanned count or duration.
    if (!report.hasResultSet) {
        return "✓ " + count + " " + vexoText("in current folder", "bu klasörde", language);
    }
    std::string text;
    // A cancelled search that also hit the scan cap reports as stopped.
    if (report.wasCancelled) {
        text = vexoText("⚠ Stopped", "⚠ Durduruldu", language);
    } else if (report.reachedScanLimit) {
        text = vexoText("⚠ Scan cap", "⚠ Tarama sınırı", language);
    } else {
        text = "✓";
    }
    // For example, 40 rows at the match limit with 12000 scanned in 2.5 s give "✓ 40+ matches ·
    // 12000 scanned · 2.5 s", the scanned count grouped per locale.
    text += " " + count + (report.reachedMatchLimit ? "+ " : " ") + vexoText("matches", "eşleşme", language);
    // A scanned count of zero or below is left out.
    if (report.scannedEntries >= 1) {
        text += " · " + groupedCount(report.scannedEntries) + " " + vexoText("scanned", "tarandı", language);
    }
    if (const std::string duration = searchDurationText(report.durationSeconds); !duration.empty()) {
        text += " · " + duration;
    }
    return text;
}

bool completedSearchSummaryWarns(const PaneSearchReport& report)
{
    return report.reachedScanLimit || report.wasCancelled;
}

std::string liveSearchOverlayLabel(bool isContentSearch, std::size_t matchCount, std::int64_t scannedEntries,
                                   VexoLanguage language)
{
    if (isContentSearch) {
        return vexoText("Searching inside file contents…", "Dosya içeriğinde aranıyor…", language);
    }
    // Until the first entry is scanned, the starting line is shown instead of counts.
    if (scannedEntries > 0) {
        const std::string matches = plainDigits(matchCount);
        const std::string scanned = groupedCount(scannedEntries);
        return vexoText("Searching subfolders… " + matches + " match(es) · " + scanned + " scanned",
                        "Alt klasörlerde aranıyor… " + matches + " eşleşme · " + scanned + " öğe", language);
    }
    return vexoText("Searching subfolders & ~/Library…", "Alt klasörler & ~/Library taranıyor…", language);
}

} // namespace vexo::app
