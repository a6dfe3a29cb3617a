// The number texts of the credits views: credit amounts in the view's language, byte sizes, and the text of
// a spending-cap field read and prefilled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VexoKit/Localization/VexoLanguage.h"

namespace VexoCreditsUIFormatter {

// What a spending-cap field holds: `value` absent means no cap.
struct LimitInput {
    bool valid = false;
    std::optional<double> value;

    friend bool operator==(const LimitInput&, const LimitInput&) = default;
};

// The amount (negative and non-finite taken as 0) with the language's grouping and decimal marks; no unit.
std::string formatCredits(double amount, VexoLanguage language);
// "5.5 GB" or "500 MB" in binary units with a "." mark; empty below one byte.
std::string formatBytes(std::int64_t bytes);
// Blank and 0 mean no cap; blanks inside are dropped and a comma is a decimal mark.
LimitInput parseLimitInput(std::string_view text);
// The field text for a cap: empty for none, whole numbers without a fraction, others with two decimals.
std::string editableNumberText(std::optional<double> cap);

} // namespace VexoCreditsUIFormatter
