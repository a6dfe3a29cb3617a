/*
 * Pins the behaviour of the app version reader and of the three-part version type: reading from
 * bundle info, parsing, construction, ordering, bumping, the transition policy, error texts and
 * the JSON form. Each case table puts its input text or target version in the failure message, so
 * a failing row names itself.
 */
#include <limits>

#include <gtest/gtest.h>

#include "VexoKit/Utilities/VexoAppVersion.h"
#include "VexoKit/Utilities/VexoSemVer.h"

using Kind = VexoVersionBumpKind;

TEST(VexoAppVersion, ReadsTrimmedTextValuesWithFallbacks)
{
    vexo::Bundle bundle;
    // Only string values count, and they are trimmed before use; the build number is taken from
    // its own key.
    bundle.info["CFBundleShortVersionString"] = std::string("  2.1.0\n");
    bundle.info["CFBundleVersion"] = std::string("57");
    const auto version = VexoAppVersion::current(bundle, "1.0.0", "100");
    EXPECT_EQ(version.shortVersion, "2.1.0");
    EXPECT_EQ(version.detailedDisplay(), "v2.1.0 (57)");
    EXPECT_EQ(version.tag(), "v2.1.0");
    EXPECT_EQ(version.semVer(), VexoSemVer::make(2, 1, 0));

    vexo::Bundle blank;
    blank.info["CFBundleShortVersionString"] = std::string("   ");
    // A short version of only whitespace counts as absent. CFBundleVersion is not set here, so
    // both fallbacks apply.
    EXPECT_EQ(VexoAppVersion::current(blank, "1.0.0", "100"), (VexoAppVersion{"1.0.0", "100"}));
    vexo::Bundle number;
    number.info["CFBundleShortVersionString"] = 2.0;
    number.info["CFBundleVersion"] = true;
    // Non-string values are ignored. The fallbacks are returned as given, so " 1.0.0 " keeps its
    // spaces.
    EXPECT_EQ(VexoAppVersion::current(number, " 1.0.0 ", "100"), (VexoAppVersion{" 1.0.0 ", "100"}));

    // Two parts are not enough to form a version, so semVer() is empty.
    EXPECT_FALSE((VexoAppVersion{"2.1", "1"}).semVer().has_value());
    // The running program reports the version compiled into it.
    EXPECT_FALSE(VexoAppVersion::current().shortVersion.empty());
}

TEST(VexoSemVer, Parsing)
{
    // Accepted: surrounding whitespace, one leading v or V, one leading + or - on the first
    // number, and leading zeros. Rejected: anything but exactly three dot-separated numbers,
    // prerelease or build suffixes, a doubled prefix, a sign on a later part, inner spaces, a sign
    // without digits, empty text, and a major one past the int64 maximum.
    struct Case {
        const char* text;
        std::optional<VexoSemVer> expected;
    } cases[] = {
        {"1.2.3", VexoSemVer{1, 2, 3}},
        {"v1.2.3", VexoSemVer{1, 2, 3}},
        {" V10.0.7 ", VexoSemVer{10, 0, 7}},
        {"\n1.2.3\t", VexoSemVer{1, 2, 3}},
        {"+1.2.3", VexoSemVer{1, 2, 3}},
        {"01.02.03", VexoSemVer{1, 2, 3}},
        {"-0.1.2", VexoSemVer{0, 1, 2}},
        {"9223372036854775807.0.0", VexoSemVer{std::numeric_limits<std::int64_t>::max(), 0, 0}},
        {"9223372036854775808.0.0", std::nullopt},
        {"1.2", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1..3", std::nullopt},
        {"1.2.", std::nullopt},
        {"1.2.3-beta", std::nullopt},
        {"1.2.3+45", std::nullopt},
        {"vv1.2.3", std::nullopt},
        {"1.-2.3", std::nullopt},
        {"1. 2.3", std::nullopt},
        {"+.1.2", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VexoSemVer::parsing(c.text), c.expected) << c.text;
    }
}

TEST(VexoSemVer, ParseThrowsWithTheInputUnchanged)
{
    try {
        // parse throws where parsing would return nothing, and the error keeps the input
        // untrimmed.
        VexoSemVer::parse(" x1.2.3 ");
        FAIL() << "expected invalidFormat";
    } catch (const VexoSemVerError& error) {
        EXPECT_EQ(error.kind(), VexoSemVerError::Kind::invalidFormat);
        EXPECT_EQ(error.input(), " x1.2.3 ");
        EXPECT_EQ(error.description(), "Invalid SemVer 2.0.0 string: ' x1.2.3 ' (expected MAJOR.MINOR.PATCH).");
    }
}

TEST(VexoSemVer, ConstructionOrderingAndBumps)
{
    // make clamps negative parts to zero, unlike braced construction, which keeps them (see the
    // fromJson and minimum-value cases).
    EXPECT_EQ(VexoSemVer::make(-1, 2, -3), (VexoSemVer{0, 2, 0}));
    // Ordering is numeric, part by part, so 9 sorts before 10 and any higher major sorts above
    // every lower one.
    EXPECT_LT(VexoSemVer::make(1, 9, 9), VexoSemVer::make(1, 10, 0));
    EXPECT_LT(VexoSemVer::make(1, 99, 99), VexoSemVer::make(2, 0, 0));
    const auto v = VexoSemVer::make(1, 2, 3);
    EXPECT_EQ(v.bumped(Kind::patch), VexoSemVer::make(1, 2, 4));
    EXPECT_EQ(v.bumped(Kind::minor), VexoSemVer::make(1, 3, 0));
    EXPECT_EQ(v.bumped(Kind::major), VexoSemVer::make(2, 0, 0));
    // A build bump leaves the version as it is.
    EXPECT_EQ(v.bumped(Kind::build), v);
    EXPECT_EQ(v.description(), "1.2.3");
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // Bumps stop at the int64 maximum: a patch bump at the maximum changes nothing, and a major
    // bump at the maximum still zeroes minor and patch.
    EXPECT_EQ(VexoSemVer::make(kMax, kMax, kMax).bumped(Kind::patch), VexoSemVer::make(kMax, kMax, kMax));
    EXPECT_EQ(VexoSemVer::make(kMax, 4, 4).bumped(Kind::major), VexoSemVer::make(kMax, 0, 0));
    EXPECT_EQ(std::hash<VexoSemVer>{}(v), std::hash<VexoSemVer>{}(VexoSemVer::make(1, 2, 3)));
}

TEST(VexoSemVer, TransitionPolicy)
{
    using E = VexoSemVerError::Kind;
    // Every target is checked against 1.2.3. Anything lower is downgradeNotAllowed, whatever kind
    // is asked. More than +1 in the bumped part is multiStepJumpBlocked. The rest is
    // unexpectedBumpKind: a step in another part than asked, a patch with no change, a minor or
    // major step that leaves lower parts non-zero, or any change under build.
    const auto from = VexoSemVer::make(1, 2, 3);
    struct Case {
        VexoSemVer to;
        Kind kind;
        std::optional<E> error;
    } cases[] = {
        {{1, 2, 3}, Kind::build, std::nullopt},
        {{1, 2, 4}, Kind::patch, std::nullopt},
        {{1, 3, 0}, Kind::minor, std::nullopt},
        {{2, 0, 0}, Kind::major, std::nullopt},
        {{1, 2, 2}, Kind::patch, E::downgradeNotAllowed},
        {{1, 2, 2}, Kind::major, E::downgradeNotAllowed},
        {{1, 2, 5}, Kind::patch, E::multiStepJumpBlocked},
        {{1, 4, 0}, Kind::minor, E::multiStepJumpBlocked},
        {{3, 0, 0}, Kind::major, E::multiStepJumpBlocked},
        {{1, 3, 0}, Kind::patch, E::unexpectedBumpKind},
        {{1, 2, 4}, Kind::build, E::unexpectedBumpKind},
        {{1, 2, 3}, Kind::patch, E::unexpectedBumpKind},
        {{1, 3, 1}, Kind::minor, E::unexpectedBumpKind},
        {{2, 5, 0}, Kind::minor, E::unexpectedBumpKind},
        {{2, 1, 0}, Kind::major, E::unexpectedBumpKind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.description() + " " + VexoVersionBumpKinds::rawValue(c.kind));
        if (!c.error) {
            EXPECT_NO_THROW(VexoSemVer::validateTransition(from, c.to, c.kind));
            continue;
        }
        try {
            VexoSemVer::validateTransition(from, c.to, c.kind);
            ADD_FAILURE() << "expected an error";
        } catch (const VexoSemVerError& error) {
            EXPECT_EQ(error.kind(), *c.error);
            if (error.kind() == E::unexpectedBumpKind) {
                // expected() reports the kind that was requested, not the kind the versions imply.
                EXPECT_EQ(error.expected(), c.kind);
            }
        }
    }
    // Exact messages for the three error kinds, with both versions written in description() form.
    try {
        VexoSemVer::validateTransition(from, VexoSemVer::make(1, 2, 2), Kind::patch);
    } catch (const VexoSemVerError& error) {
        EXPECT_EQ(error.description(), "Version downgrade blocked: 1.2.3 -> 1.2.2.");
    }
    try {
        VexoSemVer::validateTransition(from, VexoSemVer::make(1, 2, 5), Kind::patch);
    } catch (const VexoSemVerError& error) {
        EXPECT_EQ(error.description(),
                  "Multi-step version jump blocked by Vexora policy: 1.2.3 -> 1.2.5. Only +1 increments are permitted.");
    }
    try {
        VexoSemVer::validateTransition(from, VexoSemVer::make(1, 3, 0), Kind::patch);
    } catch (const VexoSemVerError& error) {
        EXPECT_EQ(error.description(), "Transition 1.2.3 -> 1.3.0 does not match requested 'patch' bump.");
    }
    // Decoded versions may hold extreme numbers; the policy must not overflow on them.
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // The distance from the int64 minimum to its maximum does not fit in int64, yet it must still
    // be reported as a blocked transition.
    EXPECT_THROW(VexoSemVer::validateTransition(VexoSemVer{kMin, 0, 0}, VexoSemVer{kMax, 0, 0}, Kind::major),
                 VexoSemVerError);
}

TEST(VexoSemVer, JsonFormAndBumpKindRawValues)
{
    const auto v = VexoSemVer::make(3, 0, 1);
    // Keys are written in the order major, minor, patch.
    EXPECT_EQ(vexo::json::compact(v.toJson()), R"({"major":3,"minor":0,"patch":1})");
    // fromJson keeps a negative part that make would clamp.
    EXPECT_EQ(VexoSemVer::fromJson(vexo::json::parse(R"({"major":-1,"minor":0,"patch":1})")), (VexoSemVer{-1, 0, 1}));
    // A string, a missing part or a fraction each throws TypeError.
    EXPECT_THROW(VexoSemVer::fromJson(vexo::json::parse(R"({"major":"1","minor":0,"patch":1})")), vexo::json::TypeError);
    EXPECT_THROW(VexoSemVer::fromJson(vexo::json::parse(R"({"major":1,"minor":0})")), vexo::json::TypeError);
    EXPECT_THROW(VexoSemVer::fromJson(vexo::json::parse(R"({"major":1.5,"minor":0,"patch":0})")), vexo::json::TypeError);

    std::vector<std::string> raw;
    for (auto kind : VexoVersionBumpKinds::allCases()) {
        raw.push_back(VexoVersionBumpKinds::rawValue(kind));
        EXPECT_EQ(VexoVersionBumpKinds::fromRawValue(raw.back()), kind);
    }
    // allCases yields the kinds from smallest to largest, and their raw names are exact lower-case
    // words.
    EXPECT_EQ(raw, (std::vector<std::string>{"build", "patch", "minor", "major"}));
    EXPECT_FALSE(VexoVersionBumpKinds::fromRawValue("Patch").has_value());
    EXPECT_FALSE(VexoVersionBumpKinds::fromRawValue(" patch").has_value());
}
