/*
 * Formats dates and grouped integers through ICU formatters kept in one shared static record. Each
 * formatter is made on first use from the pinned locale or, when none is pinned, from the user's
 * environment. setLocale clears every cached formatter, so the next call rebuilds it. isolated
 * wraps text in Unicode isolates only when the application runs right-to-left.
 */
#include "VexoTreskApp/Helpers/LocaleFormat.h"

#include <QGuiApplication>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

namespace vexo::app::LocaleFormat {

namespace {

// Shared cache: an empty localeID means the environment's locale, and an empty timeZoneID means
// ICU's default zone. dates holds one slot per DateTimeStyle, indexed by its enum value.
struct Formatters {
    std::string localeID;
    std::string timeZoneID;
    std::array<std::unique_ptr<icu::DateFormat>, 3> dates;
    std::optional<icu::number::LocalizedNumberFormatter> integers;
};

Formatters& formatters()
{
    static Formatters shared;
    return shared;
}

// The POSIX locale name of a category the way the C library picks it, made an ICU id ("tr_TR.UTF-8" →
// "tr_TR"; "C" and "POSIX" → "en_US_POSIX").
icu::Locale userLocale(const char* category)
{
    std::string name;
    // The first non-empty variable wins, so LC_ALL set to "de_DE" overrides LC_TIME. Unset or
    // empty variables are skipped.
    for (const char* variable : {"LC_ALL", category, "LANG"}) {
        if (const char* value = std::getenv(variable); value && *value) {
            name = value;
            break;
        }
    }
    // The C library's own locale names no language; ICU would fall back to its root locale.
    if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) {
        return icu::Locale("en_US_POSIX");
    }
    return icu::Locale::createCanonical(name.c_str());
}

icu::Locale localeFor(const char* category)
{
    const Formatters& made = formatters();
    // This is read each time a formatter is created, so a setLocale before first use takes effect
    // without a reset.
    return made.localeID.empty() ? userLocale(category) : icu::Locale::createCanonical(made.localeID.c_str());
}

QString toQString(const icu::UnicodeString& text)
{
    // ICU's UnicodeString and QChar both hold UTF-16 code units, so the buffer is copied unit for
    // unit with no conversion.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::DateFormat::EStyle dateStyle(DateTimeStyle style)
{
    switch (style) {
    case DateTimeStyle::shortShort:
        return icu::DateFormat::kShort;
    case DateTimeStyle::longMedium:
        return icu::DateFormat::kLong;
    case DateTimeStyle::mediumShort:
        return icu::DateFormat::kMedium;
    }
    return icu::DateFormat::kShort;
}

icu::DateFormat::EStyle timeStyle(DateTimeStyle style)
{
    switch (style) {
    case DateTimeStyle::shortShort:
        return icu::DateFormat::kShort;
    case DateTimeStyle::longMedium:
        return icu::DateFormat::kMedium;
    case DateTimeStyle::mediumShort:
        return icu::DateFormat::kShort;
    }
    return icu::DateFormat::kShort;
}

icu::DateFormat* dateFormatter(DateTimeStyle style)
{
    // The slot index is the enum value: shortShort 0, longMedium 1, mediumShort 2, matching the
    // array's three slots.
    std::unique_ptr<icu::DateFormat>& slot = formatters().dates[static_cast<std::size_t>(style)];
    if (!slot) {
        slot.reset(icu::DateFormat::createDateTimeInstance(dateStyle(style), timeStyle(style), localeFor("LC_TIME")));
        const std::string& zone = formatters().timeZoneID;
        // A null slot means ICU could not build the formatter; it stays null and creation is tried
        // again on the next call.
        if (slot && !zone.empty()) {
            slot->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
        }
    }
    return slot.get();
}

} // namespace

QString dateTime(const vexo::Date& date, DateTimeStyle style)
{
    icu::DateFormat* formatter = dateFormatter(style);
    if (!formatter) {
        return {};
    }
    icu::UnicodeString text;
    // UDate counts milliseconds since the epoch, so 1.5 seconds becomes 1500.
    formatter->format(static_cast<UDate>(date.unixSeconds() * 1000.0), text);
    return toQString(text);
}

QString groupedInteger(std::int64_t value)
{
    Formatters& made = formatters();
    if (!made.integers) {
        made.integers = icu::number::NumberFormatter::withLocale(localeFor("LC_NUMERIC"));
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = made.integers->formatInt(value, status).toString(status);
    if (U_FAILURE(status)) {
        // On an ICU error the digits come back ungrouped, so 12345 gives "12345".
        return QString::number(value);
    }
    return toQString(text);
}

void setLocale(const std::string& localeID, const std::string& timeZoneID)
{
    Formatters& made = formatters();
    made.localeID = localeID;
    made.timeZoneID = timeZoneID;
    for (auto& slot : made.dates) {
        slot.reset();
    }
    made.integers.reset();
}

QString isolated(const QString& text)
{
    // Empty text comes back as is, so no invisible isolate marks are added around nothing.
    if (text.isEmpty() || !QGuiApplication::isRightToLeft()) {
        return text;
    }
    // First strong isolate … pop directional isolate: the run takes its own direction from its first letter,
    // and neither it nor its neighbours reorder the other.
    return QChar(0x2068) + text + QChar(0x2069);
}

QString isolated(const std::string& text) { return isolated(QString::fromStdString(text)); }

} // namespace vexo::app::LocaleFormat
