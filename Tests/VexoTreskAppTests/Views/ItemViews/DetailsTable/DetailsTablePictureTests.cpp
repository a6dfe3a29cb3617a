// Pictures of the details table: every cell state painted by the column delegates (regular and compact
// rows), the real table over a listed folder in both languages with checked and selected rows, a contact
// sheet for a person to look at, and pixel probes of the size bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <functional>
#include <set>
#include <vector>

#include "Support/DetailsTableHarness.h"
#include "Support/WindowTestSupport.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/NameEntryCellView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/PlainTextCellView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/SizeBarCellView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableRow.h"

namespace {

using vexo::app::NameEntryCellView;
using vexo::app::PlainTextCellView;
using vexo::app::SizeBarCellView;
using vexo::app::TreskTableColumn;
using vexo::app::TreskTableRow;
using vexo::app::VirtualizedFileListView;
using vexo::app::test::DetailsTableHarness;

// Builds a FileEntry for every visual state a details row can take and prepares each one through
// prepareTreskTableRow. It paints those rows with the delegates taken from a real table, then
// compares the pictures with stored goldens and keeps a captioned sheet. CellStateRow pairs an
// entry with its caption and with cut and selected flags, which the painter turns into a cut-path
// set and a selected style state. detailsFixtureEntry gives every entry the same time, mode and
// kind text. withDetailsMembers copies an entry and lets a lambda change its members, so each
// state differs from a plain file in one place.
struct CellStateRow {
    FileEntry entry;
    QString caption;
    bool cut = false;
    bool selected = false;
};

// Builds a plain entry under /fixture/. A folder gets no extension, and a name starting with a dot
// is hidden, so the name must not be empty. folderBytes stays unset unless given, and the "folder
// without size" row relies on that.
FileEntry detailsFixtureEntry(const std::string& name, bool isDirectory, std::int64_t size,
                       std::optional<std::int64_t> folderBytes = std::nullopt)
{
    const std::string extension = isDirectory ? std::string() : vexo::pathtext::pathExtension(name);
    // The members are positional, so their order must follow FileEntry::Members. The id is left
    // unset and every entry is dated at the harness's fixture time. Every entry is a non-package,
    // non-link, git-clean entry with mode 0644.
    return FileEntry(FileEntry::Members{std::nullopt, "/fixture/" + name, name, extension, isDirectory, false, false,
                                        std::nullopt, name.front() == '.', size, folderBytes,
                                        vexo::Date::fromUnixSeconds(vexo::app::test::kDetailsTableFixtureTime),
                                        std::nullopt, isDirectory ? "Folder" : "Document", 0644, {}, false,
                                        GitFileStatus::clean, false, std::nullopt, std::nullopt, std::nullopt});
}

// Rebuilds an entry from all its members with one change applied. The id is not carried over but
// reset to nullopt, so a change that needs an id, as the archive entry does, must set it itself.
FileEntry withDetailsMembers(const FileEntry& entry, const std::function<void(FileEntry::Members&)>& change)
{
    // The members are listed in the positional order of FileEntry::Members, and a member added
    // there must be added here in the same place.
    FileEntry::Members members{std::nullopt,
                               entry.url(),
                               entry.name(),
                               entry.fileExtension(),
                               entry.isDirectory(),
                               entry.isPackage(),
                               entry.isSymlink(),
                               entry.symlinkTarget(),
                               entry.isHidden(),
                               entry.sizeBytes(),
                               entry.calculatedFolderBytes(),
                               entry.modifiedAt(),
                               entry.createdAt(),
                               entry.kindDescription(),
                               entry.posixPermissions(),
                               entry.finderTags(),
                               entry.hasQuarantine(),
                               entry.gitStatus(),
                               entry.isVirtualArchiveEntry(),
                               entry.archiveURL(),
                               entry.archiveInnerPath(),
                               entry.contentMatchSnippet()};
    // The lambda edits the copy before construction, so the source entry is never touched.
    change(members);
    return FileEntry(std::move(members));
}

// Returns twenty rows: twelve single states, then one per git status with clean last. Adding to
// either list changes the golden pictures' heights.
std::vector<CellStateRow> cellStateRows()
{
    std::vector<CellStateRow> rows;
    // The folder's measured 1,250,000 bytes are below report.pdf's 2,400,000, so its bar is drawn
    // as a share of that file.
    rows.push_back({detailsFixtureEntry("Projects", true, 0, 1'250'000), "folder with size"});
    // No folderBytes, so this folder counts as 0 toward the bar scale.
    rows.push_back({detailsFixtureEntry("Unmeasured", true, 0), "folder without size"});
    rows.push_back({detailsFixtureEntry("empty.txt", false, 0), "0-byte file"});
    // This row is marked selected, and its 2,400,000 bytes are the largest of all rows, so it sets
    // the bar scale in paintCellStates.
    rows.push_back({detailsFixtureEntry("report.pdf", false, 2'400'000), "largest file", false, true});
    rows.push_back({detailsFixtureEntry(".env", false, 220), "hidden"});
    rows.push_back({detailsFixtureEntry("cut-draft.md", false, 5'100), "cut", true});
    // The entry is both cut and hidden, so it shows the cut dimming, which wins over the hidden
    // one.
    rows.push_back({detailsFixtureEntry(".cut-hidden", false, 900), "cut and hidden", true});
    rows.push_back({withDetailsMembers(detailsFixtureEntry("latest", false, 31),
                            [](FileEntry::Members& m) { m.isSymlink = true; m.symlinkTarget = "notes.txt"; }),
                    "link"});
    rows.push_back({withDetailsMembers(detailsFixtureEntry("inner.txt", false, 4'000),
                            [](FileEntry::Members& m) {
                                m.isVirtualArchiveEntry = true;
                                m.archiveURL = "/fixture/bundle.zip";
                                m.archiveInnerPath = "docs/inner.txt";
                                // The id is set by hand because withDetailsMembers resets it.
                                m.id = "/fixture/bundle.zip::docs/inner.txt";
                            }),
                    "archive entry"});
    rows.push_back({withDetailsMembers(detailsFixtureEntry("tagged.key", false, 64'000),
                            [](FileEntry::Members& m) { m.finderTags = {"Red", "Work", "Blue", "Green"}; }),
                    "four tags, Work in second place"});
    rows.push_back({withDetailsMembers(detailsFixtureEntry("match.swift", false, 1'800),
                            [](FileEntry::Members& m) { m.contentMatchSnippet = "let needle = haystack.first"; }),
                    "content snippet"});
    rows.push_back({withDetailsMembers(detailsFixtureEntry("download.dmg", false, 880'000), [](FileEntry::Members& m) { m.hasQuarantine = true; }),
                    "download origin"});
    // Each label also names the file, e.g. git-modified.c, and forms the caption "git modified".
    const std::pair<GitFileStatus, const char*> statuses[] = {
        {GitFileStatus::conflicted, "conflicted"}, {GitFileStatus::modified, "modified"},
        {GitFileStatus::added, "added"},           {GitFileStatus::renamed, "renamed"},
        {GitFileStatus::deleted, "deleted"},       {GitFileStatus::untracked, "untracked"},
        {GitFileStatus::ignored, "ignored"},       {GitFileStatus::clean, "clean"},
    };
    for (const auto& [status, label] : statuses) {
        rows.push_back({withDetailsMembers(detailsFixtureEntry(std::string("git-") + label + ".c", false, 12'000),
                                [status](FileEntry::Members& m) { m.gitStatus = status; }),
                        QStringLiteral("git ") + QString::fromLatin1(label)});
    }
    return rows;
}

// The delegates of a real table paint each state row: name, size and kind cells side by side.
QImage paintCellStates(VirtualizedFileListView& view, const std::vector<CellStateRow>& rows, int rowHeight)
{
    // The casts assume the table installs these delegate types on those columns. The same three
    // delegates then paint every state row.
    auto* name = static_cast<NameEntryCellView*>(view.tableView()->itemDelegateForColumn(static_cast<int>(TreskTableColumn::name)));
    auto* size = static_cast<SizeBarCellView*>(view.tableView()->itemDelegateForColumn(static_cast<int>(TreskTableColumn::size)));
    auto* kind = static_cast<PlainTextCellView*>(view.tableView()->itemDelegateForColumn(static_cast<int>(TreskTableColumn::kind)));
    // The bar scale is the largest size among the rows: a folder's measured bytes (0 when
    // unmeasured) or a file's size. Here report.pdf's 2,400,000 wins over the Projects folder's
    // 1,250,000.
    std::int64_t scale = 0;
    for (const CellStateRow& row : rows) {
        scale = std::max(scale, row.entry.isDirectory() ? row.entry.calculatedFolderBytes().value_or(0) : row.entry.sizeBytes());
    }
    constexpr int kNameWidth = 290;
    constexpr int kSizeWidth = 96;
    constexpr int kKindWidth = 115;
    // The image is 501 wide (290 + 96 + 115) and one row height per state tall, e.g. 20 × 26
    // pixels for regular rows.
    QImage image(kNameWidth + kSizeWidth + kKindWidth, rowHeight * static_cast<int>(rows.size()),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(vexo::app::test::windowTestGround());
    QPainter painter(&image);
    int y = 0;
    for (const CellStateRow& row : rows) {
        // A fresh set is made for each row, so only this row's url counts as cut. The context
        // holds only a pointer to it, so the set must live until prepareTreskTableRow has read it.
        std::set<std::string> cutPaths;
        if (row.cut) {
            cutPaths.insert(row.entry.url());
        }
        vexo::app::TreskTableRowContext context;
        // Extensions are shown, so names like report.pdf keep their suffix in the pictures.
        context.showExtensions = true;
        context.cutPaths = &cutPaths;
        const TreskTableRow prepared = vexo::app::prepareTreskTableRow(row.entry, context);
        QStyleOptionViewItem option;
        option.state = QStyle::State_Enabled;
        if (row.selected) {
            option.state |= QStyle::State_Selected;
        }
        option.rect = QRect(0, y, kNameWidth, rowHeight);
        name->paintCell(&painter, option, prepared);
        option.rect = QRect(kNameWidth, y, kSizeWidth, rowHeight);
        // The shared scale lets bar lengths compare across rows, and the last argument turns bars
        // on.
        size->paintCell(&painter, option, prepared, scale, true);
        option.rect = QRect(kNameWidth + kSizeWidth, y, kKindWidth, rowHeight);
        kind->paintCell(&painter, option, prepared);
        // Rows are stacked with no gap beyond the row height itself.
        y += rowHeight;
    }
    return image;
}

TEST(DetailsTablePictures, EveryCellStateInRegularAndCompactRows)
{
    DetailsTableHarness harness;
    VirtualizedFileListView& view = harness.addView();
    const std::vector<CellStateRow> rows = cellStateRows();
    // Rows are one pixel taller than the view constants, matching the 26 and 22 pixels a real
    // table row takes.
    const QImage regular = paintCellStates(view, rows, VirtualizedFileListView::kRowHeight + 1);
    const QImage compact = paintCellStates(view, rows, VirtualizedFileListView::kCompactRowHeight + 1);
    EXPECT_TRUE(vexo::app::test::matchesWindowGolden(regular, QStringLiteral("details-table-cell-states")));
    EXPECT_TRUE(vexo::app::test::matchesWindowGolden(compact, QStringLiteral("details-table-cell-states-compact")));

    std::vector<vexo::test::SheetCell> cells;
    // Cuts the regular picture into one strip per row at the height it was painted with, so strip
    // i is row i with its caption.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int height = VirtualizedFileListView::kRowHeight + 1;
        cells.push_back({regular.copy(0, static_cast<int>(i) * height, regular.width(), height), rows[i].caption});
    }
    vexo::app::test::keepWindowPicture(
        vexo::test::contactSheet(cells, 2, vexo::app::test::windowTestGround(), QColor(255, 255, 255, 200), 520, 18),
        QStringLiteral("details-table-contact-sheet"));
}

TEST(DetailsTablePictures, TheListedTableInBothLanguagesWithCheckedAndSelectedRows)
{
    TreskPersistedState state = vexo::viewmodel::test::StudioFixture::quietState();
    state.settings.showItemCheckboxes = true;
    DetailsTableHarness harness(state);
    VirtualizedFileListView& view = harness.addView(0, QSize(760, 290));
    // A plain click selects notes.txt, then a click in the check column adds photo.png, so both
    // rows are selected and photo.png's box is checked.
    DetailsTableHarness::click(view, harness.rowNamed("notes.txt"));
    DetailsTableHarness::click(view, harness.rowNamed("photo.png"), TreskTableColumn::check);
    const QImage english = vexo::app::test::renderWindowPart(view);
    EXPECT_TRUE(vexo::app::test::matchesWindowGolden(english, QStringLiteral("details-table-en")));

    // Switching to Turkish and then sorting by size gives the second picture other header texts
    // and another row order.
    harness.model().settings.modify([](TreskSettings& settings) { settings.language = VexoLanguage::tr; });
    DetailsTableHarness::clickHeader(view, TreskTableColumn::size);
    const QImage turkish = vexo::app::test::renderWindowPart(view);
    EXPECT_TRUE(vexo::app::test::matchesWindowGolden(turkish, QStringLiteral("details-table-tr")));
}

TEST(DetailsTablePictures, TheListedTableInARightToLeftRunReadsNamesSizesAndDatesAsThemselves)
{
    // The direction is set before the harness exists so the new view takes it, which the EXPECT_EQ
    // confirms. The inner scope destroys the harness before the direction is set back for the
    // tests that follow.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    {
        DetailsTableHarness harness;
        VirtualizedFileListView& view = harness.addView(0, QSize(760, 290));
        EXPECT_EQ(view.layoutDirection(), Qt::RightToLeft);
        const QImage image = vexo::app::test::renderWindowPart(view);
        vexo::app::test::keepWindowPicture(image, QStringLiteral("details-table-rtl"));
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, QStringLiteral("details-table-rtl")));
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// The bar's pixels in a size cell of the default width: a full bar for the largest entry, 3 wide just
// above one hundredth, none at one hundredth or with bars off.
TEST(DetailsTablePictures, TheSizeBarsLengthFollowsTheShareOfTheLargestEntry)
{
    DetailsTableHarness harness;
    VirtualizedFileListView& view = harness.addView();
    auto* size = static_cast<SizeBarCellView*>(view.tableView()->itemDelegateForColumn(static_cast<int>(TreskTableColumn::size)));
    constexpr int kWidth = 96;
    constexpr int kHeight = VirtualizedFileListView::kRowHeight + 1;
    const QColor ground = vexo::app::test::windowTestGround();
    // The expected bar pixel is the file bar colour laid over the ground, since the probes read
    // composited pixels.
    const QColor bar = vexo::app::test::windowColorOver(ground, SizeBarCellView::fileBarColor());
    const auto paint = [&](std::int64_t value, bool barsShown) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(ground);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, kWidth, kHeight);
        vexo::app::TreskTableRowContext context;
        // The scale passed below is 10,000, so value / 10,000 is the share: 10,000 gives 1, 101
        // gives 0.0101 and 100 gives 0.01.
        TreskTableRow row = vexo::app::prepareTreskTableRow(detailsFixtureEntry("f.bin", false, value), context);
        // Without its text, so every probe sees the bar or the ground alone.
        row.sizeText.clear();
        // The cell is painted 26 pixels high while barRect is checked at 25 further down. Probes
        // at y = 12 sit inside rows 4 to 20 in both.
        size->paintCell(&painter, option, row, 10'000, barsShown);
        return image;
    };
    // The bar lies from x = 4 to the cell width − 4 (rows 4 to 20), growing leftwards from the right end.
    const QImage largest = paint(10'000, true);
    // Bar just inside both ends (x = 5 and 91) and ground just outside (x = 3 and 92) pin the full
    // bar to x 4 through 91.
    EXPECT_TRUE(vexo::test::pixelNear(largest, QPoint(5, 12), bar));
    EXPECT_TRUE(vexo::test::pixelNear(largest, QPoint(kWidth - 5, 12), bar));
    EXPECT_TRUE(vexo::test::pixelNear(largest, QPoint(3, 12), ground));
    EXPECT_TRUE(vexo::test::pixelNear(largest, QPoint(kWidth - 4, 12), ground));

    // 0.0101 × 88 is under one pixel, yet the bar is 3 wide at x 89 to 91 against the right end,
    // while x 88 stays ground.
    const QImage justAbove = paint(101, true);
    for (const int x : {kWidth - 7, kWidth - 6, kWidth - 5}) {
        EXPECT_TRUE(vexo::test::pixelNear(justAbove, QPoint(x, 12), bar)) << x;
    }
    EXPECT_TRUE(vexo::test::pixelNear(justAbove, QPoint(kWidth - 8, 12), ground)) << "3 wide";

    // Exactly one hundredth draws nothing, and so does a full share with bars turned off.
    for (const QImage& none : {paint(100, true), paint(10'000, false)}) {
        EXPECT_TRUE(vexo::test::pixelNear(none, QPoint(5, 12), ground));
        EXPECT_TRUE(vexo::test::pixelNear(none, QPoint(kWidth - 6, 12), ground));
    }

    // The full bar is 88 = 96 − 8 wide and 17 high from y 4, matching the pixel probes above.
    EXPECT_EQ(SizeBarCellView::barRect(1.0, QSizeF(kWidth, 25)), QRectF(4, 4, kWidth - 8, 17));
    EXPECT_EQ(SizeBarCellView::barRect(0.0101, QSizeF(kWidth, 25)), QRectF(kWidth - 7, 4, 3, 17));
    // There is no rect at all for 0.01, so only a share above one hundredth gets a bar.
    EXPECT_FALSE(SizeBarCellView::barRect(0.01, QSizeF(kWidth, 25)));
    // Fractions are clamped to 0 through 1: a negative size gives 0, and three times the largest
    // gives 1.
    EXPECT_DOUBLE_EQ(SizeBarCellView::barFraction(-1, 100, true), 0.0);
    EXPECT_DOUBLE_EQ(SizeBarCellView::barFraction(300, 100, true), 1.0);
}

TEST(DetailsTablePictures, CutHiddenEntriesAreDimmedAndArchiveEntriesTinted)
{
    struct Case {
        bool cut;
        bool hidden;
        double text;
        double icon;
    };
    // Cut wins over hidden: cut gives 0.42 and 0.45 with or without hidden, hidden alone gives
    // 0.62 and 0.65, and neither gives 0.96 and 1.0.
    for (const Case& test : {Case{true, true, 0.42, 0.45}, Case{true, false, 0.42, 0.45}, Case{false, true, 0.62, 0.65},
                             Case{false, false, 0.96, 1.0}}) {
        TreskTableRow row;
        row.isCut = test.cut;
        row.isHidden = test.hidden;
        EXPECT_DOUBLE_EQ(NameEntryCellView::textAlpha(row), test.text);
        EXPECT_DOUBLE_EQ(NameEntryCellView::iconAlpha(row), test.icon);
    }
    // The quarantine badge's tooltip is the fixed attribute name checked here.
    EXPECT_EQ(NameEntryCellView::quarantineToolTip(), QStringLiteral("user.xdg.origin.url"));
}

TEST(DetailsTablePictures, BadgesTakeThreeTagPlacesAndNoneForCleanOrIgnored)
{
    vexo::app::TreskTableRowContext context;
    using Kind = TreskTableRow::Badge::Kind;
    // Collects only the badge kinds, in order, from rows prepared with a default context.
    const auto kinds = [&](const FileEntry& entry) {
        std::vector<Kind> result;
        for (const auto& badge : vexo::app::prepareTreskTableRow(entry, context).badges) {
            result.push_back(badge.kind);
        }
        return result;
    };
    const FileEntry plain = detailsFixtureEntry("a.txt", false, 1);
    // Four tags with Work in second place yield two dots, so not every tag gets a dot.
    EXPECT_EQ(kinds(withDetailsMembers(plain, [](FileEntry::Members& m) { m.finderTags = {"Red", "Work", "Blue", "Green"}; })),
              (std::vector<Kind>{Kind::tagDot, Kind::tagDot}));
    // Work together with one other tag yields a single dot.
    EXPECT_EQ(kinds(withDetailsMembers(plain, [](FileEntry::Members& m) { m.finderTags = {"Work", "Mavi"}; })),
              (std::vector<Kind>{Kind::tagDot}));
    // Neither a clean nor an ignored git status adds a badge.
    for (const GitFileStatus quiet : {GitFileStatus::clean, GitFileStatus::ignored}) {
        EXPECT_TRUE(kinds(withDetailsMembers(plain, [quiet](FileEntry::Members& m) { m.gitStatus = quiet; })).empty());
    }
    const auto untracked = vexo::app::prepareTreskTableRow(
        withDetailsMembers(plain, [](FileEntry::Members& m) { m.gitStatus = GitFileStatus::untracked; }), context);
    // Untracked gives exactly one badge, whose text and colour are fixed here.
    ASSERT_EQ(untracked.badges.size(), 1u);
    EXPECT_EQ(untracked.badges[0].text, QStringLiteral("?"));
    EXPECT_EQ(untracked.badges[0].color, QColor(82, 240, 255));
    // This row is prepared once to read its first badge's colour; the kinds are checked on a
    // second, identical entry.
    const auto all = vexo::app::prepareTreskTableRow(
        withDetailsMembers(plain, [](FileEntry::Members& m) {
            m.finderTags = {"green"};
            m.contentMatchSnippet = "x";
            m.hasQuarantine = true;
            m.gitStatus = GitFileStatus::modified;
        }),
        context);
    // Badges come in a fixed order: tag dots, then snippet, quarantine and git.
    EXPECT_EQ(kinds(withDetailsMembers(plain, [](FileEntry::Members& m) {
                  m.finderTags = {"green"};
                  m.contentMatchSnippet = "x";
                  m.hasQuarantine = true;
                  m.gitStatus = GitFileStatus::modified;
              })),
              (std::vector<Kind>{Kind::tagDot, Kind::snippet, Kind::quarantine, Kind::git}));
    // The first badge is the dot for the "green" tag, so this is the colour given to that tag.
    EXPECT_EQ(all.badges[0].color, QColor(0x3E, 0xE6, 0xA8));
}

} // namespace
