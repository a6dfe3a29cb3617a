// The desktop ports on the real (offscreen) clipboard, message boxes and modifier state, and the share menu on
// the desktop entries of the temporary home.
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "TestSupport/TestDir.h"
#include "VexoTreskApp/Bindings/Ports/QtAlertPort.h"
#include "VexoTreskApp/Bindings/Ports/QtKeyboardModifiersPort.h"
#include "VexoTreskApp/Bindings/Ports/QtPasteboardPort.h"
#include "VexoTreskApp/Bindings/Ports/QtSharePort.h"

namespace {

using vexo::app::QtAlertPort;
using vexo::app::QtKeyboardModifiersPort;
using vexo::app::QtPasteboardPort;
using vexo::app::QtSharePort;
using vexo::app::test::AppTestModel;
using vexo::viewmodel::AlertRequest;
using vexo::viewmodel::AlertStyle;

// Tests the desktop ports against a live Qt application. The pasteboard port writes file paths as
// a percent-encoded text/uri-list with the raw paths as text, and reads back only URI lists. The
// modifier port follows Control as the window system reports it, and the alert port asks through a
// window-modal box over the window its provider returns, answering true only for the first button.
// The share port builds a menu from desktop entries, plus a mail entry when its helper is on the
// search path. Message boxes are answered by a zero-delay timer queued before the blocking ask,
// and the share menus are built in a child process so the application database is read under the
// fixture's environment.
std::vector<QString> actionTexts(const QMenu& menu)
{
    std::vector<QString> texts;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            texts.push_back(action->text());
        }
    }
    return texts;
}

TEST(QtPasteboardPortTest, FileItemsRoundTripAsAURIListWithTheirPathsAsText)
{
    QtPasteboardPort port;
    // A name that is not UTF-8 and one with a blank and a percent sign.
    const std::string odd = std::string("/tmp/caf\xE9 menu");
    port.writeFileURLs({"/tmp/a b%.txt", odd});

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("text/uri-list"), QByteArray("file:///tmp/a%20b%25.txt\r\nfile:///tmp/caf%E9%20menu\r\n"));
    // The text form joins the raw paths with newlines; the comparison stops before the non-UTF-8
    // byte, whose QString form this test does not fix.
    EXPECT_TRUE(data->text().startsWith(QString("/tmp/a b%.txt\n/tmp/caf")));
    // readURLs gives the encoded URIs back as strings, not decoded paths, so the raw byte comes
    // back as %E9.
    EXPECT_EQ(port.readURLs(), (std::vector<std::string>{"file:///tmp/a%20b%25.txt", "file:///tmp/caf%E9%20menu"}));
}

TEST(QtPasteboardPortTest, ReadsWhatOtherProgramsPutAsURIsAndNothingFromPlainText)
{
    QtPasteboardPort port;
    // The clipboard takes ownership of the QMimeData passed to setMimeData, so it is allocated
    // with new and never deleted here.
    auto* data = new QMimeData;
    // A # comment line, an empty line and a last line ending in LF alone must all be tolerated:
    // only the two URIs remain, in their order.
    data->setData("text/uri-list", "# copied by another program\r\nfile:///srv/one\r\n\r\nhttps://example.invalid/x\n");
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(port.readURLs(), (std::vector<std::string>{"file:///srv/one", "https://example.invalid/x"}));

    // Writing plain text replaces the URI list, and a path given as text is not read back as a
    // URL, so readURLs is empty afterwards.
    port.writeText("/home/someone/notes.txt");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("/home/someone/notes.txt"));
    EXPECT_TRUE(port.readURLs().empty());
}

TEST(QtKeyboardModifiersPortTest, FollowsTheControlKeyAsTheWindowSystemReportsIt)
{
    QWidget window;
    window.resize(100, 100);
    window.show();
    // The key events below go to this window's handle, so it must be exposed before they are sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QtKeyboardModifiersPort port;
    EXPECT_FALSE(port.isCopyModifierDown());
    QTest::keyPress(window.windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(port.isCopyModifierDown());
    QTest::keyRelease(window.windowHandle(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(port.isCopyModifierDown());
    // Shift alone must not count as the copy modifier.
    QTest::keyPress(window.windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_FALSE(port.isCopyModifierDown());
    QTest::keyRelease(window.windowHandle(), Qt::Key_Shift, Qt::NoModifier);
}

// Answers the next message box once the event loop shows it: a click on the button with `text`, or Escape.
void answerNextBox(const QString& text, QMessageBox** seen)
{
    // A zero-delay timer fires only once control reaches an event loop, here the one inside the
    // blocking ask that follows, so it must be queued before ask is called.
    QTimer::singleShot(0, [text, seen] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            // seen is set only for a box that is shown, so a null seen after ask means the timer
            // found no box to answer.
            if (!box || !box->isVisible()) {
                continue;
            }
            *seen = box;
            if (text.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == text) {
                    button->click();
                    return;
                }
            }
        }
    });
}

TEST(QtAlertPortTest, AsksModallyOverTheStudioWindowAndIsTrueOnlyForTheFirstButton)
{
    QMainWindow studio;
    int windowRequests = 0;
    // The provider counts its calls and shows the window, so windowRequests checks that ask
    // fetches its parent once per question.
    QtAlertPort port([&]() -> QWidget* {
        ++windowRequests;
        studio.show();
        return &studio;
    });
    const AlertRequest request{AlertStyle::critical, "Delete 2 items permanently?", "a.txt\nb.txt",
                               "Delete Permanently", "Cancel"};

    struct Case {
        QString answer; // empty: Escape
        bool expected;
    };
    // Three answers to the same request: the first button gives true, while the second button and
    // Escape both give false.
    for (const Case& c : {Case{"Delete Permanently", true}, Case{"Cancel", false}, Case{"", false}}) {
        SCOPED_TRACE(c.answer.toStdString());
        QMessageBox* seen = nullptr;
        answerNextBox(c.answer, &seen);
        EXPECT_EQ(port.ask(request), c.expected);
        ASSERT_NE(seen, nullptr);
    }
    // One window request per ask: 3 cases, 3 requests.
    EXPECT_EQ(windowRequests, 3);
    EXPECT_TRUE(studio.isVisible());

    // makeBox is checked directly, without being shown, for the modality, parent, icon, texts and
    // default button; unique_ptr deletes it because it is never run.
    std::unique_ptr<QMessageBox> box(QtAlertPort::makeBox(request, &studio));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->parentWidget(), &studio);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->text(), QString("Delete 2 items permanently?"));
    EXPECT_EQ(box->informativeText(), QString("a.txt\nb.txt"));
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), QString("Delete Permanently"));
}

// Gives each share test its own TestDir for the files, desktop entries and helper it makes.
class QtSharePortTest : public ::testing::Test {
protected:
    vexo::test::TestDir dir_;
};

// What the child process checks; a failure is told on standard error with exit code 1.
int checkSharedMenus(const vexo::test::TestDir& dir)
{
    const std::string text = dir.makeFile("notes.txt", "hello\n");
    const std::string image = dir.makeFile("picture.png", std::string("\x89PNG\r\n\x1a\n", 8));
    QtSharePort port(QtSharePort::WindowProvider(), [] { return VexoLanguage::tr; });
    // Only the fixture's bin folder is searched for the mail helper, so its xdg-email stub is what
    // makes the mail entry appear.
    port.setMailHelperSearchPath({dir.path() + "/bin"});
    const auto texts = [&](const std::vector<std::string>& paths) {
        std::unique_ptr<QMenu> menu(port.makeMenu(paths, nullptr));
        // A null menu counts as no entries, so it fails the check below rather than being
        // dereferenced.
        return menu ? actionTexts(*menu) : std::vector<QString>{};
    };
    const auto has = [](const std::vector<QString>& entries, const QString& entry) {
        // Exactly one match is required, so a duplicated application fails as surely as a missing
        // one.
        return std::count(entries.begin(), entries.end(), entry) == 1;
    };
    // Only the viewer takes both; the notes application's "&" is shown as itself; mail comes last.
    const std::vector<QString> both = texts({text, image});
    const std::vector<QString> one = texts({text});
    // The text file alone offers both applications and the pair offers only the viewer; the notes
    // label appears with its & doubled.
    const bool right = has(both, "Share Test Viewer") && !has(both, "Share Test Notes && Text")
        && has(one, "Share Test Viewer") && has(one, "Share Test Notes && Text") && !both.empty()
        && both.back() == QString("E-posta…") && one.back() == QString("E-posta…");
    if (!right) {
        // On failure the single-file menu's entries go to standard error, where EXPECT_EXIT
        // reports them.
        for (const QString& entry : texts({text})) {
            std::fprintf(stderr, "offered: %s\n", entry.toUtf8().constData());
        }
        return 1;
    }
    return 0;
}

// GIO reads the desktop's application database once per process: the menus are built in a fresh copy of
// this program that sees only the fixture's desktop entries.
TEST_F(QtSharePortTest, OffersTheApplicationsForEveryItemAndMailWhenTheHelperExists)
{
    // The threadsafe style runs the death-test child by re-executing the test binary rather than
    // forking, so the child reads the application database afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dir_.makeFile("share/applications/vexo-share-notes.desktop",
                  "[Desktop Entry]\nType=Application\nName=Share Test Notes & Text\nExec=true %F\n"
                  "MimeType=text/plain;\n");
    dir_.makeFile("share/applications/vexo-share-viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Share Test Viewer\nExec=true %F\n"
                  "MimeType=text/plain;image/png;\n");
    // The MIME cache maps each type to the entries that handle it: text/plain lists both,
    // image/png only the viewer.
    dir_.makeFile("share/applications/mimeinfo.cache",
                  "[MIME Cache]\ntext/plain=vexo-share-notes.desktop;vexo-share-viewer.desktop;\n"
                  "image/png=vexo-share-viewer.desktop;\n");
    // A stub helper that exits 0, made executable with mode 0755; its presence alone must bring
    // the mail entry.
    dir_.makeFile("bin/xdg-email", "#!/bin/sh\nexit 0\n", 0755);
    // The environment is changed only inside the child, leaving the parent's lookup paths
    // untouched; XDG_DATA_HOME points at a folder the fixture never creates, so no user entries
    // mix in.
    EXPECT_EXIT(
        {
            ::setenv("XDG_DATA_DIRS", (dir_.path() + "/share:/usr/share").c_str(), 1);
            ::setenv("XDG_DATA_HOME", (dir_.path() + "/nothing").c_str(), 1);
            std::exit(checkSharedMenus(dir_));
        },
        ::testing::ExitedWithCode(0), "");

    // mailCommand puts --attach before each path, including one starting with a dash, so no path
    // is taken as an option of the helper.
    EXPECT_EQ(QtSharePort::mailCommand("/usr/bin/xdg-email", {"/tmp/a b", "-rf name"}),
              (std::vector<std::string>{"/usr/bin/xdg-email", "--attach", "/tmp/a b", "--attach", "-rf name"}));
}

TEST_F(QtSharePortTest, ShowsNothingWithoutAShownWindowOrAnythingToOffer)
{
    const std::string odd = dir_.makeFile("nothing.vexo-unknown-kind", "x");
    // A provider that returns no window: share gives false for a file of a kind nothing handles.
    QtSharePort hidden([]() -> QWidget* { return nullptr; });
    EXPECT_FALSE(hidden.share({odd}));

    QWidget window;
    window.show();
    QtSharePort port([&]() -> QWidget* { return &window; });
    // With an empty helper folder there is no mail entry either, and makeMenu on no paths returns
    // null rather than an empty menu.
    port.setMailHelperSearchPath({dir_.makeFolder("empty-bin")});
    EXPECT_EQ(port.makeMenu({}, nullptr), nullptr);
}

} // namespace
