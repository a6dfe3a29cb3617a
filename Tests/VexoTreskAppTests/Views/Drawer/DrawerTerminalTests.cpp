// The drawer's Terminal tab over a real model with real lanes and real shells: blanks, "clear", the cd
// built-in and a bare cd, output shown as the text it is, the 40-line bound, This PC, two commands at once,
// Stop ending a runaway command with its process group, and a command still running when the window goes.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "Views/Drawer/DrawerTestSupport.h"
#include "Support/AppTestModel.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKitUI/Design/VexoAppKitMainMenu.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Views/Drawer/TerminalDrawerTab.h"

namespace {

using namespace std::chrono_literals;
using vexo::app::TerminalDrawerTab;
using vexo::app::TreskBottomDrawerView;
using vexo::app::TreskModelSignals;
using vexo::app::test::AppTestModel;
using vexo::viewmodel::BottomDrawerTab;

// Whether any process of the group is still listed in /proc.
bool terminalTestGroupAlive(pid_t group)
{
    // Every /proc entry is tried. Entries without a readable first stat line, such as processes
    // that exit mid-scan, are skipped rather than failing.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        if (!stat || !std::getline(stat, text)) {
            continue;
        }
        // pid (comm) state ppid pgrp …: the name may hold blanks and parentheses.
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        long parent = 0;
        long pgrp = 0;
        // The state is read but not checked, so a zombie still in the group counts as alive.
        if (std::sscanf(text.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) == 3 && pgrp == group) {
            return true;
        }
    }
    return false;
}

// Members build in order: the model, then the signal bridge over it, then the drawer over the
// bridge. The destructor tears them down in the reverse of that order before the model goes.
struct TerminalFixture {
    AppTestModel app;
    std::string home = vexo::paths::homeDirectory();
    std::unique_ptr<TreskModelSignals> modelSignals = std::make_unique<TreskModelSignals>(app.model());
    std::unique_ptr<TreskBottomDrawerView> drawer;

    TerminalFixture()
    {
        // The drawer is told to be open on the Terminal tab before it is built, so it starts
        // there.
        app.model().showBottomDrawer = true;
        app.model().bottomDrawerTab = BottomDrawerTab::terminal;
        drawer = std::make_unique<TreskBottomDrawerView>(*modelSignals);
        drawer->resize(900, drawer->sizeHint().height());
        drawer->show();
        // The first pane at the home folder, listed.
        app.model().pane(0).navigate(VirtualLocation::local(home), true);
        // This waits until the home listing finishes, so the tab starts synced to home before any
        // test types a command.
        AppTestModel::waitFor([this] { return !app.model().pane(0).isLoading(); });
    }
    ~TerminalFixture()
    {
        drawer.reset();
        modelSignals.reset();
    }

    vexo::viewmodel::TreskStudioViewModel& model() { return app.model(); }
    TerminalDrawerTab& tab() { return *drawer->terminalContent(); }

    // Types the command into the field and presses Return, as a person would.
    void submit(const QString& command)
    {
        QLineEdit* field = tab().commandField();
        // Clearing first keeps leftover text from being prefixed to the new command.
        field->clear();
        QTest::keyClicks(field, command);
        QTest::keyClick(field, Qt::Key_Return);
    }
    bool waitForLines(std::size_t count, std::chrono::milliseconds limit = 10s)
    {
        // This waits for the history to hold exactly count entries, up to the limit (10 s by
        // default). It returns false on timeout, which the callers assert on.
        return AppTestModel::waitFor([&] { return model().terminalHistory->size() == count; }, limit);
    }
    QString historyText() const { return drawer->terminalContent()->history()->toPlainText(); }
};

} // namespace

TEST(DrawerTerminal, BlanksStayClearBringsTheHintBackAndOutputIsPlainText)
{
    TerminalFixture fixture;
    EXPECT_TRUE(fixture.tab().showsHint());
    EXPECT_TRUE(fixture.historyText().startsWith("Quick Shell synced to active pane folder."));
    EXPECT_EQ(fixture.tab().commandField()->placeholderText(), QString::fromUtf8("Run shell command in active folder…"));

    // An all-blank command is ignored: the field keeps its blanks and no history entry appears.
    fixture.submit("   ");
    QApplication::processEvents();
    EXPECT_EQ(fixture.tab().commandField()->text(), "   ");
    EXPECT_TRUE(fixture.model().terminalHistory->empty());

    // The command mixes a tag, an escape sequence, an entity, stderr output and exit code 3. The
    // view must show all of it literally, with stderr after stdout on a new line, and the HTML
    // check proves the tag was not interpreted.
    fixture.submit("printf '<b>bold</b>\\033[31m&amp;'; printf 'oops' >&2; exit 3");
    EXPECT_EQ(fixture.tab().commandField()->text(), "") << "the field empties at once";
    ASSERT_TRUE(fixture.waitForLines(1));
    EXPECT_FALSE(fixture.tab().showsHint());
    const QString text = fixture.historyText();
    EXPECT_TRUE(text.contains(QString::fromUtf8("<b>bold</b>\x1b[31m&amp;\noops"))) << text.toStdString();
    EXPECT_TRUE(text.contains("exit 3"));
    EXPECT_FALSE(fixture.tab().history()->document()->toHtml().contains("<b>bold"));

    fixture.submit("printf 'only on stderr' >&2");
    ASSERT_TRUE(fixture.waitForLines(2));
    EXPECT_EQ(fixture.model().terminalHistory->back().output, "only on stderr");
    EXPECT_TRUE(fixture.historyText().endsWith("only on stderr"));

    // "clear" takes effect without waiting: the history is empty and the hint is back as soon as
    // Return is handled.
    fixture.submit("clear");
    EXPECT_TRUE(fixture.model().terminalHistory->empty());
    EXPECT_TRUE(fixture.tab().showsHint());
    EXPECT_TRUE(fixture.historyText().startsWith("Quick Shell synced to active pane folder."));
}

TEST(DrawerTerminal, CdMovesTheActivePaneAndABareCdRunsInTheShell)
{
    TerminalFixture fixture;
    auto& model = fixture.model();
    std::filesystem::create_directories(fixture.home + "/x/y");
    model.pane(0).navigate(VirtualLocation::local(fixture.home + "/x/y"), true);
    // The tab's folder label follows the pane, and shows only the last folder name.
    AppTestModel::waitFor([&] { return fixture.tab().folderLabel()->text() == "y"; });
    EXPECT_EQ(fixture.tab().folderLabel()->text(), "y");

    // "cd .." is handled by the app, not the shell. It reports "→" and the new path, and it moves
    // the active pane, so the label becomes "x".
    fixture.submit("cd ..");
    ASSERT_TRUE(fixture.waitForLines(1));
    EXPECT_EQ(model.terminalHistory->back().output, "→ " + fixture.home + "/x");
    EXPECT_EQ(model.pane(0).currentLocalDirectory(), fixture.home + "/x");
    EXPECT_EQ(fixture.tab().folderLabel()->text(), "x");

    model.pane(0).navigate(VirtualLocation::local(fixture.home + "/Documents"), true);
    // The tilde expands to home, so the target does not depend on where the pane was.
    fixture.submit("cd ~/x/y");
    ASSERT_TRUE(fixture.waitForLines(2));
    EXPECT_EQ(model.terminalHistory->back().output, "→ " + fixture.home + "/x/y");
    EXPECT_EQ(model.terminalHistory->back().exitCode, 0);

    // A cd to a missing folder fails with exit code 1 and a message, and leaves the pane where it
    // was.
    fixture.submit("cd nowhere");
    ASSERT_TRUE(fixture.waitForLines(3));
    EXPECT_EQ(model.terminalHistory->back().output, "cd: no such directory: nowhere");
    EXPECT_EQ(model.terminalHistory->back().exitCode, 1);
    EXPECT_EQ(model.pane(0).currentLocalDirectory(), fixture.home + "/x/y");

    // A bare cd goes to the shell. Empty output is recorded as "(ok)", and the pane stays put.
    fixture.submit("cd");
    ASSERT_TRUE(fixture.waitForLines(4));
    EXPECT_EQ(model.terminalHistory->back().output, "(ok)");
    EXPECT_EQ(model.terminalHistory->back().exitCode, 0);
    EXPECT_EQ(model.pane(0).currentLocalDirectory(), fixture.home + "/x/y") << "the shell's cd moves no pane";
    EXPECT_TRUE(fixture.historyText().endsWith("(ok)"));
}

TEST(DrawerTerminal, TheFortyFirstLinePushesTheOldestOutWithoutRebuildingTheHistory)
{
    TerminalFixture fixture;
    auto& model = fixture.model();
    // Waiting after each submit keeps the entries in order, line-0 through line-39.
    for (int index = 0; index < 40; ++index) {
        fixture.submit(QStringLiteral("echo line-%1").arg(index));
        ASSERT_TRUE(fixture.waitForLines(static_cast<std::size_t>(index) + 1)) << index;
    }
    // The rebuild count and scroll position are taken with the history full at 40 entries.
    const int rebuilds = fixture.tab().historyRebuilds();
    const int scrolledTo = fixture.tab().history()->verticalScrollBar()->value();
    EXPECT_EQ(scrolledTo, fixture.tab().history()->verticalScrollBar()->maximum()) << "at the newest line";

    // The 41st command drops line-0 from the front, so the count stays 40 and line-1 is first, all
    // without a rebuild.
    fixture.submit("echo line-40");
    ASSERT_TRUE(AppTestModel::waitFor([&] { return model.terminalHistory->back().output == "line-40"; }));
    EXPECT_EQ(model.terminalHistory->size(), 40u);
    EXPECT_EQ(model.terminalHistory->front().output, "line-1");
    EXPECT_EQ(fixture.tab().historyRebuilds(), rebuilds) << "the oldest entry was cut from the front";
    const QString text = fixture.historyText();
    // Each entry reads as "❯ command", a tab, "exit N", a newline, then its output.
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("❯ echo line-1\texit 0\nline-1"))) << text.left(60).toStdString();
    EXPECT_FALSE(text.contains("line-0\n"));
    EXPECT_TRUE(text.endsWith("line-40"));
    EXPECT_EQ(text.count(QString::fromUtf8("❯ ")), 40);
}

TEST(DrawerTerminal, ALineIntoAFullHistoryIsOneCutAtTheFrontAndOneAdditionAtTheEnd)
{
    TerminalFixture fixture;
    auto& model = fixture.model();
    // Forty outputs of 12,000 characters each put roughly 480,000 characters in the document,
    // which makes a full rebuild easy to tell from a cut and an append.
    const std::string output(12'000, 'x');
    std::vector<vexo::viewmodel::TerminalLogLine> lines;
    for (int index = 0; index < 40; ++index) {
        lines.push_back({"line-" + std::to_string(index), "ls", fixture.home, output, 0, vexo::Date::fromUnixSeconds(0)});
    }
    // Assigning the whole vector replaces the history; processing events lets the view draw it
    // before changes are recorded.
    model.terminalHistory = lines;
    QApplication::processEvents();
    QTextDocument* document = fixture.tab().history()->document();
    const int blocks = document->blockCount();
    const int rebuilds = fixture.tab().historyRebuilds();
    struct Change {
        int position;
        int removed;
        int added;
    };
    std::vector<Change> changes;
    QObject::connect(document, &QTextDocument::contentsChange, document,
                     [&changes](int position, int removed, int added) { changes.push_back({position, removed, added}); });

    // The push and the erase happen in one modify call, and the view must turn them into exactly
    // two document changes.
    model.terminalHistory.modify([&](std::vector<vexo::viewmodel::TerminalLogLine>& history) {
        history.push_back({"line-40", "ls", fixture.home, "newest", 0, vexo::Date::fromUnixSeconds(0)});
        history.erase(history.begin());
    });

    EXPECT_EQ(fixture.tab().historyRebuilds(), rebuilds);
    EXPECT_EQ(document->blockCount(), blocks) << "the history stays as long as it was";
    // The document lays out what changed once for each change: the cut, then what was added.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].position, 0);
    EXPECT_GT(changes[0].removed, 12'000);
    // The second change starts past the first 39 outputs (39 × 12,000 = 468,000), so only the end
    // was touched.
    EXPECT_GT(changes[1].position, 39 * 12'000) << "only the end";
    EXPECT_TRUE(fixture.historyText().endsWith("newest"));
}

// What a change touches is laid out again: the cut must end where the next entry starts (no format change
// reaching into its output), and the addition must break only the newest output's last line.
TEST(DrawerTerminal, ALineIntoAFullHistoryTouchesNoOtherOutputThanItsOwn)
{
    TerminalFixture fixture;
    auto& model = fixture.model();
    std::string output;
    // Two hundred listing rows, then "total 200" with no trailing newline, so that line ends the
    // output.
    for (int row = 0; row < 200; ++row) {
        output += "drwxr-xr-x  2 alice alice 4096 Mar 14 10:30 folder-" + std::to_string(row) + "\n";
    }
    output += "total 200";
    std::vector<vexo::viewmodel::TerminalLogLine> lines;
    for (int index = 0; index < 40; ++index) {
        lines.push_back({"line-" + std::to_string(index), "ls", fixture.home, output, 0, vexo::Date::fromUnixSeconds(0)});
    }
    model.terminalHistory = lines;
    QApplication::processEvents();
    QTextDocument* document = fixture.tab().history()->document();
    const QString before = fixture.historyText();
    // Searching from 1 skips the prompt at 0. The second prompt's index is therefore the length of
    // the oldest entry plus its separator.
    const int secondEntry = static_cast<int>(before.indexOf(QString::fromUtf8("❯ "), 1));
    struct Change {
        int position;
        int removed;
        int added;
        QString brokenBlock;
    };
    std::vector<Change> changes;
    QObject::connect(document, &QTextDocument::contentsChange, document,
                     [&changes, document](int position, int removed, int added) {
                         // The text of the block at the change position is read after the change.
                         changes.push_back({position, removed, added, document->findBlock(position).text()});
                     });

    model.terminalHistory.modify([&](std::vector<vexo::viewmodel::TerminalLogLine>& history) {
        history.push_back({"line-40", "ls", fixture.home, "a\nb\nnewest", 0, vexo::Date::fromUnixSeconds(0)});
        history.erase(history.begin());
    });

    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].position, 0);
    EXPECT_EQ(changes[0].removed, secondEntry) << "exactly the oldest entry";
    EXPECT_EQ(changes[0].added, 0) << "the entry now first keeps its format";
    EXPECT_EQ(changes[1].brokenBlock.toStdString(), "total 200") << "only the last line of the previous output";
    // The lines read as they were written, and the look stays: the first entry flush with the padding.
    const QString text = fixture.historyText();
    // The new text is the old text minus its first entry, with the new entry appended after a
    // newline.
    EXPECT_EQ(text, before.mid(secondEntry) + QString::fromUtf8("\n❯ ls\texit 0\na\nb\nnewest"));
    // The new first block must sit at the history's top padding, with no gap left by the removed
    // entry.
    EXPECT_EQ(fixture.tab().history()->document()->begin().layout()->position().y(),
              vexo::app::TerminalDrawerTab::kHistoryPadding);
}

TEST(DrawerTerminal, OnThisPCTheLabelIsATildeAndCommandsRunAtHome)
{
    TerminalFixture fixture;
    auto& model = fixture.model();
    // On This PC the label is "~" and commands run in the home folder.
    model.pane(0).navigate(VirtualLocation::thisPC(), true);
    EXPECT_EQ(fixture.tab().folderLabel()->text(), "~");
    fixture.submit("pwd");
    ASSERT_TRUE(fixture.waitForLines(1));
    EXPECT_EQ(model.terminalHistory->back().output, fixture.home);
    EXPECT_EQ(model.terminalHistory->back().workingDirectory, fixture.home);

    // The field keeps the panes' file shortcuts off while it has the focus.
    fixture.drawer->activateWindow();
    fixture.tab().commandField()->setFocus();
    ASSERT_TRUE(AppTestModel::waitFor([&] { return fixture.tab().commandField()->hasFocus(); }));
    EXPECT_TRUE(VexoAppMenuController::isTextInputFocused());
}

TEST(DrawerTerminal, ASecondCommandRunsWhileTheFirstDoesAndStopEndsTheRunawayGroup)
{
    TerminalFixture fixture;
    auto& model = fixture.model();
    const std::string pidFile = fixture.home + "/yes.pid";
    TerminalDrawerTab& tab = fixture.tab();
    EXPECT_TRUE(tab.stopButton()->isHidden());

    // The shell writes its own pid, then runs yes forever. The test treats that pid as the process
    // group to watch.
    fixture.submit(QString::fromStdString("echo $$ > '" + pidFile + "'; yes"));
    ASSERT_TRUE(AppTestModel::waitFor([&] {
        // The error_code overload makes a missing file read as "not yet" instead of throwing.
        std::error_code error;
        return std::filesystem::file_size(pidFile, error) > 0 && !error;
    }));
    std::ifstream in(pidFile);
    pid_t group = 0;
    in >> group;
    ASSERT_GT(group, 0);
    // While the command runs, Stop and the spinner show, and the field stays enabled so another
    // command can be typed.
    EXPECT_TRUE(*model.isRunningTerminalCommand);
    EXPECT_FALSE(tab.stopButton()->isHidden());
    EXPECT_FALSE(tab.spinner()->isHidden());
    EXPECT_TRUE(tab.commandField()->isEnabled());
    EXPECT_EQ(tab.stopButton()->text(), "Stop");

    // The second command finishes and is recorded first, while yes keeps running and its group
    // stays alive.
    fixture.submit("echo second");
    ASSERT_TRUE(fixture.waitForLines(1));
    EXPECT_EQ(model.terminalHistory->back().output, "second");
    EXPECT_TRUE(*model.isRunningTerminalCommand) << "yes still runs";
    EXPECT_TRUE(terminalTestGroupAlive(group));

    // Switching language relabels the visible Stop button at once.
    vexo::app::test::setDrawerLanguage(model, VexoLanguage::tr);
    EXPECT_EQ(tab.stopButton()->text(), "Durdur");
    // Stop records the yes command's entry with a nonzero exit code, hides the controls, and the
    // whole group goes away.
    QTest::mouseClick(tab.stopButton(), Qt::LeftButton);
    ASSERT_TRUE(fixture.waitForLines(2));
    EXPECT_EQ(model.terminalHistory->back().command, "echo $$ > '" + pidFile + "'; yes");
    EXPECT_NE(model.terminalHistory->back().exitCode, 0);
    EXPECT_FALSE(*model.isRunningTerminalCommand);
    EXPECT_TRUE(tab.stopButton()->isHidden());
    EXPECT_TRUE(tab.spinner()->isHidden());
    EXPECT_TRUE(AppTestModel::waitFor([&] { return !terminalTestGroupAlive(group); }));
}

TEST(DrawerTerminal, ACommandStillRunningWhenTheWindowGoesEndsWithTheModel)
{
    auto fixture = std::make_unique<TerminalFixture>();
    const std::string pidFile = fixture->home + "/sleep.pid";
    fixture->submit(QString::fromStdString("echo $$ > '" + pidFile + "'; sleep 600"));
    ASSERT_TRUE(AppTestModel::waitFor([&] {
        std::error_code error;
        return std::filesystem::file_size(pidFile, error) > 0 && !error;
    }));
    pid_t group = 0;
    std::ifstream(pidFile) >> group;
    ASSERT_GT(group, 0);
    // The window closes first: the drawer and its bridge go while the command runs.
    fixture->drawer.reset();
    fixture->modelSignals.reset();
    QApplication::processEvents();
    EXPECT_TRUE(terminalTestGroupAlive(group));
    fixture->model().tearDown();
    EXPECT_TRUE(AppTestModel::waitFor([&] { return !terminalTestGroupAlive(group); }));
    // The destructor then resets pointers that are already null, which is a no-op for unique_ptr.
    fixture.reset();
}
