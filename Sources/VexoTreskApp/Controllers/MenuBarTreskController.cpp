/*
 * Runs the tray icon. When the desktop has a tray, it draws the emblem with a badge of the shelf
 * count, and redraws it when studioChanged reports shelfURLs. A trigger click toggles a Qt::Popup
 * that holds MenuBarTreskPopoverView. The popup is placed by the icon's geometry, or else the
 * pointer, then clamped to the screen. It deletes itself on close, and its destruction starts the
 * timer that keeps the closing click from reopening it. tearDown, also run by the destructor,
 * undoes all of this.
 */
#include "VexoTreskApp/Controllers/MenuBarTreskController.h"

#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "VexoKitUI/Design/Emblems/VexoEmblemRenderer.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Sheets/MenuBarPopover/MenuBarTreskPopoverView.h"

namespace vexo::app {

namespace {

// A second click on the icon this soon after the popup closed is the click that closed it.
constexpr qint64 kClosingClickMilliseconds = 250;
// Side of the square emblem bitmap. All the badge geometry is derived from it.
constexpr int kIconPixels = 64;

} // namespace

MenuBarTreskController::MenuBarTreskController(TreskModelSignals& modelSignals, QObject* parent)
    : QObject(parent)
    , modelSignals_(modelSignals)
    , viewModel_(modelSignals.model())
{
    setupStatusItem();
    observeShelfCount();
}

MenuBarTreskController::~MenuBarTreskController() { tearDown(); }

QIcon MenuBarTreskController::statusIcon(const QString& title)
{
    // A white template would vanish on a light panel: the emblem keeps its own blue with a light cutout.
    const VexoEmblemTone tone = VexoEmblemTone::flatLight(
        VexoProductPalettes::accentColor(VexoProductPalette::deepCobalt), QColor(255, 159, 10));
    // A null image is returned without a badge.
    QImage image = VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoTresk, kIconPixels, tone);
    const QString count = title.trimmed();
    if (!image.isNull() && !count.isEmpty()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // More than two digits become "99+": a title of " 123" trims to "123", which shows as
        // "99+".
        const QString shown = count.size() > 2 ? QStringLiteral("99+") : count;
        // 32 pixels wide for one character and 38 for more. One digit gives the badge rect (32,
        // 32, 32, 32), the bottom-right quarter.
        const int diameter = kIconPixels / 2 + (shown.size() > 1 ? 6 : 0);
        const QRect badge(kIconPixels - diameter, kIconPixels - kIconPixels / 2, diameter, kIconPixels / 2);
        painter.setPen(QPen(Qt::white, 3));
        painter.setBrush(QColor(230, 57, 70));
        // Inset by one pixel so the 3-pixel white outline stays inside the bitmap. A radius of
        // half the height gives round ends.
        painter.drawRoundedRect(badge.adjusted(1, 1, -1, -1), badge.height() / 2.0, badge.height() / 2.0);
        QFont font = painter.font();
        font.setBold(true);
        // A smaller font so the three characters of "99+" fit.
        font.setPixelSize(shown.size() > 2 ? 14 : 20);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, shown);
    }
    return QIcon(QPixmap::fromImage(image));
}

void MenuBarTreskController::setupStatusItem()
{
    // Without a tray, statusItem_ stays null and every method that uses it checks for that.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    statusItem_ = new QSystemTrayIcon(this);
    // The first call draws the icon even with an empty shelf, because the icon is still null.
    updateTitle();
    QObject::connect(statusItem_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain activation toggles the popup. Double clicks and context requests are
        // ignored.
        if (reason == QSystemTrayIcon::Trigger) {
            togglePopover();
        }
    });
    statusItem_->show();
}

void MenuBarTreskController::observeShelfCount()
{
    shelfConnection_ = connect(&modelSignals_, &TreskModelSignals::studioChanged, this,
                               [this](vexo::viewmodel::StudioProperty property) {
                                   if (property == vexo::viewmodel::StudioProperty::shelfURLs) {
                                       updateTitle();
                                   }
                               });
    updateTitle();
}

void MenuBarTreskController::updateTitle()
{
    const std::size_t count = viewModel_.shelfURLs.get().size();
    // Three items give " 3", which toolTip() turns into "VexoTresk 3".
    const QString title = count == 0 ? QString() : QStringLiteral(" ") + QString::number(count);
    const bool changed = title != title_;
    title_ = title;
    // Redrawn only when the text changes or no icon was ever set.
    if (statusItem_ && (changed || statusItem_->icon().isNull())) {
        statusItem_->setIcon(statusIcon(title_));
        statusItem_->setToolTip(toolTip());
    }
}

bool MenuBarTreskController::hasStatusItem() const { return statusItem_ != nullptr; }

QString MenuBarTreskController::toolTip() const { return QStringLiteral("VexoTresk") + title_; }

void MenuBarTreskController::togglePopover()
{
    if (!statusItem_) {
        return;
    }
    if (popover_ && popover_->isVisible()) {
        popover_->close();
        return;
    }
    // A popup closed less than 250 ms ago means this trigger is the click that closed it.
    if (sinceClose_.isValid() && sinceClose_.elapsed() < kClosingClickMilliseconds) {
        return;
    }
    // Top-level with no parent. Qt::Popup closes it on a click outside.
    auto* popover = new QWidget(nullptr, Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // The press that closes the popup outside it goes nowhere, so it never reaches the icon again.
    popover->setAttribute(Qt::WA_NoMouseReplay);
    popover->setObjectName(QStringLiteral("MenuBarTreskPopover"));
    popover->setFixedSize(kPopupWidth, kPopupHeight);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    // Every action of the content ends here: the popup goes first, then the studio window comes forward.
    auto* content = new MenuBarTreskPopoverView(modelSignals_, popover);
    connect(content, &MenuBarTreskPopoverView::openStudioRequested, this, [this] {
        if (popover_) {
            popover_->close();
        }
        emit openStudioRequested();
    });
    layout->addWidget(content);
    // Destroyed follows close because of WA_DeleteOnClose, so every way the popup goes ends in
    // popoverDidClose.
    QObject::connect(popover, &QObject::destroyed, this, [this] { popoverDidClose(); });
    popover_ = popover;

    const QRect icon = statusItem_->geometry();
    // When the tray gives no usable icon geometry, the popup is centred horizontally under the
    // pointer.
    QPoint anchor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(anchor);
    QPoint position = anchor - QPoint(kPopupWidth / 2, 0);
    if (icon.isValid() && !icon.isEmpty()) {
        screen = QGuiApplication::screenAt(icon.center());
        const QRect area = screen ? screen->geometry() : QRect();
        // A panel at the bottom: above the icon, else under it.
        const bool panelAtBottom = area.isValid() && icon.center().y() > area.center().y();
        position = QPoint(icon.center().x() - kPopupWidth / 2,
                          panelAtBottom ? icon.top() - kPopupHeight : icon.bottom() + 1);
    }
    if (screen) {
        const QRect area = screen->availableGeometry();
        // std::max keeps the upper bound at least the lower one when the popup is wider than the
        // area. In an area from 0 to 1919, x 1800 becomes 1590.
        position.setX(std::clamp(position.x(), area.left(), std::max(area.left(), area.right() - kPopupWidth + 1)));
        position.setY(std::clamp(position.y(), area.top(), std::max(area.top(), area.bottom() - kPopupHeight + 1)));
    }
    popover->move(position);
    popover->show();
    popover->activateWindow();
}

void MenuBarTreskController::popoverDidClose()
{
    // An older popup that goes after a newer one opened leaves the newer one alone.
    if (!popover_) {
        sinceClose_.start();
    }
}

void MenuBarTreskController::tearDown()
{
    // Disconnected first, so no shelf change redraws a controller that is being torn down.
    disconnect(shelfConnection_);
    if (popover_) {
        // popover_ is cleared and the popup's connections to this are cut before the delete, so
        // its destroyed signal no longer reaches popoverDidClose.
        QWidget* popover = popover_;
        popover_ = nullptr;
        popover->disconnect(this);
        delete popover;
    }
    if (statusItem_) {
        // Hidden before the delete so the tray drops the icon.
        statusItem_->hide();
        delete statusItem_;
        // Cleared so the destructor's tearDown after an explicit one does nothing.
        statusItem_ = nullptr;
    }
}

} // namespace vexo::app
