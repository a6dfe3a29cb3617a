// Semantic versions (MAJOR.MINOR.PATCH) and the suite's release policy for moving between them.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "VexoKit/Platform/Json.h"

enum class VexoVersionBumpKind { build, patch, minor, major };

namespace VexoVersionBumpKinds {
const std::vector<VexoVersionBumpKind>& allCases();
std::string rawValue(VexoVersionBumpKind kind);
std::optional<VexoVersionBumpKind> fromRawValue(const std::string& raw);
} // namespace VexoVersionBumpKinds

class VexoSemVerError : public std::runtime_error {
public:
    enum class Kind { invalidFormat, downgradeNotAllowed, multiStepJumpBlocked, unexpectedBumpKind };

    static VexoSemVerError invalidFormat(const std::string& input);
    static VexoSemVerError downgradeNotAllowed(const std::string& from, const std::string& to);
    static VexoSemVerError multiStepJumpBlocked(const std::string& from, const std::string& to);
    static VexoSemVerError unexpectedBumpKind(VexoVersionBumpKind expected, const std::string& from,
                                              const std::string& to);

    Kind kind() const { return kind_; }
    // invalidFormat: the input; otherwise the versions' text forms.
    const std::string& input() const { return from_; }
    const std::string& from() const { return from_; }
    const std::string& to() const { return to_; }
    VexoVersionBumpKind expected() const { return expected_; }
    std::string description() const { return what(); }

    friend bool operator==(const VexoSemVerError& a, const VexoSemVerError& b)
    {
        return a.kind_ == b.kind_ && a.from_ == b.from_ && a.to_ == b.to_ && a.expected_ == b.expected_;
    }

private:
    VexoSemVerError(Kind kind, std::string message, std::string from, std::string to, VexoVersionBumpKind expected);
    Kind kind_;
    std::string from_;
    std::string to_;
    VexoVersionBumpKind expected_;
};

struct VexoSemVer {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    // Negative arguments become 0.
    static VexoSemVer make(std::int64_t major, std::int64_t minor, std::int64_t patch);
    // "1.2.3", "v1.2.3", " V10.0.7 "; nothing for anything else (pre-release and build suffixes included).
    static std::optional<VexoSemVer> parsing(const std::string& text);
    // As parsing, but throws invalidFormat carrying the input unchanged.
    static VexoSemVer parse(const std::string& text);
    // One step of the given kind; a number already at the largest value stays there (no overflow).
    VexoSemVer bumped(VexoVersionBumpKind kind) const;
    // Accepts exactly one +1 step of the given kind; throws VexoSemVerError otherwise.
    static void validateTransition(const VexoSemVer& from, const VexoSemVer& to, VexoVersionBumpKind kind);

    std::string description() const;
    vexo::json::Value toJson() const;
    // Requires integer "major", "minor" and "patch"; throws vexo::json::TypeError.
    static VexoSemVer fromJson(const vexo::json::Value& value);

    friend auto operator<=>(const VexoSemVer&, const VexoSemVer&) = default;
    friend bool operator==(const VexoSemVer&, const VexoSemVer&) = default;
};

template <>
struct std::hash<VexoSemVer> {
    std::size_t operator()(const VexoSemVer& v) const noexcept
    {
        std::size_t h = std::hash<std::int64_t>{}(v.major);
        h = h * 1000003u ^ std::hash<std::int64_t>{}(v.minor);
        return h * 1000003u ^ std::hash<std::int64_t>{}(v.patch);
    }
};
