// The window's sheets on a real model with stand-in sheet views: each driver opens its dialog and the
// platform's dismissal writes it back, a cleared driver closes the dialog, sheets wait their turn, the
// conflict sheet's dismissal drops the parked transfer, each sheet gets what it is built with, and the
// application's own sheet views close through the host when they are done.
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "TestSupport/TestDir.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchBox.h"
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"
#include "VexoTreskApp/Views/Window/MainTreskStudioView.h"
#include "VexoTreskApp/Views/Window/ToastOverlay.h"
#include "VexoTreskApp/Views/Window/WindowSheetHost.h"

namespace {

using vexo::app::kAllWindowSheets;
using vexo::app::TreskModelSignals;
using vexo::app::WindowSheet;
using vexo::app::WindowSheetContext;
using vexo::app::WindowSheetFactories;
using vexo::app::WindowSheetHost;
using vexo::app::windowSheetTitle;
using vexo::app::test::AppTestModel;
using vexo::viewmodel::PendingConflictTransfer;
using vexo::viewmodel::TreskStudioViewModel;

// Runs WindowSheetHost on the test model with factories that build a plain label for each sheet
// and record every WindowSheetContext they are called with, so a test can see when a sheet was
// built and with what. requestSheet sets each sheet's driver on the model, and settle delivers
// posted events and deferred deletions so dialogs have opened or gone before the checks. The host
// is made lazily through host(), which lets a test change the factories first. One test uses the
// application's own sheet views through a host built without factories, and the last two run the
// whole MainTreskStudioView.
FileEntry sheetTestEntry(const std::string& path)
{
    return FileEntry(FileEntry::Members{std::nullopt, path, "entry.txt", "txt", false, false, false, std::nullopt,
                                        false, 3, std::nullopt, std::nullopt, std::nullopt, "", 0644, {}, false,
                                        GitFileStatus::clean, false, std::nullopt, std::nullopt, std::nullopt});
}

// Sets the sheet's driver as the model's code does.
void requestSheet(TreskStudioViewModel& model, WindowSheet sheet)
{
    // The switch covers every WindowSheet; most sheets are driven by a flag, while rename,
    // conflict resolution and quick edit are driven by a value being present.
    switch (sheet) {
    case WindowSheet::batchRename: model.showBatchRenameSheet = true; break;
    case WindowSheet::directoryDiff: model.showDirectoryDiffSheet = true; break;
    case WindowSheet::newFile: model.showNewFileSheet = true; break;
    case WindowSheet::saveWorkspace: model.showSaveWorkspaceSheet = true; break;
    case WindowSheet::settings: model.showSettingsSheet = true; break;
    // A rename is asked for by naming the entry to rename rather than by a flag.
    case WindowSheet::inlineRename: model.renameTargetEntry = sheetTestEntry("/tmp/sheet-entry.txt"); break;
    case WindowSheet::properties: model.showPropertiesSheet = true; break;
    case WindowSheet::selectPattern: model.showSelectPatternSheet = true; break;
    case WindowSheet::quickJump: model.showQuickJumpSheet = true; break;
    case WindowSheet::conflictResolution:
        // The id "ID-1" is what EachSheetGetsWhatItIsBuiltWith later finds in the conflict sheet's
        // context.
        model.pendingConflictTransfer = PendingConflictTransfer{"ID-1", TransferJobKind::copy, "Copy 1 → x",
                                                                {"/tmp/a"}, "/tmp/x", {}, std::nullopt};
        break;
    case WindowSheet::quickEdit: model.quickEditDocument = LoadedQuickDocument{"/tmp/q.txt", "text", "UTF-8", false}; break;
    case WindowSheet::connectServer: model.showConnectServerSheet = true; break;
    }
}

class WindowSheetHostTest : public ::testing::Test {
protected:
    // One factory is registered for every sheet in kAllWindowSheets.
    WindowSheetHostTest()
    {
        for (WindowSheet sheet : kAllWindowSheets) {
            standIns.set(sheet, [this, sheet](const WindowSheetContext& context) -> QWidget* {
                // One entry is appended per build, so the vector's size counts how often the sheet
                // was built.
                built[sheet].push_back(context.serverPrefixes.size());
                // A multimap keeps every context, including those of a sheet built more than once.
                contexts.emplace(sheet, context);
                auto* label = new QLabel(QString("stand-in %1").arg(static_cast<int>(sheet)));
                // The object name lets a test find the label inside the dialog.
                label->setObjectName(QStringLiteral("standIn"));
                label->setMinimumSize(300, 160);
                return label;
            });
        }
        window.resize(1200, 800);
        // The window gets a fixed size and place, so the dialog's centring can be measured against
        // it.
        window.move(100, 80);
        window.setCentralWidget(new QWidget);
        window.show();
    }

    TreskStudioViewModel& model() { return fixture.model(); }
    WindowSheetHost& host()
    {
        // The host is made with the factories as they are on the first call, so a test must change
        // standIns before calling host().
        if (!host_) {
            host_ = std::make_unique<WindowSheetHost>(modelSignals, window.centralWidget(), standIns);
        }
        return *host_;
    }
    static void settle()
    {
        // Posted events go first, then pending events, then deferred deletions, so dialogs closed
        // with deleteLater are gone after the call.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    AppTestModel fixture;
    TreskModelSignals modelSignals{fixture.model()};
    QMainWindow window;
    WindowSheetFactories standIns;
    std::map<WindowSheet, std::vector<std::size_t>> built;
    std::multimap<WindowSheet, WindowSheetContext> contexts;
    // Declared last, the host is destroyed first, before the window and the model it refers to.
    std::unique_ptr<WindowSheetHost> host_;
};

TEST_F(WindowSheetHostTest, EachDriverOpensItsDialogAndTheDismissalWritesItBack)
{
    // The host is built before the first request so it sees the driver change.
    host();
    for (WindowSheet sheet : kAllWindowSheets) {
        SCOPED_TRACE(static_cast<int>(sheet));
        requestSheet(model(), sheet);
        settle();
        ASSERT_EQ(host().presentedSheet(), sheet);
        QDialog* dialog = host().dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        // The dialog is window-modal and parented to the main window itself, not to the central
        // widget the host was given.
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->parentWidget(), &window);
        EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("standIn")), nullptr);
        // Centred over the window, titled with its own title, not the window's.
        EXPECT_LE(std::abs(dialog->frameGeometry().center().x() - window.geometry().center().x()), 3);
        EXPECT_LE(std::abs(dialog->frameGeometry().center().y() - window.geometry().center().y()), 3);
        // The dialog's title is the sheet's English title, so the test model's language is
        // English.
        EXPECT_EQ(dialog->windowTitle().toStdString(), windowSheetTitle(sheet, VexoLanguage::en));
        EXPECT_FALSE(dialog->windowTitle().isEmpty());
        EXPECT_NE(dialog->windowTitle(), window.windowTitle());

        // Escape is the platform's dismissal.
        QTest::keyClick(dialog, Qt::Key_Escape);
        settle();
        // Dismissal writes the driver back, so the model no longer asks for the sheet.
        EXPECT_FALSE(host().isRequested(sheet));
        EXPECT_EQ(host().presentedSheet(), std::nullopt);
        EXPECT_EQ(host().dialog(), nullptr);
    }
    // After every sheet has been opened and dismissed, the model reports no sheet open.
    EXPECT_FALSE(model().hasAnySheetOpen());
}

TEST_F(WindowSheetHostTest, SheetTitlesAreTheirOwnInBothLanguages)
{
    std::set<std::string> seen;
    for (WindowSheet sheet : kAllWindowSheets) {
        const std::string english = windowSheetTitle(sheet, VexoLanguage::en);
        // insert fails on a repeated title, so every English title must be unique.
        EXPECT_TRUE(seen.insert(english).second) << english;
        EXPECT_NE(windowSheetTitle(sheet, VexoLanguage::tr), english);
    }
    EXPECT_EQ(windowSheetTitle(WindowSheet::settings, VexoLanguage::tr), "VexoTresk Ayarları");
    EXPECT_EQ(windowSheetTitle(WindowSheet::batchRename, VexoLanguage::en), "Batch Rename");
}

TEST_F(WindowSheetHostTest, ClearingADriverElsewhereClosesAndDeletesItsDialogAndEachShowingIsBuiltAnew)
{
    host();
    // Two rounds show that each showing builds a new view: the factory runs twice.
    for (int round = 0; round < 2; ++round) {
        model().quickEditDocument = LoadedQuickDocument{"/tmp/q.txt", "text", "UTF-8", false};
        settle();
        QPointer<QDialog> dialog = host().dialog();
        ASSERT_NE(dialog, nullptr);
        model().quickEditDocument = std::nullopt;
        settle();
        // A null QPointer shows the dialog was deleted, not only hidden.
        EXPECT_EQ(dialog, nullptr);
    }
    EXPECT_EQ(built[WindowSheet::quickEdit].size(), 2U);
    // Every sheet is built on the window's one bridge.
    for (const auto& [sheet, context] : contexts) {
        EXPECT_EQ(&context.modelSignals, &modelSignals) << static_cast<int>(sheet);
    }

    // A close closure writes the flag, which closes the dialog the same way.
    model().showSettingsSheet = true;
    settle();
    const auto settings = contexts.find(WindowSheet::settings);
    ASSERT_NE(settings, contexts.end());
    // The settings sheet is given a close closure.
    ASSERT_TRUE(settings->second.close);
    // Calling it writes showSettingsSheet back, and the dialog then closes as it would for any
    // cleared driver.
    settings->second.close();
    settle();
    EXPECT_FALSE(*model().showSettingsSheet);
    EXPECT_EQ(host().dialog(), nullptr);
}

TEST_F(WindowSheetHostTest, SheetsWaitTheirTurnAndShowWhenStillAskedFor)
{
    host();
    model().showQuickJumpSheet = true;
    settle();
    ASSERT_EQ(host().presentedSheet(), WindowSheet::quickJump);
    // Both sheets are asked for while quick jump shows; neither may replace it.
    model().showBatchRenameSheet = true;
    model().showConnectServerSheet = true;
    settle();
    EXPECT_EQ(host().presentedSheet(), WindowSheet::quickJump);

    QTest::keyClick(host().dialog(), Qt::Key_Escape);
    settle();
    // The waiting ones follow in the window's order.
    EXPECT_EQ(host().presentedSheet(), WindowSheet::batchRename);
    // A waiting sheet whose driver is cleared loses its turn, so nothing shows after batch rename
    // is dismissed.
    model().showConnectServerSheet = false;
    QTest::keyClick(host().dialog(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(host().presentedSheet(), std::nullopt);
}

TEST_F(WindowSheetHostTest, EachSheetGetsWhatItIsBuiltWith)
{
    host();
    model().showConnectServerSheet = true;
    settle();
    const auto server = contexts.find(WindowSheet::connectServer);
    ASSERT_NE(server, contexts.end());
    // The server sheet receives these five prefixes in this order.
    EXPECT_EQ(server->second.serverPrefixes,
              (std::vector<std::string>{"smb://", "nfs://", "afp://", "sftp://", "https://"}));
    EXPECT_TRUE(server->second.close);
    // Each driver is cleared before the next request, so the next sheet can present at once.
    model().showConnectServerSheet = false;

    requestSheet(model(), WindowSheet::conflictResolution);
    settle();
    const auto conflict = contexts.find(WindowSheet::conflictResolution);
    ASSERT_NE(conflict, contexts.end());
    ASSERT_TRUE(conflict->second.pendingTransfer.has_value());
    EXPECT_EQ(conflict->second.pendingTransfer->id, "ID-1");
    // The conflict sheet gets the parked transfer but no close closure.
    EXPECT_FALSE(conflict->second.close);
    model().pendingConflictTransfer = std::nullopt;

    requestSheet(model(), WindowSheet::quickEdit);
    settle();
    const auto editor = contexts.find(WindowSheet::quickEdit);
    ASSERT_NE(editor, contexts.end());
    ASSERT_TRUE(editor->second.document.has_value());
    // The quick-edit sheet gets the loaded document with its url.
    EXPECT_EQ(editor->second.document->url, "/tmp/q.txt");
    model().quickEditDocument = std::nullopt;

    requestSheet(model(), WindowSheet::inlineRename);
    settle();
    const auto rename = contexts.find(WindowSheet::inlineRename);
    ASSERT_NE(rename, contexts.end());
    // The rename sheet gets no close closure either.
    EXPECT_FALSE(rename->second.close);
}

TEST_F(WindowSheetHostTest, ASheetWithoutAViewIsNotShownAndLeavesTheOthersTheirTurn)
{
    // An empty factory leaves batch rename without a view.
    standIns.set(WindowSheet::batchRename, {});
    host();
    model().showBatchRenameSheet = true;
    model().showSettingsSheet = true;
    settle();
    // Batch rename is skipped and settings, also asked for, shows instead.
    EXPECT_EQ(host().presentedSheet(), WindowSheet::settings);
}

// The application's own views: a sheet that is done says so, and the host writes its driver back and closes it.
TEST_F(WindowSheetHostTest, EveryStandardSheetThatIsDoneClosesThroughTheHost)
{
    vexo::test::TestDir dir;
    // The application's quick-edit view gets a file that exists on disk.
    const std::string edited = dir.makeFile("q.txt", "text");
    // Built without factories, this host uses the application's own sheet views.
    WindowSheetHost standard(modelSignals, window.centralWidget());
    for (WindowSheet sheet : kAllWindowSheets) {
        if (sheet == WindowSheet::inlineRename || sheet == WindowSheet::conflictResolution) {
            continue; // These close through the model.
        }
        SCOPED_TRACE(static_cast<int>(sheet));
        if (sheet == WindowSheet::quickEdit) {
            model().quickEditDocument = LoadedQuickDocument{edited, "text", "UTF-8", false};
        } else {
            requestSheet(model(), sheet);
        }
        settle();
        ASSERT_EQ(standard.presentedSheet(), sheet);
        QDialog* dialog = standard.dialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->layout()->itemAt(0), nullptr);
        // The sheet's view is the first item of the dialog's layout.
        QWidget* view = dialog->layout()->itemAt(0)->widget();
        ASSERT_NE(view, nullptr);
        // Invoking the view's closed member by name stands for the view finishing its work.
        ASSERT_TRUE(QMetaObject::invokeMethod(view, "closed"));
        // The host writes the driver back at once, before any event is processed; the dialog goes
        // only after settling.
        EXPECT_FALSE(standard.isRequested(sheet));
        settle();
        EXPECT_EQ(standard.presentedSheet(), std::nullopt);
        EXPECT_EQ(standard.dialog(), nullptr);
    }
    EXPECT_FALSE(model().hasAnySheetOpen());
}

TEST_F(WindowSheetHostTest, DismissingTheConflictSheetDropsTheParkedTransfer)
{
    vexo::test::TestDir dir;
    const std::string source = dir.makeFile("from/report.txt", "new");
    const std::string destination = dir.makeFolder("to");
    dir.makeFile("to/report.txt", "old");
    // Asking on conflict makes the clash park the transfer instead of copying.
    TreskSettings settings = model().settings.get();
    settings.askOnConflict = true;
    model().settings = settings;
    host();

    model().requestTransfer(TransferJobKind::copy, "Copy 1 → to", {source}, destination);
    // The clash is looked up off the main thread.
    ASSERT_TRUE(AppTestModel::waitFor([&] { return model().pendingConflictTransfer->has_value(); }));
    settle();
    ASSERT_EQ(host().presentedSheet(), WindowSheet::conflictResolution);
    // Rejecting the dialog is the same path as the platform's dismissal.
    host().dialog()->reject();
    settle();
    // The parked transfer is dropped and no job is started, so the old file stays and the
    // destination still holds exactly one entry.
    EXPECT_FALSE(model().pendingConflictTransfer->has_value());
    EXPECT_TRUE(model().transferJobs->empty());
    std::ifstream kept(destination + "/report.txt");
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(destination), std::filesystem::directory_iterator()), 1);
}

// Ctrl+Z right after a sheet closed must reach the files: the keys go back to the active pane's list, not to
// the field that held them before the sheet came.
TEST(MainTreskStudioViewSheetsTest, AClosedSheetGivesTheKeysBackToTheActivePanesList)
{
    vexo::test::TestDir dir;
    const std::string source = dir.makeFile("from/report.txt", "new");
    const std::string destination = dir.makeFolder("to");
    dir.makeFile("to/report.txt", "old");
    AppTestModel fixture;
    TreskStudioViewModel& model = fixture.model();
    TreskModelSignals modelSignals(model);
    vexo::app::MainTreskStudioView view(modelSignals);
    view.resize(1200, 800);
    view.show();
    vexo::app::TreskPaneView* active = nullptr;
    // Waits until the active pane's view is visible and has a presentation, since the pane is
    // filled asynchronously.
    ASSERT_TRUE(AppTestModel::waitFor([&] {
        for (QWidget* widget : view.findChildren<QWidget*>()) {
            auto* paneView = dynamic_cast<vexo::app::TreskPaneView*>(widget);
            if (paneView && paneView->paneIndex() == *model.activePaneIndex && paneView->isVisible()
                && paneView->presentation() != nullptr) {
                active = paneView;
                return true;
            }
        }
        return false;
    }));
    // Asking on conflict makes each copy request open the conflict sheet.
    TreskSettings settings = model.settings.get();
    settings.askOnConflict = true;
    model.settings = settings;

    // Both ways a sheet closes are tried: Escape on the dialog, and the model resolving the
    // conflict.
    for (const bool dismissedByKey : {true, false}) {
        SCOPED_TRACE(dismissedByKey ? "Escape" : "the model's choice");
        QWidget* field = active->searchBox()->field();
        // The search field takes focus first, so the test can tell that focus did not return to
        // it.
        field->setFocus();
        ASSERT_EQ(view.focusWidget(), field);
        model.requestTransfer(TransferJobKind::copy, "Copy 1 → to", {source}, destination);
        ASSERT_TRUE(AppTestModel::waitFor([&] { return view.sheetHost()->dialog() != nullptr; }));
        if (dismissedByKey) {
            QTest::keyClick(view.sheetHost()->dialog(), Qt::Key_Escape);
        } else {
            // Resolving with skip clears the parked transfer from the model's side, which closes
            // the sheet.
            model.resolvePendingConflict(ConflictPolicy::skip, false);
        }
        ASSERT_TRUE(AppTestModel::waitFor([&] { return view.sheetHost()->dialog() == nullptr; }));
        // What the pane shows may be made anew by the reload after the copy; the keys stay with it.
        EXPECT_TRUE(AppTestModel::waitFor([&] {
            QWidget* focus = view.focusWidget();
            QWidget* list = active->presentation();
            // Focus may sit on the list or on any widget inside it.
            return focus != nullptr && list != nullptr && (focus == list || list->isAncestorOf(focus));
        }));
    }
}

TEST(MainTreskStudioViewSheetsTest, TheWindowViewHostsTheSheetsAndTheToastOnTop)
{
    AppTestModel fixture;
    TreskModelSignals modelSignals(fixture.model());
    vexo::app::MainTreskStudioView view(modelSignals);
    ASSERT_NE(view.sheetHost(), nullptr);
    ASSERT_NE(view.toastOverlay(), nullptr);
    // The toast lies over every other child widget.
    QWidget* topmost = nullptr;
    // QObject::children() lists widgets in stacking order, so the last widget child is the topmost
    // one.
    for (QObject* child : view.children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            topmost = widget;
        }
    }
    EXPECT_EQ(topmost, static_cast<QWidget*>(view.toastOverlay()));
}

} // namespace
