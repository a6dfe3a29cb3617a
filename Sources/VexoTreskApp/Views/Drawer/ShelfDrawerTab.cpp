/*
 * Builds the Drop Shelf tab and rebuilds it from the model's shelfURLs whenever studioChanged
 * reports a shelf change. A rebuild replaces every card at once with the extension's file icon,
 * then a background task stats each path. The task's answer carries a generation number, so only
 * the newest shelf's answer swaps in folder icons. Drops of URI lists are accepted as copies and
 * handed to the model. The header buttons call the model directly, except clear. A wheel over the
 * card row is turned into sideways scrolling.
 */
#include "VexoTreskApp/Views/Drawer/ShelfDrawerTab.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Helpers/FileDropTarget.h"
#include "VexoTreskApp/Helpers/RowActionPressGuard.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Drawer/ShelfCardView.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

namespace {

// Drag enter and move accept by this format alone; the list's contents are read only when the drop
// happens.
const QString kURIListType = QStringLiteral("text/uri-list");

// Lowercased so that "Report.PDF" and "report.pdf" give the icon cache the same extension, "pdf".
QString lowerExtension(const std::string& path)
{
    return QString::fromStdString(vexo::pathtext::pathExtension(path)).toLower();
}

QIcon shelfIcon(const std::string& path, bool isFolder)
{
    return TreskIconCache::shared().icon(QString::fromStdString(path), lowerExtension(path), isFolder, false, false);
}

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A glass button that shows only the trash symbol, drawn in the danger colour.
VexoStyledButton* makeClearButton(QWidget* parent)
{
    auto* button = new VexoStyledButton(QString(), VexoGlassButtonStyle{}, parent);
    // The symbol is a child label of the button. It lets mouse events pass through, so a click on
    // the trash symbol still reaches the button.
    auto* symbol = new QLabel(button);
    constexpr double kSide = 13;
    symbol->setFixedSize(static_cast<int>(kSide), static_cast<int>(kSide));
    symbol->setPixmap(QPixmap::fromImage(
        VexoSymbols::image(QStringLiteral("trash"), kSide, TreskVisualStyle::danger(), parent->devicePixelRatioF())));
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setLeadingWidget(symbol, 0);
    return button;
}

} // namespace

std::optional<bool> ShelfDrawerTab::readFolderFlag(const std::string& path)
{
    // A failed stat answers none, not false, so the caller can tell an unreadable item from a
    // file.
    const auto info = vexo::fs::stat(path);
    if (!info) {
        return std::nullopt;
    }
    return info->isDirectory();
}

ShelfDrawerTab::ShelfDrawerTab(TreskModelSignals& modelSignals, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("shelfContent"));
    setAcceptDrops(true);
    pressGuard_ = new RowActionPressGuard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 0);
    header->setSpacing(8);
    hint_ = new QLabel(this);
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    hint_->setFont(vexoSystemFont(VexoTextStyle::caption));
    setTextColor(hint_, VexoGlassTokens::textSecondary());
    // An ignored horizontal hint keeps the long text from widening the header: it takes the width
    // the buttons leave and wraps inside it.
    hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(hint_, 1);
    stage_ = new VexoStyledButton(QString(), VexoGlassButtonStyle{}, this);
    stage_->setSymbolName(QStringLiteral("plus"));
    copy_ = new VexoStyledButton(QString(), VexoGlassButtonStyle{}, this);
    copy_->setSymbolName(QStringLiteral("doc.on.doc"));
    move_ = new VexoStyledButton(QString(), VexoPrimaryButtonStyle{}, this);
    move_->setSymbolName(QStringLiteral("arrow.down.doc"));
    clear_ = makeClearButton(this);
    for (QWidget* button : {static_cast<QWidget*>(stage_), static_cast<QWidget*>(copy_),
                            static_cast<QWidget*>(move_), static_cast<QWidget*>(clear_)}) {
        header->addWidget(button, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);

    auto& model = modelSignals_.model();
    // The lambdas capture the model by reference, so the model must outlive this tab.
    connect(stage_, &QAbstractButton::clicked, this, [&model] { model.addSelectionToShelf(); });
    connect(copy_, &QAbstractButton::clicked, this, [&model] { model.transferShelfToActivePane(false); });
    connect(move_, &QAbstractButton::clicked, this, [&model] { model.transferShelfToActivePane(true); });
    connect(clear_, &QAbstractButton::clicked, this, [this] { clearShelf(); });

    emptyBox_ = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(emptyBox_);
    emptyColumn->setContentsMargins(12, 0, 12, 0);
    emptyColumn->addStretch(1);
    empty_ = new QLabel(emptyBox_);
    empty_->setTextFormat(Qt::PlainText);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setFont(vexoSystemFont(VexoTextStyle::caption));
    setTextColor(empty_, VexoGlassTokens::textMuted());
    emptyColumn->addWidget(empty_);
    emptyColumn->addStretch(1);
    column->addWidget(emptyBox_, 1);

    // Both scroll bars are off: the row moves sideways only through the wheel handling in
    // eventFilter.
    cardsArea_ = new QScrollArea(this);
    cardsArea_->setFrameShape(QFrame::NoFrame);
    cardsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cardsArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cardsArea_->setWidgetResizable(true);
    cardsArea_->viewport()->setAutoFillBackground(false);
    cardsArea_->viewport()->installEventFilter(this);
    cardsRow_ = new QWidget;
    cardsLayout_ = new QHBoxLayout(cardsRow_);
    cardsLayout_->setContentsMargins(12, 0, 12, 0);
    cardsLayout_->setSpacing(8);
    // The trailing stretch keeps the cards packed at the left; cards are inserted in front of it.
    cardsLayout_->addStretch(1);
    cardsArea_->setWidget(cardsRow_);
    // The area fills its widget's background when it takes it: the drawer's ground must show through.
    cardsRow_->setAutoFillBackground(false);
    column->addWidget(cardsArea_);
    // The flexible space under everything, at least 4 high.
    column->addSpacing(4);
    column->addStretch(0);

    retranslate();
    rebuildCards();
    // Only language and shelf changes affect this tab; all other properties are ignored.
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            retranslate();
        } else if (property == StudioProperty::shelfURLs) {
            rebuildCards();
        }
    });
}

void ShelfDrawerTab::retranslate()
{
    const VexoLanguage language = modelSignals_.model().settings->language;
    const auto text = [language](std::string_view en, std::string_view tr) {
        return QString::fromStdString(vexoText(en, tr, language));
    };
    hint_->setText(text("Stage items from any folders here, then move, copy, or archive them into the active pane "
                        "in 1 click.",
                        "Farklı klasörlerden öğeleri buraya toplayıp aktif panele tek tıkla taşıyın, kopyalayın veya "
                        "sıkıştırın."));
    stage_->setText(text("Stage Selected", "Seçiliyi Ekle"));
    copy_->setText(text("Copy Here", "Buraya Kopyala"));
    move_->setText(text("Move Here", "Buraya Taşı"));
    empty_->setText(text("Shelf is empty — select items and press Ctrl+Shift+S or right-click → Add to Drop Shelf",
                         "Raf boş — öğe seçip Ctrl+Shift+S basın veya sağ tık → Dosya Rafına Ekle"));
    // Button widths depend on the language's text, so the layout must ask their size hints again.
    for (VexoStyledButton* button : {stage_, copy_, move_}) {
        button->updateGeometry();
    }
}

void ShelfDrawerTab::rebuildCards()
{
    // The shelf is copied because the same list is captured by the background task, which runs
    // after this method returns.
    const std::vector<std::string> shelf = *modelSignals_.model().shelfURLs;
    const bool isEmpty = shelf.empty();
    // Copy and move need items, and clear is pointless on an empty shelf.
    copy_->setEnabled(!isEmpty);
    move_->setEnabled(!isEmpty);
    clear_->setVisible(!isEmpty);
    emptyBox_->setVisible(isEmpty);
    cardsArea_->setVisible(!isEmpty);

    // Every card at once: the shelf is short, and a card is cheap without disk work.
    for (ShelfCardView* card : cards_) {
        // Later, not now: a card's own remove button may be the one whose click is still being handled.
        cardsLayout_->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    cards_.clear();
    for (const std::string& path : shelf) {
        // Every card starts with the extension's file icon, folder false, until the background
        // answer says otherwise.
        auto* card = new ShelfCardView(QString::fromStdString(path), shelfIcon(path, false), cardsRow_);
        card->setIconKey(TreskIconCache::iconKey(card->path(), lowerExtension(path), false, false, false));
        connect(card, &ShelfCardView::removeRequested, this,
                [this](const QString& url) { modelSignals_.model().removeShelfItem(url.toStdString()); });
        // The next card takes this one's place under the pointer: the rest of a double click is not its.
        pressGuard_->watch(card->removeButton(), [place = static_cast<int>(cards_.size()), card] {
            return RowActionPressGuard::Target{place, card->path()};
        });
        // Inserting at the current count puts each card just before the stretch: the third card
        // goes to index 2, and the stretch moves to 3.
        cardsLayout_->insertWidget(static_cast<int>(cards_.size()), card, 0, Qt::AlignVCenter);
        // Shown now, not on the layout's queued show, so the row's height below counts it.
        card->show();
        cards_.push_back(card);
    }
    // The area is fixed to the tallest card's height, so the row never grows to fill the column;
    // with no cards it is 0, and the area is hidden anyway.
    int rowHeight = 0;
    for (const ShelfCardView* card : cards_) {
        rowHeight = std::max(rowHeight, card->sizeHint().height());
    }
    cardsArea_->setFixedHeight(rowHeight);

    // Each rebuild takes a new number. If rebuild 5 starts a task and rebuild 6 runs before it
    // answers, the answer tagged 5 is dropped in applyFolderFlags.
    const std::uint64_t generation = ++shelfGeneration_;
    // An empty shelf has nothing to look up, so its flags count as known at once.
    folderFlagsKnown_ = isEmpty;
    if (isEmpty) {
        return;
    }
    // A dead network mount may hang a stat: never on the GUI thread.
    auto& model = modelSignals_.model();
    // The work lambda captures only the copied list, not this, so it touches no widget; only the
    // completion callback reaches the tab, with the generation it was started under.
    vexo::viewmodel::runDetachedTask(
        lifetime_, *model.runtime().lanes, vexo::viewmodel::Lane::utility, model.runtime().executor,
        [shelf](std::stop_token) {
            std::vector<std::optional<bool>> flags;
            flags.reserve(shelf.size());
            for (const std::string& path : shelf) {
                // One entry per path, in shelf order, so entry i belongs to cards_[i].
                flags.push_back(readFolderFlag(path));
            }
            return flags;
        },
        [this, generation](std::vector<std::optional<bool>> flags) { applyFolderFlags(generation, flags); });
}

void ShelfDrawerTab::applyFolderFlags(std::uint64_t generation, const std::vector<std::optional<bool>>& flags)
{
    // An older shelf's answer.
    if (generation != shelfGeneration_ || flags.size() != cards_.size()) {
        return;
    }
    for (std::size_t index = 0; index < cards_.size(); ++index) {
        // Unreadable: the extension's file icon stays.
        if (flags[index].value_or(false)) {
            ShelfCardView* card = cards_[index];
            const std::string path = card->path().toStdString();
            card->setIcon(shelfIcon(path, true));
            // The key is updated with the icon, so the key a card reports matches the folder icon
            // it now shows.
            card->setIconKey(TreskIconCache::iconKey(card->path(), lowerExtension(path), true, false, false));
        }
    }
    // Known is set even when some paths were unreadable: the lookup is finished, not all-answered.
    folderFlagsKnown_ = true;
}

void ShelfDrawerTab::clearShelf()
{
    auto& model = modelSignals_.model();
    // Unlike the other buttons, clear sets the model's shelf list from here, then asks the model
    // to persist its state and publish its live tile, in that order.
    model.shelfURLs = std::vector<std::string>();
    model.persistState();
    model.publishLiveTile();
}

void ShelfDrawerTab::dragEnterEvent(QDragEnterEvent* event)
{
    // By type, as offered: what the list holds is only read at the drop.
    if (event->mimeData() && event->mimeData()->hasFormat(kURIListType)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ShelfDrawerTab::dragMoveEvent(QDragMoveEvent* event)
{
    // The same test as on enter, so the proposed action stays Copy for the whole drag.
    if (event->mimeData() && event->mimeData()->hasFormat(kURIListType)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ShelfDrawerTab::dropEvent(QDropEvent* event)
{
    // Without MIME data the model gets an empty set of providers and decides on its own; a false
    // answer leaves the drop ignored.
    const auto providers
        = event->mimeData() ? FileDropTarget::providersFor(*event->mimeData()) : vexo::viewmodel::DropItemProviders{};
    if (modelSignals_.model().handleDroppedProvidersToShelf(providers)) {
        // The source keeps its items whatever the shelf does with them.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool ShelfDrawerTab::eventFilter(QObject* watched, QEvent* event)
{
    // Only wheels over the card row's viewport are taken; every other event goes on to the base
    // class.
    if (watched == cardsArea_->viewport() && event->type() == QEvent::Wheel) {
        // The row scrolls sideways under an ordinary wheel.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint pixels = wheel->pixelDelta();
        const QPoint angle = wheel->angleDelta();
        // Pixel deltas win when present; otherwise the angle delta is divided by 3. The vertical
        // part is used unless it is 0. One notch down, angle y -120, gives -40, and subtracting
        // that moves the bar 40 to the right.
        const int delta = !pixels.isNull() ? (pixels.y() != 0 ? pixels.y() : pixels.x())
                                           : (angle.y() != 0 ? angle.y() : angle.x()) / 3;
        QScrollBar* bar = cardsArea_->horizontalScrollBar();
        bar->setValue(bar->value() - delta);
        // The wheel is consumed, so the scroll area does not also act on it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vexo::app
