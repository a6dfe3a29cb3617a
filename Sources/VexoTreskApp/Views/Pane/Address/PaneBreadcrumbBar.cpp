/*
 * Shows a pane's location as a row of crumb buttons inside a clipping viewport, followed by a
 * filler that starts path editing when clicked. refresh() compares a key built from the location,
 * language and root title with the key last shown, and calls rebuild() only when they differ.
 * rebuild() builds a fresh strip widget, fills it according to the location's kind, then calls
 * fitStrip(); the viewport also calls fitStrip() on every resize. fitStrip() narrows and hides
 * leading pieces until the strip fits, then shifts the strip left so its right end stays visible.
 * Subfolder menus are filled each time they open through askFolderQuery, and the request's ticket
 * is kept in menuTicket_ until the menu hides.
 */
#include "VexoTreskApp/Views/Pane/Address/PaneBreadcrumbBar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <functional>
#include <utility>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/ContextMenuPresentation.h"
#include "VexoTreskApp/Helpers/FileDropTarget.h"
#include "VexoTreskApp/Helpers/LeadingEdge.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Pane/Address/PaneBreadcrumbs.h"
#include "VexoTreskApp/Views/Pane/Address/PaneCrumbButton.h"
#include "VexoTreskApp/Views/Pane/PaneMenuSymbolButton.h"
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

namespace vexo::app {

// The crumbs' window: the strip at its natural width while it fits, otherwise with its ancestors elided
// (leftmost first) and, when even that is too wide, its end in view, so the current folder always shows.
class PaneCrumbViewport : public QWidget {
public:
    // The viewport has no layout of its own: fitStrip places the strip by hand, and the viewport
    // only reports the widths that fitStrip stores in it, so the row can size it.
    PaneCrumbViewport(std::function<void()> fit, QWidget* parent)
        : QWidget(parent)
        , fit_(std::move(fit))
    {
        setObjectName(QStringLiteral("breadcrumbViewport"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(PaneBreadcrumbBar::kHeight);
    }
    QWidget* strip = nullptr;
    // Set by fitStrip. `natural` is the strip's full layout width; `least` is the current folder
    // at its narrowest plus the strip margins and chevron, so the row may shrink the viewport down
    // to showing only that.
    int natural = 0;
    int least = 0;
    QSize sizeHint() const override { return {natural, PaneBreadcrumbBar::kHeight}; }
    QSize minimumSizeHint() const override { return {least, PaneBreadcrumbBar::kHeight}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Runs after the base handler, so width() already holds the new size that fitStrip lays
        // the strip out against.
        fit_();
    }

private:
    std::function<void()> fit_;
};

namespace {

// The free end of the bar: its whole rectangle takes the click that starts editing.
class AddressFiller : public QWidget {
public:
    AddressFiller(std::function<void()> clicked, QWidget* parent)
        : QWidget(parent)
        , clicked_(std::move(clicked))
    {
        setObjectName(QStringLiteral("breadcrumbFiller"));
        setMinimumWidth(PaneBreadcrumbBar::kFillerMinimumWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setCursor(Qt::IBeamCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            clicked_();
        }
        // The press is accepted for every button, not only the left one, so it does not travel on
        // to the bar's parent.
        event->accept();
    }

private:
    std::function<void()> clicked_;
};

PaneCrumbButton::Look textLook(const QColor& color, QFont::Weight weight)
{
    PaneCrumbButton::Look look;
    look.font = vexoSystemFont(11.5, weight);
    look.color = color;
    return look;
}

} // namespace

PaneBreadcrumbBar::PaneBreadcrumbBar(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
{
    setObjectName(QStringLiteral("breadcrumbBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    viewport_ = new PaneCrumbViewport([this] { fitStrip(); }, this);
    row->addWidget(viewport_);
    filler_ = new AddressFiller([this] { startEditing(); }, this);
    // Stretch 1 gives the filler whatever width the viewport's hints leave over.
    row->addWidget(filler_, 1);
    // strip_ is still null here, so this first refresh always rebuilds.
    refresh();
}

void PaneBreadcrumbBar::refresh()
{
    const auto& model = modelSignals_.model();
    const VirtualLocation& location = model.pane(paneIndex_).currentLocation();
    // The variant index tells apart location kinds that share a display path; the language and
    // root title are part of the key because both change the crumbs' texts.
    const std::string key = std::to_string(location.value().index()) + '\n' + location.displayPath() + '\n'
                            + std::to_string(static_cast<int>(model.settings->language)) + '\n'
                            + rootCrumbTitle(*model.mountedVolumes);
    if (key != shownKey_ || strip_ == nullptr) {
        shownKey_ = key;
        rebuild();
    }
}

void PaneBreadcrumbBar::rebuild()
{
    auto& model = modelSignals_.model();
    const int paneIndex = paneIndex_;
    const VexoLanguage language = model.settings->language;
    const VirtualLocation location = model.pane(paneIndex).currentLocation();
    const QString thisPCTitle = QString::fromStdString(vexoText("This PC", "Bu Bilgisayar", language));

    // Only these lists forget the old buttons; the buttons stay alive inside the old strip until
    // it is deleted below.
    pieces_.clear();
    subfolderButtons_.clear();
    QWidget* old = strip_;
    strip_ = new QWidget(viewport_);
    strip_->setAutoFillBackground(false);
    stripLayout_ = new QHBoxLayout(strip_);
    stripLayout_->setContentsMargins(kStripMargin, 0, kStripMargin, 0);
    stripLayout_->setSpacing(1);

    PaneCrumbButton::Look rootLook;
    rootLook.symbol = iconForLocation(location);
    rootLook.symbolPoints = 11.5;
    rootLook.font = vexoSystemFont(11.5);
    rootLook.color = TreskVisualStyle::cyanGlow();
    rootLook.padding = QMargins(5, 2, 5, 2);
    root_ = new PaneCrumbButton(QString(), rootLook, strip_);
    root_->setObjectName(QStringLiteral("breadcrumbRoot"));
    root_->setToolTip(thisPCTitle);
    root_->setAccessibleName(thisPCTitle);
    // The lambda holds the model and pane index rather than reading the bar's members, so a click
    // uses the values it had when the strip was built.
    connect(root_, &QAbstractButton::clicked, this, [&model, paneIndex] {
        model.focusPane(paneIndex);
        model.pane(paneIndex).navigate(VirtualLocation::thisPC(), true);
    });
    stripLayout_->addWidget(root_, 0, Qt::AlignVCenter);

    // Labels ignore the mouse, so a click on them goes to the widget beneath. They join pieces_
    // and are elided like crumbs, but they get no chevron, so subfolderButtons_ then no longer
    // matches pieces_ one for one.
    auto addLabel = [this](const QString& title, PaneCrumbButton::Look look) {
        auto* label = new PaneCrumbButton(title, look, strip_);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        stripLayout_->addWidget(label, 0, Qt::AlignVCenter);
        pieces_.push_back(label);
    };

    // One branch per location kind: a local folder becomes clickable crumbs; an archive becomes a
    // button to its containing folder plus an optional inner-path label; a smart group becomes its
    // title; anything else becomes the This PC title.
    if (const auto* local = location.getIf<VirtualLocation::Local>()) {
        addCrumbs(local->url, rootCrumbTitle(*model.mountedVolumes));
    } else if (const auto* archive = location.getIf<VirtualLocation::Archive>()) {
        PaneCrumbButton::Look look = textLook(TreskVisualStyle::cyanGlow(), QFont::DemiBold);
        look.symbol = QStringLiteral("archivebox.fill");
        const std::string name = vexo::utf8::decodeLossy(vexo::pathtext::lastPathComponent(archive->archiveURL));
        auto* button = new PaneCrumbButton(QString::fromStdString(name), look, strip_);
        button->setObjectName(QStringLiteral("archiveButton"));
        const std::string container = vexo::pathtext::deletingLastPathComponent(archive->archiveURL);
        // Leaves the focus where it is: the archive's folder opens in this pane, active or not.
        connect(button, &QAbstractButton::clicked, this, [&model, paneIndex, container] {
            model.pane(paneIndex).navigate(VirtualLocation::local(container), true);
        });
        stripLayout_->addWidget(button, 0, Qt::AlignVCenter);
        pieces_.push_back(button);
        if (!archive->innerPath.empty()) {
            PaneCrumbButton::Look inner = textLook(Qt::white, QFont::Normal);
            inner.font = vexoMonospacedFont(11.5);
            addLabel(QStringLiteral("/ ") + QString::fromStdString(vexo::utf8::decodeLossy(archive->innerPath)), inner);
        }
    } else if (const auto* smart = location.getIf<VirtualLocation::SmartGroup>()) {
        addLabel(QString::fromStdString(title(smart->kind, language)),
                 textLook(TreskVisualStyle::cyanGlow(), QFont::DemiBold));
    } else {
        addLabel(thisPCTitle, textLook(Qt::white, QFont::DemiBold));
    }

    // The new strip is shown and fitted before the old one is hidden.
    viewport_->strip = strip_;
    strip_->show();
    fitStrip();
    if (old != nullptr) {
        // The old strip is hidden at once so it stops drawing under the new one while it waits for
        // deletion.
        old->hide();
        // Later: the click that led here may still be running inside one of its buttons.
        old->deleteLater();
    }
}

void PaneBreadcrumbBar::addCrumbs(const std::string& folder, const std::string& rootTitle)
{
    auto& model = modelSignals_.model();
    const int paneIndex = paneIndex_;
    // A path with two components gives three crumbs: the root, then one per component. The last
    // crumb is the current folder.
    const std::vector<PaneBreadcrumb> crumbs = buildLocalBreadcrumbs(folder, rootTitle);
    for (std::size_t index = 0; index < crumbs.size(); ++index) {
        const bool last = index + 1 == crumbs.size();
        PaneCrumbButton::Look look
            = textLook(last ? QColor(Qt::white) : VexoGlassTokens::textSecondary(), last ? QFont::DemiBold : QFont::Normal);
        // Only the current folder gets the white, demibold, lightly filled look; ancestors keep
        // the secondary text colour.
        if (last) {
            look.fill = vexoColorWithOpacity(Qt::white, 0.11);
        }
        // Copied by value because the crumbs vector ends with this call, while the lambdas below
        // outlive it.
        const std::string target = crumbs[index].url;
        auto* crumb = new PaneCrumbButton(QString::fromStdString(vexo::utf8::decodeLossy(crumbs[index].title)), look,
                                          strip_);
        crumb->setCursor(Qt::PointingHandCursor);
        connect(crumb, &QAbstractButton::clicked, this, [&model, paneIndex, target] {
            model.focusPane(paneIndex);
            model.pane(paneIndex).navigate(VirtualLocation::local(target), true);
        });
        FileDropTarget::attach(crumb, [&model, target](const vexo::viewmodel::DropItemProviders& providers, QPoint) {
            return model.handleDroppedFileProviders(providers, target, false);
        });
        stripLayout_->addWidget(crumb, 0, Qt::AlignVCenter);
        pieces_.push_back(crumb);

        // Every local crumb gets a chevron, the current one included, which keeps
        // subfolderButtons_ parallel to pieces_ for local locations.
        auto* chevron = new PaneMenuSymbolButton(LeadingEdge::forwardChevron(layoutDirection()), 8.5,
                                                 VexoGlassTokens::textMuted(), QSize(14, 20), strip_);
        QMenu* menu = chevron->menu();
        applyContextMenuStyle(*menu);
        // The menu is refilled each time it opens, so it lists the folder's subfolders as they are
        // then; hiding the menu resets the pending request's ticket.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, target] { fillSubfolderMenu(*menu, target); });
        connect(menu, &QMenu::aboutToHide, this, [this] { menuTicket_.reset(); });
        stripLayout_->addWidget(chevron, 0, Qt::AlignVCenter);
        subfolderButtons_.push_back(chevron);
    }
}

QWidget* PaneBreadcrumbBar::crumbViewport() const { return viewport_; }

int PaneBreadcrumbBar::currentFolderWidth() const
{
    if (pieces_.empty()) {
        return 0;
    }
    // The strip's margin, the piece, its chevron when it has one, and the spacing between them.
    const int chevron = subfolderButtons_.size() == pieces_.size() ? subfolderButtons_.back()->sizeHint().width() + 1 : 0;
    return kStripMargin + pieces_.back()->naturalWidth() + chevron + kStripMargin;
}

// The filler's minimum width is added because the filler sits beside the viewport in the same row.
int PaneBreadcrumbBar::wholeCurrentFolderWidth() const { return currentFolderWidth() + kFillerMinimumWidth; }

void PaneBreadcrumbBar::fitStrip()
{
    // The viewport's resize can call this before the first strip exists.
    if (strip_ == nullptr || pieces_.empty()) {
        return;
    }
    // Every piece goes back to its natural width and becomes visible, so `natural` measures the
    // whole unshrunk strip.
    for (PaneCrumbButton* piece : pieces_) {
        piece->setDrawnWidth(-1);
    }
    setLeadingHidden(0);
    stripLayout_->invalidate();
    const int natural = stripLayout_->sizeHint().width();
    PaneCrumbButton* current = pieces_.back();
    // Despite its name, this holds both strip margins and, for a local location, the chevron with
    // its spacing: everything the current folder needs besides its own text.
    const int chevron = currentFolderWidth() - current->naturalWidth();
    viewport_->natural = natural;
    viewport_->least = chevron + current->narrowestWidth(kCurrentKeptCharacters);
    const int room = viewport_->width();
    // The number of pixels the strip must lose; zero or less means nothing below shrinks it.
    int over = natural - room;
    // Ancestors give way first, the leftmost first, down to their "…".
    for (std::size_t index = 0; over > 0 && index + 1 < pieces_.size(); ++index) {
        PaneCrumbButton* piece = pieces_[index];
        // Each ancestor gives up at most its natural width minus its narrowest width. Example:
        // with 50 over, an ancestor sparing 30 is drawn 30 narrower; the next one spares 40 but
        // gives only the remaining 20, and the loop ends.
        const int spare = piece->naturalWidth() - piece->narrowestWidth();
        const int taken = std::min(over, spare);
        if (taken > 0) {
            piece->setDrawnWidth(piece->naturalWidth() - taken);
            over -= taken;
        }
    }
    // Still too wide: the leftmost pieces leave the strip whole rather than show cut in half, the nearest
    // ancestor staying as the "…" that tells there is more; the root symbol goes last.
    stripLayout_->invalidate();
    const auto stripWidth = [this] {
        stripLayout_->invalidate();
        return stripLayout_->sizeHint().width();
    };
    // Every piece except the last, which is the current folder.
    const int ancestors = static_cast<int>(pieces_.size()) - 1;
    int hidden = 0;
    // Each round hides one more leading piece and draws the new first visible piece at its
    // narrowest, as the "…" sign. `hidden` stops at ancestors - 1, so with four pieces at most two
    // go and the parent stays beside the current folder.
    while (stripWidth() > room && hidden < ancestors - 1) {
        setLeadingHidden(++hidden);
        PaneCrumbButton* sign = pieces_[static_cast<std::size_t>(hidden)];
        sign->setDrawnWidth(sign->narrowestWidth());
    }
    // setLeadingHidden shows the root again on each call, so the root is hidden only after the
    // loop.
    if (stripWidth() > room) {
        root_->hide();
    }
    // Next, every ancestor goes; the root is hidden again because setLeadingHidden has just shown
    // it.
    if (stripWidth() > room && ancestors > 0) {
        setLeadingHidden(ancestors);
        root_->hide();
    }
    // Then the current folder itself, elided in the middle to what the viewport shows of it; nothing else
    // is left beside it.
    if (room - chevron < current->naturalWidth()) {
        // This branch tests only what the current folder itself needs. Example: a room of 120
        // minus 27 for margins and chevron leaves the current folder 93 pixels, which
        // setDrawnWidth raises to the folder's narrowest width if that is wider.
        setLeadingHidden(ancestors);
        root_->hide();
        current->setDrawnWidth(room - chevron);
    }
    stripLayout_->invalidate();
    // Invalidating and activating makes the layout take the new widths and visibility before its
    // size hint is read.
    stripLayout_->activate();
    const int width = stripLayout_->sizeHint().width();
    // Its end in view: the current folder, whatever has to go out at the left.
    strip_->setGeometry(std::min(0, room - width), 0, width, kHeight);
    // The viewport's natural and least widths have changed, so the row must read its hints again.
    viewport_->updateGeometry();
}

void PaneBreadcrumbBar::setLeadingHidden(int count)
{
    // Each call shows the root again, and callers hide it afterwards when needed; a count of 0
    // shows everything.
    root_->setVisible(true);
    for (std::size_t index = 0; index < pieces_.size(); ++index) {
        const bool shown = static_cast<int>(index) >= count;
        pieces_[index]->setVisible(shown);
        if (subfolderButtons_.size() == pieces_.size()) {
            subfolderButtons_[index]->setVisible(shown);
        }
    }
}

void PaneBreadcrumbBar::fillSubfolderMenu(QMenu& menu, const std::string& folder)
{
    auto& model = modelSignals_.model();
    const int paneIndex = paneIndex_;
    menu.clear();
    // A disabled "…" row appears at once while the listing is pending.
    QAction* waiting = menu.addAction(QStringLiteral("…"));
    waiting->setEnabled(false);
    // The hidden-files setting is read when the menu opens, not when the answer arrives.
    const bool showHidden = model.settings->showHiddenFiles;
    // The menu belongs to a chevron in the strip, and a rebuild may delete that strip before the
    // answer comes; the guarded pointer then makes the answer do nothing.
    QPointer<QMenu> shown = &menu;
    menuTicket_ = askFolderQuery(
        model, [folder, showHidden] { return ExplorerSupportEngine::listSubfolders(folder, showHidden, kSubfolderLimit); },
        [&model, paneIndex, shown](std::vector<std::string> folders) {
            if (shown.isNull()) {
                return;
            }
            shown->clear();
            // The language is read when the answer arrives.
            const VexoLanguage language = model.settings->language;
            if (folders.empty()) {
                shown->addAction(QString::fromStdString(vexoText("No subfolders", "Alt klasör yok", language)))
                    ->setEnabled(false);
                return;
            }
            for (const std::string& path : folders) {
                // The item writes a "&" of the name as text, not as a mnemonic mark.
                addContextItem(*shown, vexo::utf8::decodeLossy(vexo::pathtext::lastPathComponent(path)), "folder.fill", [&model, paneIndex, path] {
                                   model.focusPane(paneIndex);
                                   model.pane(paneIndex).navigate(VirtualLocation::local(path), true);
                               });
            }
        });
}

void PaneBreadcrumbBar::startEditing()
{
    auto& model = modelSignals_.model();
    model.focusPane(paneIndex_);
    auto& pane = model.pane(paneIndex_);
    // The edit text is set to the current display path before edit mode turns on, so the text is
    // already in place when editing begins.
    pane.setEditablePathText(pane.currentLocation().displayPath());
    pane.setEditingPath(true);
}

void PaneBreadcrumbBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // A rounded black ground at 24% opacity is filled first; the border is then drawn along a path
    // inset by its width, so the stroke stays inside the bar's rect.
    painter.fillPath(vexoContinuousRoundedRect(bounds, kCornerRadius), vexoColorWithOpacity(Qt::black, kGroundOpacity));
    painter.setPen(QPen(VexoGlassTokens::borderSubtle(), kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(vexoInsideBorderPath(bounds, kCornerRadius, kBorderWidth));
}

} // namespace vexo::app
