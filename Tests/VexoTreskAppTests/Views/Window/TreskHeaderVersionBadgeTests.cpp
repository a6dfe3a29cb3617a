// The version badge in the window header: built for the application with the model's logger, following the
// settings' language, and opening its sheet over the studio window.
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "VexoKitUI/Design/VexoRuntimeLogsCard.h"
#include "VexoKitUI/Design/VexoFeedbackButton.h"
#include "VexoKitUI/Design/VexoVersionAndLogsView.h"
#include "VexoKitUI/Design/VexoVersionBadge.h"
#include "VexoKitUI/Design/VexoVersionBadgeButton.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Views/Window/TreskHeaderBarView.h"

namespace {

using vexo::app::TreskHeaderBarView;
using vexo::app::TreskModelSignals;
using vexo::app::test::AppTestModel;

// Checks the version badge button that TreskHeaderBarView puts in its badge slot: what it is built
// with, that its tooltip and feedback button follow the settings' language, and that a click opens
// its sheet parented to the header's window and listing the model's log. The header is built
// inside each test, so setLanguage can run before it is built or after, to test both the starting
// language and a later change.
class HeaderVersionBadgeTest : public ::testing::Test {
protected:
    vexo::viewmodel::TreskStudioViewModel& model() { return fixture.model(); }

    // The settings are copied and assigned back whole, so the model sends a settings change that
    // the header can follow.
    void setLanguage(VexoLanguage language)
    {
        TreskSettings settings = *model().settings;
        settings.language = language;
        model().settings = settings;
    }

    AppTestModel fixture;
    TreskModelSignals modelSignals{fixture.model()};
};

TEST_F(HeaderVersionBadgeTest, TheSlotHoldsTheApplicationsBadgeWithTheCompactFeedbackButton)
{
    // The language is set before the header is built, so the badge must take it at construction.
    setLanguage(VexoLanguage::tr);
    TreskHeaderBarView header(modelSignals);
    VexoVersionBadgeButton* badge = header.versionBadge();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->parentWidget(), header.versionBadgeSlot());
    EXPECT_TRUE(header.versionBadgeSlot()->isVisibleTo(&header));
    EXPECT_EQ(badge->appName(), "VexoTresk");
    EXPECT_EQ(badge->version(), VexoAppVersion::current());
    // The badge holds the model's own logger object, compared by address.
    EXPECT_EQ(&badge->logger(), &model().logger());
    EXPECT_EQ(badge->palette(), VexoProductPalette::deepCobalt);
    EXPECT_EQ(badge->language(), VexoLanguage::tr);
    EXPECT_FALSE(badge->showsBuild());
    // The badge's text is the current version's tag, with no build shown.
    EXPECT_EQ(badge->badge()->text().toStdString(), VexoAppVersion::current().tag());
    ASSERT_NE(badge->feedbackButton(), nullptr);
    EXPECT_EQ(badge->feedbackButton()->buttonStyle(), VexoFeedbackButtonStyle::compactIcon);
}

TEST_F(HeaderVersionBadgeTest, TheBadgeFollowsTheSettingsLanguage)
{
    setLanguage(VexoLanguage::en);
    TreskHeaderBarView header(modelSignals);
    // The same detailed version text appears in both languages; only the wording around it
    // changes.
    const std::string shown = VexoAppVersion::current().detailedDisplay();
    EXPECT_EQ(header.versionBadge()->badge()->toolTip().toStdString(),
              "Version " + shown + " — Click to view Release History & Logs");
    // Set after the header exists, so this checks that the badge follows a later change too.
    setLanguage(VexoLanguage::tr);
    EXPECT_EQ(header.versionBadge()->badge()->toolTip().toStdString(),
              "Sürüm " + shown + " — Sürüm Geçmişi ve Logları görmek için tıklayın");
    EXPECT_EQ(header.versionBadge()->feedbackButton()->language(), VexoLanguage::tr);
}

TEST_F(HeaderVersionBadgeTest, AClickOpensTheSheetOverTheHeadersWindowWithTheModelsLog)
{
    // The line is logged before the header exists, so the sheet must read what the logger already
    // holds.
    model().logger().info("a line the sheet lists", "ui");
    TreskHeaderBarView header(modelSignals);
    header.resize(1000, 52);
    // The header is shown so the click reaches a visible widget.
    header.show();
    VexoVersionBadge* capsule = header.versionBadge()->badge();
    QTest::mouseClick(capsule, Qt::LeftButton, {}, capsule->rect().center());
    QDialog* sheet = header.versionBadge()->sheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet is parented to the header's window, not to the header or the badge.
    EXPECT_EQ(sheet->parentWidget(), header.window());
    VexoVersionAndLogsView* view = header.versionBadge()->sheetView();
    ASSERT_NE(view, nullptr);
    // The log is read on the logger's own thread.
    EXPECT_TRUE(AppTestModel::waitFor([&] { return !view->logs()->isWaitingForLog(); }));
    bool listed = false;
    // Any entry with the logged message will do; the log may hold other lines too.
    for (const auto& entry : view->uiState().entries()) {
        listed = listed || entry.message == "a line the sheet lists";
    }
    EXPECT_TRUE(listed);
    // The sheet is dismissed through its state so it does not outlive the header.
    header.versionBadge()->sheetState().setPresented(false);
}

} // namespace
