/*
 * Turns credit amounts, byte counts and spending caps into display text, and parses typed caps
 * back. formatCredits formats through ICU for the app's language and falls back to fmt if the
 * locale or formatting fails. parseLimitInput and editableNumberText mirror each other: both treat
 * zero and absence as "no cap", and both share isNearWhole with formatCredits.
 */
#include "VexoKitUI/UI/Internal/VexoCreditsUIFormatter.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

namespace VexoCreditsUIFormatter {

namespace {

// std::round rounds halves away from zero, which is the whole-number test the fields and amounts share.
bool isNearWhole(double value) { return std::abs(value - std::round(value)) < 0.005; }

// Walks whole UTF-8 code points in from both ends with ICU's macros. It stops at the first
// non-whitespace or malformed sequence (c < 0), so invalid bytes are never trimmed away.
std::string_view trimUnicodeWhiteSpace(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c = 0;
        // start is the lower bound, so the backward walk never crosses into the leading whitespace
        // already skipped.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

} // namespace

std::string formatCredits(double amount, VexoLanguage language)
{
    // NaN and infinities become 0, and !(x > 0) also sends negatives to 0.
    double x = std::isfinite(amount) ? amount : 0;
    if (!(x > 0)) {
        x = 0; // also turns -0 into 0, which ICU would print with its sign
    }
    int minimumFraction = 1;
    int maximumFraction = 2;
    // Worked values: 150.456 gives "150", 4.001 is near whole and gives "4", and 7.5 keeps one
    // digit as "7.5".
    if (x >= 100) {
        minimumFraction = maximumFraction = 0;
    } else if (isNearWhole(x)) {
        minimumFraction = 0;
        maximumFraction = 1;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(VexoLanguages::rawValue(language), status);
    if (U_SUCCESS(status)) {
        const auto formatted = icu::number::NumberFormatter::withLocale(locale)
                                   .grouping(UNUM_GROUPING_ON_ALIGNED)
                                   .precision(icu::number::Precision::minMaxFraction(minimumFraction, maximumFraction))
                                   .roundingMode(UNUM_ROUND_HALFEVEN)
                                   .formatDouble(x, status);
        if (U_SUCCESS(status)) {
            std::string text;
            formatted.toString(status).toUTF8String(text);
            if (U_SUCCESS(status) && !text.empty()) {
                return text;
            }
        }
    }
    return fmt::format("{:.1f}", x);
}

std::string formatBytes(std::int64_t bytes)
{
    if (bytes < 1) {
        return {};
    }
    // Binary units: 1610612736 bytes gives "1.5 GB", and 524288000 gives "500 MB".
    const double gigabytes = static_cast<double>(bytes) / 1073741824.0;
    if (gigabytes >= 1) {
        return fmt::format("{:.1f} GB", gigabytes);
    }
    return fmt::format("{:.0f} MB", static_cast<double>(bytes) / 1048576.0);
}

LimitInput parseLimitInput(std::string_view text)
{
    const std::string_view trimmed = trimUnicodeWhiteSpace(text);
    if (trimmed.empty()) {
        return {true, std::nullopt};
    }
    std::string plain;
    plain.reserve(trimmed.size());
    // ASCII spaces are dropped and commas become points, so "1 000,5" reaches from_chars as
    // "1000.5".
    for (const char c : trimmed) {
        if (c == ' ') {
            continue;
        }
        plain.push_back(c == ',' ? '.' : c);
    }
    std::string_view number = plain;
    // from_chars takes a leading "-" but no "+"; one "+" before a digit or point is a sign all the same.
    if (number.size() > 1 && number.front() == '+' && number[1] != '-' && number[1] != '+') {
        number.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole string must parse; "12abc" stops early and is rejected.
    if (error != std::errc() || end != number.data() + number.size()) {
        return {false, std::nullopt};
    }
    if (!std::isfinite(value) || value < 0) {
        return {false, std::nullopt};
    }
    // A typed 0 is valid input but means no cap, the same as an empty field.
    if (value == 0) {
        return {true, std::nullopt};
    }
    return {true, value};
}

std::string editableNumberText(std::optional<double> cap)
{
    if (!cap || !std::isfinite(*cap) || *cap <= 0) {
        return {};
    }
    // Near-whole caps print without decimals. For example, 25.0 gives "25" and 9.999 rounds to
    // "10", while 12.5 gives "12.50".
    if (isNearWhole(*cap)) {
        // Printed from the double itself, so caps of 2^63 and beyond come out as digits too.
        return fmt::format("{:.0f}", std::round(*cap));
    }
    return fmt::format("{:.2f}", *cap);
}

} // namespace VexoCreditsUIFormatter
