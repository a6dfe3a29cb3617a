/*
 * Tests for the credits sign-in block, run against the real credits store of a CreditsBench with a
 * scripted gateway. AuthBench swaps the address launcher for one that records addresses, or sends
 * them to a script registered as the desktop's https handler. Tests find children by object name,
 * click, type, pump events and wait with runUntil for store changes. Then they check visibility,
 * texts, the saved token and the block's UI state. The tests cover both languages, pasted and
 * rejected codes, browser loopback sign-in, device codes, the rule for openable device addresses,
 * and golden images.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

#include "CreditsViewTestSupport.h"
#include "VexoKit/Platform/UrlOpener.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoKitUI/UI/Internal/VexoCreditsAuthBlock.h"
#include "VexoKitUI/UI/Internal/VexoCreditsAuthUIState.h"

namespace {

using AuthBlock = VexoCreditsAuthBlock;

// Build-time definitions give the reference image folder and the output folder passed to
// matchesGolden.
const QString kAuthGoldens = VEXO_GOLDEN_DIR;
const QString kAuthOutput = VEXO_TEST_OUTPUT_DIR;
const QColor kAuthAccent(56, 232, 255);
// JSON profile body that signIn feeds to the store so a test starts signed in.
constexpr char kAuthProfile[] = R"({"available_micros":5000000,"email":"ada@example.org"})";

// Builds a device-code start reply. The two verification addresses vary per test, while the other
// fields are fixed, such as the user code checked later.
std::string authDeviceStart(const std::string& uri, const std::string& complete)
{
    return R"({"device_code":"dev-1","user_code":"WDJB-MJHT","verification_uri":")" + uri
        + R"(","verification_uri_complete":")" + complete + R"(","expires_in":600,"interval":5})";
}

// The block on the real store; addresses handed to the desktop are recorded instead of opened.
struct AuthBench : vexo::test::CreditsBench {
    std::unique_ptr<AuthBlock> block;
    std::mutex openedMutex;
    std::vector<std::string> openedList;

    AuthBench()
    {
        // The lock pairs with opened(), so the launcher's append and the test's copy of the list
        // never overlap.
        vexo::urlopener::setLauncher([this](const std::string& url) {
            {
                std::lock_guard lock(openedMutex);
                openedList.push_back(url);
            }
            executor->post([] {});
        });
    }
    // The block goes before the store's pending sign-in is cancelled. The launcher is reset so the
    // recording lambda, which captures this, is not called once the bench is gone.
    ~AuthBench()
    {
        block.reset();
        store->cancelPendingSignIn();
        vexo::urlopener::setLauncher({});
    }

    std::vector<std::string> opened()
    {
        std::lock_guard lock(openedMutex);
        return openedList;
    }

    // From here on addresses go to the desktop as in the application: xdg-open finds this browser, a
    // desktop entry for https in the test's data folder whose program writes each address down.
    void useDesktopBrowser()
    {
        vexo::urlopener::setLauncher({});
        // The script appends its first argument as one line. Mode 0755 makes it runnable, and
        // mimeapps.list makes the entry the default for https and http.
        const std::string script = dir.makeFile(
            "bin/browser", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (dir / "browser-calls.txt") + "'\n", 0755);
        dir.makeFile("data/applications/vexo-test-browser.desktop",
                     "[Desktop Entry]\nType=Application\nName=Test Browser\nExec=" + script
                         + " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n");
        dir.makeFile("config/mimeapps.list", "[Default Applications]\n"
                                             "x-scheme-handler/https=vexo-test-browser.desktop\n"
                                             "x-scheme-handler/http=vexo-test-browser.desktop\n");
    }
    std::vector<std::string> browserCalls() const
    {
        // If the script never ran, the file is missing, the stream fails and an empty list comes
        // back.
        std::vector<std::string> lines;
        std::ifstream file(dir / "browser-calls.txt");
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    AuthBlock& make(VexoLanguage language = VexoLanguage::en)
    {
        // Each call replaces any earlier block. The final true is the compact flag, as the Goldens
        // lambda names it. Laying out at width 324, showing and pumping lets visibility checks see
        // a settled layout.
        block = std::make_unique<AuthBlock>(store, kAuthAccent, language, true);
        vexo::test::layOut(*block, 324);
        block->show();
        pump();
        return *block;
    }
    template <class T = QWidget>
    T* part(const char* name) const
    {
        return block->findChild<T*>(name);
    }
    // isVisibleTo(block) judges visibility relative to the block, so it holds whether or not a
    // real window is mapped.
    bool shown(const char* name) const { return part(name)->isVisibleTo(block.get()); }
    QString buttonText(const char* name) const { return part<QAbstractButton>(name)->text(); }
    void click(const char* name)
    {
        auto* button = part<QAbstractButton>(name);
        // ASSERT inside a void helper only leaves click, so the test goes on after a failed check
        // here.
        ASSERT_TRUE(button->isVisibleTo(block.get())) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
        pump();
    }
    void typeCode(const QString& text)
    {
        auto* field = part<QLineEdit>("connectionCodeField");
        // Select-all then Delete empties the field, so each typeCode replaces the text instead of
        // appending.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        pump();
    }
    void openCodeField()
    {
        // The connection-code button sits in the other-options section, which stays hidden until
        // otherOptions is clicked.
        click("otherOptions");
        click("connectionCode");
    }
};

TEST(VexoCreditsAuthBlock, SignedOutOffersTheChoicesInTheBlocksLanguage)
{
    const struct {
        VexoLanguage language;
        const char* browser;
        const char* other;
        const char* device;
        const char* code;
        const char* placeholder;
    } cases[] = {
        {VexoLanguage::en, "Sign In via Browser ↗", "Other sign-in options (Device Code, Connection Code)",
         "Device Code", "Connection Code", "Paste account.vexora.example connection code (vex_…)…"},
        {VexoLanguage::tr, "Tarayıcı Üzerinden Giriş Yap ↗", "Diğer giriş yöntemleri (Cihaz Kodu, Bağlantı Kodu)",
         "Cihaz Koduyla Bağlan", "Bağlantı Kodu Gir", "account.vexora.example bağlantı kodunu yapıştırın (vex_…)…"},
    };
    for (const auto& c : cases) {
        // A fresh bench per language, so no state from the previous case leaks into the next.
        AuthBench bench;
        bench.make(c.language);
        EXPECT_FALSE(bench.shown("switchAccount"));
        EXPECT_TRUE(bench.shown("authButtons"));
        EXPECT_EQ(bench.buttonText("browserSignIn"), c.browser);
        EXPECT_TRUE(bench.shown("browserSymbol"));
        EXPECT_FALSE(bench.shown("progressRow"));
        EXPECT_FALSE(bench.shown("deviceRow"));
        EXPECT_FALSE(bench.shown("otherSection"));
        EXPECT_EQ(bench.part<QLabel>("otherChevron")->pixmap().toImage(),
                  VexoSymbols::image("chevron.right", 9.5, VexoGlassTokens::textMuted()));
        bench.click("otherOptions");
        EXPECT_TRUE(bench.shown("otherSection"));
        EXPECT_EQ(bench.buttonText("deviceCode"), c.device);
        EXPECT_EQ(bench.buttonText("connectionCode"), c.code);
        EXPECT_FALSE(bench.shown("tokenRow"));
        bench.click("connectionCode");
        EXPECT_TRUE(bench.shown("tokenRow"));
        // While the code field is open, its button is drawn in the active style.
        EXPECT_TRUE(std::get<VexoGlassButtonStyle>(bench.part<VexoStyledButton>("connectionCode")->buttonStyle()).isActive);
        auto* field = bench.part<QLineEdit>("connectionCodeField");
        EXPECT_EQ(field->placeholderText(), c.placeholder);
        // Password echo and the three hints keep the pasted code hidden and out of prediction and
        // auto-capitalisation.
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(field->inputMethodHints().testFlag(Qt::ImhSensitiveData));
        EXPECT_TRUE(field->inputMethodHints().testFlag(Qt::ImhNoPredictiveText));
        EXPECT_TRUE(field->inputMethodHints().testFlag(Qt::ImhNoAutoUppercase));
        (void)c.other;
    }
}

TEST(VexoCreditsAuthBlock, ACodeIsSavedAsPastedAndASavedCodeClosesEverything)
{
    AuthBench bench;
    ASSERT_TRUE(bench.signIn(kAuthProfile));
    bench.make();
    // Signed in: one row until it is opened.
    EXPECT_TRUE(bench.shown("switchAccount"));
    EXPECT_FALSE(bench.shown("authButtons"));
    bench.click("switchAccount");
    EXPECT_TRUE(bench.shown("authButtons"));
    EXPECT_EQ(bench.part<QLabel>("switchChevron")->pixmap().toImage(),
              VexoSymbols::image("chevron.down", 10, VexoGlassTokens::textSecondary()));
    bench.openCodeField();

    auto* save = bench.part<QAbstractButton>("saveConnectionCode");
    EXPECT_FALSE(save->isEnabled());
    bench.typeCode("   ");
    EXPECT_FALSE(save->isEnabled());
    bench.typeCode("  vxo_other  ");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(bench.block->uiState().manualTokenInput(), "  vxo_other  ");
    // Return does nothing.
    QTest::keyClick(bench.part<QLineEdit>("connectionCodeField"), Qt::Key_Return);
    bench.pump();
    // Only signIn's own profile fetch is recorded, so Return neither saved nor re-fetched.
    EXPECT_EQ(bench.requestsTo("GET", "/v1/me").size(), 1u);

    bench.click("saveConnectionCode");
    // Saving closes the reconnect options once the store accepts the code; the test waits for that
    // instead of a fixed time.
    ASSERT_TRUE(bench.runUntil([&] { return !bench.block->uiState().showReconnectOptions(); }));
    EXPECT_EQ(bench.manager->savedToken().value_or(""), "vxo_other");
    const auto& state = bench.block->uiState();
    EXPECT_EQ(state.manualTokenInput(), "");
    EXPECT_FALSE(state.showManualToken());
    EXPECT_FALSE(state.showOtherOptions());
    EXPECT_FALSE(bench.shown("authButtons"));
    EXPECT_EQ(bench.part<QLabel>("switchChevron")->pixmap().toImage(),
              VexoSymbols::image("chevron.right", 10, VexoGlassTokens::textSecondary()));
}

TEST(VexoCreditsAuthBlock, ARejectedCodeLeavesTheFieldAndSectionsOpen)
{
    AuthBench bench;
    // A 401 for the profile fetch makes the pasted code fail, and the store records lastError.
    bench.gateway.script("GET /v1/me", {401, R"({"error":"invalid token"})"});
    bench.make();
    bench.openCodeField();
    bench.typeCode("vxo_bad");
    bench.click("saveConnectionCode");
    ASSERT_TRUE(bench.runUntil([&] { return bench.store->lastError->has_value(); }));
    // An extra pump lets the block catch up with the error before its widgets are checked.
    bench.pump();
    EXPECT_EQ(bench.part<QLineEdit>("connectionCodeField")->text(), "vxo_bad");
    EXPECT_TRUE(bench.shown("tokenRow"));
    EXPECT_TRUE(bench.shown("otherSection"));
}

TEST(VexoCreditsAuthBlock, ABrowserSignInShowsItsProgressThenItsAddressAndKeepsSwitchAccountOpen)
{
    AuthBench bench;
    // Unsetting these keeps xdg-open on its generic path, so it reaches the handler from
    // useDesktopBrowser and not a desktop-specific opener or $BROWSER.
    vexo::test::EnvironmentOverride desktop("XDG_CURRENT_DESKTOP", nullptr);
    vexo::test::EnvironmentOverride session("DESKTOP_SESSION", nullptr);
    vexo::test::EnvironmentOverride browserVariable("BROWSER", nullptr);
    // xdg-open asks the desktop's handlers only when a display is named; nothing connects to this one.
    vexo::test::EnvironmentOverride display("DISPLAY", ":97");
    bench.useDesktopBrowser();
    ASSERT_TRUE(bench.signIn(kAuthProfile));
    bench.make();
    bench.click("switchAccount");
    bench.click("browserSignIn");
    EXPECT_FALSE(bench.part<QAbstractButton>("browserSignIn")->isEnabled());
    EXPECT_TRUE(bench.shown("browserSpinner"));
    EXPECT_FALSE(bench.shown("browserSymbol"));
    EXPECT_TRUE(bench.shown("progressRow"));
    EXPECT_EQ(bench.part<QLabel>("progressText")->text(), "Complete sign-in in your browser…");
    EXPECT_TRUE(bench.shown("cancelSignIn"));
    // The address may already be there by now, so the hidden-button check runs only while it is
    // still missing.
    if (!bench.store->pendingConnectURL->has_value()) {
        EXPECT_FALSE(bench.shown("openBrowser"));
    }
    ASSERT_TRUE(bench.runUntil([&] { return bench.store->pendingConnectURL->has_value(); }));
    bench.pump();
    EXPECT_TRUE(bench.shown("openBrowser"));
    const std::string address = bench.store->pendingConnectURL->value();
    // The store has sent the browser there once; the button sends it again.
    ASSERT_TRUE(bench.runUntil([&] { return bench.browserCalls().size() == 1; }));
    bench.click("openBrowser");
    ASSERT_TRUE(bench.runUntil([&] { return bench.browserCalls().size() == 2; }));
    EXPECT_EQ(bench.browserCalls(), (std::vector<std::string>{address, address}));

    // Play the browser: the account site sends it back to the loopback listener with a code.
    const QUrl connect(QString::fromStdString(address));
    const QUrlQuery query(connect);
    // The connect address names the loopback listener in redirect_uri. The request made as the
    // browser returns the same state value with a code.
    const QUrl back(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    const std::string state = query.queryItemValue("state", QUrl::FullyDecoded).toStdString();
    // The token exchange is scripted before the listener is hit, because the listener's code leads
    // to that request.
    bench.gateway.script("POST /v1/connect/token", {200, R"({"access_token":"vxo_browser"})"});
    httplib::Client browser("127.0.0.1", back.port());
    const auto reply = browser.Get(("/?code=c0de&state=" + state).c_str());
    ASSERT_TRUE(reply);
    ASSERT_TRUE(bench.runUntil([&] { return !*bench.store->isSigningIn; }));
    bench.pump();
    EXPECT_EQ(bench.manager->savedToken().value_or(""), "vxo_browser");
    EXPECT_TRUE(*bench.store->isSignedIn);
    // Unlike saving a code, a finished browser sign-in leaves the reconnect options open.
    EXPECT_TRUE(bench.block->uiState().showReconnectOptions());
    EXPECT_TRUE(bench.shown("authButtons"));
    EXPECT_FALSE(bench.shown("progressRow"));
    EXPECT_TRUE(bench.part<QAbstractButton>("browserSignIn")->isEnabled());
}

TEST(VexoCreditsAuthBlock, ADeviceCodeOffersCopyAndOnlyWebAddressesToOpen)
{
    AuthBench bench;
    bench.make();
    bench.click("otherOptions");
    // Neither address is openable: plain http to a non-loopback host, and a file address.
    bench.gateway.script("POST /v1/device/code", {200, authDeviceStart("http://example.com/x", "file:///etc/passwd")});
    bench.click("deviceCode");
    // Until the record arrives it looks like a browser sign-in.
    if (!bench.store->pendingDeviceSignIn->has_value()) {
        // The branch runs only if the record has not arrived yet, so the check cannot race the
        // store.
        EXPECT_TRUE(bench.shown("browserSpinner"));
        EXPECT_EQ(bench.part<QLabel>("progressText")->text(), "Complete sign-in in your browser…");
    }
    EXPECT_FALSE(bench.part<QAbstractButton>("deviceCode")->isEnabled());
    ASSERT_TRUE(bench.runUntil([&] { return bench.store->pendingDeviceSignIn->has_value(); }));
    bench.pump();
    EXPECT_TRUE(bench.shown("deviceRow"));
    EXPECT_EQ(bench.part("userCode")->accessibleName(), "WDJB-MJHT");
    EXPECT_FALSE(bench.shown("openVerification"));
    EXPECT_FALSE(bench.shown("browserSpinner"));
    EXPECT_TRUE(bench.shown("browserSymbol"));
    EXPECT_FALSE(bench.shown("openBrowser"));
    EXPECT_EQ(bench.part<QLabel>("progressText")->text(), "Waiting for device approval in browser…");
    // The device flow opens nothing on its own; the user must press openVerification.
    EXPECT_TRUE(bench.opened().empty());

    EXPECT_EQ(bench.buttonText("copyCode"), "Copy");
    bench.click("copyCode");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "WDJB-MJHT");
    EXPECT_EQ(bench.buttonText("copyCode"), "Copied");

    bench.click("cancelSignIn");
    EXPECT_FALSE(bench.shown("deviceRow"));
    EXPECT_FALSE(bench.shown("progressRow"));

    // A later code of the same block: still "Copied"; the first address that may be opened wins.
    bench.gateway.script("POST /v1/device/code", {200, authDeviceStart("https://account.vexora.example/device",
                                                                       "javascript:alert(1)")});
    bench.click("deviceCode");
    ASSERT_TRUE(bench.runUntil([&] { return bench.store->pendingDeviceSignIn->has_value(); }));
    bench.pump();
    // The copied label belongs to the block, so it carries over to a later code.
    EXPECT_EQ(bench.buttonText("copyCode"), "Copied");
    EXPECT_TRUE(bench.shown("openVerification"));
    const auto before = bench.opened().size();
    bench.click("openVerification");
    ASSERT_TRUE(bench.runUntil([&] { return bench.opened().size() > before; }));
    // The javascript address is refused, so the verification address is opened instead.
    EXPECT_EQ(bench.opened().back(), "https://account.vexora.example/device");
}

TEST(VexoCreditsAuthBlock, OpenAddressRuleOfADeviceRecord)
{
    const struct {
        const char* uri;
        const char* complete;
        const char* opened;
    } cases[] = {
        {"https://a.example/d", "https://a.example/d?c=1", "https://a.example/d?c=1"},
        {"https://a.example/d", "file:///etc/passwd", "https://a.example/d"},
        {"http://example.com/x", "file:///etc/passwd", ""},
        {"http://127.0.0.1:9/d", "", "http://127.0.0.1:9/d"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        VexoDeviceSignInStart start;
        start.verificationURI = c.uri;
        start.verificationURIComplete = c.complete;
        EXPECT_EQ(AuthBlock::deviceOpenAddress(start), c.opened) << c.uri << " " << c.complete;
    }
}

TEST(VexoCreditsAuthBlock, Goldens)
{
    AuthBench bench;
    const auto golden = [&](const char* name, const std::function<void(AuthBlock&)>& arrange, bool compact = true) {
        // A fresh block on the shared store for each picture. syncNow applies the store's state at
        // once, without pumping events.
        AuthBlock block(bench.store, kAuthAccent, VexoLanguage::en, compact);
        arrange(block);
        block.syncNow();
        EXPECT_TRUE(vexo::test::matchesGolden(vexo::test::renderCredits(block, 324), kAuthGoldens, name, kAuthOutput))
            << name;
    };
    // States set on the store directly, so each picture is one moment of a flow.
    golden("auth-signed-out", [](AuthBlock&) {});
    bench.store->isSigningIn = true;
    golden("auth-browser-waiting", [](AuthBlock&) {});
    bench.store->pendingConnectURL = std::string("https://account.vexora.example/baglan?state=x");
    golden("auth-browser-waiting-address", [](AuthBlock&) {});
    // Both layouts are one.
    golden("auth-browser-waiting-address", [](AuthBlock&) {}, false);
    bench.store->pendingConnectURL = std::nullopt;
    VexoDeviceSignInStart start;
    start.userCode = "WDJB-MJHT";
    start.verificationURI = "https://account.vexora.example/device";
    bench.store->pendingDeviceSignIn = start;
    golden("auth-device-code", [](AuthBlock&) {});
    bench.store->pendingDeviceSignIn = std::nullopt;
    bench.store->isSigningIn = false;
    // With no sign-in in progress, the arrange step opens the sections and fills the field through
    // the UI state directly.
    golden("auth-other-options-code-field", [](AuthBlock& block) {
        block.uiState().setShowOtherOptions(true);
        block.uiState().setShowManualToken(true);
        block.uiState().setManualTokenInput("vxo_secret");
    });
    bench.store->isSignedIn = true;
    golden("auth-signed-in", [](AuthBlock&) {});
}

} // namespace
