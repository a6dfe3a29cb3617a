// Dates and counts written the way the user's locale writes them, through ICU: one formatter per style,
// made on first use and kept. GUI thread only (the formatters are not shared between threads).
#pragma once

#include <QString>

#include <cstdint>
#include <string>

#include "VexoKit/Platform/Date.h"

namespace vexo::app::LocaleFormat {

// Date style / time style pairs the views use.
enum class DateTimeStyle {
    shortShort,
    longMedium,
    mediumShort,
};

QString dateTime(const vexo::Date& date, DateTimeStyle style = DateTimeStyle::shortShort);
// An integer with the locale's grouping separators ("12,345", Turkish "12.345").
QString groupedInteger(std::int64_t value);

// A name, path, size or date set apart as its own run of text: in a right-to-left interface it reads as it
// would alone ("413 B", not "B 413"), whatever its neighbours. Left-to-right interfaces get the text as is.
QString isolated(const QString& text);
QString isolated(const std::string& text);

// The locale and time zone the formatters use: by default the user's (LC_ALL, then LC_TIME or LC_NUMERIC,
// then LANG; the time zone from TZ). Setting them drops the formatters made so far; an empty text goes back
// to the user's. Tests pin both so pictures do not depend on the machine.
void setLocale(const std::string& localeID, const std::string& timeZoneID = {});

} // namespace vexo::app::LocaleFormat
