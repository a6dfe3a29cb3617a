// Pictures of the inspector: goldens of each card in its states (values that depend on the run, such as
// paths and dates, are kept out of them) and one contact sheet of whole panels for a person to look at.
#include <QPainter>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "Support/InspectorTestModel.h"
#include "Support/SettledPicture.h"
#include "VexoTreskApp/Views/Inspector/InspectorAttributesCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorChecksumsCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorContentMatchCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorHandoffCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorHeaderCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorMetadataCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorPermissionsCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorPreviewCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorQuarantineCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorTagsCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorPlainButton.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoKitUI/Design/HuevaneTheme.h"

namespace {

using vexo::app::test::InspectorTestModel;
using vexo::app::test::keepWindowPicture;
using vexo::app::test::matchesWindowGolden;
using vexo::app::test::renderSettledWindowPart;
using vexo::app::test::renderWindowPart;
using vexo::app::test::windowColorOver;
using vexo::app::test::windowTestGround;

// One card as laid out in the panel.
QImage inspectorPictureOfCard(QWidget& card) { return renderSettledWindowPart(card); }

// Copies every member of the row except the first, which becomes nullopt, and three near the end,
// set to false and two nullopts. It adds the snippet last, so the entry carries the text the
// content-match card is pictured with.
FileEntry inspectorPictureSearchHit(const FileEntry& row, const std::string& snippet)
{
    return FileEntry(FileEntry::Members{std::nullopt, row.url(), row.name(), row.fileExtension(), row.isDirectory(),
                                        row.isPackage(), row.isSymlink(), row.symlinkTarget(), row.isHidden(),
                                        row.sizeBytes(), row.calculatedFolderBytes(), row.modifiedAt(), row.createdAt(),
                                        row.kindDescription(), row.posixPermissions(), row.finderTags(),
                                        row.hasQuarantine(), row.gitStatus(), false, std::nullopt, std::nullopt,
                                        snippet});
}

// The panels side by side, 8 points apart, top-aligned.
QImage inspectorContactSheet(const std::vector<QImage>& panels)
{
    // Width starts at the 8-point left margin and adds each panel plus 8 after it. Two 300-wide
    // panels give 8 + 308 + 308 = 624. Height is the tallest panel plus 8 above and 8 below.
    int width = 8;
    int height = 0;
    for (const QImage& panel : panels) {
        width += panel.width() + 8;
        height = std::max(height, panel.height());
    }
    QImage sheet(width, height + 16, QImage::Format_ARGB32_Premultiplied);
    // The dark grey shows in the margins and under panels shorter than the tallest.
    sheet.fill(QColor(40, 40, 40));
    QPainter painter(&sheet);
    int x = 8;
    for (const QImage& panel : panels) {
        painter.drawImage(x, 8, panel);
        x += panel.width() + 8;
    }
    return sheet;
}

TEST(InspectorPictures, CardsInTheirStatesAndAContactSheet)
{
    std::vector<QImage> panels;
    {
        InspectorTestModel fixture;
        // A fresh fixture has no selection, so this is the empty panel.
        const QImage empty = fixture.picture();
        EXPECT_TRUE(matchesWindowGolden(empty, QStringLiteral("inspector-no-selection")));
        panels.push_back(empty);
    }
    {
        InspectorTestModel fixture;
        // Mode 0640, an origin URL and two colour tags put the permissions, quarantine and tags
        // cards into non-default states.
        const std::string file = fixture.dir.makeFile("home/Downloads/install-notes.txt",
                                                      "Run the installer.\nThen restart.\nneedle found here", 0640);
        ASSERT_TRUE(fixture.dir.setXattr("home/Downloads/install-notes.txt", "user.xdg.origin.url",
                                         "https://example.invalid/notes"));
        ASSERT_TRUE(fixture.dir.setXattr("home/Downloads/install-notes.txt", "user.xdg.tags", "Red,Blue"));
        // The item is inspected through the built search hit rather than a path, so the snippet
        // comes with it.
        fixture.inspectEntry(inspectorPictureSearchHit(InspectorTestModel::entryAt(file), "…needle found here"));
        // The digests and the uppercase verify text are set on the model directly. The checksums
        // card then shows rows and a match without running a calculation, and the picture depends
        // only on these fixed strings.
        fixture.model->checksumReport = FileChecksumReport{file, 3, "900150983cd24fb0d6963f7d28e17f72",
                                                           "a9993e364706816aba3e25717850c26c9cd0d89d",
                                                           "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"};
        fixture.model->expectedChecksumInput = std::string("A9993E364706816ABA3E25717850C26C9CD0D89D");
        const QImage panel = fixture.picture();
        panels.push_back(panel);
        auto& p = *fixture.panel;
        EXPECT_TRUE(matchesWindowGolden(inspectorPictureOfCard(*p.headerCard()), QStringLiteral("inspector-header")));
        EXPECT_TRUE(matchesWindowGolden(inspectorPictureOfCard(*p.quarantineCard()), QStringLiteral("inspector-quarantine")));
        EXPECT_TRUE(matchesWindowGolden(inspectorPictureOfCard(*p.contentMatchCard()), QStringLiteral("inspector-content-match")));
        EXPECT_TRUE(matchesWindowGolden(inspectorPictureOfCard(*p.previewCard()), QStringLiteral("inspector-preview-text")));
        EXPECT_TRUE(matchesWindowGolden(inspectorPictureOfCard(*p.tagsCard()), QStringLiteral("inspector-tags")));
        EXPECT_TRUE(matchesWindowGolden(inspectorPictureOfCard(*p.permissionsCard()), QStringLiteral("inspector-permissions")));
        EXPECT_TRUE(matchesWindowGolden(inspectorPictureOfCard(*p.checksumsCard()), QStringLiteral("inspector-checksums-match")));
        EXPECT_TRUE(matchesWindowGolden(inspectorPictureOfCard(*p.attributesCard()), QStringLiteral("inspector-xattr")));
        EXPECT_TRUE(matchesWindowGolden(inspectorPictureOfCard(*p.handoffCard()), QStringLiteral("inspector-handoff")));

        // Probe: the quarantine card's warning tint.
        const QImage quarantine = inspectorPictureOfCard(*p.quarantineCard());
        // Samples the top centre, three rows down. It expects the warning colour blended at 0.12
        // over the test ground, within a tolerance of 12.
        EXPECT_TRUE(vexo::test::pixelNear(quarantine, QPoint(quarantine.width() / 2, 3),
                                          windowColorOver(windowTestGround(), vexo::app::TreskVisualStyle::warning(), 0.12),
                                          12));

        // The Turkish panel goes to the contact sheet and is kept as a picture, not compared with
        // a golden.
        fixture.setLanguage("tr");
        const QImage turkish = fixture.picture();
        panels.push_back(turkish);
        keepWindowPicture(turkish, QStringLiteral("inspector-panel-tr"));
    }
    {
        InspectorTestModel fixture;
        std::string bytes;
        // 300 bytes running 0 to 255 and then 0 to 43 give content that is not text, for the hex
        // preview golden.
        for (int value = 0; value < 300; ++value) {
            bytes += static_cast<char>(value % 256);
        }
        fixture.inspect(fixture.dir.makeFile("home/blob.bin", bytes));
        panels.push_back(fixture.picture());
        EXPECT_TRUE(matchesWindowGolden(inspectorPictureOfCard(*fixture.panel->previewCard()),
                                        QStringLiteral("inspector-preview-hex")));
        fixture.inspect(fixture.dir.makeFolder("home/empty"));
        // The card's new rows are laid out before the picture (it once froze an empty card).
        fixture.layOut();
        EXPECT_TRUE(matchesWindowGolden(inspectorPictureOfCard(*fixture.panel->previewCard()),
                                        QStringLiteral("inspector-preview-folder")));
        // The computing state is set on the model directly and cleared before the panel picture,
        // so only the card golden shows the spinner state.
        fixture.model->isComputingChecksums = true;
        fixture.layOut();
        EXPECT_TRUE(matchesWindowGolden(inspectorPictureOfCard(*fixture.panel->checksumsCard()),
                                        QStringLiteral("inspector-checksums-computing")));
        fixture.model->isComputingChecksums = false;
        panels.push_back(fixture.picture());
    }
    // The contact sheet is kept for a person to view and is checked against no golden.
    keepWindowPicture(inspectorContactSheet(panels), QStringLiteral("inspector-contact-sheet"));
}

} // namespace
