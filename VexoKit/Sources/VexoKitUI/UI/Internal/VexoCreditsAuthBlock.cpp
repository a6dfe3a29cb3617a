/*
 * Builds the sign-in widgets once in the constructor and then lets sync() alone decide what is
 * visible, enabled and labelled, from the account store's properties and a local
 * VexoCreditsAuthUIState. A VexoStoreObserver calls sync when the store's objectWillChange fires
 * or when a UI-state change marks it dirty, and syncNow asks it to flush at once. Click handlers
 * only call the store (browser or device sign-in, cancel, save a pasted code), open an address,
 * copy the code or flip UI-state flags. The UI state and the observer are created as Qt children
 * of this block.
 */
#include "VexoKitUI/UI/Internal/VexoCreditsAuthBlock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

#include "VexoKit/Cloud/HttpClient.h"
#include "VexoKit/Cloud/VexoCreditsAccount.h"
#include "VexoKit/Platform/UrlOpener.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFlowLayout.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/UI/Internal/VexoCreditsAuthUIState.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"
#include "VexoKitUI/UI/VexoStoreObserver.h"

using namespace VexoCreditsViewParts;

namespace {

QColor primaryLabelColor()
{
    // Black at 90% opacity, shared by the spinner and the safari symbol inside the primary browser
    // button.
    QColor color(0, 0, 0);
    color.setAlphaF(0.9f);
    return color;
}

// A symbol before a button's title, in the title's colour.
QLabel* buttonSymbol(const QString& name, double size, const QColor& color, const char* objectName)
{
    auto* symbol = symbolLabel(name, size, color);
    symbol->setObjectName(objectName);
    return symbol;
}

} // namespace

// The device user code: monospaced bold in the accent colour on a surface2 rounded rectangle.
class VexoCreditsAuthBlock::CodeBadge : public QWidget {
public:
    // The font is set once here, so sizeHint and paintEvent measure and draw with the same
    // metrics.
    CodeBadge(const QColor& accent, QWidget* parent) : QWidget(parent), accent_(accent)
    {
        setObjectName("userCode");
        setFont(vexoMonospacedFont(14, QFont::Bold));
    }
    void setCode(const QString& code)
    {
        // Work is done only for a new code; the accessible name follows it, and updateGeometry is
        // needed because the badge's width tracks the code's text width.
        if (code != code_) {
            code_ = code;
            setAccessibleName(code);
            updateGeometry();
            update();
        }
    }
    const QString& code() const { return code_; }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // The 20 and 10 of padding match the 10 and 5 insets paintEvent leaves on each side. For
        // example, a code advancing 80.3 wide and 16.4 tall asks for 101 by 27.
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(code_))) + 20,
                static_cast<int>(std::ceil(metrics.height())) + 10};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), 8), VexoGlassTokens::surface2());
        painter.setFont(font());
        painter.setPen(accent_);
        painter.drawText(QRectF(rect()).adjusted(10, 5, -10, -5), Qt::AlignCenter | Qt::TextSingleLine, code_);
    }

private:
    QColor accent_;
    QString code_;
};

std::string VexoCreditsAuthBlock::deviceOpenAddress(const VexoDeviceSignInStart& start)
{
    // The complete address is tried before the plain one, and each must pass isOpenableWebAddress
    // because both come from the server's record. sync also uses an empty result to hide the Open
    // button.
    for (const std::string* address : {&start.verificationURIComplete, &start.verificationURI}) {
        if (vexo::http::isOpenableWebAddress(*address)) {
            return *address;
        }
    }
    return {};
}

VexoCreditsAuthBlock::VexoCreditsAuthBlock(std::shared_ptr<VexoCreditsAccountStore> store, const QColor& accentColor,
                                           VexoLanguage language, bool compact, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), accentColor_(accentColor), language_(language), compact_(compact),
      uiState_(new VexoCreditsAuthUIState(this)), observer_(new VexoStoreObserver([this] { sync(); }, this))
{
    // t hands both translations and the block's language to text, so each label is picked once at
    // build time.
    const auto t = [this](std::string_view en, std::string_view tr) { return text(en, tr, language_); };
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    // Switch account, while signed in.
    switchToggle_ = new VexoPlainRowButton(this);
    switchToggle_->setObjectName("switchAccount");
    auto* switchRow = new QHBoxLayout(switchToggle_);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(6);
    switchChevron_ = symbolLabel("chevron.right", 10, VexoGlassTokens::textSecondary(), switchToggle_);
    switchChevron_->setObjectName("switchChevron");
    auto* switchTitle = plainLabel(vexoSystemFont(11, QFont::Medium), VexoGlassTokens::textSecondary(), switchToggle_);
    switchTitle->setText(t("Switch Account", "Hesap Değiştir"));
    passClicksThrough({switchChevron_, switchTitle});
    switchRow->addWidget(switchChevron_, 0, Qt::AlignVCenter);
    switchRow->addWidget(switchTitle, 0, Qt::AlignVCenter);
    switchRow->addStretch(1);
    stack->addWidget(switchToggle_);
    // This only flips the reconnect flag. sync then shows authButtons_ while signed in and turns
    // the chevron.
    connect(switchToggle_, &QAbstractButton::clicked, this,
            [this] { uiState_->setShowReconnectOptions(!uiState_->showReconnectOptions()); });

    authButtons_ = new QWidget(this);
    authButtons_->setObjectName("authButtons");
    auto* auth = new QVBoxLayout(authButtons_);
    auth->setContentsMargins(0, 0, 0, 0);
    auth->setSpacing(8);
    stack->addWidget(authButtons_);

    // 1. The browser sign-in.
    browserButton_ = new VexoStyledButton(t("Sign In via Browser ↗", "Tarayıcı Üzerinden Giriş Yap ↗"),
                                          VexoPrimaryButtonStyle{}, authButtons_);
    browserButton_->setObjectName("browserSignIn");
    // The 13×13 box holds both the spinner and the safari symbol, and sync shows exactly one of
    // them. Because the box keeps a fixed size, the button's title does not move when one replaces
    // the other.
    auto* browserLead = new QWidget;
    browserLead->setFixedSize(13, 13);
    auto* leadLayout = new QHBoxLayout(browserLead);
    leadLayout->setContentsMargins(0, 0, 0, 0);
    browserSpinner_ = new VexoActivitySpinner(11, primaryLabelColor(), browserLead);
    browserSpinner_->setObjectName("browserSpinner");
    browserSymbol_ = buttonSymbol("safari", 13, primaryLabelColor(), "browserSymbol");
    leadLayout->addWidget(browserSpinner_, 0, Qt::AlignCenter);
    leadLayout->addWidget(browserSymbol_, 0, Qt::AlignCenter);
    browserButton_->setLeadingWidget(browserLead, 6);
    auth->addWidget(browserButton_, 0, Qt::AlignLeft);
    // The store starts the flow. Its change notice then drives sync, which disables this button
    // and shows the progress row.
    connect(browserButton_, &QAbstractButton::clicked, this, [this] { store_->startOneClickSignIn(); });

    // 2. Progress while a sign-in runs.
    progressRow_ = new QWidget(authButtons_);
    progressRow_->setObjectName("progressRow");
    auto* progress = new QHBoxLayout(progressRow_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    auto* progressSpinner = new VexoActivitySpinner(16, VexoGlassTokens::textSecondary(), progressRow_);
    progressText_ = plainLabel(vexoSystemFont(11), VexoGlassTokens::textSecondary(), progressRow_);
    progressText_->setObjectName("progressText");
    // In the popover's width the row's buttons leave the text two short lines.
    progressText_->setWordWrap(true);
    progressText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    openBrowserButton_ = new VexoStyledButton(t("Open Browser ↗", "Tarayıcıda Aç ↗"), VexoGlassButtonStyle{false},
                                              progressRow_);
    openBrowserButton_->setObjectName("openBrowser");
    auto* cancel = new VexoStyledButton(t("Cancel", "İptal"), VexoGlassButtonStyle{false}, progressRow_);
    cancel->setObjectName("cancelSignIn");
    progress->addWidget(progressSpinner, 0, Qt::AlignVCenter);
    progress->addWidget(progressText_, 1, Qt::AlignVCenter);
    progress->addWidget(openBrowserButton_, 0, Qt::AlignVCenter);
    progress->addWidget(cancel, 0, Qt::AlignVCenter);
    auth->addWidget(progressRow_);
    connect(openBrowserButton_, &QAbstractButton::clicked, this, [this] {
        // The address comes from the server: handed on only when a browser is the one to open it.
        const auto& address = *store_->pendingConnectURL;
        if (address && vexo::http::isOpenableWebAddress(*address)) {
            vexo::urlopener::open(*address);
        }
    });
    // Cancelling goes through the store; the progress and device rows disappear when sync sees the
    // store no longer signing in.
    connect(cancel, &QAbstractButton::clicked, this, [this] { store_->cancelPendingSignIn(); });

    // 3. The device code while it waits for approval.
    deviceRow_ = new QWidget(authButtons_);
    deviceRow_->setObjectName("deviceRow");
    auto* device = new QHBoxLayout(deviceRow_);
    device->setContentsMargins(0, 0, 0, 0);
    device->setSpacing(8);
    codeBadge_ = new CodeBadge(accentColor_, deviceRow_);
    copyButton_ = new VexoStyledButton(t("Copy", "Kopyala"), VexoGlassButtonStyle{false}, deviceRow_);
    copyButton_->setObjectName("copyCode");
    openVerificationButton_ = new VexoStyledButton(t("Open ↗", "Aç ↗"), VexoGlassButtonStyle{false}, deviceRow_);
    openVerificationButton_->setObjectName("openVerification");
    device->addWidget(codeBadge_, 0, Qt::AlignVCenter);
    device->addWidget(copyButton_, 0, Qt::AlignVCenter);
    device->addWidget(openVerificationButton_, 0, Qt::AlignVCenter);
    device->addStretch(1);
    auth->addWidget(deviceRow_);
    connect(copyButton_, &QAbstractButton::clicked, this, [this] {
        // A device record must exist when clicked; otherwise nothing is copied and the label stays
        // "Copy".
        if (const auto& pending = *store_->pendingDeviceSignIn) {
            QClipboard* clipboard = QGuiApplication::clipboard();
            // The clipboard is cleared before the code is set. The copiedCode flag makes sync
            // relabel the button "Copied".
            clipboard->clear();
            clipboard->setText(QString::fromStdString(pending->userCode));
            uiState_->setCopiedCode(true);
        }
    });
    connect(openVerificationButton_, &QAbstractButton::clicked, this, [this] {
        if (const auto& pending = *store_->pendingDeviceSignIn) {
            // An empty address means neither server address passed the check, so nothing is
            // opened.
            if (const std::string address = deviceOpenAddress(*pending); !address.empty()) {
                vexo::urlopener::open(address);
            }
        }
    });

    // 4. Other sign-in options.
    auto* otherToggle = new VexoPlainRowButton(authButtons_);
    otherToggle->setObjectName("otherOptions");
    auto* otherRow = new QHBoxLayout(otherToggle);
    otherRow->setContentsMargins(0, 0, 0, 0);
    otherRow->setSpacing(5);
    otherChevron_ = symbolLabel("chevron.right", 9.5, VexoGlassTokens::textMuted(), otherToggle);
    otherChevron_->setObjectName("otherChevron");
    auto* otherTitle = plainLabel(vexoSystemFont(11, QFont::Medium), VexoGlassTokens::textSecondary(), otherToggle);
    otherTitle->setText(t("Other sign-in options (Device Code, Connection Code)",
                          "Diğer giriş yöntemleri (Cihaz Kodu, Bağlantı Kodu)"));
    passClicksThrough({otherChevron_, otherTitle});
    otherRow->addWidget(otherChevron_, 0, Qt::AlignVCenter);
    otherRow->addWidget(otherTitle, 0, Qt::AlignVCenter);
    otherRow->addStretch(1);
    auth->addWidget(otherToggle);
    connect(otherToggle, &QAbstractButton::clicked, this,
            [this] { uiState_->setShowOtherOptions(!uiState_->showOtherOptions()); });

    // 5. The device-code and connection-code choices.
    otherSection_ = new QWidget(authButtons_);
    otherSection_->setObjectName("otherSection");
    auto* other = new QVBoxLayout(otherSection_);
    other->setContentsMargins(0, 0, 0, 0);
    other->setSpacing(8);
    auto* choices = new QWidget(otherSection_);
    auto* flow = new VexoFlowLayout(7, 7, choices);
    deviceCodeButton_ = new VexoStyledButton(t("Device Code", "Cihaz Koduyla Bağlan"), VexoGlassButtonStyle{false},
                                             choices);
    deviceCodeButton_->setObjectName("deviceCode");
    deviceCodeButton_->setLeadingWidget(buttonSymbol("qrcode", 12.5, VexoGlassTokens::textPrimary(), "qrcodeSymbol"), 6);
    connectionCodeButton_ = new VexoStyledButton(t("Connection Code", "Bağlantı Kodu Gir"),
                                                 VexoGlassButtonStyle{false}, choices);
    connectionCodeButton_->setObjectName("connectionCode");
    connectionCodeButton_->setLeadingWidget(buttonSymbol("key.fill", 12.5, VexoGlassTokens::textPrimary(), "keySymbol"),
                                            6);
    flow->addWidget(deviceCodeButton_);
    flow->addWidget(connectionCodeButton_);
    other->addWidget(choices);
    connect(deviceCodeButton_, &QAbstractButton::clicked, this, [this] { store_->startDeviceSignIn(); });
    connect(connectionCodeButton_, &QAbstractButton::clicked, this,
            [this] { uiState_->setShowManualToken(!uiState_->showManualToken()); });

    tokenRow_ = new QWidget(otherSection_);
    tokenRow_->setObjectName("tokenRow");
    auto* token = new QHBoxLayout(tokenRow_);
    token->setContentsMargins(0, 0, 0, 0);
    token->setSpacing(6);
    tokenField_ = new QLineEdit(tokenRow_);
    tokenField_->setObjectName("connectionCodeField");
    // Masked, so the code cannot be copied or cut back out, and kept out of input-method learning.
    tokenField_->setEchoMode(QLineEdit::Password);
    tokenField_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // The portal host is spliced into both the English and the Turkish placeholder.
    const std::string host = VexoCreditsHosts::portalHost;
    tokenField_->setPlaceholderText(
        t("Paste " + host + " connection code (vex_…)…", host + " bağlantı kodunu yapıştırın (vex_…)…"));
    // A stretch factor of 1 gives the field all the row's spare width beside the Save button.
    token->addWidget(vexoGlassInputField(tokenField_, 8, 8, 6), 1);
    saveButton_ = new VexoStyledButton(t("Save", "Kaydet"), VexoPrimaryButtonStyle{}, tokenRow_);
    saveButton_->setObjectName("saveConnectionCode");
    token->addWidget(saveButton_, 0, Qt::AlignVCenter);
    other->addWidget(tokenRow_);
    auth->addWidget(otherSection_);
    // Qt emits textEdited only for user edits, not for setText. sync's own setText therefore never
    // echoes back into the UI state.
    connect(tokenField_, &QLineEdit::textEdited, uiState_, &VexoCreditsAuthUIState::setManualTokenInput);
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { saveToken(); });

    // UI-state changes are routed through the same observer as store changes, so both kinds of
    // change end in the same sync.
    connect(uiState_, &VexoCreditsAuthUIState::changed, observer_, [this] { observer_->markDirty(); });
    // Observation starts only after every widget exists, because sync dereferences them all. The
    // direct call then sets the first visible state.
    observer_->observe(store_, store_->objectWillChange);
    sync();
}

VexoCreditsAuthBlock::~VexoCreditsAuthBlock() = default;

void VexoCreditsAuthBlock::syncNow() { observer_->flush(); }

void VexoCreditsAuthBlock::saveToken()
{
    // The save answers later through a callback. The QPointer becomes null if this block is
    // destroyed first, so the callback then touches nothing.
    const QPointer<VexoCreditsAuthBlock> self(this);
    store_->saveManualToken(uiState_->manualTokenInput().toStdString(), [self](bool signedIn) {
        // Only a successful sign-in clears the typed code and collapses every section. On failure
        // the input and the open rows stay as they were, so the code can be corrected and saved
        // again.
        if (self && signedIn) {
            self->uiState_->setManualTokenInput(QString());
            self->uiState_->setShowManualToken(false);
            self->uiState_->setShowOtherOptions(false);
            self->uiState_->setShowReconnectOptions(false);
        }
    });
}

void VexoCreditsAuthBlock::sync()
{
    const auto t = [this](std::string_view en, std::string_view tr) { return text(en, tr, language_); };
    // The store's properties are read once at the top, so every widget below is set from the same
    // snapshot.
    const bool signedIn = *store_->isSignedIn;
    const bool signingIn = *store_->isSigningIn;
    const auto& pendingDevice = *store_->pendingDeviceSignIn;
    const auto& pendingURL = *store_->pendingConnectURL;

    switchToggle_->setVisible(signedIn);
    setSymbol(switchChevron_, uiState_->showReconnectOptions() ? "chevron.down" : "chevron.right", 10,
              VexoGlassTokens::textSecondary());
    // Signed out, the choices always show. Signed in, they show only while "Switch Account" is
    // expanded.
    authButtons_->setVisible(!signedIn || uiState_->showReconnectOptions());

    browserButton_->setEnabled(!signingIn);
    // The spinner marks only the browser flow. For example, signingIn with a device record present
    // gives false, so the button keeps its safari symbol while the device code waits.
    const bool browserRunning = signingIn && !pendingDevice;
    browserSpinner_->setVisible(browserRunning);
    browserSymbol_->setVisible(!browserRunning);

    progressRow_->setVisible(signingIn);
    // One progress row serves both flows; the text alone tells device approval from browser
    // sign-in.
    progressText_->setText(pendingDevice ? t("Waiting for device approval in browser…", "Tarayıcıda cihaz onayı bekleniyor…")
                                         : t("Complete sign-in in your browser…", "Tarayıcıda oturum açmayı tamamlayın…"));
    // Open Browser shows only in the browser flow and only for a server address that passes the
    // same check its click handler repeats.
    openBrowserButton_->setVisible(!pendingDevice && pendingURL && vexo::http::isOpenableWebAddress(*pendingURL));

    deviceRow_->setVisible(pendingDevice.has_value());
    // The code and the Open button are refreshed only while a device record exists. Without one
    // the row is hidden and keeps its last values.
    if (pendingDevice) {
        codeBadge_->setCode(QString::fromStdString(pendingDevice->userCode));
        openVerificationButton_->setVisible(!deviceOpenAddress(*pendingDevice).empty());
    }
    copyButton_->setText(uiState_->copiedCode() ? t("Copied", "Kopyalandı") : t("Copy", "Kopyala"));

    setSymbol(otherChevron_, uiState_->showOtherOptions() ? "chevron.down" : "chevron.right", 9.5,
              VexoGlassTokens::textMuted());
    otherSection_->setVisible(uiState_->showOtherOptions());
    deviceCodeButton_->setEnabled(!signingIn);
    // The button's style is compared first, so it is replaced only when the manual-token flag
    // actually flips and not on every sync.
    if (std::get<VexoGlassButtonStyle>(connectionCodeButton_->buttonStyle()).isActive != uiState_->showManualToken()) {
        connectionCodeButton_->setButtonStyle(VexoGlassButtonStyle{uiState_->showManualToken()});
    }
    tokenRow_->setVisible(uiState_->showManualToken());
    // The field is written only when it differs, so a sync caused by the user's own typing does
    // not reset what they are editing.
    if (tokenField_->text() != uiState_->manualTokenInput()) {
        tokenField_->setText(uiState_->manualTokenInput());
    }
    // Whitespace-only input counts as empty. For example, "  " leaves Save disabled, while " vex_x
    // " enables it.
    saveButton_->setEnabled(!uiState_->manualTokenInput().trimmed().isEmpty());
}
