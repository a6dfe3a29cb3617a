/*
 * Converts between Date and UTC ISO-8601 text with integer calendar arithmetic, without locale or
 * time-zone calls. Formatting floors the time to milliseconds, splits it into whole days and
 * second of day, and turns the days into a civil date with civilFromDays. Parsing reads
 * fixed-width fields through readDigits and expect, and checks their ranges and the day of the
 * month. It then takes an optional fraction and a required zone, and maps the result back through
 * daysFromCivil.
 */
#include "VexoKit/Platform/Iso8601.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace vexo::iso8601 {

namespace {

// Days since 1970-01-01 for a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // Counting years from March puts the leap day last, so January and February belong to the
    // previous year.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01: year becomes 1969, era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080.
    // Since 4 × 146097 + 135080 is 719468, the result is 0.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(std::int64_t days)
{
    days += 719468;
    // Floor division by the 146097 days of a 400-year era; the subtraction makes negative day
    // counts round down instead of toward zero.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // This is the inverse of daysFromCivil. mp counts months from March, so its last two months
    // become January and February of the next year.
    return {year + (month <= 2 ? 1 : 0), month, day};
}

std::string formatParts(Date date, bool withMilliseconds)
{
    double unix = date.unixSeconds();
    // NaN or infinity is printed as the Unix epoch instead of being cast to an integer.
    if (!std::isfinite(unix)) {
        unix = 0;
    }
    const auto totalMillis = static_cast<std::int64_t>(std::floor(unix * 1000.0));
    // Floor division in two steps. Unix -0.5 gives totalMillis -500, seconds -1 and millis 500,
    // then days -1 and secondOfDay 86399, which prints as 1969-12-31T23:59:59.500Z.
    std::int64_t seconds = totalMillis >= 0 ? totalMillis / 1000 : -((-totalMillis + 999) / 1000);
    const auto millis = static_cast<int>(totalMillis - seconds * 1000);
    std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const auto secondOfDay = static_cast<int>(seconds - days * 86400);
    const Civil civil = civilFromDays(days);
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", civil.year, civil.month, civil.day,
                                   secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    if (withMilliseconds) {
        text += fmt::format(".{:03}", millis);
    }
    text += 'Z';
    return text;
}

bool readDigits(std::string_view text, size_t& position, size_t count, int& value)
{
    // A field has a fixed width. This fails without moving position when fewer than count
    // characters remain or any is not a digit, though value may already hold part of the field.
    if (position + count > text.size()) {
        return false;
    }
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[position + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    position += count;
    return true;
}

bool expect(std::string_view text, size_t& position, char wanted)
{
    if (position >= text.size() || text[position] != wanted) {
        return false;
    }
    ++position;
    return true;
}

} // namespace

std::string format(Date date) { return formatParts(date, false); }
std::string formatWithFractionalSeconds(Date date) { return formatParts(date, true); }

namespace {

std::optional<Date> parseWith(std::string_view text, bool allowFraction)
{
    size_t p = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readDigits(text, p, 4, year) || !expect(text, p, '-') || !readDigits(text, p, 2, month)
        || !expect(text, p, '-') || !readDigits(text, p, 2, day) || !expect(text, p, 'T')
        || !readDigits(text, p, 2, hour) || !expect(text, p, ':') || !readDigits(text, p, 2, minute)
        || !expect(text, p, ':') || !readDigits(text, p, 2, second)) {
        return std::nullopt;
    }
    // Second 60 is let through for a leap second. It is added as plain seconds, so it lands on the
    // first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    // February is listed with 29 days; the leap test rejects the 29th in other years, and century
    // years count as leap only when divisible by 400.
    static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDaysInMonth[month - 1] || (month == 2 && day == 29 && !leap)) {
        return std::nullopt;
    }
    double fraction = 0;
    if (p < text.size() && text[p] == '.') {
        if (!allowFraction) {
            return std::nullopt;
        }
        ++p;
        double scale = 0.1;
        const size_t start = p;
        while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
            fraction += (text[p] - '0') * scale;
            scale /= 10;
            ++p;
        }
        // A dot with no digits after it is rejected.
        if (p == start) {
            return std::nullopt;
        }
    }
    int offsetSeconds = 0;
    if (p < text.size() && (text[p] == 'Z' || text[p] == 'z')) {
        ++p;
    } else if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        const int sign = text[p] == '-' ? -1 : 1;
        ++p;
        int offsetHours = 0, offsetMinutes = 0;
        if (!readDigits(text, p, 2, offsetHours)) {
            return std::nullopt;
        }
        // The colon is optional, so both +hh:mm and +hhmm are accepted.
        if (p < text.size() && text[p] == ':') {
            ++p;
        }
        if (!readDigits(text, p, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        // The offset is subtracted below, so 2026-01-01T02:00:00+02:00 becomes midnight UTC.
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    // Any text after the zone designator makes the whole input invalid.
    if (p != text.size()) {
        return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return Date::fromUnixSeconds(static_cast<double>(seconds) + fraction);
}

} // namespace

std::optional<Date> parse(std::string_view text) { return parseWith(text, true); }
std::optional<Date> parseWholeSeconds(std::string_view text) { return parseWith(text, false); }

} // namespace vexo::iso8601
