// The preview window offscreen: the window controller as its data source, real files of every kind the
// test writes, keys sent to the window, and pictures of each view against goldens.
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <optional>

#include "Support/AppTestModel.h"
#include "Support/WindowTestSupport.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "VexoTreskApp/Controllers/TreskStudioWindowController.h"
#include "VexoTreskApp/Views/QuickLook/QuickLookCardView.h"
#include "VexoTreskApp/Views/QuickLook/QuickLookContent.h"
#include "VexoTreskApp/Views/QuickLook/QuickLookMediaView.h"
#include "VexoTreskApp/Views/QuickLook/QuickLookWindow.h"

namespace vexo::app {
namespace {

using test::AppTestModel;
using QuickLookKind = QuickLookContent::Kind;

// Two seconds of a quiet tone, 8 kHz mono 16-bit.
QByteArray quickLookWav()
{
    // 16000 samples at the 8000 Hz rate written below make the two seconds; at two bytes per mono
    // sample the data chunk holds 32000 bytes.
    const std::uint32_t samples = 16000;
    const std::uint32_t dataBytes = samples * 2;
    QByteArray wav;
    // Writes the value least significant byte first, the byte order RIFF uses for its numbers.
    const auto put32 = [&wav](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) wav.append(static_cast<char>((value >> shift) & 0xff));
    };
    const auto put16 = [&wav](std::uint16_t value) {
        wav.append(static_cast<char>(value & 0xff));
        wav.append(static_cast<char>(value >> 8));
    };
    // The header follows the PCM WAV layout; the first size counts everything after its own field,
    // which is the 36 bytes of the rest of the header plus the sample data.
    wav.append("RIFF");
    put32(36 + dataBytes);
    wav.append("WAVEfmt ");
    // The format chunk's length, then format 1 (PCM) and one channel.
    put32(16);
    put16(1);
    put16(1);
    // The sample rate, then the byte rate (8000 samples × 2 bytes = 16000), the size of one 2-byte
    // frame and 16 bits per sample.
    put32(8000);
    put32(16000);
    put16(2);
    put16(16);
    wav.append("data");
    put32(dataBytes);
    // A square wave of 20 samples up and 20 down, a period of 40, so 8000 / 40 = 200 Hz. An
    // amplitude of 800 out of the 16-bit range keeps it quiet, and -800 goes through uint16_t as
    // its two's-complement bytes.
    for (std::uint32_t i = 0; i < samples; ++i) put16(static_cast<std::uint16_t>((i % 40) < 20 ? 800 : -800));
    return wav;
}

// A well-formed PDF whose page tree has no pages (/Count 0), so a reader can open it but has
// nothing to draw; the kinds test expects the card for it.
const char kQuickLookEmptyPdf[] = "%PDF-1.4\n"
                                  "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                  "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
                                  "trailer << /Root 1 0 R >>\n"
                                  "%%EOF\n";

// Each test gets its own temporary folder, an en_US default locale and a fresh model with a window
// controller on it; the controller creates the preview window the first time it shows a list.
class QuickLookWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the temporary folder every path below would point nowhere, so the test stops
        // here.
        ASSERT_TRUE(dir_.isValid());
        // The process-wide default locale is saved here and put back in TearDown, so the en_US
        // formats these tests need for sizes and dates do not carry into later tests.
        savedLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(savedLocale_); }

    QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    // Writes the bytes to a file in the temporary folder, replacing any earlier content, then
    // stamps its modification time.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Fails the test if fewer bytes were written than given.
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        // A fixed local noon, so the card reads the same in every time zone.
        QFile stamped(path(name));
        // The time is set through a second open after the close, so the write before it cannot
        // move the time again; setFileTime needs an open file.
        ASSERT_TRUE(stamped.open(QIODevice::ReadWrite));
        ASSERT_TRUE(stamped.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    // A 640×400 picture with a blue left half, a yellow right half and a red disc of radius 120
    // centred on their border, so each part is easy to tell apart in the golden.
    void writePicture(const QString& name) const
    {
        QImage picture(640, 400, QImage::Format_RGB32);
        picture.fill(QColor(240, 200, 60));
        QPainter painter(&picture);
        painter.fillRect(0, 0, 320, 400, QColor(30, 90, 200));
        painter.setBrush(QColor(220, 40, 60));
        painter.drawEllipse(QPoint(320, 200), 120, 120);
        painter.end();
        ASSERT_TRUE(picture.save(path(name), "PNG"));
    }
    void writePdf(const QString& name) const
    {
        QPdfWriter writer(path(name));
        writer.setPageSize(QPageSize(QPageSize::A5));
        // At 72 dots per inch one painter unit is one point, so the coordinates below are points
        // on the A5 page.
        writer.setResolution(72);
        QPainter painter(&writer);
        // The blue box the pictures test later waits for before it takes the PDF view's picture.
        painter.fillRect(QRect(40, 40, 200, 120), QColor(30, 90, 200));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(28);
        painter.setFont(font);
        painter.drawText(QPoint(40, 220), QStringLiteral("First page"));
        // Starts a second page, so the document has two; the painter keeps its font for it.
        writer.newPage();
        painter.drawText(QPoint(40, 80), QStringLiteral("Second page"));
        painter.end();
    }

    // Shows the list through the controller, then returns the window once it has finished loading
    // the current item.
    QuickLookWindow& shown(const QList<QUrl>& urls)
    {
        controller_.showQuickLook(urls);
        QuickLookWindow* window = controller_.quickLookWindow();
        EXPECT_NE(window, nullptr);
        settle(*window);
        return *window;
    }
    static void settle(QuickLookWindow& window)
    {
        // Loading runs asynchronously, so this polls until the window reports it is done; a
        // timeout fails the expectation but the test goes on.
        EXPECT_TRUE(AppTestModel::waitFor([&] { return !window.isLoading(); }));
    }

    QTemporaryDir dir_;
    QLocale savedLocale_;
    // Declared before controller_ because members are built in declaration order and the
    // controller is built from this fixture's model.
    AppTestModel fixture_;
    TreskStudioWindowController controller_{fixture_.model()};
};

TEST_F(QuickLookWindowTest, TheDataSourceServesTheListAndNothingOutsideIt)
{
    const QList<QUrl> urls{url(QStringLiteral("a.txt")), url(QStringLiteral("b.txt")), url(QStringLiteral("c.txt"))};
    for (const QUrl& item : urls) write(item.fileName(), "text");
    QuickLookWindow& window = shown(urls);
    EXPECT_EQ(controller_.quickLookURLs(), urls);
    EXPECT_EQ(controller_.numberOfPreviewItems(window), 3);
    // Indices below 0 and at or past the count of 3 give no URL; 0 and 2 give the first and the
    // last.
    const std::array<std::pair<int, std::optional<QUrl>>, 5> cases{{
        {-1, std::nullopt},
        {0, urls[0]},
        {2, urls[2]},
        {3, std::nullopt},
        {100, std::nullopt},
    }};
    for (const auto& [index, expected] : cases) {
        EXPECT_EQ(controller_.previewPanel(window, index), expected) << index;
    }
    EXPECT_EQ(window.dataSource(), &controller_);
    EXPECT_TRUE(window.isVisible());
    // A newly shown window starts at the first item, titled with that item's file name, at the
    // window's initial size.
    EXPECT_EQ(window.currentPreviewItemIndex(), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("a.txt"));
    EXPECT_EQ(window.size(), QSize(QuickLookWindow::kInitialWidth, QuickLookWindow::kInitialHeight));
}

TEST_F(QuickLookWindowTest, AnEmptyListLeavesTheWindowAsItWas)
{
    // With no window yet, an empty list creates none and stores no URLs.
    controller_.showQuickLook({});
    EXPECT_EQ(controller_.quickLookWindow(), nullptr);
    EXPECT_TRUE(controller_.quickLookURLs().isEmpty());

    const QList<QUrl> urls{url(QStringLiteral("a.txt")), url(QStringLiteral("b.txt"))};
    for (const QUrl& item : urls) write(item.fileName(), "text");
    QuickLookWindow& window = shown(urls);
    QTest::keyClick(&window, Qt::Key_Right);
    settle(window);
    ASSERT_EQ(window.currentPreviewItemIndex(), 1);
    // Once a window shows the second item, an empty list leaves the stored list, the index, the
    // visibility and the title as they were.
    controller_.showQuickLook({});
    EXPECT_EQ(controller_.quickLookURLs(), urls);
    EXPECT_EQ(window.currentPreviewItemIndex(), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("b.txt"));
}

TEST_F(QuickLookWindowTest, AReplacedListKeepsAValidIndexAndAHiddenWindowStartsAtTheFirstItem)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt", "h.txt"}) {
        write(QString::fromUtf8(name), name);
    }
    QuickLookWindow& window = shown({url(QStringLiteral("a.txt")), url(QStringLiteral("b.txt")), url(QStringLiteral("c.txt"))});
    // Index 2 is the last of three; the next list has four items, so 2 is still valid and is kept.
    window.setCurrentPreviewItemIndex(2);
    settle(window);

    controller_.showQuickLook({url(QStringLiteral("d.txt")), url(QStringLiteral("e.txt")), url(QStringLiteral("f.txt")),
                               url(QStringLiteral("g.txt"))});
    settle(window);
    EXPECT_EQ(window.currentPreviewItemIndex(), 2);
    EXPECT_EQ(window.currentPreviewItem(), url(QStringLiteral("f.txt")));
    // Each text file holds its own name, so the text view's content shows which file was loaded.
    EXPECT_EQ(window.textView()->toPlainText(), QStringLiteral("f.txt"));

    // A one-item list cannot hold index 2, so the index falls back to 0.
    controller_.showQuickLook({url(QStringLiteral("h.txt"))});
    settle(window);
    EXPECT_EQ(window.currentPreviewItemIndex(), 0);
    EXPECT_EQ(window.currentPreviewItem(), url(QStringLiteral("h.txt")));

    controller_.showQuickLook({url(QStringLiteral("a.txt")), url(QStringLiteral("b.txt"))});
    settle(window);
    window.setCurrentPreviewItemIndex(1);
    settle(window);
    // After the window is closed, a new list reuses the same window but starts again at index 0,
    // though index 1 was shown before.
    window.close();
    EXPECT_FALSE(window.isVisible());
    controller_.showQuickLook({url(QStringLiteral("c.txt")), url(QStringLiteral("d.txt"))});
    EXPECT_EQ(controller_.quickLookWindow(), &window);
    settle(window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.currentPreviewItemIndex(), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("c.txt"));
}

TEST_F(QuickLookWindowTest, ArrowsStepThroughTheListAndSpaceOrEscapeClose)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) write(QString::fromUtf8(name), name);
    QuickLookWindow& window = shown({url(QStringLiteral("a.txt")), url(QStringLiteral("b.txt")), url(QStringLiteral("c.txt"))});
    struct Step {
        Qt::Key key;
        int index;
    };
    // Left on the first item and Right on the last leave the index where it is; Down moves like
    // Right and Up like Left.
    const std::array<Step, 6> steps{{
        {Qt::Key_Left, 0}, {Qt::Key_Right, 1}, {Qt::Key_Down, 2}, {Qt::Key_Right, 2}, {Qt::Key_Up, 1}, {Qt::Key_Left, 0},
    }};
    for (const Step& step : steps) {
        QTest::keyClick(&window, step.key);
        settle(window);
        EXPECT_EQ(window.currentPreviewItemIndex(), step.index) << step.key;
    }
    // Space closes the window; after it is shown again, Escape closes it too.
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(window.isVisible());
    controller_.showQuickLook({url(QStringLiteral("b.txt"))});
    settle(window);
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(QuickLookWindowTest, EachKindOfItemGetsItsViewAndWhatCannotBeReadItsCard)
{
    writePicture(QStringLiteral("picture.png"));
    writePdf(QStringLiteral("paper.pdf"));
    write(QStringLiteral("notes.txt"), "line one\nline two\n");
    // Nine bytes that begin with zero bytes, under an extension the window does not know.
    write(QStringLiteral("data.unknownkind"), QByteArray("\x00\x01\x02binary", 9));
    // Ten bytes under a .png name with no picture in them, so no image can be decoded and the card
    // is expected.
    write(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\n\x00\x00", 10));
    write(QStringLiteral("empty.pdf"), QByteArray(kQuickLookEmptyPdf));
    write(QStringLiteral("tone.wav"), quickLookWav());
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
    // A named pipe rather than a regular file, under a picture's name; the card is expected for
    // it, and creating it needs a POSIX system.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("x.png"))).constData(), 0600), 0);

    // Readable files each get their own view, while a folder, an unknown kind, an undecodable
    // picture, a page-less PDF and the pipe all get the card.
    const std::array<std::pair<const char*, QuickLookKind>, 9> cases{{
        {"picture.png", QuickLookKind::image},
        {"paper.pdf", QuickLookKind::pdf},
        {"notes.txt", QuickLookKind::text},
        {"tone.wav", QuickLookKind::audio},
        {"folder", QuickLookKind::card},
        {"data.unknownkind", QuickLookKind::card},
        {"broken.png", QuickLookKind::card},
        {"empty.pdf", QuickLookKind::card},
        {"x.png", QuickLookKind::card},
    }};
    QList<QUrl> urls;
    for (const auto& entry : cases) urls.append(url(QString::fromUtf8(entry.first)));
    QuickLookWindow& window = shown(urls);
    for (int index = 0; index < static_cast<int>(cases.size()); ++index) {
        SCOPED_TRACE(cases[index].first);
        window.setCurrentPreviewItemIndex(index);
        settle(window);
        EXPECT_EQ(window.currentPreviewItemIndex(), index);
        EXPECT_EQ(window.shownKind(), cases[index].second);
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(cases[index].first));
    }
    // The pipe is the last case, so after the loop the card still shows and carries its name.
    EXPECT_EQ(window.cardView()->nameText(), QStringLiteral("x.png"));
}

TEST_F(QuickLookWindowTest, ASoundShowsItsLengthPausedAtTheStart)
{
    write(QStringLiteral("tone.wav"), quickLookWav());
    QuickLookWindow& window = shown({url(QStringLiteral("tone.wav"))});
    ASSERT_EQ(window.shownKind(), QuickLookKind::audio);
    QuickLookMediaView* media = window.mediaView();
    // The media backend reads the length asynchronously and may be absent altogether, so the test
    // waits up to ten seconds and skips instead of failing when no length arrives.
    if (!AppTestModel::waitFor([&] { return media->duration() > 0; }, std::chrono::milliseconds(10000))) {
        GTEST_SKIP() << "no media backend read the file";
    }
    // 16000 samples at 8000 Hz is 2000 ms; the 50 ms margin leaves room for the backend's
    // rounding.
    EXPECT_NEAR(static_cast<double>(media->duration()), 2000.0, 50.0);
    EXPECT_FALSE(media->isPlaying());
    // Position and length as minutes and seconds: paused at 0 of 2 seconds.
    EXPECT_EQ(media->timeText(), QStringLiteral("00:00 / 00:02"));
    // Kept for viewing but not compared with a golden, since its look depends on the backend.
    vexo::app::test::keepWindowPicture(vexo::app::test::renderWindowPart(window), QStringLiteral("quicklook-audio"));
}

// Pictures of the four views; the sound's depends on the media backend and is kept for a person only.
TEST_F(QuickLookWindowTest, TheViewsLookAsTheyShould)
{
    writePicture(QStringLiteral("picture.png"));
    writePdf(QStringLiteral("paper.pdf"));
    write(QStringLiteral("notes.txt"),
          "# Shopping\n\n- bread\n- olives\n- çay (Turkish tea)\n\n\tindented with a tab\nfunction f() { return 42; }\n");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Holiday Photos")));
    write(QStringLiteral("Holiday Photos/one.txt"), "1");
    write(QStringLiteral("Holiday Photos/two.txt"), "2");
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0));
    // utimensat takes the access time first and the modification time second; both are set to the
    // same local noon.
    const struct timespec folderTimes[2] = {{noon.toSecsSinceEpoch(), 0}, {noon.toSecsSinceEpoch(), 0}};
    // Set only after the two files are written inside, since adding entries to a folder updates
    // the folder's modification time.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(QStringLiteral("Holiday Photos"))).constData(), folderTimes, 0), 0);
    // 2500 zero bytes; the card is expected to read 2.5 KB below, so its unit is 1000 bytes
    // (dividing by 1024 would give about 2.44).
    write(QStringLiteral("report.unknownkind"), QByteArray(2500, '\0'));

    const std::array<std::pair<const char*, const char*>, 5> views{{
        {"picture.png", "quicklook-image"},
        {"paper.pdf", "quicklook-pdf"},
        {"notes.txt", "quicklook-text"},
        {"Holiday Photos", "quicklook-card-folder"},
        {"report.unknownkind", "quicklook-card-file"},
    }};
    QList<QUrl> urls;
    for (const auto& view : views) urls.append(url(QString::fromUtf8(view.first)));
    QuickLookWindow& window = shown(urls);
    std::vector<vexo::test::SheetCell> cells;
    for (int index = 0; index < static_cast<int>(views.size()); ++index) {
        SCOPED_TRACE(views[index].first);
        window.setCurrentPreviewItemIndex(index);
        settle(window);
        if (window.shownKind() == QuickLookKind::pdf) {
            // The viewer renders a page on a thread of its own and draws it whole when it lands: the page's
            // blue box shows it is there.
            EXPECT_TRUE(AppTestModel::waitFor([&] {
                // Polls fresh renders until the pixel at (250, 200) is within 12 of the box's
                // blue.
                return vexo::test::pixelNear(vexo::app::test::renderWindowPart(window), QPoint(250, 200),
                                             QColor(30, 90, 200), 12);
            }));
        }
        if (window.shownKind() == QuickLookKind::text) {
            // A plain-text view lays its lines out lazily: until it has, it may show a scroll bar it will not keep.
            EXPECT_TRUE(AppTestModel::waitFor([&] {
                const auto* editor = window.findChild<QPlainTextEdit*>();
                return editor && editor->isVisible() && !editor->verticalScrollBar()->isVisible();
            }));
        }
        // Each view's picture is compared with its golden and also collected for the contact sheet
        // kept after the loop.
        const QImage picture = vexo::app::test::renderWindowPart(window);
        cells.push_back({picture, QString::fromUtf8(views[index].second)});
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(picture, QString::fromUtf8(views[index].second)));
    }
    vexo::app::test::keepWindowPicture(vexo::test::contactSheet(cells, 2, QColor(9, 20, 44), Qt::white, 720, 24),
                                       QStringLiteral("quicklook-sheet"));
    // The report file is the last item, so the card shows its 2500 bytes as 2.5 KB and the fixed
    // noon in the en_US short date and time format.
    EXPECT_EQ(window.cardView()->sizeText(), QStringLiteral("2.5 KB"));
    EXPECT_EQ(window.cardView()->dateText(), QStringLiteral("3/5/24 12:00 PM"));
}

// One decoding case: the bytes, whether they were cut from a longer file, and the text expected,
// where nullopt means the bytes were refused as binary.
struct QuickLookTextCase {
    const char* what;
    QByteArray bytes;
    bool cut;
    std::optional<QString> expected;
};

TEST(QuickLookLoadingText, TextIsDecodedAsUtf8ThenTheLegacyPagesAndBinaryIsRefused)
{
    // A cut in the middle of a multi-byte character drops the partial character; bytes that are
    // not valid UTF-8 are read with the Windows-1254 code page; a zero byte marks binary; no bytes
    // give an empty text rather than a refusal.
    const std::array<QuickLookTextCase, 5> cases{{
        {"UTF-8", QByteArray("g\xC3\xBCn"), false, QStringLiteral("gün")},
        {"a character split by the cut", QByteArray("ab\xC3"), true, QStringLiteral("ab")},
        {"Windows-1254", QByteArray("\xFE" "ey"), false, QStringLiteral("şey")},
        {"binary", QByteArray("ab\0cd", 5), false, std::nullopt},
        {"empty", QByteArray(), false, QString()},
    }};
    for (const QuickLookTextCase& entry : cases) {
        SCOPED_TRACE(entry.what);
        EXPECT_EQ(QuickLookLoading::decodeText(std::string_view(entry.bytes.constData(), entry.bytes.size()), entry.cut),
                  entry.expected);
    }
}

} // namespace
} // namespace vexo::app
