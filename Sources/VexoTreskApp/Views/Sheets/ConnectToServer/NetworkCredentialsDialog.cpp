/*
 * Builds a form from a mount's credential request and turns what the user entered into an answer.
 * The constructor adds a widget only for each field or box the request asks for, so any of the
 * user, domain and password fields and both checkboxes may stay null, and every later method
 * checks for that. The anonymous checkbox drives refreshAnonymous, which greys out the named
 * fields. takeAnswer is read after the dialog has closed and wipes the password text, as does the
 * destructor.
 */
#include "VexoTreskApp/Views/Sheets/ConnectToServer/NetworkCredentialsDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"

namespace vexo::app {

namespace {

// Picks the English or Turkish text for the language through vexoText and converts it for a Qt
// label.
QString pair(const char* en, const char* tr, VexoLanguage language)
{
    return QString::fromStdString(vexoText(en, tr, language));
}

// Creates a line edit prefilled with the given text and gives it an object name, so it can be
// found by name.
QLineEdit* field(QWidget* parent, const char* name, const std::string& text)
{
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

} // namespace

NetworkCredentialsDialog::NetworkCredentialsDialog(const vexo::mounts::PasswordRequest& request,
                                                   VexoLanguage language, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("networkCredentials"));
    setWindowTitle(QStringLiteral("VexoTresk"));
    // A window of its own inherits no palette: it takes the studio window's dark one, like the sheets.
    setPalette(VexoUnifiedTitlebar::darkPalette());
    setAutoFillBackground(true);
    // Window modality blocks only the parent's window; without a parent the modality is left as it
    // was.
    if (parent) {
        setWindowModality(Qt::WindowModal);
    }
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    message_ = new QLabel(QString::fromStdString(request.message), this);
    message_->setObjectName(QStringLiteral("credentialsMessage"));
    // The service's text names hosts and users from the address: never markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    column->addWidget(message_);

    auto* form = new QFormLayout();
    // Each optional field is created only when the request asks for it; otherwise its member stays
    // null, and the matching accessor returns null.
    if (request.needsUsername) {
        user_ = field(this, "credentialsUser", request.defaultUser);
        form->addRow(pair("User name", "Kullanıcı adı", language), user_);
    }
    if (request.needsDomain) {
        domain_ = field(this, "credentialsDomain", request.defaultDomain);
        form->addRow(pair("Domain", "Etki alanı", language), domain_);
    }
    if (request.needsPassword) {
        // The password never gets a default: it starts empty and its characters are masked.
        password_ = field(this, "credentialsPassword", {});
        password_->setEchoMode(QLineEdit::Password);
        form->addRow(pair("Password", "Parola", language), password_);
    }
    column->addLayout(form);
    if (request.anonymousSupported) {
        anonymous_ = new QCheckBox(pair("Connect anonymously", "Anonim bağlan", language), this);
        anonymous_->setObjectName(QStringLiteral("credentialsAnonymous"));
        // Toggling the box runs refreshAnonymous at once, so the named fields follow it.
        connect(anonymous_, &QCheckBox::toggled, this, [this] { refreshAnonymous(); });
        column->addWidget(anonymous_);
    }
    if (request.savingSupported) {
        remember_ = new QCheckBox(pair("Remember password", "Parolayı hatırla", language), this);
        remember_->setObjectName(QStringLiteral("credentialsRemember"));
        column->addWidget(remember_);
    }

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(pair("Cancel", "İptal", language), this);
    cancel_->setObjectName(QStringLiteral("credentialsCancel"));
    // With auto-default off, Cancel does not become the default button when it takes focus, so
    // Enter keeps going to Connect.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel_);
    connect_ = new QPushButton(pair("Connect", "Bağlan", language), this);
    connect_->setObjectName(QStringLiteral("credentialsConnect"));
    connect_->setDefault(true);
    connect(connect_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(connect_);
    column->addLayout(buttons);

    // Focus goes to the user name when it is empty, otherwise to the password. With a prefilled
    // user name the cursor starts in the password field; with neither field, no focus is set here.
    if (user_ && user_->text().isEmpty()) {
        user_->setFocus();
    } else if (password_) {
        password_->setFocus();
    }
}

NetworkCredentialsDialog::~NetworkCredentialsDialog()
{
    // Clears the typed password before the widget is destroyed.
    if (password_) {
        password_->clear();
    }
}

void NetworkCredentialsDialog::refreshAnonymous()
{
    // named is true unless the anonymous box exists and is checked, so without the box the fields
    // stay enabled. Remember is disabled with the named fields because anonymous access has no
    // password to save.
    const bool named = !(anonymous_ && anonymous_->isChecked());
    for (QWidget* widget : {static_cast<QWidget*>(user_), static_cast<QWidget*>(domain_),
                            static_cast<QWidget*>(password_), static_cast<QWidget*>(remember_)}) {
        if (widget) {
            widget->setEnabled(named);
        }
    }
}

vexo::mounts::PasswordAnswer NetworkCredentialsDialog::takeAnswer()
{
    vexo::mounts::PasswordAnswer answer;
    // Any result other than Accepted, such as Cancel or Escape, counts as cancelled. In that case
    // the other fields of the answer are left as the default-constructed answer holds them.
    answer.cancelled = result() != QDialog::Accepted;
    if (!answer.cancelled) {
        // Fields the request did not ask for give empty strings, and missing boxes give false. The
        // named fields are still read when anonymous is checked.
        answer.anonymous = anonymous_ && anonymous_->isChecked();
        answer.username = user_ ? user_->text().toStdString() : std::string();
        answer.domain = domain_ ? domain_->text().toStdString() : std::string();
        answer.password = password_ ? password_->text().toStdString() : std::string();
        answer.remember = remember_ && remember_->isChecked();
    }
    // The password field is wiped whether the dialog was cancelled or not, so a second call
    // returns an empty password.
    if (password_) {
        password_->clear();
    }
    return answer;
}

} // namespace vexo::app
