/*
 * Checks the suite command vocabulary and its JSON envelope against a fixed contract: the number
 * and order of the kinds, their execution styles and their case-sensitive raw names, then how an
 * envelope is written, read back and rejected. One sample envelope with only its required fields
 * is the base for every test. sampleObject gives that envelope as JSON, so a test can add, replace
 * or drop a single key and see whether decoding accepts the result. Round trips through encoded()
 * and decode() are compared with whole-envelope equality, so any field that does not survive
 * writing makes the test fail.
 */
#include "VexoKit/System/VexoSuiteCommand.h"

#include <map>

#include <gtest/gtest.h>

using vexo::json::TypeError;
using vexo::json::Value;
using Style = VexoSuiteCommandExecutionStyle;

namespace {

// Fills exactly the five fields the bare JSON form carries; targetPID, targetName and payload stay
// unset, which is why the written object has five keys.
VexoSuiteCommandEnvelope sampleEnvelope()
{
    VexoSuiteCommandEnvelope envelope;
    envelope.id = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    // A whole number of seconds, so the written timestamp has no fraction and reads back equal.
    envelope.timestamp = vexo::Date::fromUnixSeconds(1'796'300'000);
    envelope.sourceApp = VexoSuiteApp::vexoTresk;
    envelope.targetApp = VexoSuiteApp::vexoAlbrin;
    envelope.kind = VexoSuiteCommandKind::albrinIndexFolder;
    return envelope;
}

// Built again on every call, so each lambda in the decoding test edits its own copy.
Value sampleObject() { return sampleEnvelope().toJson(); }

} // namespace

TEST(SuiteCommandKinds, OrderStylesAndExactNames)
{
    const auto& kinds = VexoSuiteCommandKinds::allCases();
    // The total and the three indexes pin the declaration order, so adding, removing or reordering
    // a kind fails here even when the style counts still add up.
    ASSERT_EQ(kinds.size(), 139u);
    EXPECT_EQ(kinds[0], VexoSuiteCommandKind::askerelSmartOffload);
    EXPECT_EQ(kinds[110], VexoSuiteCommandKind::treskOpenPath);
    EXPECT_EQ(kinds[138], VexoSuiteCommandKind::urvinOpenToday);

    // The per-style counts below must add up to all 139 kinds: 75 + 14 + 50.
    std::map<Style, int> counts;
    for (const auto kind : kinds) {
        ++counts[VexoSuiteCommandKinds::executionStyle(kind)];
        // Every raw name must map back to its own kind, which also means no two kinds share a raw
        // name.
        EXPECT_EQ(VexoSuiteCommandKinds::fromRawValue(VexoSuiteCommandKinds::rawValue(kind)), kind);
        // isHeadlessFeature must agree with executionStyle for every kind, so the two cannot drift
        // apart.
        EXPECT_EQ(VexoSuiteCommandKinds::isHeadlessFeature(kind),
                  VexoSuiteCommandKinds::executionStyle(kind) == Style::headlessFeature);
    }
    EXPECT_EQ(counts[Style::headlessFeature], 75);
    EXPECT_EQ(counts[Style::overlayOrMiniUI], 14);
    EXPECT_EQ(counts[Style::openUI], 50);

    // Names single kinds of each style from several apps, so a wrong style is caught even when the
    // totals still match.
    const std::pair<VexoSuiteCommandKind, Style> styles[] = {
        {VexoSuiteCommandKind::askerelSmartOffload, Style::headlessFeature},
        {VexoSuiteCommandKind::askerelToggleHUD, Style::overlayOrMiniUI},
        {VexoSuiteCommandKind::askerelOpenDiskLab, Style::openUI},
        {VexoSuiteCommandKind::treskToggleShelf, Style::overlayOrMiniUI},
        {VexoSuiteCommandKind::treskOpenBatchRename, Style::openUI},
        {VexoSuiteCommandKind::urvinRefreshFromFocus, Style::headlessFeature},
    };
    for (const auto& [kind, style] : styles) {
        EXPECT_EQ(VexoSuiteCommandKinds::executionStyle(kind), style) << VexoSuiteCommandKinds::rawValue(kind);
    }
    EXPECT_EQ(VexoSuiteCommandKinds::fromRawValue("treskOpenPath"), VexoSuiteCommandKind::treskOpenPath);
    // Raw names match case-sensitively: a capitalised first letter or an all-lower-case name gives
    // no kind.
    EXPECT_EQ(VexoSuiteCommandKinds::fromRawValue("TreskOpenPath"), std::nullopt);
    EXPECT_EQ(VexoSuiteCommandKinds::fromRawValue("treskopenpath"), std::nullopt);
    EXPECT_EQ(rawValue(Style::overlayOrMiniUI), "overlayOrMiniUI");
}

TEST(SuiteCommandEnvelope, WritesOnlyPresentOptionalsAndNumbersAsNumbers)
{
    const Value bare = sampleObject();
    // Unset optionals are left out of the object, not written as null.
    EXPECT_EQ(bare.size(), 5u);
    EXPECT_EQ(bare.at("timestamp"), "2026-12-03T12:13:20Z");
    EXPECT_EQ(bare.at("kind"), "albrinIndexFolder");
    // App names are written with a capital first letter, unlike the enumerator spelling used for
    // kinds.
    EXPECT_EQ(bare.at("sourceApp"), "VexoTresk");

    VexoSuiteCommandEnvelope full = sampleEnvelope();
    full.targetPID = 812;
    full.targetName = "Finder";
    full.payload = "/tmp/a b";
    const Value object = full.toJson();
    EXPECT_EQ(object.size(), 8u);
    // The PID is written as a JSON integer; decoding rejects it as a string or a fraction.
    EXPECT_TRUE(object.at("targetPID").is_number_integer());
    EXPECT_EQ(VexoSuiteCommandEnvelope::decode(full.encoded()), full);
    EXPECT_EQ(VexoSuiteCommandEnvelope::decode(sampleEnvelope().encoded()), sampleEnvelope());

    // A fraction of a second is dropped when written.
    VexoSuiteCommandEnvelope fractional = sampleEnvelope();
    fractional.timestamp = fractional.timestamp.addingSeconds(0.75);
    // Adding 0.75 s does not round up to the next second: the fraction is cut off, so the decoded
    // timestamp equals the original whole second.
    EXPECT_EQ(VexoSuiteCommandEnvelope::decode(fractional.encoded()).timestamp, sampleEnvelope().timestamp);
}

TEST(SuiteCommandEnvelope, DecodingIsStrictButIgnoresUnknownKeys)
{
    // Replaces or adds one key on a fresh copy of the sample object.
    const auto with = [](const char* key, Value value) {
        Value object = sampleObject();
        object[key] = std::move(value);
        return object;
    };
    // Removes one key from a fresh copy of the sample object.
    const auto without = [](const char* key) {
        Value object = sampleObject();
        object.erase(key);
        return object;
    };
    // Each entry breaks one rule. Kind and app names must match exactly. The timestamp must be a
    // string without fractional seconds. targetPID must be an integer within signed 32-bit range,
    // and 2147483648 is one past its maximum. id must be a UUID and payload a string. id, kind and
    // targetApp must be present, and the top level must be an object.
    const Value failing[] = {
        with("kind", "albrinindexfolder"),
        with("kind", "nothingLikeThis"),
        with("timestamp", 1'796'300'000),
        with("timestamp", "2026-12-03T12:13:20.250Z"),
        with("targetPID", 2147483648LL),
        with("targetPID", "812"),
        with("targetPID", 8.5),
        with("sourceApp", "vexotresk"),
        with("targetApp", "VexoNobody"),
        with("id", "not-a-uuid"),
        with("payload", 5),
        without("id"),
        without("kind"),
        without("targetApp"),
        Value::array(),
    };
    for (const auto& object : failing) {
        // The dumped object in the message names the input that did not throw.
        EXPECT_THROW(VexoSuiteCommandEnvelope::fromJson(object), TypeError) << object.dump();
    }
    // Text that is not JSON at all also surfaces as TypeError, the same exception as a rule
    // violation.
    EXPECT_THROW(VexoSuiteCommandEnvelope::decode("{not json"), TypeError);
    // Deeply nested arrays, valid JSON but no object, must also end in TypeError.
    EXPECT_THROW(VexoSuiteCommandEnvelope::decode(std::string(100, '[') + std::string(100, ']')), TypeError);

    // Unknown keys are ignored, and the rest decodes to the sample unchanged.
    const auto extra = VexoSuiteCommandEnvelope::fromJson(with("version", 2));
    EXPECT_EQ(extra, sampleEnvelope());
    // A lower-case UUID is accepted and stored in upper case.
    const auto lower = VexoSuiteCommandEnvelope::fromJson(with("id", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    EXPECT_EQ(lower.id, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // An explicit null reads as an absent PID, not as an error.
    const auto nulls = VexoSuiteCommandEnvelope::fromJson(with("targetPID", nullptr));
    EXPECT_EQ(nulls.targetPID, std::nullopt);
    // The 32-bit minimum is accepted; with 2147483648 rejected above, this pins both ends of the
    // range.
    EXPECT_EQ(VexoSuiteCommandEnvelope::fromJson(with("targetPID", -2147483648LL)).targetPID, INT32_MIN);
}
