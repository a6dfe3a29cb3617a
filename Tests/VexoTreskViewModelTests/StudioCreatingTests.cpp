// New folders and template files, renaming in place and through the sheet, symbolic links, and the
// commands that hand the selection elsewhere (paths as text, sharing, the file manager, the other pane,
// Quick Look) and reopen closed tabs, on real files.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Support/ArchiveTools.h"
#include "Support/StudioFixture.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::FakeWorkspace;
using vexo::viewmodel::test::StudioFixture;

namespace {

// Pane 0 shows work with a.txt and b.txt, and pane 1 shows Documents, the other pane for links and
// opens.
struct CreatingFixture : StudioFixture {
    std::string work;
    std::string documents;

    CreatingFixture()
    {
        work = dir.makeFolder("home/work");
        documents = dir / "home/Documents";
        dir.makeFile("home/work/a.txt", "content of a");
        dir.makeFile("home/work/b.txt", "content of b");
        start();
        model->pane(0).navigate(VirtualLocation::local(work), true);
        model->pane(1).navigate(VirtualLocation::local(documents), true);
        settle();
    }

    TreskStudioViewModel& studio() { return *model; }

    void select(const std::string& pattern)
    {
        // Pane 0 is made active first, so commands that act on the active pane's selection see
        // this one.
        model->activePaneIndex = 0;
        model->pane(0).selectMatchingPattern(pattern);
    }

    void showInActivePane(const VirtualLocation& location)
    {
        model->activePaneIndex = 0;
        model->pane(0).navigate(location, true);
        settle();
    }

    // Keeps permission bits plus setuid, setgid and sticky; 0 when stat fails, and stat follows
    // links.
    static unsigned modeOf(const std::string& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    // The error_code overload gives an empty string instead of throwing when the path is no link.
    static std::string linkTarget(const std::string& path)
    {
        std::error_code error;
        return std::filesystem::read_symlink(path, error).string();
    }
};

// The expected text comes from the error type itself, so tests follow its wording and language.
std::string existingNameError(const std::string& name)
{
    return FileOperationError::nameAlreadyExists(name).errorDescription();
}

} // namespace

TEST(StudioCreating, NewFolderKeepsTheNameAndRefusesItTheSecondTime)
{
    CreatingFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.activePaneIndex = 0;
    model.createNewFolder("New Folder");
    fixture.settle();
    EXPECT_TRUE(std::filesystem::is_directory(fixture.work + "/New Folder"));
    ASSERT_EQ(model.undoStack->size(), 1u);
    // The new folder is recorded as one created action that undo can remove.
    EXPECT_EQ(model.undoStack->back(), UndoableFileAction::created({fixture.work + "/New Folder"}));
    EXPECT_EQ(*model.toastMessage, "Created folder 'New Folder'");
    EXPECT_FALSE(*model.toastIsError);
    fixture.settle();
    // a.txt, b.txt and the new folder.
    EXPECT_EQ(StudioFixture::names(model.pane(0).visibleEntries()).size(), 3u) << "the active pane was reloaded";

    // The same name again fails and adds no undo record.
    model.createNewFolder("New Folder");
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, existingNameError("New Folder"));
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_EQ(model.undoStack->size(), 1u);

    struct Case {
        std::string given;
        std::string created; // empty: refused
    };
    // Surrounding blanks and newlines are trimmed; a slash, "..", or nothing but blanks is refused
    // with invalidName.
    const Case cases[] = {{"  Spaced \n", "Spaced"}, {"a/b", ""}, {"..", ""}, {"   ", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        model.createNewFolder(c.given);
        fixture.settle();
        if (c.created.empty()) {
            EXPECT_EQ(*model.toastMessage, FileOperationError::invalidName(c.given).errorDescription());
            EXPECT_TRUE(*model.toastIsError);
        } else {
            EXPECT_TRUE(std::filesystem::is_directory(fixture.work + "/" + c.created));
            EXPECT_EQ(*model.toastMessage, "Created folder '" + c.created + "'");
        }
    }
    EXPECT_EQ(CreatingFixture::namesIn(fixture.work),
              (std::vector<std::string>{"New Folder", "Spaced", "a.txt", "b.txt"}));

    // Turkish settings change the toast's wording and carry a name with non-ASCII letters.
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    model.createNewFolder("Yeni Klasör");
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "'Yeni Klasör' klasörü oluşturuldu");

    // Without a folder of its own the active pane takes nothing, silently.
    fixture.showInActivePane(VirtualLocation::thisPC());
    // Cleared so that the check below sees any toast the three calls might raise.
    model.toastMessage = std::nullopt;
    model.createNewFolder("Elsewhere");
    model.quickCreateFromTemplate(FileTemplate("id", "Text", "note.txt", "txt", "", "doc"));
    model.createFileFromTemplate("note.txt", "");
    fixture.settle();
    EXPECT_FALSE(model.toastMessage->has_value());
    // Still three records, New Folder, Spaced and Yeni Klasör; the calls without a folder added
    // none.
    EXPECT_EQ(model.undoStack->size(), 3u);
}

TEST(StudioCreating, TemplateFilesTakeAFreeNumberedNameOrExactlyTheSheetsName)
{
    CreatingFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.activePaneIndex = 0;
    // Arguments in order: id, title, file name, extension, contents and icon.
    const FileTemplate script("id", "Shell Script", "script.sh", "sh", "echo hi\n", "terminal");
    model.quickCreateFromTemplate(script);
    // The second copy takes " (2)" before the extension, since script.sh is already there.
    model.quickCreateFromTemplate(script);
    fixture.settle();
    EXPECT_EQ(fixture.dir.readFile("home/work/script (2).sh"), "echo hi\n");
    // A .sh template file is made executable, 0755, under either name.
    EXPECT_EQ(CreatingFixture::modeOf(fixture.work + "/script.sh"), 0755u);
    EXPECT_EQ(CreatingFixture::modeOf(fixture.work + "/script (2).sh"), 0755u);
    EXPECT_EQ(*model.toastMessage, "Created 'script (2).sh'");
    ASSERT_EQ(model.undoStack->size(), 2u);
    EXPECT_EQ(model.undoStack->back(), UndoableFileAction::created({fixture.work + "/script (2).sh"}));

    // The sheet's name is used exactly, not numbered; a markdown file gets no execute bits.
    model.createFileFromTemplate("notes.md", "# Notes\n");
    fixture.settle();
    EXPECT_EQ(fixture.dir.readFile("home/work/notes.md"), "# Notes\n");
    EXPECT_EQ(CreatingFixture::modeOf(fixture.work + "/notes.md") & 0111, 0u);
    // A file with no extension whose contents start with "#!" is also made 0755.
    model.createFileFromTemplate("run", "#!/bin/sh\ntrue\n");
    fixture.settle();
    EXPECT_EQ(CreatingFixture::modeOf(fixture.work + "/run"), 0755u);
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    // A taken name is refused, not numbered, and the existing contents stay.
    model.createFileFromTemplate("notes.md", "other");
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, existingNameError("notes.md"));
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_EQ(fixture.dir.readFile("home/work/notes.md"), "# Notes\n");
    // script.sh, script (2).sh, notes.md and run.
    EXPECT_EQ(model.undoStack->size(), 4u);
    model.createFileFromTemplate("todo.txt", "");
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "'todo.txt' oluşturuldu");
}

TEST(StudioCreating, RenamingIsAskedInPlaceOnlyInThePlainDetailsTable)
{
    CreatingFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    TreskPaneState& pane = model.pane(0);
    fixture.select("a.txt");
    struct Case {
        const char* name;
        ViewDisplayMode mode;
        ExplorerGroupBy groupBy;
        bool inPlace;
    };
    const Case cases[] = {
        {"plain details", ViewDisplayMode::list, ExplorerGroupBy::none, true},
        {"grouped details", ViewDisplayMode::list, ExplorerGroupBy::kindCategory, false},
        {"grid", ViewDisplayMode::grid, ExplorerGroupBy::none, false},
        {"columns", ViewDisplayMode::columns, ExplorerGroupBy::none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane.setViewMode(c.mode);
        pane.updateGroupBy(c.groupBy);
        // Cleared before each case, so a set target can only come from this call.
        model.renameTargetEntry = std::nullopt;
        model.inlineRenameDraft = "";
        // Each in-place request raises the pane's nonce by one, so a view can tell a repeated
        // request for the same row from an old one.
        const std::int64_t nonce = pane.inlineRenameNonce();
        model.beginInlineRenameForSelection();
        if (c.inPlace) {
            EXPECT_EQ(pane.inlineRenameRequestID(), fixture.work + "/a.txt");
            EXPECT_EQ(pane.inlineRenameNonce(), nonce + 1);
            model.beginInlineRenameForSelection();
            EXPECT_EQ(pane.inlineRenameNonce(), nonce + 2) << "the same row may be asked again";
            // Renaming in place never opens the sheet.
            EXPECT_FALSE(model.renameTargetEntry->has_value());
        } else {
            // In every other view the sheet opens instead, with the item as target and its name as
            // the draft.
            EXPECT_EQ(pane.inlineRenameNonce(), nonce);
            ASSERT_TRUE(model.renameTargetEntry->has_value());
            EXPECT_EQ((*model.renameTargetEntry)->url(), fixture.work + "/a.txt");
            EXPECT_EQ(*model.inlineRenameDraft, "a.txt");
        }
    }

    // Nothing selected, or a row inside an archive: nothing.
    pane.setViewMode(ViewDisplayMode::list);
    // The archive is made from a.txt inside work by the zip tool.
    pane.updateGroupBy(ExplorerGroupBy::none);
    ASSERT_TRUE(vexo::viewmodel::test::runTool({"zip", "-q", "pack.zip", "a.txt"}, fixture.work));
    for (const bool inArchive : {false, true}) {
        if (inArchive) {
            fixture.showInActivePane(VirtualLocation::archive(fixture.work + "/pack.zip", ""));
            pane.selectAll();
            ASSERT_EQ(pane.selectedEntries().size(), 1u);
        } else {
            pane.clearSelection();
        }
        model.renameTargetEntry = std::nullopt;
        const std::int64_t nonce = pane.inlineRenameNonce();
        model.beginInlineRenameForSelection();
        // Neither in-place rename nor the sheet for an empty selection or an archive row.
        EXPECT_EQ(pane.inlineRenameNonce(), nonce);
        EXPECT_FALSE(model.renameTargetEntry->has_value());
    }
}

TEST(StudioCreating, InPlaceRenameIgnoresBlankAndIdenticalNamesButNotAnotherLetterCase)
{
    CreatingFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.activePaneIndex = 0;
    const FileEntry a = StudioFixture::entryAt(fixture.work + "/a.txt");
    // Blank drafts and drafts equal to the name once trimmed are ignored without a toast.
    for (const char* ignored : {"", "   ", "\n\t", "  a.txt  ", "a.txt\n"}) {
        SCOPED_TRACE(ignored);
        model.commitInPlaceRename(a, ignored);
        fixture.settle();
        EXPECT_FALSE(model.toastMessage->has_value());
    }
    EXPECT_TRUE(model.undoStack->empty());

    // A name already taken in the folder is refused with the existing-name error.
    model.commitInPlaceRename(a, "b.txt");
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, existingNameError("b.txt"));
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_TRUE(model.undoStack->empty());

    // Differs only in letter case after trimming, and is renamed.
    model.commitInPlaceRename(a, " A.txt ");
    fixture.settle();
    EXPECT_EQ(CreatingFixture::namesIn(fixture.work), (std::vector<std::string>{"A.txt", "b.txt"}));
    ASSERT_EQ(model.undoStack->size(), 1u);
    EXPECT_EQ(model.undoStack->back(),
              UndoableFileAction::renamed({URLPair{fixture.work + "/a.txt", fixture.work + "/A.txt"}}));
    EXPECT_EQ(*model.toastMessage, "Renamed to 'A.txt'");
    EXPECT_FALSE(*model.toastIsError);
    fixture.settle();
    // The pane was reloaded and shows the new name.
    EXPECT_EQ(StudioFixture::names(model.pane(0).visibleEntries()), (std::vector<std::string>{"A.txt", "b.txt"}));

    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    model.commitInPlaceRename(StudioFixture::entryAt(fixture.work + "/b.txt"), "c.txt");
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "'c.txt' olarak adlandırıldı");
}

TEST(StudioCreating, TheRenameSheetPassesItsDraftAndClosesWhateverHappens)
{
    CreatingFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.activePaneIndex = 0;
    struct Case {
        std::string draft;
        std::string toast;
        bool isError;
        std::vector<std::string> names;
        std::size_t undoCount;
    };
    const Case cases[] = {
        {"b.txt", existingNameError("b.txt"), true, {"a.txt", "b.txt"}, 0},
        {"   ", FileOperationError::invalidName("   ").errorDescription(), true, {"a.txt", "b.txt"}, 0},
        {"a.txt", "", false, {"a.txt", "b.txt"}, 0},
        {" c.txt\n", "Renamed to 'c.txt'", false, {"b.txt", "c.txt"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draft);
        // Reset each time: a.txt is the target in every case, since only the last case renames it.
        model.renameTargetEntry = StudioFixture::entryAt(fixture.work + "/a.txt");
        model.inlineRenameDraft = c.draft;
        model.toastMessage = std::nullopt;
        model.commitInlineRename();
        fixture.settle();
        // The sheet closes in every case, whether the rename failed, was ignored or happened.
        EXPECT_FALSE(model.renameTargetEntry->has_value());
        // value_or("") makes a missing toast compare as empty, which is what the ignored draft
        // expects.
        EXPECT_EQ(model.toastMessage->value_or(""), c.toast);
        if (!c.toast.empty()) {
            EXPECT_EQ(*model.toastIsError, c.isError);
        }
        EXPECT_EQ(CreatingFixture::namesIn(fixture.work), c.names);
        EXPECT_EQ(model.undoStack->size(), c.undoCount);
    }
    // The only record is the final case, renaming a.txt to c.txt.
    EXPECT_EQ(model.undoStack->back(),
              UndoableFileAction::renamed({URLPair{fixture.work + "/a.txt", fixture.work + "/c.txt"}}));

    model.toastMessage = std::nullopt;
    // The loop closed the sheet, so there is no target and no draft to apply.
    model.commitInlineRename();
    fixture.settle();
    EXPECT_FALSE(model.toastMessage->has_value()) << "no sheet, nothing to do";
}

TEST(StudioCreating, LinksGoBesideTheItemOrIntoTheOtherPaneAndNeedAFolder)
{
    CreatingFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.select("*.txt");

    model.setLayoutMode(PaneLayoutMode::single);
    // With one pane there is no other pane to put links into.
    model.createSymlinkForSelection(true);
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "No valid local destination folder for symlink.");
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_TRUE(model.undoStack->empty());

    // Both files first, then only a.txt, whose default link name the first call has just taken.
    model.createSymlinkForSelection(false);
    model.pane(0).selectMatchingPattern("a.txt");
    model.createSymlinkForSelection(false);
    fixture.settle();
    const std::string taken = fixture.work + "/a.txt symlink";
    EXPECT_EQ(CreatingFixture::linkTarget(taken), fixture.work + "/a.txt");
    EXPECT_EQ(CreatingFixture::linkTarget(fixture.work + "/b.txt symlink"), fixture.work + "/b.txt");
    ASSERT_EQ(model.undoStack->size(), 2u);
    EXPECT_EQ(model.undoStack->at(0),
              UndoableFileAction::created({fixture.work + "/a.txt symlink", fixture.work + "/b.txt symlink"}));
    // The second call's single link got a different name; its exact form is not checked.
    ASSERT_EQ(model.undoStack->at(1).urls().size(), 1u);
    const std::string second = model.undoStack->at(1).urls()[0];
    EXPECT_NE(second, taken) << "a taken link name is made unique";
    EXPECT_EQ(CreatingFixture::linkTarget(second), fixture.work + "/a.txt");
    // The count and the folder's name, work, come from the last call.
    EXPECT_EQ(*model.toastMessage, "Created 1 symlink(s) in work");
    EXPECT_FALSE(*model.toastIsError);

    model.setLayoutMode(PaneLayoutMode::dualHorizontal);
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    model.pane(0).selectMatchingPattern("b.txt");
    // Into the other pane the link takes the item's own name.
    model.createSymlinkForSelection(true);
    fixture.settle();
    EXPECT_EQ(CreatingFixture::linkTarget(fixture.documents + "/b.txt"), fixture.work + "/b.txt");
    EXPECT_EQ(*model.toastMessage, "Documents içinde 1 sembolik bağ oluşturuldu");
    fixture.settle();
    EXPECT_EQ(StudioFixture::names(model.pane(1).visibleEntries()), std::vector<std::string>{"b.txt"})
        << "every shown pane was reloaded";

    // The other pane shows no folder of its own.
    model.pane(1).navigate(VirtualLocation::thisPC(), true);
    // A pane on This PC has no local folder to hold links.
    model.createSymlinkForSelection(true);
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "Sembolik bağ için geçerli yerel hedef klasör yok.");
}

TEST(StudioCreating, ALinkBatchWithAFailedItemShowsTheErrorAndKeepsTheLinksMade)
{
    CreatingFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    // A name at the limit: with " symlink" appended it cannot be a name in this folder.
    const std::string longName = std::string(251, 'n') + ".txt";
    // 251 letters plus ".txt" make 255 characters; " symlink" adds 8 more, 263 in all.
    fixture.dir.makeFile("home/work/" + longName, "x");
    model.pane(0).reload();
    fixture.settle();
    fixture.select("*.txt");
    // a.txt, b.txt and the long name.
    ASSERT_EQ(model.pane(0).selectedEntries().size(), 3u);
    model.createSymlinkForSelection(false);
    fixture.settle();

    EXPECT_TRUE(*model.toastIsError);
    // The first error's own description, as every other file operation shows it.
    EXPECT_EQ(model.toastMessage->value_or(""), "symlink failed: File name too long");
    ASSERT_EQ(model.undoStack->size(), 1u);
    // The two links that were made stay and are recorded as one created action.
    EXPECT_EQ(model.undoStack->back(),
              UndoableFileAction::created({fixture.work + "/a.txt symlink", fixture.work + "/b.txt symlink"}));
    fixture.settle();
    // Three files and two links.
    EXPECT_EQ(model.pane(0).visibleEntries().size(), 5u);

    // Every item failing shows the first error and records nothing.
    fixture.select(longName);
    // Cleared so that the toast checked next comes from this call.
    model.toastMessage = std::nullopt;
    model.createSymlinkForSelection(false);
    fixture.settle();
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_EQ(model.toastMessage->value_or(""), "symlink failed: File name too long");
    // The failed call recorded nothing; the earlier record remains.
    EXPECT_EQ(model.undoStack->size(), 1u);
}

TEST(StudioCreating, CopiedPathsAreListedPlainOrShellQuoted)
{
    CreatingFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.dir.makeFile("home/work/a b", "");
    fixture.dir.makeFile("home/work/it's", "");
    model.pane(0).reload();
    fixture.settle();
    // ? and * stand in for the space and the apostrophe; the assert checks that exactly those two
    // rows are picked.
    fixture.select("a?b it*s");
    ASSERT_EQ(model.pane(0).selectedEntries().size(), 2u);
    const std::string& w = fixture.work;

    model.copySelectedPaths(true);
    // Each path is wrapped in single quotes and paths are joined by a space; an apostrophe becomes
    // '\'' to close the quote, add an escaped quote and reopen.
    EXPECT_EQ(fixture.ports.pasteboard->text, "'" + w + "/a b' '" + w + "/it'\\''s'");
    EXPECT_EQ(*model.toastMessage, "Copied shell-quoted path(s)");
    model.copySelectedPaths(false);
    // Plain paths are joined by newlines without quoting.
    EXPECT_EQ(fixture.ports.pasteboard->text, w + "/a b\n" + w + "/it's");
    EXPECT_EQ(*model.toastMessage, "Copied POSIX path(s)");
    EXPECT_FALSE(*model.toastIsError);

    // Nothing selected: the shown place's path; the toast still comes.
    model.pane(0).clearSelection();
    // Turkish settings, to check the toasts for the no-selection case.
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    model.copySelectedPaths(false);
    // No selection: the shown folder's path is copied.
    EXPECT_EQ(fixture.ports.pasteboard->text, w);
    EXPECT_EQ(*model.toastMessage, "Dosya yolu kopyalandı");
    model.copySelectedPaths(true);
    EXPECT_EQ(fixture.ports.pasteboard->text, "'" + w + "'");
    EXPECT_EQ(*model.toastMessage, "Terminal yolu kopyalandı");
    fixture.showInActivePane(VirtualLocation::thisPC());
    model.copySelectedPaths(false);
    // This PC has no path, so its label is copied.
    EXPECT_EQ(fixture.ports.pasteboard->text, "This PC");

    // Rows inside an archive count, with the archive's own path.
    ASSERT_TRUE(vexo::viewmodel::test::runTool({"zip", "-q", "pack.zip", "a.txt", "b.txt"}, fixture.work));
    // The archive is made from both files in work, so its root holds two rows.
    fixture.showInActivePane(VirtualLocation::archive(w + "/pack.zip", ""));
    model.pane(0).selectAll();
    model.copySelectedPaths(false);
    // Each row gives the archive's path, so two rows give it twice.
    EXPECT_EQ(fixture.ports.pasteboard->text, w + "/pack.zip\n" + w + "/pack.zip");
}

TEST(StudioCreating, SharingRevealingAndQuickLookHandOverTheRealItems)
{
    CreatingFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    std::vector<std::vector<std::string>> looked;
    // Records each list of paths handed to Quick Look.
    model.onQuickLookRequested = [&looked](const std::vector<std::string>& paths) { looked.push_back(paths); };
    const std::vector<std::string> both{fixture.work + "/a.txt", fixture.work + "/b.txt"};

    fixture.select("*.txt");
    model.shareSelectedItems();
    model.openInAppleFinder();
    model.triggerQuickLookForSelection();
    EXPECT_EQ(fixture.ports.sharing->shared, std::vector<std::vector<std::string>>{both});
    EXPECT_EQ(looked, std::vector<std::vector<std::string>>{both});
    // One reveal call carrying both paths, not one call per item.
    EXPECT_EQ(fixture.ports.workspace->calls, (std::vector<FakeWorkspace::Call>{{"reveal", both}}));

    // Nothing selected: the folder itself opens; sharing and Quick Look do nothing.
    model.pane(0).clearSelection();
    model.shareSelectedItems();
    model.openInAppleFinder();
    model.triggerQuickLookForSelection();
    // Sharing and Quick Look still have one call each; the workspace got an openFolder for work.
    EXPECT_EQ(fixture.ports.sharing->shared.size(), 1u);
    EXPECT_EQ(looked.size(), 1u);
    EXPECT_EQ(fixture.ports.workspace->calls.back(), (FakeWorkspace::Call{"openFolder", {fixture.work}}));

    // Rows inside an archive are not items of their own; This PC has no folder to open.
    ASSERT_TRUE(vexo::viewmodel::test::runTool({"zip", "-q", "pack.zip", "a.txt"}, fixture.work));
    // An archive of a.txt, whose row stands for no file of its own.
    fixture.showInActivePane(VirtualLocation::archive(fixture.work + "/pack.zip", ""));
    model.pane(0).selectAll();
    model.shareSelectedItems();
    model.triggerQuickLookForSelection();
    fixture.showInActivePane(VirtualLocation::thisPC());
    model.openInAppleFinder();
    // Counts unchanged: archive rows and This PC handed nothing over.
    EXPECT_EQ(fixture.ports.sharing->shared.size(), 1u);
    EXPECT_EQ(looked.size(), 1u);
    EXPECT_EQ(fixture.ports.workspace->calls.size(), 2u);

    // No callback installed: nothing to call.
    model.onQuickLookRequested = nullptr;
    // Nothing records this call; it only has to return without a callback.
    fixture.showInActivePane(VirtualLocation::local(fixture.work));
    model.pane(0).selectAll();
    model.triggerQuickLookForSelection();
}

TEST(StudioCreating, OpeningInTheOtherPaneShowsTwoPanesFirstAndRecordsLocalFolders)
{
    CreatingFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.setLayoutMode(PaneLayoutMode::single);
    model.activePaneIndex = 0;
    const std::string target = fixture.dir.makeFolder("home/target");
    model.openLocationInOppositePane(VirtualLocation::local(target));
    // The layout switches to two panes first, and pane 0 stays active.
    EXPECT_EQ(*model.layoutMode, PaneLayoutMode::dualHorizontal);
    EXPECT_EQ(*model.activePaneIndex, 0);
    EXPECT_EQ(model.pane(1).currentLocation(), VirtualLocation::local(target));
    // Documents, pane 1's previous place, was pushed onto its history.
    EXPECT_EQ(model.pane(1).activeTab().backStack.back(), VirtualLocation::local(fixture.documents));
    EXPECT_EQ(model.recentFolderPaths->front(), target);
    EXPECT_EQ(*model.toastMessage, "Opened in opposite pane");

    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    const std::vector<std::string> recent = *model.recentFolderPaths;
    // An archive location and This PC, neither a local folder.
    model.openLocationInOppositePane(VirtualLocation::archive(fixture.work + "/pack.zip", ""));
    model.openLocationInOppositePane(VirtualLocation::thisPC());
    EXPECT_EQ(model.pane(1).currentLocation(), VirtualLocation::thisPC());
    EXPECT_EQ(*model.recentFolderPaths, recent) << "only local folders are recent folders";
    EXPECT_EQ(*model.toastMessage, "Karşı panelde açıldı");
}

TEST(StudioCreating, AClosedTabComesBackUnchangedAndSelectedInItsPane)
{
    CreatingFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    // No closed tabs: nothing happens and pane 1 keeps its one tab.
    model.reopenLastClosedTab();
    EXPECT_EQ(model.pane(1).tabs().size(), 1u);

    TreskTabItem tab = TreskTabItem::make(VirtualLocation::local(fixture.work), ViewDisplayMode::columns, false);
    tab.backStack = {VirtualLocation::thisPC()};
    tab.filterQuery = "a.txt";
    tab.searchSubfolders = false;
    tab.isPinned = true;
    TreskTabItem lost = TreskTabItem::make(VirtualLocation::thisPC(), ViewDisplayMode::list, true);
    // Records are taken from the back; the last two name panes 7 and -1.
    model.closedTabs = std::vector<ClosedTab>{{1, tab}, {7, lost}, {-1, lost}};
    model.activePaneIndex = 0;
    const std::size_t tabsBefore = model.pane(1).tabs().size();

    // The -1 record and then the 7 record are taken; neither names a pane, so both are dropped and
    // no tab appears.
    model.reopenLastClosedTab();
    model.reopenLastClosedTab();
    EXPECT_EQ(model.closedTabs->size(), 1u) << "a record with a bad pane is dropped";
    EXPECT_EQ(model.pane(1).tabs().size(), tabsBefore);

    model.reopenLastClosedTab();
    EXPECT_TRUE(model.closedTabs->empty());
    ASSERT_EQ(model.pane(1).tabs().size(), tabsBefore + 1);
    // The tab comes back equal in every field, history, filter and pin included.
    EXPECT_EQ(model.pane(1).tabs().back(), tab);
    EXPECT_EQ(model.pane(1).activeTabID(), tab.id);
    EXPECT_EQ(*model.activePaneIndex, 0) << "the active pane stays";
    fixture.settle();
    // The restored filter shows only a.txt.
    EXPECT_EQ(StudioFixture::names(model.pane(1).visibleEntries()), std::vector<std::string>{"a.txt"});
}
