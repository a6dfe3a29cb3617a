// The feedback composer against a real loopback feedback server, the offscreen clipboard and the real file
// dialog; pictures against goldens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QImageReader>
#include <QShortcut>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>

#include <sys/inotify.h>
#include <unistd.h>

#include "DesignTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Platform/UrlOpener.h"
#include "VexoKitTests/ScriptedServer.h"
#include "VexoKitUI/Design/VexoFeedbackPasteboard.h"
#include "VexoKitUI/Design/VexoFeedbackScreenshotFile.h"
#include "VexoKitUI/Design/VexoFeedbackSheet.h"

namespace {

using vexo::test::TestDir;

// Five MiB, 5 × 1024 × 1024 = 5242880 bytes. The size tests below expect a screenshot of exactly
// this many bytes to be taken and one of 5242881 bytes to be refused.
constexpr std::size_t kFbsLimit = 5 * 1024 * 1024;

// The feedback endpoint: records each multipart body, answers as the test says, and can hold its answer
// until the test releases it.
class FbsFeedbackServer {
public:
    // The handler runs on the server's thread. It records every multipart part of the request,
    // counts the arrival and wakes any waiter. It then blocks while `holding_` is set, and only
    // after that reads `status_` and `body_` for its reply. A call to answer() made during a hold
    // therefore shapes the held reply.
    FbsFeedbackServer()
        : server_([this](const httplib::Request& request, httplib::Response& response) {
              // This has to be a unique_lock because the condition-variable wait below unlocks and
              // relocks it.
              std::unique_lock lock(mutex_);
              std::vector<Part> parts;
              // Text fields and files both come in as multipart parts. Each part keeps its field
              // name, file name and raw content, so field() and screenshotNames() can both search
              // the same list.
              for (const auto& [name, part] : request.files) {
                  parts.push_back({name, part.filename, part.content});
              }
              // There is one entry per request, in arrival order. The query helpers only ever look
              // at the last entry.
              notes_.push_back(std::move(parts));
              ++arrived_;
              arrivedChanged_.notify_all();
              // While held, the wait releases `mutex_`. This lets the test thread keep calling
              // field(), hold() or release() without deadlocking against this handler.
              released_.wait(lock, [this] { return !holding_; });
              response.status = status_;
              response.set_content(body_, "application/json");
          })
    {
    }

    // Unblocks a handler that is still held so the server can shut down. Members are destroyed in
    // reverse order, so `server_`, declared last, stops before the mutex and condition variables
    // its handler uses are destroyed.
    ~FbsFeedbackServer() { release(); }

    // This is the base that tests pass to fbsSheet, so the sheet posts to this loopback server.
    std::string baseURL() const { return server_.baseURL(); }

    // Sets the status and JSON body for later replies. Until called, the defaults below give a 200
    // with a reference code.
    void answer(int status, std::string body)
    {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }
    // From now on, every arriving request is recorded and counted but waits for its reply until
    // release().
    void hold()
    {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // notify_all wakes every held handler at once, not just one.
    void release()
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
        released_.notify_all();
    }
    // Waits (off the GUI's event loop, which is not needed here) until `count` requests have arrived.
    bool waitForArrivals(int count)
    {
        std::unique_lock lock(mutex_);
        // The predicate form guards against spurious wakeups and against an arrival that happened
        // before the wait began.
        return arrivedChanged_.wait_for(lock, std::chrono::seconds(20), [&] { return arrived_ >= count; });
    }
    // Forwards to the underlying server's own record. The tests use its size to count how many
    // notes were actually posted.
    std::vector<vexo::test::ScriptedServer::Recorded> requests() const { return server_.requests(); }

    // One multipart part. `filename` is empty for plain text fields, and `content` holds either
    // the field's text or the file's bytes.
    struct Part {
        std::string name;
        std::string filename;
        std::string content;
    };

    // The value of a text part of the last note.
    std::optional<std::string> field(const std::string& name)
    {
        // Returns nullopt both when nothing has arrived and when the last note has no part of that
        // name. If the name repeats, the first match wins.
        std::lock_guard lock(mutex_);
        if (notes_.empty()) {
            return std::nullopt;
        }
        for (const auto& part : notes_.back()) {
            if (part.name == name) {
                return part.content;
            }
        }
        return std::nullopt;
    }
    // The file names of the last note's screenshots.
    std::vector<std::string> screenshotNames()
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> names;
        // Both branches of the conditional yield a vector by value, so the last note is copied.
        // The range-for keeps that temporary alive for the whole loop.
        for (const auto& part : notes_.empty() ? std::vector<Part>{} : notes_.back()) {
            // Only parts named "screenshots[]" count as screenshots. Their file names are
            // returned, not their bytes.
            if (part.name == "screenshots[]") {
                names.push_back(part.filename);
            }
        }
        return names;
    }

private:
    // Guards every field below except `server_`, which the handler itself locks around.
    std::mutex mutex_;
    std::condition_variable released_;
    std::condition_variable arrivedChanged_;
    // Replies are immediate unless a test calls hold().
    bool holding_ = false;
    int arrived_ = 0;
    std::vector<std::vector<Part>> notes_;
    int status_ = 200;
    // The default reply used by tests that never call answer(). Its reference code is what the
    // closed-sheet test expects to see arrive.
    std::string body_ = R"({"reference_code":"VX-7Q2M","attachments_count":1,"message":"Got it."})";
    // Declared last so that it is constructed after, and destroyed before, all the state its
    // handler captures through `this`.
    vexo::test::ScriptedServer server_;
};

// Encodes a solid `colour` picture as PNG bytes in memory. A white dot is drawn every fourth pixel
// along the middle row, so the image is not uniform. For a width of 30 that marks x = 0, 4, …, 28,
// eight dots in all.
QByteArray fbsPng(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    for (int x = 0; x < width; x += 4) {
        image.setPixel(x, height / 2, qRgb(255, 255, 255));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Screenshot data travels as std::string, so raw PNG bytes are copied into one.
std::string fbsString(const QByteArray& bytes) { return bytes.toStdString(); }

// `counter` is static, so every call in the process yields a distinct id, even for the same name
// and data. The first call ends in 100000000001, and the suffix stays twelve digits. Nothing
// checks that `data` is really an image of `type`.
VexoFeedbackScreenshot fbsShot(const std::string& name, std::string data, std::string type = "image/png")
{
    static int counter = 0;
    return {"00000000-0000-4000-8000-" + std::to_string(100000000000 + ++counter), name, std::move(type),
            std::move(data)};
}

// Builds a sheet with a fixed app name, version 2.1.0 (build 210) and palette. An empty `base`
// suits tests that never send. A null `onClose` gives the hosted form without close or done
// buttons. The resize and ensurePolished apply size and style without showing the window.
std::unique_ptr<VexoFeedbackSheet> fbsSheet(VexoLanguage language, const std::optional<std::string>& base,
                                            VexoFeedbackSheet::OnClose onClose = nullptr)
{
    auto sheet = std::make_unique<VexoFeedbackSheet>("Vexo Tresk", VexoAppVersion{"2.1.0", "210"},
                                                     VexoProductPalette::deepCobalt, language, base,
                                                     std::move(onClose));
    sheet->resize(600, 760);
    sheet->ensurePolished();
    return sheet;
}

void fbsFill(VexoFeedbackSheet& sheet, const QString& email, const QString& title, const QString& details)
{
    // Sets the widgets directly rather than the state; the tests then read uiState() and expect it
    // to have followed these edits.
    sheet.emailField()->setText(email);
    sheet.subjectField()->setText(title);
    sheet.messageEditor()->setPlainText(details);
}

bool fbsSettled(VexoFeedbackSheet& sheet)
{
    // qWaitFor keeps the event loop running, so the sheet's posted result can be delivered. It
    // returns true at once when no send started, for example after a validation error, and false
    // after 20 seconds.
    return QTest::qWaitFor([&] { return !sheet.uiState()->isSubmitting(); }, 20000);
}

class FeedbackSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts in an English session, since several switch the session language.
        VexoLanguages::setCurrent(VexoLanguage::en);
        // URL opening is captured into `opened` instead of launching anything, so the
        // browser-button test can inspect the link.
        vexo::urlopener::setLauncher([this](const std::string& url) { opened.push_back(url); });
        // An empty clipboard is what the "nothing on the clipboard" paste case relies on.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // Restores the global launcher and language so a test that changed them does not leak into
        // the next.
        vexo::urlopener::setLauncher(nullptr);
        VexoLanguages::setCurrent(VexoLanguage::en);
    }

    std::vector<std::string> opened;
};

// -- the form -------------------------------------------------------------------------------------------

TEST_F(FeedbackSheet, StartsOnFeatureAndChipsSelectOneKind)
{
    auto sheet = fbsSheet(VexoLanguage::en, std::nullopt);
    // A fresh sheet starts on the feature kind, with neither the receipt nor the error row
    // visible.
    EXPECT_EQ(sheet->uiState()->kind(), VexoFeedbackKind::feature);
    EXPECT_EQ(sheet->kindChip(VexoFeedbackKind::feature)->text(), "Feature & Improvement");
    EXPECT_TRUE(sheet->receiptCard()->isHidden());
    EXPECT_TRUE(sheet->errorRow()->isHidden());
    EXPECT_EQ(sheet->minimumSize(), QSize(560, 540));

    // Each chip click replaces the state's kind, so only the last chip pressed counts.
    sheet->kindChip(VexoFeedbackKind::bug)->click();
    EXPECT_EQ(sheet->uiState()->kind(), VexoFeedbackKind::bug);
    sheet->kindChip(VexoFeedbackKind::general)->click();
    EXPECT_EQ(sheet->uiState()->kind(), VexoFeedbackKind::general);
    EXPECT_TRUE(sheet->uiState()->email().empty());
}

TEST_F(FeedbackSheet, TextsAndDirectionFollowTheSheetsLanguage)
{
    struct Case {
        VexoLanguage language;
        Qt::LayoutDirection direction;
        const char* send;
        const char* chip;
        const char* placeholder;
    } cases[] = {
        {VexoLanguage::en, Qt::LeftToRight, "Send Feedback", "Feature & Improvement", "you@example.com"},
        {VexoLanguage::tr, Qt::LeftToRight, "Geri Bildirimi Gönder", "Özellik & İyileştirme", "siz@example.com"},
        {VexoLanguage::de, Qt::LeftToRight, "Send Feedback", "Feature & Improvement", "you@example.com"},
        {VexoLanguage::ar, Qt::RightToLeft, "Send Feedback", "Feature & Improvement", "you@example.com"},
        {VexoLanguage::fa, Qt::RightToLeft, "Send Feedback", "Feature & Improvement", "you@example.com"},
        {VexoLanguage::he, Qt::RightToLeft, "Send Feedback", "Feature & Improvement", "you@example.com"},
    };
    for (const auto& c : cases) {
        // Labels each failure with the language's raw value, since the same assertions run for
        // every row.
        SCOPED_TRACE(VexoLanguages::rawValue(c.language));
        auto sheet = fbsSheet(c.language, std::nullopt);
        EXPECT_EQ(sheet->layoutDirection(), c.direction);
        EXPECT_EQ(sheet->sendButton()->layoutDirection(), c.direction);
        EXPECT_EQ(sheet->sendButton()->text(), QString::fromUtf8(c.send));
        EXPECT_EQ(sheet->kindChip(VexoFeedbackKind::feature)->text(), QString::fromUtf8(c.chip));
        EXPECT_EQ(sheet->emailField()->placeholderText(), QString::fromUtf8(c.placeholder));
    }
    auto turkish = fbsSheet(VexoLanguage::tr, std::nullopt);
    // The subtitle is found by its object name. Only the start of the Turkish text is checked.
    auto* subtitle = turkish->findChild<QLabel*>("headerSubtitle");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_TRUE(subtitle->text().startsWith("Vexo Tresk içinde bir hata mı gördünüz"));
    auto english = fbsSheet(VexoLanguage::en, std::nullopt);
    EXPECT_EQ(english->findChild<QLabel*>("headerSubtitle")->text(),
              "Spotted a bug in Vexo Tresk, have a feature wish, or a new app idea? Share your email and an optional "
              "screenshot.");
    // The version label shows the short version "2.1.0", not the build number 210.
    EXPECT_EQ(english->findChild<QLabel*>("versionLabel")->text(), "Vexo Tresk v2.1.0");
}

TEST_F(FeedbackSheet, RightToLeftRowsRunFromTheRight)
{
    int closed = 0;
    // Passing `onClose` gives the sheet a close button in its header, whose position is checked
    // below.
    auto sheet = fbsSheet(VexoLanguage::ar, std::nullopt, [&] { ++closed; });
    // One screenshot, so the strip has a thumbnail whose edge can be measured.
    sheet->uiState()->setScreenshots({fbsShot("a.png", fbsString(fbsPng(80, 50, qRgb(200, 40, 40))))});
    // Showing and processing events lets the layouts assign geometry; before that, mapTo positions
    // would not reflect the right-to-left layout.
    sheet->show();
    QApplication::processEvents();
    // The close button sits at the left end of the header, the brand mark at the right.
    const QPoint close = sheet->closeButton()->mapTo(sheet.get(), QPoint(0, 0));
    // "Left end" is taken as within the leftmost quarter of the sheet's width.
    EXPECT_LT(close.x(), sheet->width() / 4);
    const QWidget* bug = sheet->kindChip(VexoFeedbackKind::bug);
    const QWidget* feature = sheet->kindChip(VexoFeedbackKind::feature);
    EXPECT_GT(bug->mapTo(sheet.get(), QPoint(0, 0)).x(), feature->mapTo(sheet.get(), QPoint(0, 0)).x());
    // The strip's first thumbnail hugs its right end.
    auto* strip = sheet->screenshotsCard()->strip();
    const auto thumbnails = sheet->screenshotsCard()->thumbnails();
    ASSERT_EQ(thumbnails.size(), 1u);
    // Maps the thumbnail's right edge (x equal to its width) into strip coordinates. Equality with
    // the strip's width means nothing separates it from the strip's right end.
    const QPoint right = thumbnails[0]->mapTo(strip, QPoint(thumbnails[0]->width(), 0));
    EXPECT_EQ(right.x(), strip->width());
    auto* paste = sheet->screenshotsCard()->pasteButton();
    auto* choose = sheet->screenshotsCard()->chooseButton();
    // In this right-to-left sheet the paste button lies to the right of the choose button.
    EXPECT_GT(paste->mapTo(sheet.get(), QPoint(0, 0)).x(), choose->mapTo(sheet.get(), QPoint(0, 0)).x());
}

TEST_F(FeedbackSheet, CloseButtonEscapeAndDoneOnlyWithOnClose)
{
    int closed = 0;
    auto closing = fbsSheet(VexoLanguage::en, std::nullopt, [&] { ++closed; });
    closing->show();
    ASSERT_NE(closing->closeButton(), nullptr);
    // With `onClose` set, the header close button calls it directly, once per press.
    closing->closeButton()->click();
    EXPECT_EQ(closed, 1);
    // Escape is only delivered to a focused widget in an active window, so the test waits until
    // the window is active before sending keys.
    closing->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(closing.get()));
    closing->emailField()->setFocus();
    // Escape calls `onClose` as well, bringing the count to 2.
    QTest::keyClick(closing->emailField(), Qt::Key_Escape);
    EXPECT_EQ(closed, 2);
    // Return in a field presses no button.
    QTest::keyClick(closing->emailField(), Qt::Key_Return);
    EXPECT_FALSE(closing->uiState()->isSubmitting());
    ASSERT_NE(closing->doneButton(), nullptr);
    closing->doneButton()->click();
    EXPECT_EQ(closed, 3);

    // Without `onClose` there is neither close nor done button and no QShortcut child, so Escape
    // does nothing. "Send another" stays available.
    auto hosted = fbsSheet(VexoLanguage::en, std::nullopt);
    hosted->show();
    EXPECT_EQ(hosted->closeButton(), nullptr);
    EXPECT_EQ(hosted->doneButton(), nullptr);
    EXPECT_TRUE(hosted->findChildren<QShortcut*>().isEmpty());
    EXPECT_NE(hosted->sendAnotherButton(), nullptr);
}

// -- sending --------------------------------------------------------------------------------------------

TEST_F(FeedbackSheet, TheServiceRulesDecideWhatIsSent)
{
    // One server serves every case, so its request count accumulates across cases.
    FbsFeedbackServer server;
    struct Case {
        const char* email;
        const char* details;
        const char* error; // none when sent
    } cases[] = {
        {"", "Ten chars!", "Please enter a valid email address."},
        {"a@b.", "Ten chars!", "Please enter a valid email address."},
        {"a@b.c", "  nine char \n", "Please write a bit more detail (at least 10 characters)."},
        {"a@b.c", "  Ten chars! \n", nullptr},
    };
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        // A new sheet per case, so no error or receipt carries over from the previous one.
        auto sheet = fbsSheet(VexoLanguage::en, server.baseURL());
        fbsFill(*sheet, c.email, "", c.details);
        sheet->sendButton()->click();
        // A validation failure never starts submitting, so this returns at once in the error
        // cases.
        ASSERT_TRUE(fbsSettled(*sheet));
        if (c.error) {
            EXPECT_EQ(sheet->uiState()->errorMessage(), std::optional<std::string>(c.error));
            EXPECT_FALSE(sheet->errorRow()->isHidden());
            EXPECT_EQ(sheet->errorLabel()->text().toStdString(), c.error);
            // After an error the field keeps exactly what the user typed.
            EXPECT_EQ(sheet->emailField()->text().toStdString(), c.email);
        } else {
            ++sent;
            EXPECT_TRUE(sheet->uiState()->receipt().has_value());
        }
        // Only cases that passed validation reach the server: zero requests after the three error
        // rows, one after the last.
        EXPECT_EQ(static_cast<int>(server.requests().size()), sent);
    }
}

TEST_F(FeedbackSheet, AShortTitleIsReplacedInTheNoteOnly)
{
    FbsFeedbackServer server;
    auto sheet = fbsSheet(VexoLanguage::tr, server.baseURL());
    // The title "ab" is two characters. The sheet is Turkish, which decides both the replacement
    // title and the locale field below.
    fbsFill(*sheet, "ada@example.org", "ab", "Sekmeler kayboluyor bazen.");
    sheet->senderNameField()->setText("Ada");
    sheet->sendButton()->click();
    ASSERT_TRUE(fbsSettled(*sheet));
    // The note's subject becomes the app name, an em dash and the current kind's chip label in the
    // sheet's language.
    EXPECT_EQ(server.field("subject"), std::optional<std::string>("Vexo Tresk — Özellik & İyileştirme"));
    EXPECT_EQ(server.field("locale"), std::optional<std::string>("tr"));
    EXPECT_EQ(server.field("sender_name"), std::optional<std::string>("Ada"));
    // No chip was pressed, so the default feature kind is what is sent.
    EXPECT_EQ(server.field("type"), std::optional<std::string>("feature"));
    // The replacement is applied only to the outgoing note; the field and the state keep "ab".
    EXPECT_EQ(sheet->subjectField()->text(), "ab");
    EXPECT_EQ(sheet->uiState()->subject(), "ab");
}

TEST_F(FeedbackSheet, ReceiptShowsTheServersAnswer)
{
    FbsFeedbackServer server;
    struct Case {
        int status;
        const char* body;
        std::size_t screenshots;
        const char* reference;
        const char* message;
        const char* camera; // none when hidden
    } cases[] = {
        {200, R"({"reference_code":"VX-7Q2M","attachments_count":2,"message":"Got it."})", 2, "Reference: VX-7Q2M",
         "Got it.", "📷 2"},
        {201, "", 1, "Reference: VEXO-FB-OK", "Thank you! Your feedback has been received.", "📷 1"},
        {200, R"({"attachments_count":0})", 1, "Reference: VEXO-FB-OK", "Thank you! Your feedback has been received.",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        // The answer is set before the sheet sends, so this case's reply is the one received.
        server.answer(c.status, c.body);
        auto sheet = fbsSheet(VexoLanguage::en, server.baseURL());
        // The sheet is shown because the attachments check uses isVisible(), which is false for
        // any widget whose window is hidden.
        sheet->show();
        fbsFill(*sheet, "ada@example.org", "Tabs vanish", "Tabs vanish after a while.");
        std::vector<VexoFeedbackScreenshot> shots;
        for (std::size_t i = 0; i < c.screenshots; ++i) {
            shots.push_back(fbsShot("s.png", fbsString(fbsPng(20, 20, qRgb(10, 20, 30)))));
        }
        sheet->uiState()->setScreenshots(shots);
        sheet->sendButton()->click();
        ASSERT_TRUE(fbsSettled(*sheet));
        ASSERT_TRUE(sheet->uiState()->receipt().has_value());
        // On success the composer is replaced by the receipt card.
        EXPECT_TRUE(sheet->composerForm()->isHidden());
        EXPECT_FALSE(sheet->receiptCard()->isHidden());
        EXPECT_EQ(sheet->referenceLabel()->text().toStdString(), c.reference);
        EXPECT_EQ(sheet->receiptMessageLabel()->text().toStdString(), c.message);
        EXPECT_EQ(sheet->attachmentsLabel()->isVisible(), c.camera != nullptr);
        if (c.camera) {
            EXPECT_EQ(sheet->attachmentsLabel()->text(), QString::fromUtf8(c.camera));
        }
        // The fields keep their values behind the receipt.
        EXPECT_EQ(sheet->uiState()->email(), "ada@example.org");
    }
}

TEST_F(FeedbackSheet, FailuresKeepEverythingAndSpeakTheCurrentLanguage)
{
    FbsFeedbackServer server;
    struct Case {
        int status;
        const char* body;
        const char* shown;
    } cases[] = {
        {422, R"({"message":"E-mail domain is blocked."})", "E-mail domain is blocked."},
        {422, R"({"message":""})", "HTTP 422"},
    };
    for (const auto& c : cases) {
        server.answer(c.status, c.body);
        auto sheet = fbsSheet(VexoLanguage::en, server.baseURL());
        fbsFill(*sheet, "ada@example.org", "Tabs", "Tabs vanish after a while.");
        // The attachment is not a real picture, yet it is sent and, after the failure, still kept
        // in the state.
        sheet->uiState()->setScreenshots({fbsShot("s.png", "not a picture")});
        sheet->sendButton()->click();
        ASSERT_TRUE(fbsSettled(*sheet));
        EXPECT_EQ(sheet->uiState()->errorMessage(), std::optional<std::string>(c.shown));
        EXPECT_FALSE(sheet->uiState()->receipt().has_value());
        EXPECT_EQ(sheet->uiState()->screenshots().size(), 1u);
        EXPECT_EQ(sheet->subjectField()->text(), "Tabs");
        // After a failure the send button is usable again, so the user can retry.
        EXPECT_TRUE(sheet->sendButton()->isEnabled());
        // Pressing send again clears the row first.
        server.hold();
        sheet->sendButton()->click();
        EXPECT_FALSE(sheet->uiState()->errorMessage().has_value());
        EXPECT_TRUE(sheet->errorRow()->isHidden());
        // Releasing and settling before the next case means no request is still pending when this
        // sheet is destroyed.
        server.release();
        ASSERT_TRUE(fbsSettled(*sheet));
    }
    // A Turkish sheet in an English session: its own texts in Turkish, the service's errors in English.
    auto turkish = fbsSheet(VexoLanguage::tr, server.baseURL());
    turkish->sendButton()->click();
    ASSERT_TRUE(fbsSettled(*turkish));
    EXPECT_EQ(turkish->errorLabel()->text(), "Please enter a valid email address.");
    // The session now turns Turkish while the sheet itself stays English. The service's validation
    // text follows the session, not the sheet.
    VexoLanguages::setCurrent(VexoLanguage::tr);
    auto english = fbsSheet(VexoLanguage::en, server.baseURL());
    english->sendButton()->click();
    ASSERT_TRUE(fbsSettled(*english));
    EXPECT_EQ(english->errorLabel()->text(), "Lütfen geçerli bir e-posta adresi girin.");
}

TEST_F(FeedbackSheet, WhileSendingTheButtonWaitsAndTheCopyAtThePressIsSent)
{
    FbsFeedbackServer server;
    // Held before the press, so the request stays in flight while the sheet's busy state is
    // inspected.
    server.hold();
    auto sheet = fbsSheet(VexoLanguage::en, server.baseURL());
    sheet->show();
    fbsFill(*sheet, "ada@example.org", "Tabs vanish", "Tabs vanish after a while.");
    sheet->uiState()->setScreenshots({fbsShot("one.png", "first")});
    sheet->kindChip(VexoFeedbackKind::bug)->click();
    sheet->sendButton()->click();
    // Waiting on the server's side proves the note was already received before any edits below.
    ASSERT_TRUE(server.waitForArrivals(1));
    // Lets the sheet apply its busy state to the button before it is checked.
    QApplication::processEvents();
    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    EXPECT_TRUE(sheet->sendButton()->isBusy());
    EXPECT_EQ(sheet->sendButton()->text(), "Sending…");
    // Edits during the send change the sheet, not the note on its way.
    fbsFill(*sheet, "bob@example.org", "Other", "Something else entirely.");
    sheet->uiState()->appendScreenshot(fbsShot("two.png", "second"));
    // "Open in Browser" still works, with the kind only.
    EXPECT_TRUE(sheet->browserButton()->isEnabled());
    // The browser link carries only the kind and source. The text checks below confirm that
    // neither the subject nor the email leaks into it.
    sheet->browserButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("/en/feedback?type=bug&source=desktop_app"), std::string::npos);
    EXPECT_EQ(opened[0].find("Tabs"), std::string::npos);
    EXPECT_EQ(opened[0].find("ada"), std::string::npos);

    server.release();
    ASSERT_TRUE(fbsSettled(*sheet));
    EXPECT_TRUE(sheet->sendButton()->isEnabled());
    EXPECT_EQ(sheet->sendButton()->text(), "Send Feedback");
    EXPECT_EQ(server.field("email"), std::optional<std::string>("ada@example.org"));
    EXPECT_EQ(server.field("subject"), std::optional<std::string>("Tabs vanish"));
    // Only "one.png" was sent; "two.png" was appended after the press.
    EXPECT_EQ(server.screenshotNames(), std::vector<std::string>{"one.png"});
    // The state keeps the later edits even though the note sent the earlier ones.
    EXPECT_EQ(sheet->uiState()->email(), "bob@example.org");
}

TEST_F(FeedbackSheet, AClosedSheetsStateStillReceivesTheResult)
{
    FbsFeedbackServer server;
    server.hold();
    auto sheet = fbsSheet(VexoLanguage::en, server.baseURL());
    fbsFill(*sheet, "ada@example.org", "Tabs", "Tabs vanish after a while.");
    sheet->sendButton()->click();
    ASSERT_TRUE(server.waitForArrivals(1));
    // The weak pointer observes the state's lifetime without keeping it alive; `kept` keeps it
    // alive until the result arrives.
    std::weak_ptr<VexoFeedbackSheetState> watched = sheet->uiState();
    std::shared_ptr<VexoFeedbackSheetState> kept = sheet->uiState();
    // The sheet is destroyed while its request is still held by the server.
    sheet.reset();
    server.release();
    // Running the event loop lets the posted completion reach the surviving state and fill in the
    // receipt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept->receipt().has_value(); }, 20000));
    EXPECT_FALSE(kept->isSubmitting());
    EXPECT_EQ(kept->receipt()->referenceCode, "VX-7Q2M");
    kept.reset();
    // The posted job held the last other reference and has run: the state is gone.
    EXPECT_TRUE(watched.expired());
}

TEST_F(FeedbackSheet, SendAnotherNoteKeepsKindAndSender)
{
    FbsFeedbackServer server;
    auto sheet = fbsSheet(VexoLanguage::en, server.baseURL());
    fbsFill(*sheet, "ada@example.org", "Tabs", "Tabs vanish after a while.");
    sheet->senderNameField()->setText("Ada");
    // Choosing the new-app kind is sent as the program slug "new_app", checked below.
    sheet->kindChip(VexoFeedbackKind::newApp)->click();
    sheet->uiState()->setScreenshots({fbsShot("a.png", "x")});
    // A status hint set before sending, to check that "send another" keeps it.
    sheet->uiState()->setStatusHint("Screenshot pasted from clipboard.");
    sheet->sendButton()->click();
    ASSERT_TRUE(fbsSettled(*sheet));
    ASSERT_TRUE(sheet->uiState()->receipt().has_value());
    EXPECT_EQ(server.field("program_slug"), std::optional<std::string>("new_app"));
    // A stale error is planted after success, to check that "send another" clears it.
    sheet->uiState()->setErrorMessage("stale");
    // Clears the note's own fields (receipt, subject, message, screenshots, error) but keeps the
    // kind, the email, the sender's name and the status hint. It also shows the composer again.
    sheet->sendAnotherButton()->click();
    const auto& state = *sheet->uiState();
    EXPECT_FALSE(state.receipt().has_value());
    EXPECT_TRUE(state.subject().empty());
    EXPECT_TRUE(state.message().empty());
    EXPECT_TRUE(state.screenshots().empty());
    EXPECT_FALSE(state.errorMessage().has_value());
    EXPECT_EQ(state.kind(), VexoFeedbackKind::newApp);
    EXPECT_EQ(state.email(), "ada@example.org");
    EXPECT_EQ(state.senderName(), "Ada");
    EXPECT_EQ(state.statusHint(), std::optional<std::string>("Screenshot pasted from clipboard."));
    EXPECT_TRUE(sheet->subjectField()->text().isEmpty());
    EXPECT_TRUE(sheet->messageEditor()->toPlainText().isEmpty());
    EXPECT_TRUE(sheet->receiptCard()->isHidden());
    EXPECT_FALSE(sheet->composerForm()->isHidden());
}

// -- the clipboard --------------------------------------------------------------------------------------

TEST_F(FeedbackSheet, PasteTakesPngThenTiffThenAnyImage)
{
    const QByteArray png = fbsPng(30, 20, qRgb(20, 160, 90));
    QImage picture;
    // `picture` is the reference: every pasted case must decode back to these pixels.
    picture.loadFromData(png, "PNG");
    QByteArray tiff;
    {
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        // Writes the TIFF bytes used by the second case. The message names the missing plugin if
        // the TIFF writer is not installed.
        ASSERT_TRUE(picture.save(&buffer, "TIFF")) << "TIFF support needs qt6-image-formats-plugins";
    }
    struct Case {
        const char* name;
        // A factory rather than a ready QMimeData, because the clipboard takes ownership of each
        // object it is given and each case needs a fresh one.
        std::function<QMimeData*()> offer;
        bool unchanged;
    } cases[] = {
        {"png",
         [&] {
             auto* data = new QMimeData;
             data->setData("image/png", png);
             // PNG is preferred over TIFF even when both are offered; the junk TIFF here is
             // ignored, and the PNG bytes are kept unchanged.
             data->setData("image/tiff", "ignored");
             return data;
         },
         true},
        {"tiff",
         [&] {
             auto* data = new QMimeData;
             // TIFF alone is converted to PNG, so its bytes differ from the original.
             data->setData("image/tiff", tiff);
             return data;
         },
         false},
        {"converted image",
         [&] {
             auto* data = new QMimeData;
             // Only Qt's generic image format is offered; this is the "any image" case, also
             // converted to PNG.
             data->setImageData(picture);
             return data;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setMimeData(c.offer());
        auto sheet = fbsSheet(VexoLanguage::en, std::nullopt);
        sheet->screenshotsCard()->pasteButton()->click();
        const auto& shots = sheet->uiState()->screenshots();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].mimeType, "image/png");
        // A pasted shot is named "clipboard-" followed by digits, with the ".png" extension.
        EXPECT_TRUE(std::regex_match(shots[0].filename, std::regex("clipboard-[0-9]+\\.png")));
        if (c.unchanged) {
            EXPECT_EQ(shots[0].data, fbsString(png));
        }
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(QByteArray::fromStdString(shots[0].data), "PNG"));
        // Both sides are converted to one format first, so only the pixels are compared, not how
        // the image is stored.
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(sheet->uiState()->statusHint(), std::optional<std::string>("Screenshot pasted from clipboard."));
        // The hint label becomes visible once the state holds a hint.
        EXPECT_FALSE(sheet->screenshotsCard()->hintLabel()->isHidden());
    }
}

TEST_F(FeedbackSheet, PasteHintsLimitsAndErrors)
{
    // The sheet is Turkish and the session English, so hints and errors can be told apart by their
    // language.
    auto sheet = fbsSheet(VexoLanguage::tr, std::nullopt);
    // Nothing on the clipboard: a hint in the sheet's language, not an error.
    sheet->uiState()->setErrorMessage("old");
    // The clipboard is still empty from SetUp.
    sheet->pasteFromClipboard();
    EXPECT_FALSE(sheet->uiState()->errorMessage().has_value());
    EXPECT_EQ(sheet->uiState()->statusHint(),
              std::optional<std::string>("Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan "
                                         "Yapıştır'a tıklayın."));
    // Too large: the error in the session's language, the hint kept.
    auto* big = new QMimeData;
    big->setData("image/png", QByteArray(static_cast<qsizetype>(kFbsLimit) + 1, 'x'));
    QGuiApplication::clipboard()->setMimeData(big);
    sheet->pasteFromClipboard();
    EXPECT_EQ(sheet->uiState()->errorMessage(), std::optional<std::string>("Each screenshot must be smaller than 5 MB."));
    EXPECT_TRUE(sheet->uiState()->screenshots().empty());
    // The earlier Turkish hint survives the error.
    EXPECT_NE(sheet->uiState()->statusHint()->find("Panoda görsel"), std::string::npos);
    // Exactly at the limit it is taken.
    auto* exact = new QMimeData;
    // Exactly 5242880 bytes, accepted as offered.
    exact->setData("image/png", QByteArray(static_cast<qsizetype>(kFbsLimit), 'x'));
    QGuiApplication::clipboard()->setMimeData(exact);
    sheet->pasteFromClipboard();
    EXPECT_EQ(sheet->uiState()->screenshots().size(), 1u);
    EXPECT_FALSE(sheet->uiState()->errorMessage().has_value());
    EXPECT_EQ(sheet->uiState()->statusHint(), std::optional<std::string>("Panodaki ekran görüntüsü eklendi."));
    // Five already: refused before the clipboard is read (the hint does not change).
    std::vector<VexoFeedbackScreenshot> five;
    // Five screenshots reach the cap of 5.
    for (int i = 0; i < 5; ++i) {
        five.push_back(fbsShot("f.png", "x"));
    }
    sheet->uiState()->setScreenshots(five);
    // A marker hint shows whether the clipboard was consulted: it would change if the paste had
    // gone ahead.
    sheet->uiState()->setStatusHint("marker");
    // The clipboard still holds a valid-sized image, yet the paste is refused at the cap.
    sheet->pasteFromClipboard();
    EXPECT_EQ(sheet->uiState()->errorMessage(), std::optional<std::string>("You can attach up to 5 screenshots."));
    EXPECT_EQ(sheet->uiState()->statusHint(), std::optional<std::string>("marker"));
    EXPECT_EQ(sheet->uiState()->screenshots().size(), 5u);
}

// -- choosing files -------------------------------------------------------------------------------------

// Answers the next modal file dialog: types the files (quoted, in order) and accepts, or rejects it with no
// files. `beforeAccept` runs while the dialog is still open.
void fbsAnswerDialog(const std::string& folder, std::vector<std::string> names, std::function<void()> beforeAccept = {})
{
    // The pickers block in a modal dialog. This timer, created beforehand, fires every 10 ms
    // inside that modal loop until a QFileDialog is the active modal widget, then answers it once.
    // It has no parent and deletes itself with deleteLater.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Everything is captured by value because the slot runs after this function has returned.
    QObject::connect(timer, &QTimer::timeout, [timer, folder, names, beforeAccept] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        // An empty list cancels the dialog, which the tests use to check what cancelling does.
        if (names.empty()) {
            dialog->reject();
            return;
        }
        // Typed names are bare, so the dialog is pointed at the folder that holds them.
        dialog->setDirectory(QString::fromStdString(folder));
        QStringList quoted;
        for (const auto& name : names) {
            // In a multi-file dialog, several names are entered quoted and separated by spaces.
            // They come back in the typed order.
            quoted << "\"" + QString::fromStdString(name) + "\"";
        }
        // Relies on Qt's own widget-based file dialog, whose name field has this object name.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(quoted.join(' '));
        // Runs after the names are typed but before acceptance, which is before the sheet opens
        // any chosen file.
        if (beforeAccept) {
            beforeAccept();
        }
        // Accepting ends the dialog's modal loop, so the pick continues with the typed files.
        static_cast<QDialog*>(dialog)->accept();
    });
    timer->start();
}

std::vector<std::string> fbsNames(const VexoFeedbackSheetState& state)
{
    // File names in the state's order, which the tests compare to the pick order.
    std::vector<std::string> names;
    for (const auto& shot : state.screenshots()) {
        names.push_back(shot.filename);
    }
    return names;
}

TEST_F(FeedbackSheet, TheDialogOffersTheFourImageTypes)
{
    auto sheet = fbsSheet(VexoLanguage::en, std::nullopt);
    QStringList filters;
    // Value-initialised here; it is filled in by the timer while the dialog is open.
    QFileDialog::FileMode mode{};
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Capturing locals by reference is sound because pickScreenshotsFromDisk does not return until
    // the dialog closes.
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            filters = dialog->nameFilters();
            mode = dialog->fileMode();
            // Rejecting leaves the screenshots untouched; only the dialog's settings are checked.
            dialog->reject();
        }
    });
    timer->start();
    sheet->pickScreenshotsFromDisk();
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    ASSERT_FALSE(filters.isEmpty());
    // The "four image types" are PNG, JPEG, WebP and GIF. JPEG is offered as both "*.jpg" and
    // "*.jpeg", giving five patterns, all in the first filter.
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.webp", "*.gif"}) {
        EXPECT_TRUE(filters[0].contains(pattern)) << pattern;
    }
}

TEST_F(FeedbackSheet, ChosenFilesAreAddedInOrderWithTypesFromTheirNames)
{
    TestDir dir;
    const std::string png = fbsString(fbsPng(40, 30, qRgb(90, 30, 160)));
    dir.makeFile("SHOT.JPG", "jpegbytes");
    dir.makeFile("noext", png);
    dir.makeFile("Caps.PNG", png);
    dir.makeFile("anim.gif", "gif");
    // A zero-byte file, dropped silently: it neither shows up in the names nor sets an error.
    dir.makeFile("empty.png", "");
    auto sheet = fbsSheet(VexoLanguage::en, std::nullopt);
    sheet->uiState()->setStatusHint("Screenshot pasted from clipboard.");
    // The typed order is the order the screenshots must take.
    fbsAnswerDialog(dir.path(), {"SHOT.JPG", "empty.png", "noext", "Caps.PNG", "anim.gif"});
    sheet->screenshotsCard()->chooseButton()->click();
    EXPECT_EQ(fbsNames(*sheet->uiState()), (std::vector<std::string>{"SHOT.JPG", "noext", "Caps.PNG", "anim.gif"}));
    std::vector<std::string> types;
    for (const auto& shot : sheet->uiState()->screenshots()) {
        types.push_back(shot.mimeType);
    }
    // The type comes from the name alone: ".JPG" in any case gives JPEG, no extension gives PNG.
    EXPECT_EQ(types, (std::vector<std::string>{"image/jpeg", "image/png", "image/png", "image/gif"}));
    // The extensionless file's bytes are read verbatim.
    EXPECT_EQ(sheet->uiState()->screenshots()[1].data, png);
    EXPECT_FALSE(sheet->uiState()->errorMessage().has_value());
    // The hint outlives picks and removals.
    sheet->screenshotsCard()->removeButton(sheet->uiState()->screenshots()[0].id)->click();
    EXPECT_EQ(fbsNames(*sheet->uiState()), (std::vector<std::string>{"noext", "Caps.PNG", "anim.gif"}));
    EXPECT_EQ(sheet->uiState()->statusHint(), std::optional<std::string>("Screenshot pasted from clipboard."));
}

TEST_F(FeedbackSheet, SizeLimitAndErrorsOfOnePick)
{
    TestDir dir;
    // Exactly at the limit, which is accepted, and one byte over it, which is refused.
    dir.makeFileOfSize("exact.png", static_cast<std::int64_t>(kFbsLimit));
    dir.makeFileOfSize("over.png", static_cast<std::int64_t>(kFbsLimit) + 1);
    dir.makeFile("small.png", "small");
    auto sheet = fbsSheet(VexoLanguage::en, std::nullopt);
    // The session turns Turkish after the English sheet exists, so the errors come out in Turkish.
    VexoLanguages::setCurrent(VexoLanguage::tr);
    fbsAnswerDialog(dir.path(), {"exact.png", "over.png", "small.png"});
    sheet->pickScreenshotsFromDisk();
    // The error stays after a later file is added; it is in the session's language.
    EXPECT_EQ(fbsNames(*sheet->uiState()), (std::vector<std::string>{"exact.png", "small.png"}));
    EXPECT_EQ(sheet->uiState()->screenshots()[0].data.size(), kFbsLimit);
    // The size error from "over.png" stays even though "small.png" was added after it.
    EXPECT_EQ(sheet->uiState()->errorMessage(), std::optional<std::string>("Her ekran görüntüsü en fazla 5 MB olabilir."));
    // A later error of the same pick replaces the earlier one.
    dir.makeFile("a.png", "a");
    dir.makeFile("b.png", "b");
    fbsAnswerDialog(dir.path(), {"over.png", "a.png", "b.png", "small.png"});
    sheet->pickScreenshotsFromDisk();
    // The two earlier shots plus a, b and small make five, the cap. The size error from "over.png"
    // is the only error of this pick.
    EXPECT_EQ(fbsNames(*sheet->uiState()), (std::vector<std::string>{"exact.png", "small.png", "a.png", "b.png", "small.png"}));
    EXPECT_EQ(sheet->uiState()->errorMessage(),
              std::optional<std::string>("Her ekran görüntüsü en fazla 5 MB olabilir."));
    // Here the size error from "over.png" comes first, then the cap refuses "a.png", and that
    // later error is the one left.
    fbsAnswerDialog(dir.path(), {"over.png", "a.png"});
    sheet->pickScreenshotsFromDisk();
    EXPECT_EQ(sheet->uiState()->errorMessage(),
              std::optional<std::string>("En fazla 5 ekran görüntüsü ekleyebilirsiniz."));
    // Cancelling clears the error row and nothing else.
    fbsAnswerDialog(dir.path(), {});
    sheet->pickScreenshotsFromDisk();
    EXPECT_FALSE(sheet->uiState()->errorMessage().has_value());
    EXPECT_EQ(sheet->uiState()->screenshots().size(), 5u);
}

TEST_F(FeedbackSheet, APickStopsAtTheLimitBeforeOpeningTheNextFile)
{
    TestDir dir;
    dir.makeFile("first.png", "1");
    dir.makeFile("second.png", "2");
    dir.makeFile("third.png", "3");
    auto sheet = fbsSheet(VexoLanguage::en, std::nullopt);
    std::vector<VexoFeedbackScreenshot> four;
    // Four existing shots leave room for exactly one more.
    for (int i = 0; i < 4; ++i) {
        four.push_back(fbsShot("old.png", "x"));
    }
    sheet->uiState()->setScreenshots(four);
    // Non-blocking, so the read loop below ends when the queue is empty instead of waiting.
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    std::map<int, std::string> watched;
    // Watches are added while the dialog is open, so only opens made by the pick itself are
    // recorded.
    fbsAnswerDialog(dir.path(), {"first.png", "second.png", "third.png"}, [&] {
        for (const char* name : {"first.png", "second.png", "third.png"}) {
            // Each watch descriptor maps back to the file name it watches.
            watched[inotify_add_watch(watcher, (dir / name).c_str(), IN_OPEN)] = name;
        }
    });
    sheet->pickScreenshotsFromDisk();
    std::set<std::string> openedFiles;
    // Aligned so the event headers can be read in place.
    alignas(inotify_event) char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(watcher, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            openedFiles.insert(watched[event->wd]);
            // Each event is a fixed header followed by `len` bytes of name, so the cursor skips
            // both.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watcher);
    EXPECT_EQ(sheet->uiState()->screenshots().size(), 5u);
    EXPECT_EQ(sheet->uiState()->screenshots().back().filename, "first.png");
    EXPECT_EQ(sheet->uiState()->errorMessage(), std::optional<std::string>("You can attach up to 5 screenshots."));
    // Only "first.png" was opened: once the fifth slot was filled, the pick stopped before
    // touching "second.png".
    EXPECT_EQ(openedFiles, (std::set<std::string>{"first.png"}));
}

TEST_F(FeedbackSheet, TheSameFileTwiceGivesTwoAttachments)
{
    TestDir dir;
    dir.makeFile("same.png", fbsString(fbsPng(20, 20, qRgb(1, 2, 3))));
    auto sheet = fbsSheet(VexoLanguage::en, std::nullopt);
    fbsAnswerDialog(dir.path(), {"same.png"});
    sheet->pickScreenshotsFromDisk();
    fbsAnswerDialog(dir.path(), {"same.png"});
    sheet->pickScreenshotsFromDisk();
    const auto shots = sheet->uiState()->screenshots();
    ASSERT_EQ(shots.size(), 2u);
    // The same file picked twice yields two shots with distinct ids.
    EXPECT_NE(shots[0].id, shots[1].id);
    EXPECT_EQ(sheet->screenshotsCard()->thumbnails().size(), 2u);
    sheet->show();
    QApplication::processEvents();
    // A real press: the thumbnail that holds the button goes away while its release is being handled.
    QTest::mouseClick(sheet->screenshotsCard()->removeButton(shots[0].id), Qt::LeftButton);
    // Lets pending deletions and layout updates run before the remaining thumbnail is counted.
    QApplication::processEvents();
    ASSERT_EQ(sheet->uiState()->screenshots().size(), 1u);
    EXPECT_EQ(sheet->uiState()->screenshots()[0].id, shots[1].id);
    EXPECT_EQ(sheet->screenshotsCard()->thumbnails().size(), 1u);
}

TEST_F(FeedbackSheet, AFifoAmongTheChosenFilesIsSkipped)
{
    TestDir dir;
    dir.makeFile("before.png", "b");
    // Opening a FIFO for reading blocks until a writer appears, so a pick that opened it would
    // hang here.
    dir.makeFifo("pipe.png");
    dir.makeFile("after.png", "a");
    dir.makeSymlink("link.png", "after.png");
    dir.makeSymlink("pipelink.png", "pipe.png");
    auto sheet = fbsSheet(VexoLanguage::en, std::nullopt);
    fbsAnswerDialog(dir.path(), {"before.png", "pipe.png", "pipelink.png", "after.png", "link.png"});
    sheet->pickScreenshotsFromDisk();
    // Regular files and a link to one are kept under the names they were picked by. The FIFO and
    // the link to it are dropped without an error.
    EXPECT_EQ(fbsNames(*sheet->uiState()), (std::vector<std::string>{"before.png", "after.png", "link.png"}));
    EXPECT_FALSE(sheet->uiState()->errorMessage().has_value());
}

long fbsStatusKiB(const char* field)
{
    // Reads this process's Linux status file line by line.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // A starts-with test: rfind at position 0 matches only at the start of the line.
        if (line.rfind(field, 0) == 0) {
            // stol skips the spaces after the field name and stops at " kB", so "VmRSS:   12345
            // kB" gives 12345.
            return std::stol(line.substr(std::strlen(field)));
        }
    }
    // -1 when the field is absent, which the later ASSERT_GT on the baseline catches.
    return -1;
}

TEST_F(FeedbackSheet, AHugeFileIsRefusedWithoutBeingRead)
{
    TestDir dir;
    // A 2 GiB file, far above the limit. Reading it whole would show up as a large jump in
    // resident memory.
    dir.makeFileOfSize("huge.png", std::int64_t{2} * 1024 * 1024 * 1024);
    auto sheet = fbsSheet(VexoLanguage::en, std::nullopt);
    // The dialog itself costs memory: take the baseline once it is open, just before the pick reads.
    long baseline = -1;
    fbsAnswerDialog(dir.path(), {"huge.png"}, [&] {
        {
            // Writing "5" to clear_refs resets the peak resident size (VmHWM) to the current size,
            // so the peak measured below covers only the pick.
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
        }
        // The baseline is taken inside the open dialog, so the dialog's own memory is not counted
        // against the pick.
        baseline = fbsStatusKiB("VmRSS:");
    });
    sheet->pickScreenshotsFromDisk();
    const long peak = fbsStatusKiB("VmHWM:");
    EXPECT_TRUE(sheet->uiState()->screenshots().empty());
    EXPECT_EQ(sheet->uiState()->errorMessage(), std::optional<std::string>("Each screenshot must be smaller than 5 MB."));
    ASSERT_GT(baseline, 0);
    // Growth must stay under 16 MiB (16 × 1024 KiB), a small fraction of the 2 GiB a full read
    // would take.
    EXPECT_LT(peak - baseline, 16 * 1024) << "the pick grew the process by " << (peak - baseline) << " KiB";
}

TEST(FeedbackScreenshotFile, ContentTypeFromTheLastComponentsExtension)
{
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"/a/SHOT.JPG", "image/jpeg"}, {"x.jpeg", "image/jpeg"}, {"x.JpEg", "image/jpeg"}, {"a.webp", "image/webp"},
        {"b.GIF", "image/gif"},        {"c.png", "image/png"},   {"C.PNG", "image/png"},   {"noext", "image/png"},
        {"/dir.jpg/noext", "image/png"}, {"d.tiff", "image/png"}, {".jpg", "image/png"},   {"e.", "image/png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VexoFeedbackScreenshotFile::mimeTypeForPath(c.path), c.type) << c.path;
    }
}

// -- thumbnails -----------------------------------------------------------------------------------------

// A valid PNG signature and header that declares a picture far beyond the reader's allocation limit.
std::string fbsHugeDeclaredPng()
{
    // Starts from a real 2×2 PNG, so the signature and every chunk are sound, then rewrites only
    // the header's size.
    QByteArray png = fbsPng(2, 2, qRgb(0, 0, 0));
    // Width and height sit at bytes 16 to 23, the header chunk's CRC (over bytes 12 to 28) at 29 to 32.
    auto putBigEndian = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i) {
            png[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
        }
    };
    // 60000 × 60000 pixels, which the reader refuses for its declared size.
    putBigEndian(16, 60000);
    putBigEndian(20, 60000);
    // The standard CRC-32 that PNG uses: all bits set at the start, the chunk type and data
    // processed a bit at a time, and the result complemented.
    quint32 crc = 0xffffffffu;
    // Bytes 12 to 28 are the 4-byte chunk type plus the 13-byte header data, 17 bytes in all.
    for (int i = 12; i < 29; ++i) {
        crc ^= static_cast<quint8>(png[i]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1u) ? 0xedb88320u : 0u);
        }
    }
    // Storing the matching CRC makes the altered header pass the reader's checksum test.
    putBigEndian(29, crc ^ 0xffffffffu);
    return fbsString(png);
}

TEST_F(FeedbackSheet, UndecodableAttachmentsShowNoPicture)
{
    auto sheet = fbsSheet(VexoLanguage::en, std::nullopt);
    const auto good = fbsShot("good.png", fbsString(fbsPng(300, 100, qRgb(0, 120, 255))));
    const auto junk = fbsShot("junk.png", "this is not an image");
    const auto huge = fbsShot("huge.png", fbsHugeDeclaredPng());
    sheet->uiState()->setScreenshots({good, junk, huge});
    auto* card = sheet->screenshotsCard();
    // Only the decodable picture is drawn; the junk bytes and the oversized header both fall back
    // to no picture.
    EXPECT_TRUE(card->showsPicture(good.id));
    EXPECT_FALSE(card->showsPicture(junk.id));
    EXPECT_FALSE(card->showsPicture(huge.id));
    // An undecodable attachment still gets a remove button.
    EXPECT_NE(card->removeButton(junk.id), nullptr);
    for (QWidget* thumbnail : card->thumbnails()) {
        // Every thumbnail has the same 124-pixel width, drawn or not.
        EXPECT_EQ(thumbnail->width(), 124);
    }
    // The header is sound: the picture is refused for its declared size alone.
    QByteArray declaredBytes = QByteArray::fromStdString(huge.data);
    QBuffer declaredBuffer(&declaredBytes);
    QImageReader declared(&declaredBuffer);
    // QImageReader reads the size from the header without decoding, showing that the file is
    // well-formed and only its size is refused.
    EXPECT_EQ(declared.size(), QSize(60000, 60000));
    // The 300×100 picture at scale 1 is scaled by its short side to a height of 68, giving a width
    // of 204, which is at least 112.
    const QImage scaled = VexoFeedbackScreenshotsCard::decodeThumbnail(good.data, 1);
    // Scaled to fill the frame: the short side meets it.
    EXPECT_EQ(scaled.height(), 68);
    EXPECT_GE(scaled.width(), 112);
}

// -- pictures -------------------------------------------------------------------------------------------

QImage fbsRender(VexoFeedbackSheet& sheet)
{
    // Showing and processing events lays the sheet out and paints it before it is rendered.
    sheet.show();
    QApplication::processEvents();
    return vexo::test::renderOver(sheet, Qt::black);
}

void fbsExpectGolden(const QImage& image, const char* name)
{
    // The golden directory and the output directory come from the build.
    EXPECT_TRUE(vexo::test::matchesGolden(image, VEXO_GOLDEN_DIR, name, VEXO_TEST_OUTPUT_DIR));
}

TEST_F(FeedbackSheet, GoldenForms)
{
    for (const auto& [language, name] : {std::pair{VexoLanguage::en, "feedback-sheet-en"},
                                         std::pair{VexoLanguage::tr, "feedback-sheet-tr"},
                                         std::pair{VexoLanguage::ar, "feedback-sheet-ar"}}) {
        // A no-op `onClose`, so the close button appears in the pictures.
        auto sheet = fbsSheet(language, std::nullopt, [] {});
        fbsExpectGolden(fbsRender(*sheet), name);
    }
}

TEST_F(FeedbackSheet, GoldenErrorSendingReceiptAndThumbnails)
{
    FbsFeedbackServer server;
    {
        auto sheet = fbsSheet(VexoLanguage::en, server.baseURL(), [] {});
        // "ada@" is not a valid email, so the picture shows the error row.
        fbsFill(*sheet, "ada@", "Tabs", "Short");
        sheet->sendButton()->click();
        ASSERT_TRUE(fbsSettled(*sheet));
        fbsExpectGolden(fbsRender(*sheet), "feedback-sheet-error");
    }
    {
        // Held so the sheet stays in its sending state while it is rendered.
        server.hold();
        auto sheet = fbsSheet(VexoLanguage::en, server.baseURL(), [] {});
        fbsFill(*sheet, "ada@example.org", "Tabs vanish", "Tabs vanish after a while.");
        sheet->show();
        QApplication::processEvents();
        // No events between the press and the picture, so the activity indicator is at its first step.
        sheet->sendButton()->click();
        ASSERT_TRUE(server.waitForArrivals(1));
        // Rendered without fbsRender, whose processEvents would advance the activity indicator.
        fbsExpectGolden(vexo::test::renderOver(*sheet, Qt::black), "feedback-sheet-sending");
        server.release();
        ASSERT_TRUE(fbsSettled(*sheet));
        // After release the receipt is rendered, using the server's default answer.
        fbsExpectGolden(fbsRender(*sheet), "feedback-sheet-receipt");
    }
    {
        auto sheet = fbsSheet(VexoLanguage::en, std::nullopt, [] {});
        sheet->uiState()->setStatusHint("Screenshot pasted from clipboard.");
        // A wide and a tall picture around an undecodable one, so the golden covers both aspect
        // ratios and the no-picture thumbnail.
        sheet->uiState()->setScreenshots({fbsShot("wide.png", fbsString(fbsPng(320, 120, qRgb(30, 140, 230)))),
                                          fbsShot("junk.png", std::string(2048, 'j')),
                                          fbsShot("tall.png", fbsString(fbsPng(90, 200, qRgb(230, 120, 40))))});
        sheet->show();
        QApplication::processEvents();
        // Only the screenshots card is rendered, over a dark blue background.
        fbsExpectGolden(vexo::test::renderOver(*sheet->screenshotsCard(), QColor(20, 30, 70)),
                        "feedback-screenshots-card");
    }
}

} // namespace
