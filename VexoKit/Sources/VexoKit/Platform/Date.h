// A point in time as seconds since 2001-01-01T00:00:00Z, the form the state file stores.
#pragma once

#include <chrono>
#include <compare>

namespace vexo {

struct Date {
    // Seconds between 1970-01-01 and 2001-01-01.
    static constexpr double kUnixToReferenceOffset = 978307200.0;

    // Negative for times before 2001; the fraction keeps sub-second precision.
    double secondsSinceReferenceDate = 0.0;

    static Date now();
    // Unix 978307200 maps to 0, and Unix 0 maps to -978307200.
    static Date fromUnixSeconds(double seconds) { return Date{seconds - kUnixToReferenceOffset}; }
    static Date fromTimespec(long long seconds, long nanoseconds)
    {
        // Nanoseconds become a fraction: (10, 250000000) is Unix 10.25 seconds.
        return fromUnixSeconds(static_cast<double>(seconds) + static_cast<double>(nanoseconds) / 1e9);
    }

    double unixSeconds() const { return secondsSinceReferenceDate + kUnixToReferenceOffset; }
    double timeIntervalSince(const Date& other) const
    {
        // Positive when this date is later than other.
        return secondsSinceReferenceDate - other.secondsSinceReferenceDate;
    }
    Date addingSeconds(double seconds) const { return Date{secondsSinceReferenceDate + seconds}; }

    // Ordering and equality compare the single double field.
    friend auto operator<=>(const Date&, const Date&) = default;
    friend bool operator==(const Date&, const Date&) = default;
};

} // namespace vexo
