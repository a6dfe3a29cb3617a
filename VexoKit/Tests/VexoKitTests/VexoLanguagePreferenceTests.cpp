/*
 * Tests how the stored language preference decides the language in force, and what setting it
 * writes, preloads and announces. Each fixture test runs in a LocalizationSandbox whose system
 * language is French, so every "follow the system" case resolves to fr unless a
 * ScopedSystemLanguages overrides it. ChangeRecorder observes the change notification while it
 * lives and records each announced language together with the stored code read at that moment.
 * Tests can therefore check that the preference is written before observers hear of it. The last
 * test checks equality, hashing and resolution of VexoLanguageSelection values.
 */
#include <stdexcept>
#include <unordered_set>

#include <gtest/gtest.h>

#include "LocalizationTestSupport.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/NotificationCenter.h"

namespace {

// Collects the languages announced while it lives.
class ChangeRecorder {
public:
    // The observer is registered in the member initializer, so it is already listening when the
    // test body calls a setter. The lambda captures this, and the destructor removes the token so
    // no notification reaches a destroyed recorder.
    ChangeRecorder()
        : token_(vexo::NotificationCenter::defaultCenter().addObserver(vexoLanguageDidChange, [this](const vexo::Notification& note) {
            // note.object must hold a VexoLanguage; std::any_cast throws std::bad_any_cast for any
            // other content, which fails the test.
            announced.push_back(std::any_cast<VexoLanguage>(note.object));
            // Reading the stored code inside the handler shows whether the defaults were written
            // before the notification went out.
            storedWhenAnnounced.push_back(VexoLanguages::storedPreferenceCode());
        }))
    {
    }
    ~ChangeRecorder() { vexo::NotificationCenter::defaultCenter().removeObserver(token_); }

    std::vector<VexoLanguage> announced;
    std::vector<std::string> storedWhenAnnounced;

private:
    vexo::NotificationCenter::Token token_;
};

class VexoLanguagePreference : public ::testing::Test {
protected:
    vexo::test::LocalizationSandbox sandbox{"fr"}; // the system's language is French

    // Returns the raw text under the preference key, or nullopt when absent, so tests can check
    // exactly what the setters wrote.
    std::optional<std::string> stored() const
    {
        return vexo::DefaultsStore::standard().string(VexoLanguages::defaultsKey);
    }
};

} // namespace

TEST_F(VexoLanguagePreference, KeyAndNotificationNames)
{
    EXPECT_STREQ(VexoLanguages::defaultsKey, "com.vexora.preferredLanguage");
    EXPECT_STREQ(vexoLanguageDidChange, "com.vexora.languageDidChange");
    EXPECT_STREQ(VexoLanguages::systemPreferenceCode, "system");
}

TEST_F(VexoLanguagePreference, StoredValueDecidesTheLanguageInForce)
{
    // Each row gives a stored value and the expected results. Missing, empty, whitespace-only and
    // non-text values all read as "system". " de-AT " is trimmed to "de-AT" and matched to de.
    // "SYSTEM" keeps its spelling as the code but still counts as following. "xx" is not
    // following, yet no language matches it, so the sandbox's French is in force.
    const struct {
        std::optional<vexo::json::Value> stored;
        bool following;
        VexoLanguage current;
        std::string code;
    } cases[] = {
        {std::nullopt, true, VexoLanguage::fr, "system"},
        {"", true, VexoLanguage::fr, "system"},
        {" \n\t", true, VexoLanguage::fr, "system"},
        {"SYSTEM", true, VexoLanguage::fr, "SYSTEM"},
        {" de-AT ", false, VexoLanguage::de, "de-AT"},
        {"pt-BR", false, VexoLanguage::ptBR, "pt-BR"},
        {42, true, VexoLanguage::fr, "system"}, // not a text: reads as missing
        {"xx", false, VexoLanguage::fr, "xx"},
    };
    for (const auto& c : cases) {
        // nullopt removes the key, so the missing-key case is tested separately from an empty
        // string.
        if (c.stored) {
            vexo::DefaultsStore::standard().set(VexoLanguages::defaultsKey, *c.stored);
        } else {
            vexo::DefaultsStore::standard().remove(VexoLanguages::defaultsKey);
        }
        // The stored value's dump labels each failure, so the failing row can be found.
        const std::string label = c.stored ? c.stored->dump() : "(none)";
        EXPECT_EQ(VexoLanguages::storedPreferenceCode(), c.code) << label;
        EXPECT_EQ(VexoLanguages::isFollowingSystem(), c.following) << label;
        EXPECT_EQ(VexoLanguages::current(), c.current) << label;
        // The selection object must agree with the lower-level queries: "system" when following,
        // otherwise an explicit selection of the current language.
        EXPECT_EQ(VexoLanguageSelection::current(), c.following ? VexoLanguageSelection::system()
                                                                : VexoLanguageSelection::makeExplicit(c.current))
            << label;
    }
    // An unknown stored tag is left as it is.
    EXPECT_EQ(stored(), "xx");
}

TEST_F(VexoLanguagePreference, FollowingTheSystemSeesItsChangesAtOnce)
{
    vexo::DefaultsStore::standard().set(VexoLanguages::defaultsKey, "system");
    EXPECT_EQ(VexoLanguages::current(), VexoLanguage::fr);
    {
        // "sr" is not supported, so resolution moves on to ja_JP and yields ja. The change is seen
        // on the next call, without storing anything again.
        vexo::test::ScopedSystemLanguages system("sr:ja_JP", nullptr);
        EXPECT_EQ(VexoLanguages::current(), VexoLanguage::ja);
        EXPECT_EQ(VexoLanguageSelection::current().resolvedLanguage(), VexoLanguage::ja);
    }
    {
        // Neither "sr" nor the "C" locale matches a supported language, so the English fallback
        // applies.
        vexo::test::ScopedSystemLanguages system("sr", "C");
        EXPECT_EQ(VexoLanguages::current(), VexoLanguage::en);
    }
}

TEST_F(VexoLanguagePreference, SetCurrentStoresPreloadsAndAnnounces)
{
    // The pack is read when the language is chosen: removing it afterwards does not matter.
    const std::string pack = sandbox.write(sandbox.sharedFolder() + "/de.json", R"j({"Open": "Öffnen"})j");
    // Created after the pack is written and just before setCurrent, so only this call's
    // announcement is recorded.
    ChangeRecorder recorder;
    VexoLanguages::setCurrent(VexoLanguage::de);
    std::remove(pack.c_str());

    EXPECT_EQ(stored(), "de");
    EXPECT_FALSE(VexoLanguages::isFollowingSystem());
    EXPECT_EQ(VexoLanguages::current(), VexoLanguage::de);
    EXPECT_EQ(recorder.announced, std::vector{VexoLanguage::de});
    // "de" already being stored when observers ran proves the write comes before the announcement.
    EXPECT_EQ(recorder.storedWhenAnnounced, std::vector<std::string>{"de"});
    EXPECT_EQ(vexoText("Open", "Aç", VexoLanguage::de), "Öffnen");
}

TEST_F(VexoLanguagePreference, SetFollowSystemStoresSystemAndAnnouncesTheResolvedLanguage)
{
    const std::string pack = sandbox.write(sandbox.sharedFolder() + "/fr.json", R"j({"Open": "Ouvrir"})j");
    // Switching to German before the recorder exists keeps that announcement out of the record.
    VexoLanguages::setCurrent(VexoLanguage::de);
    ChangeRecorder recorder;
    VexoLanguages::setFollowSystem();
    std::remove(pack.c_str());

    EXPECT_EQ(stored(), "system");
    EXPECT_TRUE(VexoLanguages::isFollowingSystem());
    // The announcement carries the resolved language, French from the sandbox, not a marker for
    // "system".
    EXPECT_EQ(recorder.announced, std::vector{VexoLanguage::fr});
    EXPECT_EQ(vexoText("Open", "Aç", VexoLanguage::fr), "Ouvrir");
}

TEST_F(VexoLanguagePreference, ApplyFollowSystemKeepsSystemStoredWhileItsBodyRuns)
{
    VexoLanguages::setCurrent(VexoLanguage::de);
    ChangeRecorder recorder;
    VexoLanguages::applyFollowSystem([&] {
        VexoLanguages::setCurrent(VexoLanguage::fr);
        VexoLanguages::applyFollowSystem([] { VexoLanguages::setCurrent(VexoLanguage::it); });
        VexoLanguages::setCurrent(VexoLanguage::es); // still inside the outer body
    });
    EXPECT_EQ(stored(), "system");
    // Trace of the five announcements. The outer call announces fr, because system resolves to
    // French. setCurrent(fr) announces fr. The nested applyFollowSystem announces fr before its
    // body runs, and its body announces it. Then es follows. Every setCurrent inside still
    // announces, but none replaces "system" in storage, and the nested call ending does not end
    // the outer guard.
    EXPECT_EQ(recorder.announced,
              (std::vector{VexoLanguage::fr, VexoLanguage::fr, VexoLanguage::fr, VexoLanguage::it, VexoLanguage::es}));

    // Once the body has returned, setCurrent writes again, which shows the guard was released.
    VexoLanguages::setCurrent(VexoLanguage::fr);
    EXPECT_EQ(stored(), "fr");
}

TEST_F(VexoLanguagePreference, ApplyFollowSystemReleasesTheGuardWhenItsBodyThrows)
{
    // The body's exception must pass out of applyFollowSystem unchanged.
    EXPECT_THROW(VexoLanguages::applyFollowSystem([] { throw std::runtime_error("body failed"); }),
                 std::runtime_error);
    VexoLanguages::setCurrent(VexoLanguage::nl);
    // Storing "nl" shows the guard was not left on by the throw.
    EXPECT_EQ(stored(), "nl");
}

TEST(VexoLanguageSelection, EqualityHashAndResolution)
{
    // Not a fixture test, so no sandbox applies; the scoped Korean system gives
    // system().resolvedLanguage() something to resolve to.
    vexo::test::ScopedSystemLanguages system("ko", nullptr);
    const auto german = VexoLanguageSelection::makeExplicit(VexoLanguage::de);
    const auto system1 = VexoLanguageSelection::system();
    EXPECT_EQ(german, VexoLanguageSelection::makeExplicit(VexoLanguage::de));
    EXPECT_NE(german, VexoLanguageSelection::makeExplicit(VexoLanguage::fr));
    EXPECT_NE(german, system1);
    EXPECT_EQ(system1, VexoLanguageSelection::system());
    EXPECT_EQ(german.kind(), VexoLanguageSelection::Kind::explicit_);
    EXPECT_EQ(german.explicitLanguage(), VexoLanguage::de);
    EXPECT_EQ(system1.explicitLanguage(), std::nullopt);
    EXPECT_EQ(german.resolvedLanguage(), VexoLanguage::de);
    EXPECT_EQ(system1.resolvedLanguage(), VexoLanguage::ko);

    // Four values go in, two of them equal explicit German selections, and three remain. Equal
    // selections must hash alike, and system must differ from every explicit one.
    const std::unordered_set<VexoLanguageSelection> set{german, system1, VexoLanguageSelection::makeExplicit(VexoLanguage::de),
                                                        VexoLanguageSelection::makeExplicit(VexoLanguage::ar)};
    EXPECT_EQ(set.size(), 3u);
}
