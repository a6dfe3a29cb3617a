/*
 * Asks a question in a QMessageBox, placed over the window the provider returns. It reports true
 * only when the first button was the one clicked.
 */
#include "VexoTreskApp/Bindings/Ports/QtAlertPort.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace vexo::app {

using vexo::viewmodel::AlertRequest;
using vexo::viewmodel::AlertStyle;

namespace {

// Dynamic property name under which the box keeps its first button, so ask can identify the
// clicked button after exec.
const char* const kFirstButtonProperty = "vexoFirstButton";

} // namespace

QtAlertPort::QtAlertPort(WindowProvider window) : window_(std::move(window)) {}

QMessageBox* QtAlertPort::makeBox(const AlertRequest& request, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    // Any style other than critical shows the warning icon.
    box->setIcon(request.style == AlertStyle::critical ? QMessageBox::Critical : QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("VexoTresk"));
    // The message is shown as plain text and is never read as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(request.message));
    box->setInformativeText(QString::fromStdString(request.informativeText));
    // The first button is the default, so Enter picks it.
    QPushButton* first = box->addButton(QString::fromStdString(request.firstButton), QMessageBox::AcceptRole);
    box->setDefaultButton(first);
    box->setProperty(kFirstButtonProperty, QVariant::fromValue(static_cast<QObject*>(first)));
    if (!request.secondButton.empty()) {
        // The second button is the escape button, so Escape picks it and the answer is false.
        QPushButton* second = box->addButton(QString::fromStdString(request.secondButton), QMessageBox::RejectRole);
        box->setEscapeButton(second);
    }
    if (parent) {
        box->setWindowModality(Qt::WindowModal);
    }
    return box;
}

bool QtAlertPort::ask(const AlertRequest& request)
{
    // With no provider, or no window returned, the box has no parent and is not window-modal.
    QWidget* window = window_ ? window_() : nullptr;
    QPointer<QMessageBox> box = makeBox(request, window);
    box->exec();
    // The window (and the box with it) may have gone while the question waited.
    if (!box) {
        return false;
    }
    // Closing the box without the first button, or with no button at all, counts as false.
    const bool first = box->clickedButton() != nullptr
        && box->clickedButton() == box->property(kFirstButtonProperty).value<QObject*>();
    // Deleted here because a parented box would otherwise live as long as its window, and an
    // unparented one would leak.
    delete box.data();
    return first;
}

} // namespace vexo::app
