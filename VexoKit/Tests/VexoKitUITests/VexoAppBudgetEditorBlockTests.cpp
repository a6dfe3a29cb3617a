/*
 * Widget tests for the per-app budget editor block, driven through a bench that signs in with a
 * scripted profile, builds the editor on the bench's store and pumps events. Each test opens the
 * panel with the toggle button, types into the daily and monthly fields and presses save or clear.
 * It then reads back the field texts, the message label and its colour, and the requests the fake
 * gateway recorded. EditorGate blocks the gateway's replies on a condition variable, so a save
 * stays in flight while the busy state is checked. Nothing held is delivered until release() is
 * called. The goldens test renders editors that were never shown, each in a set state, and
 * compares them with reference images.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "CreditsViewTestSupport.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/UI/Internal/VexoAppBudgetEditorBlock.h"
#include "VexoKitUI/UI/Internal/VexoBudgetEditorUIState.h"

namespace {

using Editor = VexoAppBudgetEditorBlock;
using vexo::test::CreditsBench;

// Both directories come from build-time macros and are handed to matchesGolden together with each
// image name.
const QString kEditorGoldens = VEXO_GOLDEN_DIR;
const QString kEditorOutput = VEXO_TEST_OUTPUT_DIR;

// The budget JSON is spliced in raw, so passing "null" gives
// {"available_micros":5000000,"current_app_budget":null}, a profile with no budget for the app.
std::string editorProfile(const std::string& budget)
{
    return R"({"available_micros":5000000,"current_app_budget":)" + budget + "}";
}

// A daily cap of 10 with 2 already spent and no monthly cap, so an opened panel shows "10" in the
// daily field and leaves the monthly field blank.
const std::string kTenDaily = editorProfile(R"({"app":"VexoTresk","daily_limit_credits":10,"spent_today_credits":2})");
// The smallest reply body the PUT needs in order to count as a successful save.
const std::string kBudgetSaved = R"({"app":"VexoTresk"})";

// Holds the gateway's replies until released, so a save can be watched while it runs.
struct EditorGate {
    std::mutex mutex;
    std::condition_variable opened;
    // Guarded by mutex. Nothing sets it back to false, so a gate can be used only once.
    bool open = false;

    // Installs a hook that every reply passes through, and it blocks until open is true. The
    // predicate form of wait also covers a release that happens before the wait starts.
    void hold(vexo::test::FakeGateway& gateway)
    {
        gateway.holdReplies([this] {
            std::unique_lock lock(mutex);
            opened.wait(lock, [this] { return open; });
        });
    }
    // Sets the flag under the lock, so a waiter cannot check it and go to sleep between the write
    // and the notify, which would lose the wakeup.
    void release()
    {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

struct EditorBench : CreditsBench {
    std::unique_ptr<Editor> editor;

    // Replaces any earlier editor and lays it out at width 320. It then shows the editor and pumps
    // events, so the first sync from the store has run before the test reads any widget.
    Editor& make(VexoLanguage language = VexoLanguage::en)
    {
        editor = std::make_unique<Editor>(store, language);
        vexo::test::layOut(*editor, 320);
        editor->show();
        pump();
        return *editor;
    }
    // Looks a child up by object name and type. The result is null when no child matches.
    template <class T = QWidget>
    T* part(const char* name) const
    {
        return editor->findChild<T*>(name);
    }
    QLineEdit* daily() const { return part<QLineEdit>("dailyField"); }
    QLineEdit* monthly() const { return part<QLineEdit>("monthlyField"); }
    QAbstractButton* save() const { return part<QAbstractButton>("saveButton"); }
    QAbstractButton* clear() const { return part<QAbstractButton>("clearButton"); }
    // A hidden label reads as empty, so tests can compare with "" to mean "no message" even if
    // stale text is still in the label.
    QString message() const
    {
        auto* label = part<QLabel>("message");
        return label->isHidden() ? QString() : label->text();
    }
    // The WindowText colour is what the tests compare with the theme's danger and success tokens.
    QColor messageColor() const { return part<QLabel>("message")->palette().color(QPalette::WindowText); }
    void click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
    }
    // The same button both opens and closes the panel, so calling this twice closes and then
    // reopens it.
    void openPanel()
    {
        click(part<QAbstractButton>("toggle"));
        pump();
    }
    // Selecting everything and deleting it first makes the new text replace the old one instead of
    // being appended. An empty text leaves the field cleared.
    void type(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        pump();
    }
    // Only the recorded PUTs to the budget endpoint count as saves.
    std::vector<vexo::test::FakeGateway::Recorded> saves() const { return requestsTo("PUT", "/v1/app-budgets"); }
};

// The fields are filled only when the panel opens. The cases show the formatting: 10 becomes "10",
// 12.5 becomes "12.50", 25.996 rounds to "26", a monthly cap of 0 stays blank, and a null budget
// leaves both fields blank.
TEST(VexoAppBudgetEditorBlock, OpeningFillsTheFieldsFromTheStoreOnlyThen)
{
    const struct {
        const char* budget;
        const char* daily;
        const char* monthly;
    } cases[] = {
        {R"({"app":"VexoTresk","daily_limit_credits":10})", "10", ""},
        {R"({"app":"VexoTresk","daily_limit_credits":12.5,"monthly_limit_credits":0})", "12.50", ""},
        {R"({"app":"VexoTresk","monthly_limit_credits":25.996})", "", "26"},
        {"null", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        EditorBench bench;
        ASSERT_TRUE(bench.signIn(editorProfile(c.budget)));
        bench.make();
        // Before opening, the panel is hidden and the toggle label reads "Edit".
        EXPECT_TRUE(bench.part("panel")->isHidden());
        EXPECT_EQ(bench.part<QLabel>("toggleAction")->text(), "Edit");
        bench.openPanel();
        EXPECT_FALSE(bench.part("panel")->isHidden());
        EXPECT_EQ(bench.part<QLabel>("toggleAction")->text(), "Hide");
        EXPECT_EQ(bench.daily()->text(), c.daily);
        EXPECT_EQ(bench.monthly()->text(), c.monthly);
        EXPECT_EQ(bench.daily()->placeholderText(), "Unlimited");
    }
}

// While the panel is open, a refresh that brings a new cap of 40 must not overwrite the "7,5" the
// user typed. The typed text also lands in the editor's UI state.
TEST(VexoAppBudgetEditorBlock, ARefreshWhileOpenKeepsWhatWasTyped)
{
    EditorBench bench;
    ASSERT_TRUE(bench.signIn(kTenDaily));
    bench.make();
    bench.openPanel();
    bench.type(bench.daily(), "7,5");
    EXPECT_EQ(bench.editor->uiState().dailyLimitText(), "7,5");
    // Scripts the next profile fetch, so the refresh loads a daily cap of 40.
    bench.gateway.script("GET /v1/me", {200, editorProfile(R"({"app":"VexoTresk","daily_limit_credits":40})")});
    ASSERT_TRUE(bench.refresh());
    bench.pump();
    EXPECT_EQ(bench.daily()->text(), "7,5");
    // Closing and opening again takes the store's caps.
    bench.openPanel();
    bench.openPanel();
    EXPECT_EQ(bench.daily()->text(), "40");
}

// "abc" fails validation. No PUT goes out, a danger-coloured message appears, and both fields keep
// their text, including the valid "50".
TEST(VexoAppBudgetEditorBlock, InvalidInputSendsNothingAndKeepsTheTexts)
{
    EditorBench bench;
    ASSERT_TRUE(bench.signIn(kTenDaily));
    bench.make();
    bench.openPanel();
    bench.type(bench.daily(), "abc");
    bench.type(bench.monthly(), "50");
    bench.click(bench.save());
    bench.pump();
    EXPECT_EQ(bench.message(), "Enter valid non-negative numbers (or leave blank for unlimited).");
    EXPECT_EQ(bench.messageColor(), VexoGlassTokens::danger());
    EXPECT_TRUE(bench.saves().empty());
    EXPECT_EQ(bench.daily()->text(), "abc");
    EXPECT_EQ(bench.monthly()->text(), "50");
}

// Blank, "0" and "-0" all go out as null. A comma works as the decimal mark, and spaces are
// accepted around the number and between digits: "1 000,5" becomes 1000.5 and " 12,5 " becomes
// 12.5.
TEST(VexoAppBudgetEditorBlock, BlankAndZeroGoOutAsNullAndASaveShowsItsNotice)
{
    const struct {
        const char* daily;
        const char* monthly;
        const char* dailyOnWire;
        const char* monthlyOnWire;
    } cases[] = {
        {"", "", "null", "null"},
        {"0", "1 000,5", "null", "1000.5"},
        {" 12,5 ", "-0", "12.5", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.daily) + "|" + c.monthly);
        EditorBench bench;
        ASSERT_TRUE(bench.signIn(kTenDaily));
        bench.gateway.script("PUT /v1/app-budgets", {200, kBudgetSaved});
        bench.make();
        bench.openPanel();
        bench.type(bench.daily(), c.daily);
        bench.type(bench.monthly(), c.monthly);
        bench.click(bench.save());
        // The save finishes asynchronously, so the test pumps until the notice appears.
        ASSERT_TRUE(bench.runUntil([&] { return !bench.message().isEmpty(); }));
        EXPECT_EQ(bench.message(), "App limits updated.");
        EXPECT_EQ(bench.messageColor(), VexoGlassTokens::success());
        const auto saves = bench.saves();
        ASSERT_EQ(saves.size(), 1u);
        // The body is parsed again so null can be checked by its dump, which is "null".
        const auto body = vexo::json::parse(saves.front().body);
        EXPECT_EQ(body.at("daily_limit_credits").dump(), c.dailyOnWire);
        EXPECT_EQ(body.at("monthly_limit_credits").dump(), c.monthlyOnWire);
        // The editor gives no threshold; the account client leaves an absent one out of the body.
        EXPECT_FALSE(body.contains("low_balance_threshold_credits"));
        // What was typed stays, 0 included.
        EXPECT_EQ(bench.daily()->text(), c.daily);
    }
}

// Clear is offered only when a cap above zero exists. A null budget, a budget without caps and
// caps of 0 all hide it. Clearing sends one DELETE for the app, refetches the profile and empties
// the fields.
TEST(VexoAppBudgetEditorBlock, ClearIsOfferedOnlyForACapAndRemovesIt)
{
    const struct {
        const char* budget;
        bool offered;
    } cases[] = {
        {"null", false},
        {R"({"app":"VexoTresk"})", false},
        {R"({"app":"VexoTresk","daily_limit_credits":0,"monthly_limit_credits":0})", false},
        {R"({"app":"VexoTresk","monthly_limit_credits":30})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        EditorBench bench;
        ASSERT_TRUE(bench.signIn(editorProfile(c.budget)));
        bench.make();
        bench.openPanel();
        EXPECT_EQ(!bench.clear()->isHidden(), c.offered);
        if (!c.offered) {
            continue;
        }
        bench.gateway.script("DELETE /v1/app-budgets/VexoTresk", {200, "{}"});
        // Scripts the refetch after the DELETE, so the store ends with no budget and clear hides
        // again.
        bench.gateway.script("GET /v1/me", {200, editorProfile("null")});
        bench.click(bench.clear());
        ASSERT_TRUE(bench.runUntil([&] { return !bench.message().isEmpty(); }));
        EXPECT_EQ(bench.message(), "Caps removed.");
        EXPECT_EQ(bench.messageColor(), VexoGlassTokens::success());
        EXPECT_EQ(bench.daily()->text(), "");
        EXPECT_EQ(bench.monthly()->text(), "");
        EXPECT_EQ(bench.requestsTo("DELETE", "/v1/app-budgets/").size(), 1u);
        EXPECT_TRUE(bench.clear()->isHidden());
    }
}

// Both clicks land before any event is pumped, so the second press comes while the first save is
// still pending and must not send another PUT.
TEST(VexoAppBudgetEditorBlock, TwoQuickPressesOfSaveSendOneRequest)
{
    EditorBench bench;
    ASSERT_TRUE(bench.signIn(kTenDaily));
    bench.gateway.script("PUT /v1/app-budgets", {200, kBudgetSaved});
    bench.make();
    bench.openPanel();
    bench.click(bench.save());
    bench.click(bench.save());
    ASSERT_TRUE(bench.runUntil([&] { return !bench.message().isEmpty(); }));
    EXPECT_EQ(bench.saves().size(), 1u);
}

// The buttons follow the store's saving flag, not the editor's own click. They are disabled and
// the spinner runs both for a save started by the save button and for one started by calling the
// store directly.
TEST(VexoAppBudgetEditorBlock, ButtonsWaitWhileTheStoreSavesAlsoForASaveStartedElsewhere)
{
    for (const bool startedHere : {true, false}) {
        SCOPED_TRACE(startedHere);
        EditorBench bench;
        ASSERT_TRUE(bench.signIn(
            editorProfile(R"({"app":"VexoTresk","daily_limit_credits":10,"monthly_limit_credits":50})")));
        bench.gateway.script("PUT /v1/app-budgets", {200, kBudgetSaved});
        bench.make();
        bench.openPanel();
        EditorGate gate;
        // Holds the PUT reply, so the busy state can be inspected while the save is still running.
        gate.hold(bench.gateway);
        // Receives the direct call's result; the test never checks it.
        std::optional<bool> elsewhere;
        if (startedHere) {
            bench.click(bench.save());
        } else {
            bench.store->saveAppBudget(std::nullopt, 3.0, std::nullopt, std::nullopt,
                                       [&](bool saved) { elsewhere = saved; });
        }
        bench.pump();
        auto* spinner = bench.part<VexoActivitySpinner>("saveSpinner");
        EXPECT_FALSE(bench.save()->isEnabled());
        EXPECT_FALSE(bench.clear()->isEnabled());
        EXPECT_FALSE(spinner->isHidden());
        EXPECT_TRUE(spinner->isSpinning());
        gate.release();
        // Waits until the store clears its saving flag. The hook is removed afterwards so that
        // later replies are not blocked.
        ASSERT_TRUE(bench.runUntil([&] { return !*bench.store->isSavingBudget; }));
        bench.gateway.holdReplies({});
        bench.pump();
        EXPECT_TRUE(bench.save()->isEnabled());
        EXPECT_TRUE(bench.clear()->isEnabled());
        EXPECT_TRUE(spinner->isHidden());
        // Only a save from here shows the notice.
        EXPECT_EQ(bench.message(), startedHere ? "App limits updated." : "");
    }
}

// A 500 reply sets the store's lastError. The editor shows no message and keeps "99", and
// reopening refills the field from the store's unchanged cap of 10.
TEST(VexoAppBudgetEditorBlock, AfterAFailedSaveReopeningRefillsAndShowsNoMessage)
{
    EditorBench bench;
    ASSERT_TRUE(bench.signIn(kTenDaily));
    bench.gateway.script("PUT /v1/app-budgets", {500, R"({"error":"boom"})"});
    bench.make();
    bench.openPanel();
    bench.type(bench.daily(), "99");
    bench.click(bench.save());
    // Both conditions are needed: the PUT has been recorded and the store has finished handling
    // its reply.
    ASSERT_TRUE(bench.runUntil([&] { return bench.saves().size() == 1 && !*bench.store->isSavingBudget; }));
    bench.pump();
    EXPECT_TRUE(bench.store->lastError->has_value());
    EXPECT_EQ(bench.message(), "");
    EXPECT_EQ(bench.daily()->text(), "99");
    bench.openPanel();
    bench.openPanel();
    EXPECT_EQ(bench.daily()->text(), "10");
    EXPECT_EQ(bench.message(), "");
}

// The editor is destroyed while its save reply is held, so the completion arrives after the block
// is gone. The test expects exactly one PUT and no crash.
TEST(VexoAppBudgetEditorBlock, ACompletionAfterTheBlockIsGoneDoesNothing)
{
    EditorBench bench;
    ASSERT_TRUE(bench.signIn(kTenDaily));
    bench.gateway.script("PUT /v1/app-budgets", {200, kBudgetSaved});
    bench.make();
    bench.openPanel();
    EditorGate gate;
    gate.hold(bench.gateway);
    bench.click(bench.save());
    bench.editor.reset();
    gate.release();
    ASSERT_TRUE(bench.runUntil([&] { return !*bench.store->isSavingBudget; }));
    bench.gateway.holdReplies({});
    EXPECT_EQ(bench.saves().size(), 1u);
}

// Each state is rendered from a fresh editor on the shared store at width 320. syncNow applies the
// store's state before each render.
TEST(VexoAppBudgetEditorBlock, Goldens)
{
    EditorBench bench;
    ASSERT_TRUE(bench.signIn(
        editorProfile(R"({"app":"VexoTresk","daily_limit_credits":10,"monthly_limit_credits":250.5})")));
    const auto golden = [&](Editor& editor, const char* name) {
        editor.syncNow();
        EXPECT_TRUE(vexo::test::matchesGolden(vexo::test::renderCredits(editor, 320), kEditorGoldens, name,
                                              kEditorOutput))
            << name;
    };
    // Never shown, so the spinner stays at its first step.
    const auto fresh = [&] { return std::make_unique<Editor>(bench.store, VexoLanguage::en); };
    auto closed = fresh();
    golden(*closed, "editor-closed");

    auto open = fresh();
    open->findChild<QAbstractButton*>("toggle")->click();
    golden(*open, "editor-open-values");

    // "-5" is set through the UI state instead of typed, and pressing save then produces the
    // validation error.
    auto invalid = fresh();
    invalid->findChild<QAbstractButton*>("toggle")->click();
    invalid->uiState().setDailyLimitText("-5");
    invalid->findChild<QAbstractButton*>("saveButton")->click();
    golden(*invalid, "editor-validation-error");

    auto saved = fresh();
    saved->findChild<QAbstractButton*>("toggle")->click();
    // The notice is set directly, so no request is made for this image.
    saved->uiState().setSavedNotice(QString("App limits updated."));
    golden(*saved, "editor-saved-notice");

    // The PUT reply is held, so the image captures the in-flight state with the spinner.
    EditorGate gate;
    gate.hold(bench.gateway);
    bench.gateway.script("PUT /v1/app-budgets", {200, kBudgetSaved});
    auto saving = fresh();
    saving->findChild<QAbstractButton*>("toggle")->click();
    saving->findChild<QAbstractButton*>("saveButton")->click();
    golden(*saving, "editor-saving");
    gate.release();
    ASSERT_TRUE(bench.runUntil([&] { return !*bench.store->isSavingBudget; }));
    bench.gateway.holdReplies({});

    auto turkish = std::make_unique<Editor>(bench.store, VexoLanguage::tr);
    turkish->findChild<QAbstractButton*>("toggle")->click();
    golden(*turkish, "editor-open-turkish");
}

} // namespace
