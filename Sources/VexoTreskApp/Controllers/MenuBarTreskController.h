// Keeps the application in the desktop's system tray for the whole run: the own emblem with the number of
// items on the Drop Shelf, and a small popup under the icon, made fresh at each opening and deleted when it
// closes. Without a tray the controller still exists and does nothing visible.
#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QSystemTrayIcon;


namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class TreskModelSignals;

class MenuBarTreskController : public QObject {
    Q_OBJECT

public:
    static constexpr int kPopupWidth = 330;
    static constexpr int kPopupHeight = 360;

    // Puts the icon into the tray (when there is one) and follows the shelf from now on.
    explicit MenuBarTreskController(TreskModelSignals& modelSignals, QObject* parent = nullptr);
    ~MenuBarTreskController() override;
    MenuBarTreskController(const MenuBarTreskController&) = delete;
    MenuBarTreskController& operator=(const MenuBarTreskController&) = delete;

    // The icon's action: closes the popup when it is shown, else opens a new one.
    void togglePopover();
    // Ends the shelf subscription, closes the popup and takes the icon out of the tray.
    void tearDown();

    // Whether a tray took the icon.
    bool hasStatusItem() const;
    // "" for an empty shelf, else a blank and the count.
    const QString& title() const { return title_; }
    QString toolTip() const;
    QSystemTrayIcon* statusItem() const { return statusItem_; }
    // The popup while it is shown.
    QWidget* popover() const { return popover_; }

    // The own emblem in a flat tone that reads on light and dark panels, with the count in a badge.
    static QIcon statusIcon(const QString& title);

signals:
    // An action of the popup is done and the popup has closed: the studio window comes forward.
    void openStudioRequested();

private:
    void setupStatusItem();
    void observeShelfCount();
    void updateTitle();
    void popoverDidClose();

    TreskModelSignals& modelSignals_;
    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    QSystemTrayIcon* statusItem_ = nullptr;
    QPointer<QWidget> popover_;
    QMetaObject::Connection shelfConnection_;
    QString title_;
    // When the last popup closed: the click that closed it must not open the next one.
    QElapsedTimer sinceClose_;
};

} // namespace vexo::app
