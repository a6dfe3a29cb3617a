// The inspector panel on a real model and real files: the empty states, the order of the cards for a plain
// file and for a downloaded content-search hit, the header's lines, icons and buttons, the quarantine strip
// on a folder, and a language switch.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <filesystem>
#include <vector>

#include "Support/InspectorTestModel.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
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

namespace {

using vexo::app::FileInspectorPanelView;
using vexo::app::test::InspectorTestModel;

// The extended attribute that the quarantine card reports and strips, as its detail text shows.
constexpr const char* kPanelOriginAttribute = "user.xdg.origin.url";

// The row of a content search: the listed row with its snippet.
FileEntry panelTestSearchHit(const FileEntry& row, const std::string& snippet)
{
    // Rebuilt member by member from the listed row with the snippet put last. The members given
    // here as nullopt or false are not copied from the row.
    return FileEntry(FileEntry::Members{std::nullopt, row.url(), row.name(), row.fileExtension(), row.isDirectory(),
                                        row.isPackage(), row.isSymlink(), row.symlinkTarget(), row.isHidden(),
                                        row.sizeBytes(), row.calculatedFolderBytes(), row.modifiedAt(), row.createdAt(),
                                        row.kindDescription(), row.posixPermissions(), row.finderTags(),
                                        row.hasQuarantine(), row.gitStatus(), false, std::nullopt, std::nullopt,
                                        snippet});
}

// The expected order: the header first, then the quarantine card and the content-match card when
// asked for, then the seven cards every file shows.
std::vector<QWidget*> panelTestCardsInOrder(FileInspectorPanelView& panel, bool quarantine, bool contentMatch)
{
    std::vector<QWidget*> cards{panel.headerCard()};
    if (quarantine) {
        cards.push_back(panel.quarantineCard());
    }
    if (contentMatch) {
        cards.push_back(panel.contentMatchCard());
    }
    for (QWidget* card : std::initializer_list<QWidget*>{panel.previewCard(), panel.metadataCard(), panel.tagsCard(),
                                                         panel.permissionsCard(), panel.checksumsCard(),
                                                         panel.attributesCard(), panel.handoffCard()}) {
        cards.push_back(card);
    }
    return cards;
}

TEST(FileInspectorPanel, ShowsTheNoSelectionStateWithoutAReportAndForAnArchiveEntry)
{
    InspectorTestModel fixture;
    // Before anything is inspected, only the no-selection state is shown.
    EXPECT_EQ(fixture.panel->shownCards(), std::vector<QWidget*>{fixture.panel->noSelectionState()});
    EXPECT_EQ(fixture.panel->noSelectionText()->text().toStdString(),
              "Select a file or folder to inspect preview, POSIX chmod, xattr, tags, and SHA-256 checksums.");

    const std::string file = fixture.dir.makeFile("home/notes.txt", "one\n");
    fixture.inspect(file);
    ASSERT_NE(fixture.panel->shownCards().front(), fixture.panel->noSelectionState());

    // An entry inside an archive puts the panel back to the no-selection state, even right after a
    // real file.
    fixture.inspectEntry(InspectorTestModel::archiveEntry(fixture.dir.makeFile("home/pack.zip", "PK"), "inner.txt"));
    EXPECT_EQ(fixture.panel->shownCards(), std::vector<QWidget*>{fixture.panel->noSelectionState()});
}

TEST(FileInspectorPanel, StacksTheCardsOfAPlainFileTwelvePointsApart)
{
    InspectorTestModel fixture;
    fixture.inspect(fixture.dir.makeFile("home/Documents/plain.txt", "a\nb\n"));
    const std::vector<QWidget*> expected = panelTestCardsInOrder(*fixture.panel, false, false);
    EXPECT_EQ(fixture.panel->shownCards(), expected);

    // Lays the panel out so the cards have real geometries to measure.
    fixture.layOut();
    for (std::size_t index = 1; index < expected.size(); ++index) {
        // A QRect's bottom() is top() + height() − 1, so the gap between cards is the next top
        // minus the previous bottom minus one.
        EXPECT_EQ(expected[index]->geometry().top() - expected[index - 1]->geometry().bottom() - 1,
                  FileInspectorPanelView::kSpacing)
            << index;
    }
    // The first card is also inset from the left by kSpacing.
    EXPECT_EQ(expected.front()->geometry().left(), FileInspectorPanelView::kSpacing);
}

TEST(FileInspectorPanel, PutsTheWarningAndTheMatchOfAQuarantinedSearchHitUnderTheHeader)
{
    InspectorTestModel fixture;
    const std::string file = fixture.dir.makeFile("home/Downloads/setup.sh", "echo needle\n");
    // Setting the origin attribute is what makes the file count as quarantined.
    ASSERT_TRUE(fixture.dir.setXattr("home/Downloads/setup.sh", kPanelOriginAttribute, "https://example.invalid/x"));
    fixture.inspectEntry(panelTestSearchHit(InspectorTestModel::entryAt(file), "echo needle"));
    EXPECT_EQ(fixture.panel->shownCards(), panelTestCardsInOrder(*fixture.panel, true, true));
    EXPECT_EQ(fixture.panel->contentMatchCard()->snippetLabel()->text().toStdString(), "echo needle");
    // Plain text, so a snippet holding markup is shown as written and not parsed as rich text.
    EXPECT_EQ(fixture.panel->contentMatchCard()->snippetLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(fixture.panel->contentMatchCard()->snippetLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(fixture.panel->quarantineCard()->titleLabel()->text().toStdString(), "Quarantine Active");
    EXPECT_EQ(fixture.panel->quarantineCard()->detailLabel()->text().toStdString(),
              "Has user.xdg.origin.url flag (marks files downloaded from the web).");
}

TEST(FileInspectorPanel, HeaderShowsTheLinkRowOnlyForASymbolicLink)
{
    InspectorTestModel fixture;
    const std::string target = fixture.dir.makeFile("home/target.txt", "x");
    const std::string link = fixture.home + "/link.txt";
    // The link holds target's full path, which the link line shows after an arrow.
    std::filesystem::create_symlink(target, link);
    fixture.inspect(link);
    auto* header = fixture.panel->headerCard();
    EXPECT_FALSE(header->linkRow()->isHidden());
    EXPECT_EQ(header->linkLine()->text().toStdString(), "→ " + target);

    // Inspecting a plain file after the link must hide the row again.
    fixture.inspect(target);
    EXPECT_TRUE(header->linkRow()->isHidden());
}

TEST(FileInspectorPanel, HeaderCutsALongNameAfterTwoLinesButNotTheKindLine)
{
    InspectorTestModel fixture;
    // Three words of 60 letters each, plus spaces and ".txt": 186 characters, far more than two
    // lines of the header can hold.
    const std::string name = std::string(60, 'w') + " " + std::string(60, 'v') + " " + std::string(60, 'x') + ".txt";
    fixture.inspect(fixture.dir.makeFile("home/" + name, "x"));
    fixture.layOut();
    auto* header = fixture.panel->headerCard();
    const QStringList lines = header->nameLine()->shownLines();
    ASSERT_EQ(lines.size(), 2);
    // The second line ends in an ellipsis (U+2026) where the name was cut.
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
    // The kind line keeps its size piece; the file holds the single byte "x", so it ends in " · 1
    // B".
    EXPECT_TRUE(header->kindLine()->text().endsWith(QStringLiteral(" · 1 B")));
}

TEST(FileInspectorPanel, HeaderIconsAreKeyedAsTheIconCacheKeysThem)
{
    InspectorTestModel fixture;
    const struct Case {
        std::string path;
        std::string expectedKey; // empty: the path itself
    } cases[] = {
        {fixture.dir.makeFolder("home/Folder"), "__folder__"},
        {fixture.dir.makeFolder("home/Tool.app"), ""},
        {fixture.dir.makeFile("home/Makefile", "all:\n"), ""},
        {fixture.dir.makeFile("home/readme.md", "# hi\n"), "ext:md"},
    };
    for (const Case& c : cases) {
        fixture.inspect(c.path);
        EXPECT_EQ(fixture.panel->headerCard()->iconKey().toStdString(), c.expectedKey.empty() ? c.path : c.expectedKey)
            << c.path;
        // The icon view stays 34 by 34 whatever the key.
        EXPECT_EQ(fixture.panel->headerCard()->iconView()->size(), QSize(34, 34));
    }
}

TEST(FileInspectorPanel, AHiddenInspectorBuildsNoCardsUntilItIsShownAgain)
{
    InspectorTestModel fixture;
    const std::string first = fixture.dir.makeFile("home/first.txt", "one");
    const std::string second = fixture.dir.makeFile("home/second.md", "two");
    fixture.inspect(first);
    auto* header = fixture.panel->headerCard();
    ASSERT_EQ(header->nameLine()->text().toStdString(), "first.txt");

    // With the inspector hidden, inspecting another file must leave the header as it was.
    fixture.model->showInspector = false;
    fixture.inspect(second);
    EXPECT_EQ(header->nameLine()->text().toStdString(), "first.txt") << "keys in the list cost a hidden inspector nothing";

    fixture.model->showInspector = true;
    // Lets the work held back while the inspector was hidden run now that it is shown.
    QCoreApplication::processEvents();
    EXPECT_EQ(header->nameLine()->text().toStdString(), "second.md");
    EXPECT_EQ(header->iconKey().toStdString(), "ext:md");
    EXPECT_FALSE(fixture.panel->metadataCard()->isHidden());
}

TEST(FileInspectorPanel, CopyPathPutsEverySelectedPathOnTheClipboard)
{
    InspectorTestModel fixture;
    const std::string folder = fixture.dir.makeFolder("home/three");
    std::vector<std::string> paths;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        paths.push_back(fixture.dir.makeFile(std::string("home/three/") + name, name));
    }
    auto& pane = fixture.model->activePane();
    pane.navigate(VirtualLocation::local(folder), true);
    fixture.settle();
    // All three files are selected before the inspect, and the copy must take the whole selection,
    // not just the inspected file.
    pane.selectAll();
    fixture.settle();
    fixture.inspect(paths.front());
    fixture.panel->headerCard()->copyPathButton()->click();
    // The paths are joined by newlines in the selection's order, a, b, c, with no newline at the
    // end.
    EXPECT_EQ(InspectorTestModel::clipboardText(), paths[0] + "\n" + paths[1] + "\n" + paths[2]);
    EXPECT_EQ(fixture.toast(), "Copied POSIX path(s)");
}

TEST(FileInspectorPanel, StripOnAFolderClearsEveryItemBelowItAndTheWarning)
{
    InspectorTestModel fixture;
    const std::string folder = fixture.dir.makeFolder("home/Downloads/bundle");
    fixture.dir.makeFile("home/Downloads/bundle/one.sh", "1");
    fixture.dir.makeFile("home/Downloads/bundle/inner/two.sh", "2");
    for (const char* item : {"home/Downloads/bundle", "home/Downloads/bundle/one.sh",
                             "home/Downloads/bundle/inner/two.sh"}) {
        // The folder and both files under it, one of them nested two levels down, all carry the
        // attribute.
        ASSERT_TRUE(fixture.dir.setXattr(item, kPanelOriginAttribute, "https://example.invalid/"));
    }
    fixture.inspect(folder);
    ASSERT_FALSE(fixture.panel->quarantineCard()->isHidden());
    fixture.panel->quarantineCard()->stripButton()->click();
    fixture.settle();
    // The toast counts all three items the strip touched.
    EXPECT_EQ(fixture.toast(), "Removed user.xdg.origin.url (3 item(s))");
    EXPECT_TRUE(fixture.panel->quarantineCard()->isHidden());
    // getxattr with no buffer and size 0 returns the value's length, or −1 when the attribute is
    // absent. Below 0 means it is gone from the deepest file.
    EXPECT_LT(::getxattr((folder + "/inner/two.sh").c_str(), kPanelOriginAttribute, nullptr, 0), 0);
}

TEST(FileInspectorPanel, ALanguageSwitchRedrawsTheTextsButNotTheReportsValues)
{
    InspectorTestModel fixture;
    const std::string file = fixture.dir.makeFile("home/Downloads/kitap.txt", "x");
    ASSERT_TRUE(fixture.dir.setXattr("home/Downloads/kitap.txt", kPanelOriginAttribute, "https://example.invalid/"));
    fixture.inspect(file);
    // Captured before the switch, because the kind line comes from the report and must not change
    // with the language.
    const QString kind = fixture.panel->headerCard()->kindLine()->text();
    fixture.setLanguage("tr");
    auto* header = fixture.panel->headerCard();
    EXPECT_EQ(header->quickLookButton()->text().toStdString(), "Göz At");
    EXPECT_EQ(header->copyPathButton()->text().toStdString(), "Yolu Kopyala");
    EXPECT_EQ(header->propertiesButton()->toolTip().toStdString(), "Özellikler (Alt+Return)");
    EXPECT_EQ(fixture.panel->quarantineCard()->titleLabel()->text().toStdString(), "Karantina Etiketi Var");
    EXPECT_EQ(fixture.panel->quarantineCard()->stripButton()->text().toStdString(), "Karantinayı Kaldır");
    EXPECT_EQ(fixture.panel->tagsCard()->titleLabel()->text().toStdString(), "DOSYA YÖNETİCİSİ ETİKETLERİ");
    EXPECT_EQ(fixture.panel->checksumsCard()->titleLabel()->text().toStdString(), "DOĞRULAMA (HASH)");
    // The name comes from the file and stays the same in either language.
    EXPECT_EQ(header->nameLine()->text().toStdString(), "kitap.txt");
    EXPECT_EQ(header->kindLine()->text(), kind);

    fixture.setLanguage("en");
    EXPECT_EQ(header->quickLookButton()->text().toStdString(), "Quick Look");
    EXPECT_EQ(header->propertiesButton()->toolTip().toStdString(), "Properties (Alt+Return)");
}

TEST(FileInspectorPanel, OnlyTheCardsWhoseValuesChangedAreBuiltAgain)
{
    InspectorTestModel fixture;
    const std::string file = fixture.dir.makeFile("home/Documents/plain.txt", "a\n");
    fixture.inspect(file);
    // Each value widget is wrapped in a QPointer, so the test can tell later whether it was
    // deleted.
    const auto metadataRows = [&] {
        std::vector<QPointer<QWidget>> rows;
        for (QWidget* value : fixture.panel->metadataCard()->findChildren<QWidget*>(QStringLiteral("kvValue"))) {
            rows.emplace_back(value);
        }
        return rows;
    };
    const std::vector<QPointer<QWidget>> first = metadataRows();
    ASSERT_FALSE(first.empty());

    // The same item inspected again with the same report: nothing is rebuilt.
    fixture.inspect(file);
    for (const QPointer<QWidget>& row : first) {
        EXPECT_FALSE(row.isNull());
    }

    // A report that differs rebuilds the cards that show it.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    fixture.inspect(file);
    ASSERT_TRUE(fixture.model->inspectionReport->has_value());
    ASSERT_EQ((*fixture.model->inspectionReport)->posixPermissions, 0600);
    for (const QPointer<QWidget>& row : first) {
        // Every earlier value widget was deleted, so the QPointer is null.
        EXPECT_TRUE(row.isNull());
    }
}

} // namespace
