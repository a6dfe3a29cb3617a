// The volume service's request for credentials while a share mounts: its message and only the fields it
// asks for. Keeps nothing once answered.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/NetworkMount.h"

namespace vexo::app {

class NetworkCredentialsDialog : public QDialog {
public:
    NetworkCredentialsDialog(const vexo::mounts::PasswordRequest& request, VexoLanguage language,
                             QWidget* parent = nullptr);
    ~NetworkCredentialsDialog() override;

    // What was entered; cancelled unless "Connect" closed the dialog. Empties the password field.
    vexo::mounts::PasswordAnswer takeAnswer();

    QLabel* messageLabel() const { return message_; }
    // Null when the request does not ask for it.
    QLineEdit* userField() const { return user_; }
    QLineEdit* domainField() const { return domain_; }
    QLineEdit* passwordField() const { return password_; }
    QCheckBox* anonymousBox() const { return anonymous_; }
    QCheckBox* rememberBox() const { return remember_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* connectButton() const { return connect_; }

private:
    void refreshAnonymous();

    QLabel* message_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* domain_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* anonymous_ = nullptr;
    QCheckBox* remember_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* connect_ = nullptr;
};

} // namespace vexo::app
