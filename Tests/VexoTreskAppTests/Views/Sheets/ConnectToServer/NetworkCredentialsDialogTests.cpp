// The credentials dialog of a mounting share: only the fields the service's flags ask for, its message as
// plain text, the answer it gives for Connect and Cancel, anonymous use, and its look in English and
// Turkish.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "Support/WindowTestSupport.h"
#include "VexoTreskApp/Views/Sheets/ConnectToServer/NetworkCredentialsDialog.h"

namespace {

using vexo::app::NetworkCredentialsDialog;
using vexo::mounts::PasswordRequest;

// The message holds markup and curly quotes to show it is displayed as plain text. Each flag turns
// on one optional widget of the dialog.
PasswordRequest credentialsRequest(bool user, bool domain, bool password, bool anonymous, bool saving)
{
    PasswordRequest request;
    request.message = "Enter password for <b>ana</b> on “files.example”";
    request.defaultUser = "ana";
    request.defaultDomain = "WORKGROUP";
    request.needsUsername = user;
    request.needsDomain = domain;
    request.needsPassword = password;
    request.anonymousSupported = anonymous;
    request.savingSupported = saving;
    return request;
}

} // namespace

TEST(NetworkCredentialsDialog, ShowsOnlyTheFieldsTheServiceAsksFor)
{
    struct Case {
        bool user, domain, password, anonymous, saving;
    };
    // The cases are password only, every field, user with password and saving, and password with
    // anonymous use.
    const Case cases[] = {
        {false, false, true, false, false},
        {true, true, true, true, true},
        {true, false, true, false, true},
        {false, false, true, true, false},
    };
    for (const Case& each : cases) {
        NetworkCredentialsDialog dialog(
            credentialsRequest(each.user, each.domain, each.password, each.anonymous, each.saving), VexoLanguage::en);
        // Each accessor returns null when its flag is off, so its presence equals the flag.
        EXPECT_EQ(dialog.userField() != nullptr, each.user);
        EXPECT_EQ(dialog.domainField() != nullptr, each.domain);
        EXPECT_EQ(dialog.passwordField() != nullptr, each.password);
        EXPECT_EQ(dialog.anonymousBox() != nullptr, each.anonymous);
        EXPECT_EQ(dialog.rememberBox() != nullptr, each.saving);
        // With plain text the <b> tags show literally instead of making bold text.
        EXPECT_EQ(dialog.messageLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog.messageLabel()->text(), QStringLiteral("Enter password for <b>ana</b> on “files.example”"));
        if (each.user) {
            EXPECT_EQ(dialog.userField()->text(), QStringLiteral("ana"));
        }
        if (each.domain) {
            EXPECT_EQ(dialog.domainField()->text(), QStringLiteral("WORKGROUP"));
        }
        // The password field is read in every case because each case asks for a password.
        EXPECT_EQ(dialog.passwordField()->echoMode(), QLineEdit::Password);
    }
}

TEST(NetworkCredentialsDialog, ConnectGivesWhatWasEnteredAndCancelGivesNothing)
{
    {
        NetworkCredentialsDialog dialog(credentialsRequest(true, true, true, true, true), VexoLanguage::en);
        dialog.show();
        // Only the user is changed, so the answer carries the request's default domain, WORKGROUP.
        dialog.userField()->setText(QStringLiteral("bora"));
        QTest::keyClicks(dialog.passwordField(), "open sesame");
        dialog.rememberBox()->setChecked(true);
        QTest::mouseClick(dialog.connectButton(), Qt::LeftButton);
        // The answer is taken after Connect is clicked, and it holds what the fields held at that
        // click.
        vexo::mounts::PasswordAnswer answer = dialog.takeAnswer();
        EXPECT_FALSE(answer.cancelled);
        EXPECT_FALSE(answer.anonymous);
        EXPECT_EQ(answer.username, "bora");
        EXPECT_EQ(answer.domain, "WORKGROUP");
        EXPECT_EQ(answer.password, "open sesame");
        EXPECT_TRUE(answer.remember);
        EXPECT_TRUE(dialog.passwordField()->text().isEmpty()) << "the field is emptied once read";
    }
    {
        NetworkCredentialsDialog dialog(credentialsRequest(true, false, true, true, false), VexoLanguage::en);
        dialog.show();
        // Checking anonymous disables the user and password fields.
        dialog.anonymousBox()->setChecked(true);
        EXPECT_FALSE(dialog.userField()->isEnabled());
        EXPECT_FALSE(dialog.passwordField()->isEnabled());
        QTest::mouseClick(dialog.connectButton(), Qt::LeftButton);
        const vexo::mounts::PasswordAnswer answer = dialog.takeAnswer();
        EXPECT_FALSE(answer.cancelled);
        EXPECT_TRUE(answer.anonymous);
    }
    {
        NetworkCredentialsDialog dialog(credentialsRequest(false, false, true, false, false), VexoLanguage::en);
        dialog.show();
        QTest::keyClicks(dialog.passwordField(), "typed");
        // Cancel marks the answer cancelled and drops the password typed before it.
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        const vexo::mounts::PasswordAnswer answer = dialog.takeAnswer();
        EXPECT_TRUE(answer.cancelled);
        EXPECT_TRUE(answer.password.empty());
    }
}

TEST(NetworkCredentialsDialog, SpeaksTheInterfaceLanguage)
{
    // A new dialog is built for each language, since the language is given at construction.
    for (VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr}) {
        NetworkCredentialsDialog dialog(credentialsRequest(true, true, true, true, true), language);
        const bool turkish = language == VexoLanguage::tr;
        EXPECT_EQ(dialog.anonymousBox()->text(), turkish ? QStringLiteral("Anonim bağlan") : QStringLiteral("Connect anonymously"));
        EXPECT_EQ(dialog.rememberBox()->text(), turkish ? QStringLiteral("Parolayı hatırla") : QStringLiteral("Remember password"));
        EXPECT_EQ(dialog.cancelButton()->text(), turkish ? QStringLiteral("İptal") : QStringLiteral("Cancel"));
        EXPECT_EQ(dialog.connectButton()->text(), turkish ? QStringLiteral("Bağlan") : QStringLiteral("Connect"));
        // The width is fixed and the height comes from sizeHint, so the picture does not depend on
        // the window's default size. Events are processed before rendering.
        dialog.resize(420, dialog.sizeHint().height());
        dialog.show();
        QApplication::processEvents();
        const QImage image = vexo::app::test::renderWindowPart(dialog);
        const QString name = turkish ? QStringLiteral("network-credentials-tr") : QStringLiteral("network-credentials-en");
        vexo::app::test::keepWindowPicture(image, name);
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, name));
    }
}
