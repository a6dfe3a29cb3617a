/*
 * Parses, bumps and checks transitions of three-part versions, and maps bump kinds to their text
 * names. parsing is the lenient entry point returning an empty optional, and parse turns that into
 * VexoSemVerError::invalidFormat. validateTransition throws one of the other three error kinds.
 * Component arithmetic saturates at the 64-bit limits, so versions holding any integer never
 * overflow.
 */
#include "VexoKit/Utilities/VexoSemVer.h"

#include <charconv>
#include <limits>

#include "VexoKit/Platform/Utf8.h"

namespace VexoVersionBumpKinds {

const std::vector<VexoVersionBumpKind>& allCases()
{
    // The fixed order build, patch, minor, major is also the order in which fromRawValue tries
    // names.
    static const std::vector<VexoVersionBumpKind> cases{VexoVersionBumpKind::build, VexoVersionBumpKind::patch,
                                                        VexoVersionBumpKind::minor, VexoVersionBumpKind::major};
    return cases;
}

std::string rawValue(VexoVersionBumpKind kind)
{
    switch (kind) {
    case VexoVersionBumpKind::build: return "build";
    case VexoVersionBumpKind::patch: return "patch";
    case VexoVersionBumpKind::minor: return "minor";
    case VexoVersionBumpKind::major: return "major";
    }
    // Reached only for a value outside the four enumerators, which then reads as "build".
    return "build";
}

std::optional<VexoVersionBumpKind> fromRawValue(const std::string& raw)
{
    for (auto kind : allCases()) {
        // Matching is exact, so "Patch" or " patch" finds nothing.
        if (rawValue(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace VexoVersionBumpKinds

VexoSemVerError::VexoSemVerError(Kind kind, std::string message, std::string from, std::string to,
                                 VexoVersionBumpKind expected)
    : std::runtime_error(std::move(message)), kind_(kind), from_(std::move(from)), to_(std::move(to)),
      expected_(expected)
{
}

VexoSemVerError VexoSemVerError::invalidFormat(const std::string& input)
{
    return {Kind::invalidFormat, "Invalid SemVer 2.0.0 string: '" + input + "' (expected MAJOR.MINOR.PATCH).", input,
            {}, VexoVersionBumpKind::build};
}

VexoSemVerError VexoSemVerError::downgradeNotAllowed(const std::string& from, const std::string& to)
{
    return {Kind::downgradeNotAllowed, "Version downgrade blocked: " + from + " -> " + to + ".", from, to,
            VexoVersionBumpKind::build};
}

VexoSemVerError VexoSemVerError::multiStepJumpBlocked(const std::string& from, const std::string& to)
{
    return {Kind::multiStepJumpBlocked,
            "Multi-step version jump blocked by Vexora policy: " + from + " -> " + to
                + ". Only +1 increments are permitted.",
            from, to, VexoVersionBumpKind::build};
}

VexoSemVerError VexoSemVerError::unexpectedBumpKind(VexoVersionBumpKind expected, const std::string& from,
                                                    const std::string& to)
{
    return {Kind::unexpectedBumpKind,
            "Transition " + from + " -> " + to + " does not match requested '"
                + VexoVersionBumpKinds::rawValue(expected) + "' bump.",
            from, to, expected};
}

namespace {

std::optional<std::int64_t> parseComponent(std::string_view piece)
{
    if (piece.empty()) {
        return std::nullopt;
    }
    bool negative = false;
    // One leading sign is accepted, and at least one digit must follow. So "+5" gives 5 and "-0"
    // gives 0, while "-3" and "+" give nothing. Leading zeros are accepted, so "07" gives 7.
    if (piece.front() == '+' || piece.front() == '-') {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    if (piece.empty()) {
        return std::nullopt;
    }
    for (char c : piece) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    // Parse the magnitude as unsigned so "-9223372036854775808" is still in range before the sign check.
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), magnitude);
    // from_chars reports out-of-range for magnitudes above the unsigned 64-bit maximum, which also
    // rejects the piece.
    if (error != std::errc() || end != piece.data() + piece.size()) {
        return std::nullopt;
    }
    if (negative) {
        // Only zero survives a minus sign; any other value is negative.
        return magnitude == 0 ? std::optional<std::int64_t>(0) : std::nullopt;
    }
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

std::int64_t incremented(std::int64_t value)
{
    // Saturates, so bumping a component already at the maximum leaves it there.
    return value == std::numeric_limits<std::int64_t>::max() ? value : value + 1;
}

// Difference that saturates instead of overflowing (values decoded from JSON can be any integer).
std::int64_t difference(std::int64_t to, std::int64_t from)
{
    std::int64_t result = 0;
    // __builtin_sub_overflow is a GCC and Clang builtin that reports whether to minus from
    // overflowed.
    if (__builtin_sub_overflow(to, from, &result)) {
        return to > from ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return result;
}

} // namespace

VexoSemVer VexoSemVer::make(std::int64_t major, std::int64_t minor, std::int64_t patch)
{
    return VexoSemVer{major < 0 ? 0 : major, minor < 0 ? 0 : minor, patch < 0 ? 0 : patch};
}

std::optional<VexoSemVer> VexoSemVer::parsing(const std::string& text)
{
    // Surrounding whitespace and one leading v or V are dropped, so " v1.2.3 " parses as 1.2.3.
    std::string rest = vexo::utf8::trimmed(text);
    if (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V')) {
        rest.erase(0, 1);
    }
    std::int64_t numbers[3] = {0, 0, 0};
    size_t start = 0;
    for (int index = 0; index < 3; ++index) {
        const size_t dot = rest.find('.', start);
        const bool last = index == 2;
        if (last != (dot == std::string::npos)) {
            return std::nullopt; // fewer or more than three pieces
        }
        const std::string_view piece
            = std::string_view(rest).substr(start, last ? std::string::npos : dot - start);
        auto value = parseComponent(piece);
        if (!value) {
            return std::nullopt;
        }
        numbers[index] = *value;
        start = dot + 1;
    }
    return VexoSemVer{numbers[0], numbers[1], numbers[2]};
}

VexoSemVer VexoSemVer::parse(const std::string& text)
{
    if (auto version = parsing(text)) {
        return *version;
    }
    throw VexoSemVerError::invalidFormat(text);
}

VexoSemVer VexoSemVer::bumped(VexoVersionBumpKind kind) const
{
    // A minor bump resets patch and a major bump resets minor and patch, e.g. 1.2.3 bumps to
    // 1.2.4, 1.3.0 or 2.0.0. A build bump returns the same version.
    switch (kind) {
    case VexoVersionBumpKind::build: return *this;
    case VexoVersionBumpKind::patch: return make(major, minor, incremented(patch));
    case VexoVersionBumpKind::minor: return make(major, incremented(minor), 0);
    case VexoVersionBumpKind::major: return make(incremented(major), 0, 0);
    }
    return *this;
}

void VexoSemVer::validateTransition(const VexoSemVer& from, const VexoSemVer& to, VexoVersionBumpKind kind)
{
    // Checks run in a fixed order. A downgrade fails first, an exact match with the requested bump
    // passes, a jump of two or more fails, and any other mismatch reports the wrong bump kind.
    if (to < from) {
        throw VexoSemVerError::downgradeNotAllowed(from.description(), to.description());
    }
    if (to == from.bumped(kind)) {
        return;
    }
    // Only the highest changed component is measured: from 1.2.3, both 1.2.5 and 3.0.0 are
    // multi-step. 2.5.0 under a major bump is not, and falls through to unexpectedBumpKind, as
    // does an unchanged 1.2.3 under a patch bump.
    const bool multiStep = difference(to.major, from.major) >= 2
                           || (to.major == from.major && difference(to.minor, from.minor) >= 2)
                           || (to.major == from.major && to.minor == from.minor && difference(to.patch, from.patch) >= 2);
    if (multiStep) {
        throw VexoSemVerError::multiStepJumpBlocked(from.description(), to.description());
    }
    throw VexoSemVerError::unexpectedBumpKind(kind, from.description(), to.description());
}

std::string VexoSemVer::description() const
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

vexo::json::Value VexoSemVer::toJson() const
{
    return vexo::json::Value{{"major", major}, {"minor", minor}, {"patch", patch}};
}

VexoSemVer VexoSemVer::fromJson(const vexo::json::Value& value)
{
    // Components are taken as stored, without the clamping make applies, so JSON can yield
    // negative components.
    return VexoSemVer{vexo::json::requireInt(value, "major"), vexo::json::requireInt(value, "minor"),
                      vexo::json::requireInt(value, "patch")};
}
