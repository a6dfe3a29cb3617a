// Drops as another program writes them reach a view as one file URL per provider, byte for byte.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include "VexoTreskApp/Helpers/FileDropTarget.h"

namespace {

using vexo::app::FileDropTarget;
using vexo::viewmodel::DropItemProvider;
using vexo::viewmodel::DropItemProviders;

std::vector<std::string> loadedTextsOf(const DropItemProviders& providers)
{
    // Collects each provider's URL bytes in provider order; loadFileURL's callback must run before
    // it returns, or the list comes back short and the comparisons fail.
    std::vector<std::string> texts;
    for (const auto& provider : providers) {
        EXPECT_TRUE(provider->conformsToFileURL());
        provider->loadFileURL([&texts](DropItemProvider::LoadedItem item) {
            // Every item must be handed over as URL text, not as another form.
            EXPECT_EQ(item.form, DropItemProvider::LoadedItem::Form::urlText);
            texts.push_back(item.bytes);
        });
    }
    return texts;
}

QMimeData* uriList(const QByteArray& bytes)
{
    // The caller owns the returned object; each test wraps it in a unique_ptr or hands it to an
    // event while still holding it.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), bytes);
    return data;
}

TEST(FileDropTarget, KeepsOnlyFileURLsInListOrderAndByteForByte)
{
    struct Case {
        const char* name;
        QByteArray list;
        std::vector<std::string> expected;
    };
    // Cases: the escape "%E9" stays as written and the localhost host is kept; comment lines, an
    // https link and a file URL naming another host ("nas") are dropped; a last line with no CRLF
    // still counts; an empty list gives nothing.
    const Case cases[] = {
        {"non-UTF-8 name and localhost", "file:///tmp/caf%E9.txt\r\nfile://localhost/tmp/b\r\n",
         {"file:///tmp/caf%E9.txt", "file://localhost/tmp/b"}},
        {"comments, web links and other hosts dropped", "# from a browser\r\nhttps://example.org/x\r\nfile://nas/share/a\r\nfile:///tmp/a\r\n",
         {"file:///tmp/a"}},
        {"no line break at the end", "file:///tmp/z", {"file:///tmp/z"}},
        {"nothing", "", {}},
    };
    for (const Case& testCase : cases) {
        std::unique_ptr<QMimeData> data(uriList(testCase.list));
        EXPECT_EQ(FileDropTarget::fileURLTexts(*data), testCase.expected) << testCase.name;
        EXPECT_EQ(loadedTextsOf(FileDropTarget::providersFor(*data)), testCase.expected) << testCase.name;
    }
    // Plain text holding a file URL is not a text/uri-list entry, so no file URL is found.
    QMimeData textOnly;
    textOnly.setText(QStringLiteral("file:///tmp/a"));
    EXPECT_TRUE(FileDropTarget::fileURLTexts(textOnly).empty());
}

TEST(FileDropTarget, GivesTheLocalPathsAsBytesAndTellsWhetherAnyFileURLIsThere)
{
    std::unique_ptr<QMimeData> mixed(uriList("https://example.org/x\r\nfile:///tmp/caf%E9%20menu.txt\r\n"
                                             "file://localhost/tmp/b\r\n"));
    EXPECT_EQ(FileDropTarget::filePaths(*mixed), (std::vector<std::string>{"/tmp/caf\xE9 menu.txt", "/tmp/b"}));
    EXPECT_TRUE(FileDropTarget::carriesFileURL(*mixed));
    std::unique_ptr<QMimeData> webOnly(uriList("https://example.org/x\r\n"));
    EXPECT_FALSE(FileDropTarget::carriesFileURL(*webOnly));
    EXPECT_TRUE(FileDropTarget::filePaths(*webOnly).empty());
}

TEST(FileDropTarget, AcceptsFileDragsWhereAllowedAndAlwaysAnswersCopy)
{
    QWidget widget;
    widget.resize(200, 100);
    std::vector<std::string> received;
    QPoint receivedAt;
    bool answer = true;
    // The drop handler records what arrived and where, and answers with `answer`; the third
    // function lets drops through only in the left half of the 200-pixel-wide widget.
    auto* target = FileDropTarget::attach(
        &widget,
        [&](const DropItemProviders& providers, QPoint point) {
            received = loadedTextsOf(providers);
            receivedAt = point;
            return answer;
        },
        [](QPoint point) { return point.x() < 100; });
    std::vector<bool> hovers;
    QObject::connect(target, &FileDropTarget::hoverChanged, [&hovers](bool on) { hovers.push_back(on); });
    EXPECT_TRUE(widget.acceptDrops());

    std::unique_ptr<QMimeData> files(uriList("file:///tmp/a\r\nfile:///tmp/b\r\n"));
    // The enter at x = 10 lies in the allowed half and carries file URLs, so it is accepted, and
    // the offered Copy-or-Move comes back as Copy.
    QDragEnterEvent enterLeft(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, files.get(), Qt::LeftButton,
                              Qt::NoModifier);
    QApplication::sendEvent(&widget, &enterLeft);
    EXPECT_TRUE(enterLeft.isAccepted());
    EXPECT_EQ(enterLeft.dropAction(), Qt::CopyAction);

    QDragMoveEvent moveRight(QPoint(150, 10), Qt::CopyAction | Qt::MoveAction, files.get(), Qt::LeftButton,
                             Qt::NoModifier);
    // At x = 150 the point fails the x < 100 test, so the move is refused.
    QApplication::sendEvent(&widget, &moveRight);
    EXPECT_FALSE(moveRight.isAccepted());

    QDropEvent drop(QPointF(20, 30), Qt::CopyAction | Qt::MoveAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    // The source asks for Move, yet the accepted drop still answers Copy.
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&widget, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(received, (std::vector<std::string>{"file:///tmp/a", "file:///tmp/b"}));
    EXPECT_EQ(receivedAt, QPoint(20, 30));
    // Over the enter, the refused move and the drop, hoverChanged fired exactly twice: once on,
    // once off.
    EXPECT_EQ(hovers, (std::vector<bool>{true, false}));

    // Once the handler returns false, the drop is not accepted.
    answer = false;
    QDropEvent refused(QPointF(20, 30), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &refused);
    EXPECT_FALSE(refused.isAccepted());

    received.clear();
    QMimeData textOnly;
    textOnly.setText(QStringLiteral("hello"));
    // Text with no file URL never reaches the handler, so `received` stays empty.
    QDropEvent textDrop(QPointF(20, 30), Qt::CopyAction, &textOnly, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &textDrop);
    EXPECT_FALSE(textDrop.isAccepted());
    EXPECT_TRUE(received.empty());
}

}  // namespace
