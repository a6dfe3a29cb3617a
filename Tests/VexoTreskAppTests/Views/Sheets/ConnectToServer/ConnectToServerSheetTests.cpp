// The connect-to-server sheet over a real model with recording desktop and mount ports: the fresh state,
// refused and accepted addresses, the chips' highlighting and scheme replacement, the recent list, the
// error line's life, a reopened sheet, and its look in English and Turkish.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Views/Sheets/SheetTestSupport.h"
#include "Support/StudioFixture.h"
#include "Support/ModelBridge.h"
#include "VexoKit/Platform/NetworkMount.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Views/Sheets/ConnectToServer/ConnectToServerSheetView.h"
#include "VexoTreskApp/Views/Sheets/ConnectToServer/RecentServerRowButton.h"
#include "VexoTreskApp/Views/Window/WindowSheetFactories.h"

namespace {

using vexo::app::ConnectToServerSheetView;
using vexo::viewmodel::TreskStudioViewModel;
using vexo::viewmodel::test::StudioFixture;

// The exact text the error line must show after a refused address. Several tests compare against
// it, so it must match the sheet's English string.
const char* const kInvalidAddress = "Enter a valid smb://, nfs://, afp://, or sftp:// address.";

// Starts a studio so the model exists before any sheet is built. It also counts every closed
// signal from the sheets it makes.
struct ConnectSheetFixture {
    StudioFixture studio;
    // Shared by every sheet from this fixture, so a reopened sheet adds to the same count as the
    // first one.
    int closes = 0;

    ConnectSheetFixture() { studio.start(); }
    TreskStudioViewModel& model() { return *studio.model; }
    // The sheets are built over these signals, which the bridge gives for the fixture's model.
    vexo::app::TreskModelSignals& modelSignals() { return bridge(model()); }
    vexo::app::test::ModelBridge bridge;
    std::unique_ptr<ConnectToServerSheetView> makeSheet()
    {
        // The chips come from connectServerPrefixes, so the chip texts the tests look up are these
        // prefixes.
        auto sheet = std::make_unique<ConnectToServerSheetView>(modelSignals(), vexo::app::connectServerPrefixes());
        // The lambda holds this fixture. Each test declares the fixture before the sheet, so the
        // sheet is destroyed first and the lambda never outlives it.
        QObject::connect(sheet.get(), &ConnectToServerSheetView::closed, [this] { ++closes; });
        sheet->show();
        return sheet;
    }
    // As typed; a line break, which keys cannot give, as pasted.
    static void type(ConnectToServerSheetView& sheet, const QString& address)
    {
        sheet.addressField()->selectAll();
        QTest::keyClick(sheet.addressField(), Qt::Key_Backspace);
        // QLineEdit::setText does not emit textEdited, so the signal is sent by hand and the sheet
        // reacts as it does to a user's edit.
        if (address.contains(QLatin1Char('\n'))) {
            sheet.addressField()->setText(address);
            emit sheet.addressField()->textEdited(address);
        } else {
            // Typing key by key emits textEdited for each character, as a user's typing would.
            QTest::keyClicks(sheet.addressField(), address);
        }
    }
    // The prefixes of the highlighted chips.
    static std::vector<std::string> activeChips(const ConnectToServerSheetView& sheet)
    {
        std::vector<std::string> active;
        for (const VexoStyledButton* chip : sheet.chips()) {
            // std::get throws if a chip's style is not the glass style, so that throw also fails
            // the test. The result follows the order of chips().
            if (std::get<VexoGlassButtonStyle>(chip->buttonStyle()).isActive) {
                active.push_back(chip->text().toStdString());
            }
        }
        return active;
    }
};

} // namespace

// A fresh sheet starts with the field holding the smb chip's prefix and no error or recent
// section. A click on Connect with only that scheme is refused: the sheet stays open, the error
// line appears, the field is left as it was, and nothing is remembered or mounted.
TEST(ConnectServerSheet, OpensOnSmbAndRefusesItWithoutAHost)
{
    ConnectSheetFixture fixture;
    auto sheet = fixture.makeSheet();
    // This prefill matches the smb chip, which is why that chip is the only one active below.
    EXPECT_EQ(sheet->addressField()->text(), QStringLiteral("smb://"));
    EXPECT_EQ(sheet->addressField()->placeholderText(), QStringLiteral("smb://fileserver.local/Shared"));
    EXPECT_EQ(ConnectSheetFixture::activeChips(*sheet), std::vector<std::string>{"smb://"});
    EXPECT_FALSE(sheet->errorLabel()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->recentSection()->isVisibleTo(sheet.get()));
    // The sheet has a fixed size.
    EXPECT_EQ(sheet->size(), QSize(500, 320));
    // The two symbols the sheet draws must be present in the symbol kit.
    for (const char* symbol : {"externaldrive.connected.to.line.below.fill", "server.rack"}) {
        EXPECT_TRUE(VexoSymbols::contains(QString::fromUtf8(symbol))) << symbol;
    }

    QTest::mouseClick(sheet->connectButton(), Qt::LeftButton);
    EXPECT_EQ(fixture.closes, 0);
    EXPECT_TRUE(sheet->errorLabel()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->errorLabel()->text(), QString::fromUtf8(kInvalidAddress));
    EXPECT_EQ(sheet->addressField()->text(), QStringLiteral("smb://"));
    EXPECT_TRUE(fixture.model().recentServerURLs->empty());
    EXPECT_TRUE(fixture.studio.ports.networkMount->calls.empty());
}

// The table runs each address through a new fixture. It checks whether the sheet closes, what the
// model remembers, and whether the volume service or the desktop receives the address.
TEST(ConnectServerSheet, AcceptsAndRefusesAddressesAsTheModelDoes)
{
    struct Case {
        const char* typed;
        // The remembered address, or empty when refused.
        const char* remembered;
        // What the volume service is asked to mount, or empty when the desktop opens it.
        const char* mounted;
    };
    const Case cases[] = {
        {"fileserver", "smb://fileserver", "smb://fileserver"},
        {"  smb://nas/share \n", "smb://nas/share", "smb://nas/share"},
        {"https://portal.example", "https://portal.example", ""},
        {"ftp://files.example/pub", "ftp://files.example/pub", "ftp://files.example/pub"},
        {"webdav://dav.example/docs", "webdav://dav.example/docs", "dav://dav.example/docs"},
        {"vnc://screen.example", "", ""},
        {"sftp://", "", ""},
    };
    // A new fixture per case keeps the recent list and the ports' call records empty at the start
    // of each case.
    for (const Case& each : cases) {
        ConnectSheetFixture fixture;
        auto sheet = fixture.makeSheet();
        ConnectSheetFixture::type(*sheet, QString::fromUtf8(each.typed));
        // Return in the field connects, like the button.
        QTest::keyClick(sheet->addressField(), Qt::Key_Return);
        const bool accepted = *each.remembered != '\0';
        EXPECT_EQ(fixture.closes, accepted ? 1 : 0) << each.typed;
        EXPECT_EQ(sheet->errorLabel()->isVisibleTo(sheet.get()), !accepted) << each.typed;
        if (!accepted) {
            EXPECT_TRUE(fixture.model().recentServerURLs->empty()) << each.typed;
            continue;
        }
        EXPECT_EQ(*fixture.model().recentServerURLs, std::vector<std::string>{each.remembered});
        const auto& mounts = fixture.studio.ports.networkMount->calls;
        const auto& opened = fixture.studio.ports.workspace->calls;
        if (*each.mounted != '\0') {
            ASSERT_EQ(mounts.size(), 1u) << each.typed;
            EXPECT_EQ(mounts.front().url, each.mounted);
            EXPECT_TRUE(opened.empty());
        } else {
            EXPECT_TRUE(mounts.empty()) << each.typed;
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened.front().targets, std::vector<std::string>{each.remembered});
        }
    }
}

TEST(ConnectServerSheet, ChipsHighlightTheSchemeInAsciiLowerCaseAndReplaceIt)
{
    struct Case {
        const char* address;
        const char* chip;
        const char* result;
        std::vector<std::string> activeBefore;
    };
    const std::vector<Case> cases = {
        {"smb://nas/share", "afp://", "afp://nas/share", {"smb://"}},
        {"nas/share", "nfs://", "nfs://nas/share", {}},
        {"SMB://NAS", "sftp://", "sftp://NAS", {"smb://"}},
        {"HTTPS://x", "smb://", "smb://x", {"https://"}},
        {"ftp://a://b", "smb://", "smb://a://b", {}},
    };
    // One sheet serves all cases, since type clears the field before each address.
    ConnectSheetFixture fixture;
    auto sheet = fixture.makeSheet();
    for (const Case& each : cases) {
        ConnectSheetFixture::type(*sheet, QString::fromUtf8(each.address));
        EXPECT_EQ(ConnectSheetFixture::activeChips(*sheet), each.activeBefore) << each.address;
        const auto chip = std::find_if(sheet->chips().begin(), sheet->chips().end(), [&each](auto* button) {
            return button->text() == QString::fromUtf8(each.chip);
        });
        ASSERT_NE(chip, sheet->chips().end());
        QTest::mouseClick(*chip, Qt::LeftButton);
        EXPECT_EQ(sheet->addressField()->text(), QString::fromUtf8(each.result)) << each.address;
        // After a click, only the chosen chip is highlighted.
        EXPECT_EQ(ConnectSheetFixture::activeChips(*sheet), std::vector<std::string>{each.chip});
    }
    // A chip only edits the field; it never closes the sheet or mounts.
    EXPECT_EQ(fixture.closes, 0);
    EXPECT_TRUE(fixture.studio.ports.networkMount->calls.empty());

    // The comparison never follows the locale: a Turkish dotted capital I is not an "i".
    EXPECT_FALSE(ConnectToServerSheetView::chipIsActive("SMB\xC4\xB0://x", "smbi://"));
    // Plain ASCII upper case still matches the lower-case prefix.
    EXPECT_TRUE(ConnectToServerSheetView::chipIsActive("SFTP://x", "sftp://"));
}

TEST(ConnectServerSheet, RecentServersMoveToTheFrontFillTheFieldAndShowTheNewestFive)
{
    ConnectSheetFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    // Eleven connects go straight through the model before the sheet exists.
    for (int number = 1; number <= 11; ++number) {
        EXPECT_EQ(model.connectToNetworkServer("host" + std::to_string(number)), std::nullopt);
    }
    // The model keeps ten entries, so host1 is dropped.
    EXPECT_EQ(model.recentServerURLs->size(), 10u);
    auto sheet = fixture.makeSheet();
    // The sheet lists only the five newest, from host11 down to host7.
    ASSERT_EQ(sheet->recentRows().size(), 5u);
    EXPECT_TRUE(sheet->recentSection()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->recentHeading()->text(), QStringLiteral("RECENT SERVERS"));
    EXPECT_EQ(sheet->recentRows().front()->text(), QStringLiteral("smb://host11"));
    EXPECT_EQ(sheet->recentRows().back()->text(), QStringLiteral("smb://host7"));

    // A row fills the field and does nothing else.
    const std::size_t mounts = fixture.studio.ports.networkMount->calls.size();
    // Row 2 is host9, counting host11, host10, host9 from the front.
    QTest::mouseClick(sheet->recentRows()[2], Qt::LeftButton);
    EXPECT_EQ(sheet->addressField()->text(), QStringLiteral("smb://host9"));
    // The sheet's state follows the field as well as its text.
    EXPECT_EQ(sheet->state().serverAddress, "smb://host9");
    EXPECT_EQ(fixture.closes, 0);
    // This compares with the count taken before the click, since the eleven connects above already
    // made mount calls.
    EXPECT_EQ(fixture.studio.ports.networkMount->calls.size(), mounts);

    // Connecting to it moves it to the front, once.
    QTest::mouseClick(sheet->connectButton(), Qt::LeftButton);
    EXPECT_EQ(fixture.closes, 1);
    // The list stays at ten because host9 is moved, not added again.
    EXPECT_EQ(model.recentServerURLs->size(), 10u);
    EXPECT_EQ(model.recentServerURLs->front(), "smb://host9");
    EXPECT_EQ(std::count(model.recentServerURLs->begin(), model.recentServerURLs->end(), "smb://host9"), 1);
    // The open sheet's rows follow the model's list after the connect.
    EXPECT_EQ(sheet->recentRows().front()->text(), QStringLiteral("smb://host9"));
}

TEST(ConnectServerSheet, TheErrorLineStaysUntilConnectAndAReopenedSheetIsFresh)
{
    ConnectSheetFixture fixture;
    {
        auto sheet = fixture.makeSheet();
        // The vnc address is refused, which shows the error line.
        ConnectSheetFixture::type(*sheet, QStringLiteral("vnc://screen"));
        QTest::mouseClick(sheet->connectButton(), Qt::LeftButton);
        ASSERT_TRUE(sheet->errorLabel()->isVisibleTo(sheet.get()));
        // A valid edit does not hide the error; only the next connect does.
        ConnectSheetFixture::type(*sheet, QStringLiteral("smb://screen"));
        EXPECT_TRUE(sheet->errorLabel()->isVisibleTo(sheet.get())) << "kept while editing";
        EXPECT_EQ(sheet->errorLabel()->text(), QString::fromUtf8(kInvalidAddress));
        QTest::mouseClick(sheet->connectButton(), Qt::LeftButton);
        EXPECT_EQ(fixture.closes, 1);
    }
    // The first sheet was destroyed at the end of the block. This one comes from the same fixture,
    // so closes keeps counting and the model keeps its recent list.
    auto reopened = fixture.makeSheet();
    EXPECT_EQ(reopened->addressField()->text(), QStringLiteral("smb://"));
    EXPECT_FALSE(reopened->errorLabel()->isVisibleTo(reopened.get()));
    EXPECT_EQ(reopened->recentRows().size(), 1u) << "the recent list outlives the sheet";
}

TEST(ConnectServerSheet, CancelConnectsNothingAndTheSheetFollowsTheLanguage)
{
    ConnectSheetFixture fixture;
    auto sheet = fixture.makeSheet();
    ConnectSheetFixture::type(*sheet, QStringLiteral("nas"));
    // Cancel closes the sheet without remembering the typed host.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(fixture.closes, 1);
    EXPECT_TRUE(fixture.model().recentServerURLs->empty());

    // The subtitle names the folder that gvfsMountFolder gives, so the expectation is built from
    // it rather than from a fixed path.
    const std::string folder = vexo::mounts::gvfsMountFolder();
    EXPECT_EQ(sheet->subtitleLabel()->text().toStdString(),
              "Mount SMB/CIFS, AFP, NFS, or SFTP shares directly into " + folder);
    // The language changes while the sheet is open, and its texts follow in place.
    vexo::app::test::setSheetLanguage(fixture.model(), VexoLanguage::tr);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Ağ Sunucusuna Bağlan"));
    EXPECT_EQ(sheet->subtitleLabel()->text().toStdString(),
              "SMB/CIFS, AFP, NFS veya SFTP paylaşımlarını doğrudan " + folder + " altına bağlayın");
    EXPECT_EQ(sheet->connectButton()->text(), QStringLiteral("Bağlan"));
    EXPECT_EQ(sheet->cancelButton()->text(), QStringLiteral("İptal"));
}

TEST(ConnectServerSheet, LooksAsDrawnInEnglishAndTurkish)
{
    // A fixed mount folder, so the picture does not depend on the test's temporary runtime folder.
    ::vexo::test::EnvironmentOverride runtime{"XDG_RUNTIME_DIR", "/run/user/1000"};
    ConnectSheetFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    // Three connects fill the recent list, so the picture shows rows.
    for (const char* address : {"sftp://deploy@build.example", "afp://studio.local/Media", "smb://fileserver.local/Shared"}) {
        model.connectToNetworkServer(address);
    }
    // A new sheet is built after each language change.
    for (VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr}) {
        vexo::app::test::setSheetLanguage(model, language);
        auto sheet = fixture.makeSheet();
        // A refused address and then an upper-case scheme put a kept error line and a highlighted
        // smb chip in the picture.
        ConnectSheetFixture::type(*sheet, QStringLiteral("vnc://screen"));
        QTest::mouseClick(sheet->connectButton(), Qt::LeftButton);
        ConnectSheetFixture::type(*sheet, QStringLiteral("SMB://nas.local/Projects"));
        // Each language is kept as its own picture and compared with the golden of the same name.
        const QImage image = vexo::app::test::renderSheet(*sheet);
        const QString name = language == VexoLanguage::en ? QStringLiteral("sheet-connect-server-en")
                                                           : QStringLiteral("sheet-connect-server-tr");
        vexo::app::test::keepWindowPicture(image, name);
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, name));
    }
}
