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

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoTreskApp/Controllers/QtAlertPort.h"
#include "VexoTreskApp/Controllers/QtKeyboardModifiersPort.h"
#include "VexoTreskApp/Controllers/QtPasteboardPort.h"
#include "VexoTreskApp/Controllers/QtSharePort.h"

namespace {

using vexo::app::QtAlertPort;
using vexo::app::QtKeyboardModifiersPort;
using vexo::app::QtPasteboardPort;
using vexo::app::QtSharePort;
using vexo::viewmodel::AlertRequest;
using vexo::viewmodel::AlertStyle;

// Tests the desktop ports against a live Qt application. The pasteboard port writes paths as a
// percent-encoded text/uri-list with the raw paths as text and reads back only URI lists, and the
// modifier port follows Control. The alert port asks through a window-modal box over its
// provider's window, and the share port builds menus from desktop entries, adding mail when its
// helper is found. The share fixture writes its entries into the applications folder under
// XDG_DATA_HOME, or under a temporary data folder when that is unset, and removes only the files
// it wrote.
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
    // The comparison stops before the non-UTF-8 byte, whose QString form this test does not fix.
    EXPECT_TRUE(data->text().startsWith(QString("/tmp/a b%.txt\n/tmp/caf")));
    // readURLs gives encoded URIs, not paths, so the raw byte comes back as %E9.
    EXPECT_EQ(port.readURLs(), (std::vector<std::string>{"file:///tmp/a%20b%25.txt", "file:///tmp/caf%E9%20menu"}));
}

TEST(QtPasteboardPortTest, ReadsWhatOtherProgramsPutAsURIsAndNothingFromPlainText)
{
    QtPasteboardPort port;
    // setMimeData hands ownership of this object to the clipboard, so it is not deleted here.
    auto* data = new QMimeData;
    // The # comment line and the empty line are dropped, and a final line ending in LF alone is
    // still read.
    data->setData("text/uri-list", "# copied by another program\r\nfile:///srv/one\r\n\r\nhttps://example.invalid/x\n");
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(port.readURLs(), (std::vector<std::string>{"file:///srv/one", "https://example.invalid/x"}));

    // Plain text replaces the URI list and is not read back as a URL.
    port.writeText("/home/someone/notes.txt");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("/home/someone/notes.txt"));
    EXPECT_TRUE(port.readURLs().empty());
}

TEST(QtKeyboardModifiersPortTest, FollowsTheControlKeyAsTheWindowSystemReportsIt)
{
    QWidget window;
    window.resize(100, 100);
    window.show();
    // Key events go to this window's handle, so it must be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QtKeyboardModifiersPort port;
    EXPECT_FALSE(port.isCopyModifierDown());
    QTest::keyPress(window.windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(port.isCopyModifierDown());
    QTest::keyRelease(window.windowHandle(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(port.isCopyModifierDown());
    // Shift alone is not the copy modifier.
    QTest::keyPress(window.windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_FALSE(port.isCopyModifierDown());
    QTest::keyRelease(window.windowHandle(), Qt::Key_Shift, Qt::NoModifier);
}

// Answers the next message box once the event loop shows it: a click on the button with `text`, or Escape.
void answerNextBox(const QString& text, QMessageBox** seen)
{
    // Must be queued before ask: the timer fires only inside the event loop that the blocking ask
    // runs.
    QTimer::singleShot(0, [text, seen] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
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
    // The first button answers true; the second button and Escape answer false.
    for (const Case& c : {Case{"Delete Permanently", true}, Case{"Cancel", false}, Case{"", false}}) {
        SCOPED_TRACE(c.answer.toStdString());
        QMessageBox* seen = nullptr;
        answerNextBox(c.answer, &seen);
        EXPECT_EQ(port.ask(request), c.expected);
        ASSERT_NE(seen, nullptr);
    }
    // ask fetches its parent window once per question: 3 cases, 3 requests.
    EXPECT_EQ(windowRequests, 3);
    EXPECT_TRUE(studio.isVisible());

    // Checked without being shown; unique_ptr deletes the box because it is never run.
    std::unique_ptr<QMessageBox> box(QtAlertPort::makeBox(request, &studio));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->parentWidget(), &studio);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->text(), QString("Delete 2 items permanently?"));
    EXPECT_EQ(box->informativeText(), QString("a.txt\nb.txt"));
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), QString("Delete Permanently"));
}

class QtSharePortTest : public ::testing::Test {
protected:
    // Entries go where desktop lookup reads user applications: the XDG_DATA_HOME folder when set,
    // otherwise a data folder in the test directory.
    QtSharePortTest()
    {
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        applications_ = std::filesystem::path(dataHome ? dataHome : dir_.makeFolder("data")) / "applications";
        std::filesystem::create_directories(applications_);
    }
    // Removes only the entries this test wrote, with errors absorbed by error_code, so other files
    // in a shared data home stay.
    ~QtSharePortTest() override
    {
        std::error_code error;
        for (const auto& name : written_) {
            std::filesystem::remove(applications_ / name, error);
        }
    }

    // Writes a minimal application entry whose Exec runs true with the file list, and records its
    // name for removal.
    void writeEntry(const std::string& file, const std::string& name, const std::string& mimeTypes)
    {
        std::ofstream(applications_ / file) << "[Desktop Entry]\nType=Application\nName=" << name
                                            << "\nExec=true %F\nMimeType=" << mimeTypes << "\n";
        written_.push_back(file);
    }

    vexo::test::TestDir dir_;
    std::filesystem::path applications_;
    std::vector<std::string> written_;
};

TEST_F(QtSharePortTest, OffersTheApplicationsForEveryItemAndMailWhenTheHelperExists)
{
    writeEntry("vexo-share-text-editor.desktop", "Share Test Notes & Text", "text/plain;");
    writeEntry("vexo-share-viewer.desktop", "Share Test Viewer", "text/plain;image/png;");
    const std::string text = dir_.makeFile("notes.txt", "hello");
    const std::string image = dir_.makeFile("picture.png", std::string("\x89PNG\r\n\x1a\n", 8));
    const std::string helperFolder = dir_.makeFolder("bin");
    dir_.makeFile("bin/xdg-email", "#!/bin/sh\nexit 0\n", 0755);

    QtSharePort port(QtSharePort::WindowProvider(), [] { return VexoLanguage::tr; });
    // Only this folder is searched, so the xdg-email stub written above is what brings the mail
    // entry.
    port.setMailHelperSearchPath({helperFolder});

    std::unique_ptr<QMenu> both(port.makeMenu({text, image}, nullptr));
    ASSERT_NE(both, nullptr);
    const std::vector<QString> shared = actionTexts(*both);
    // The viewer takes both text and pictures, so it appears exactly once for the pair.
    EXPECT_EQ(std::count(shared.begin(), shared.end(), QString("Share Test Viewer")), 1);
    // The notes application takes no pictures; its "&" is shown as itself.
    EXPECT_EQ(std::count(shared.begin(), shared.end(), QString("Share Test Notes && Text")), 0);
    ASSERT_FALSE(shared.empty());
    // The mail entry comes last, with the label given by the translation function passed to the
    // port.
    EXPECT_EQ(shared.back(), QString("E-posta…"));

    std::unique_ptr<QMenu> one(port.makeMenu({text}, nullptr));
    ASSERT_NE(one, nullptr);
    const std::vector<QString> single = actionTexts(*one);
    // Alone, the text file is offered to the notes application too, its & doubled in the label.
    EXPECT_EQ(std::count(single.begin(), single.end(), QString("Share Test Notes && Text")), 1);

    // Each path, even one starting with a dash, follows its own --attach, so none is read as a
    // helper option.
    EXPECT_EQ(QtSharePort::mailCommand("/usr/bin/xdg-email", {text, "-rf name"}),
              (std::vector<std::string>{"/usr/bin/xdg-email", "--attach", text, "--attach", "-rf name"}));
}

TEST_F(QtSharePortTest, ShowsNothingWithoutAShownWindowOrAnythingToOffer)
{
    const std::string odd = dir_.makeFile("nothing.vexo-unknown-kind", "x");
    // With no window from the provider, share returns false for a file of a kind nothing handles.
    QtSharePort hidden([]() -> QWidget* { return nullptr; });
    EXPECT_FALSE(hidden.share({odd}));

    QWidget window;
    window.show();
    QtSharePort port([&]() -> QWidget* { return &window; });
    // No helper in the search path and no paths at all: makeMenu returns null rather than an empty
    // menu.
    port.setMailHelperSearchPath({dir_.makeFolder("empty-bin")});
    EXPECT_EQ(port.makeMenu({}, nullptr), nullptr);
}

} // namespace
