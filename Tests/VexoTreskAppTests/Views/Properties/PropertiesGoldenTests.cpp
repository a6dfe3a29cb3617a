// Pictures of the properties dialog's three pages for a file and a folder, its empty state and the
// select-by-pattern sheet, in English and Turkish, from fixed reports so that they do not depend on the
// machine; and the colours of a matrix cell and the switch probed where they are drawn.
#include <gtest/gtest.h>

#include "Views/Properties/PropertiesSheetTestSupport.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoToggleSwitch.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Sheets/SelectPattern/SelectPatternSheetView.h"

namespace {

using vexo::app::ExplorerPropertiesSheetView;
using vexo::app::PropertiesDialogTab;
using vexo::app::PropertiesTabButton;
using vexo::app::SelectPatternSheetView;
using vexo::app::test::keepWindowPicture;
using vexo::app::test::matchesWindowGolden;
using vexo::app::test::PropertiesSheetFixture;
using vexo::app::test::renderWindowPart;

// Builds a fixed report, with no disk involved, so the pictures do not depend on the machine. Only
// the file is locked, quarantined and carries attributes; the folder has 0755 and none of these.
FileInspectionReport pictureReport(bool isDirectory)
{
    FileInspectionReport report{};
    report.url = isDirectory ? "/home/alice/Documents/Project" : "/home/alice/Documents/Report.txt";
    report.name = isDirectory ? "Project" : "Report.txt";
    report.isDirectory = isDirectory;
    report.sizeBytes = isDirectory ? 4096 : 1'523'456;
    report.allocatedBytes = isDirectory ? 4096 : 1'527'808;
    report.kindDescription = isDirectory ? "Folder" : "Plain text document";
    report.utiIdentifier = isDirectory ? "inode/directory" : "text/plain";
    report.createdAt = vexo::Date::fromUnixSeconds(1'690'000'000);
    report.modifiedAt = vexo::Date::fromUnixSeconds(1'700'000'000);
    report.posixPermissions = isDirectory ? 0755 : 0644;
    report.ownerName = "alice";
    report.groupName = "staff";
    report.isLocked = !isDirectory;
    report.hasQuarantine = !isDirectory;
    if (!isDirectory) {
        report.extendedAttributes = {ExtendedAttributeItem("user.xdg.origin.url", 33, "https://example.invalid/r.txt"),
                                     ExtendedAttributeItem("user.note", 1234, std::string(40, 'n'))};
    }
    return report;
}

// Lays out what waits to be laid out (a tab's new width, a value's new height), then pictures it.
QImage renderSettled(QWidget& widget)
{
    // Three rounds of posted layout requests, so a layout that posts another request (a tab's
    // width, then its parent) is settled before rendering.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    return renderWindowPart(widget);
}

struct PropertiesPictures : PropertiesSheetFixture {
    void showReport(bool isDirectory)
    {
        // Sets the model fields directly, so the sheet shows the fixed report and no real
        // inspection runs.
        model->inspectionReport = pictureReport(isDirectory);
        model->isLoadingPropertiesStats = false;
        // A folder gets finished statistics: 12 files and 3 folders. A file gets none.
        model->propertiesFolderStats = isDirectory ? std::optional(FolderRecursiveStats{12, 3, 1'523'456, 1'560'000}) : std::nullopt;
        // A file gets a finished checksum report with fixed digest strings, so the Hashes page
        // shows full rows.
        model->checksumReport = isDirectory ? std::nullopt
                                            : std::optional(FileChecksumReport{
                                                  "/home/alice/Documents/Report.txt", 1'523'456,
                                                  "9e107d9d372bb6826bd81d3542a419d6", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12",
                                                  "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"});
    }
    static void selectTab(ExplorerPropertiesSheetView& sheet, PropertiesDialogTab tab)
    {
        sheet.findChild<PropertiesTabButton*>(QStringLiteral("propertiesTab%1").arg(static_cast<int>(tab)))->click();
    }
};

// Two languages × two kinds × three pages make 12 pictures, named properties-page-kind-language,
// for example properties-security-folder-tr.
TEST_F(PropertiesPictures, ThePagesOfAFileAndAFolderInBothLanguages)
{
    const std::pair<PropertiesDialogTab, const char*> pages[] = {
        {PropertiesDialogTab::general, "general"}, {PropertiesDialogTab::security, "security"}, {PropertiesDialogTab::details, "details"}};
    for (const char* language : {"en", "tr"}) {
        setLanguage(std::string(language) == "tr" ? VexoLanguage::tr : VexoLanguage::en);
        for (const bool isDirectory : {false, true}) {
            showReport(isDirectory);
            // A new sheet for each report, so nothing carries over between the file and the
            // folder.
            auto sheet = makeSheet();
            for (const auto& [tab, pageName] : pages) {
                // The tab is chosen before rendering, so each picture shows that tab's page.
                selectTab(*sheet, tab);
                const QImage image = renderSettled(*sheet);
                const QString name = QStringLiteral("properties-%1-%2-%3")
                                         .arg(pageName, isDirectory ? "folder" : "file", language);
                keepWindowPicture(image, name);
                EXPECT_TRUE(matchesWindowGolden(image, name));
            }
        }
    }
}

TEST_F(PropertiesPictures, TheEmptySheetAndThePatternSheetInBothLanguages)
{
    for (const char* language : {"en", "tr"}) {
        setLanguage(std::string(language) == "tr" ? VexoLanguage::tr : VexoLanguage::en);
        // With no inspected entry, the sheet shows its empty state.
        model->inspectEntry(std::nullopt);
        auto sheet = makeSheet();
        const QImage empty = renderSettled(*sheet);
        keepWindowPicture(empty, QStringLiteral("properties-empty-%1").arg(language));
        EXPECT_TRUE(matchesWindowGolden(empty, QStringLiteral("properties-empty-%1").arg(language)));

        // The pattern sheet is built from the fixture's model signals, not from the properties
        // sheet.
        SelectPatternSheetView pattern(modelSignals());
        pattern.show();
        const QImage picture = renderSettled(pattern);
        keepWindowPicture(picture, QStringLiteral("select-pattern-%1").arg(language));
        EXPECT_TRUE(matchesWindowGolden(picture, QStringLiteral("select-pattern-%1").arg(language)));
    }
}

TEST_F(PropertiesPictures, ASetCellIsCyanAndTheLockedSwitchShowsItsState)
{
    showReport(false);
    auto sheet = makeSheet();
    auto* locked = sheet->page()->findChild<VexoToggleSwitch*>(QStringLiteral("propertiesLockedSwitch"));
    auto* hidden = sheet->page()->findChild<VexoToggleSwitch*>(QStringLiteral("propertiesHiddenSwitch"));
    ASSERT_TRUE(locked && hidden);
    // The fixed file report is locked and not hidden, so one switch is on and the other off.
    EXPECT_TRUE(locked->isOn());
    EXPECT_FALSE(hidden->isOn());
    const QImage on = renderWindowPart(*locked);
    // The track's left end on, behind the knob's travel.
    const QRectF track = locked->trackRect();
    // Checks a point 4 px in from the track's left end, at its vertical centre, where the track
    // colour shows and not the knob. It must be within 12 of the accent cyan.
    EXPECT_TRUE(vexo::test::pixelNear(on, QPoint(static_cast<int>(track.left() + 4), static_cast<int>(track.center().y())),
                                      VexoGlassTokens::accentCyan(), 12));

    selectTab(*sheet, PropertiesDialogTab::security);
    // Owner read is set in 0644, so this cell draws its set state.
    QWidget* cell = sheet->page()->findChild<QWidget*>(QStringLiteral("chmodCell-6-4"));
    ASSERT_NE(cell, nullptr);
    const QImage picture = renderWindowPart(*cell);
    int cyan = 0;
    // Counts pixels whose summed red, green and blue difference from the cyan glow is under 30.
    // Each match adds 1, since the comparison is a bool.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            const QColor& glow = vexo::app::TreskVisualStyle::cyanGlow();
            cyan += std::abs(pixel.red() - glow.red()) + std::abs(pixel.green() - glow.green())
                        + std::abs(pixel.blue() - glow.blue())
                    < 30;
        }
    }
    // More than 30 near-cyan pixels show the set cell is drawn with the glow.
    EXPECT_GT(cyan, 30);
}

} // namespace
