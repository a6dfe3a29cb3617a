/*
 * Builds the version sheet's runtime log card and drives its level filter, its four header buttons
 * and its list. The card reads and writes the shared view state. Every log request goes through
 * onGuiThread, so the logger's answer is queued back to the GUI thread and dropped if the card is
 * gone. That answer updates the state, and the state's change signals rebuild the rows, re-check
 * the matching segment or relabel the copy button. Clicks therefore change what is shown only by
 * way of the state, never directly.
 */
#include "VexoKitUI/Design/VexoRuntimeLogsCard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFeedbackSheetParts.h"
#include "VexoKitUI/Design/VexoVersionSheetParts.h"

namespace {

using VexoFeedbackSheetParts::plainLabel;

// One segment of the level filter: checkable, the checked one lifted on a lighter fill.
class LevelSegment : public QAbstractButton {
public:
    LevelSegment(const QString& label, QWidget* parent) : QAbstractButton(parent)
    {
        setText(label);
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        // Expanding horizontally lets the four segments split the plate's fixed width evenly.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // The hint is the text's width plus 6 pixels on each side and its height plus 4 above and
        // below. A 30.4-pixel label gives ceil(42.4) = 43 wide.
        const QFontMetricsF metrics(labelFont());
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 12)),
                static_cast<int>(std::ceil(metrics.height() + 8))};
    }
    // A 10-pixel minimum lets segments shrink below their text inside the 230-pixel plate;
    // paintEvent elides the label instead.
    QSize minimumSizeHint() const override { return {10, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF bounds = QRectF(rect());
        // A held segment is drawn at 0.78 opacity as its pressed feedback, whether or not it is
        // checked.
        if (isDown()) {
            painter.setOpacity(0.78);
        }
        if (isChecked()) {
            // Radius 5 sits inside the plate's radius 7 with its 2-pixel margin (7 − 2 = 5), so
            // the lifted fill follows the plate's curve.
            painter.fillPath(vexoContinuousRoundedRect(bounds, 5), VexoGlassTokens::surface3());
            painter.strokePath(vexoInsideBorderPath(bounds, 5, 1), QPen(VexoGlassTokens::borderSubtle(), 1));
        }
        painter.setFont(labelFont());
        painter.setPen(isChecked() ? VexoGlassTokens::textPrimary() : VexoGlassTokens::textSecondary());
        // The 4 pixels taken off keep elided text clear of the segment's rounded edges.
        painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine,
                         QFontMetricsF(labelFont()).elidedText(text(), Qt::ElideRight, bounds.width() - 4));
    }

private:
    static QFont labelFont() { return vexoSystemFont(11, QFont::Medium); }
};

// The plate under the segments.
class LevelFilterPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect());
        painter.fillPath(vexoContinuousRoundedRect(bounds, 7), VexoGlassTokens::surface1());
        painter.strokePath(vexoInsideBorderPath(bounds, 7, 1), QPen(VexoGlassTokens::borderSubtle(), 1));
    }
};

// The position in this array is both the segment's button id and the level that id selects.
constexpr std::array<VexoLogLevel, 4> kSegmentLevels{VexoLogLevel::debug, VexoLogLevel::info, VexoLogLevel::warn,
                                                     VexoLogLevel::error};

} // namespace

// The initial sync calls apply whatever the state already holds. No reload is started here, so the
// list stays as the state has it until refresh, a filter change or a clear.
VexoRuntimeLogsCard::VexoRuntimeLogsCard(VexoAppLogger& logger, VexoProductPalette palette, VexoLanguage language,
                                         VexoVersionLogsViewState& state, QWidget* parent)
    : QWidget(parent), logger_(logger), palette_(palette), language_(language), state_(state)
{
    setObjectName("runtimeLogsCard");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildHeader());

    empty_ = plainLabel(VexoFeedbackSheetParts::text("No runtime log entries match the filter yet.",
                                                     "Filtreye uyan çalışma logu henüz yok.", language_),
                        vexoSystemFont(VexoTextStyle::caption), VexoGlassTokens::textSecondary(), true);
    empty_->setObjectName("emptyLogText");
    empty_->setContentsMargins(0, 8, 0, 8);
    column->addWidget(empty_);

    rows_ = new VexoRuntimeLogRows(VexoProductPalettes::accentColor(palette_));
    column->addWidget(rows_);

    // Each state signal refreshes only the part of the card it concerns.
    connect(&state_, &VexoVersionLogsViewState::entriesChanged, this, [this] { rebuildRows(); });
    connect(&state_, &VexoVersionLogsViewState::selectedMinLevelChanged, this, [this] { syncFilter(); });
    connect(&state_, &VexoVersionLogsViewState::copiedToastChanged, this, [this] { syncCopyText(); });
    rebuildRows();
    syncFilter();
    syncCopyText();
}

QWidget* VexoRuntimeLogsCard::buildHeader()
{
    using VexoFeedbackSheetParts::text;
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The title gives way first when the row runs short; the filter and the buttons keep their size.
    const QFont headline = vexoSystemFont(VexoTextStyle::headline, QFont::Bold);
    // The symbol's side is the headline font's line height, rounded up, so the icon matches the
    // title's text height.
    row->addWidget(VexoFeedbackSheetParts::symbolLabel("doc.text.magnifyingglass",
                                                       std::ceil(QFontMetricsF(headline).height()),
                                                       VexoGlassTokens::textPrimary()),
                   0, Qt::AlignVCenter);
    // The spacer is added together with the row's 8-pixel spacing to bring the icon closer to the
    // title than the other items are to each other.
    row->addSpacing(5 - row->spacing());
    auto* title = new VexoTruncatingLabel(text("Rotating Runtime Logs", "Uygulama Çalışma Logları", language_), headline,
                                      VexoGlassTokens::textPrimary());
    title->setObjectName("logsTitle");
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);

    filter_ = new LevelFilterPlate;
    filter_->setObjectName("levelFilter");
    // A fixed width keeps the filter from growing or shrinking with the header; only the title
    // gives way.
    filter_->setFixedWidth(230);
    auto* segmentsRow = new QHBoxLayout(filter_);
    segmentsRow->setContentsMargins(2, 2, 2, 2);
    segmentsRow->setSpacing(2);
    segments_ = new QButtonGroup(this);
    // Exclusive: checking one segment unchecks the others, so exactly one level shows as chosen.
    segments_->setExclusive(true);
    const std::array<QString, 4> labels{text("All", "Tümü", language_), "INFO+", "WARN+", "ERROR"};
    for (std::size_t i = 0; i < kSegmentLevels.size(); ++i) {
        auto* segment = new LevelSegment(labels[i], filter_);
        segmentsRow->addWidget(segment);
        segments_->addButton(segment, static_cast<int>(i));
        segmentButtons_[i] = segment;
    }
    // The id is the segment's index from the loop above; at() throws if it falls outside the four
    // levels.
    connect(segments_, &QButtonGroup::idClicked, this,
            [this](int id) { chooseLevel(kSegmentLevels.at(static_cast<std::size_t>(id))); });
    row->addWidget(filter_, 0, Qt::AlignVCenter);

    const QFont caption = vexoSystemFont(VexoTextStyle::caption);
    refresh_ = new VexoStyledButton(QString(), VexoGlassButtonStyle{false});
    refresh_->setObjectName("refreshLogs");
    refresh_->setSymbolName("arrow.clockwise");
    refresh_->setToolTip(text("Refresh logs", "Logları yenile", language_));
    copy_ = new VexoStyledButton(QString(), VexoGlassButtonStyle{false});
    copy_->setObjectName("copyLogs");
    copy_->setSymbolName("doc.on.doc");
    copy_->setLabelFont(caption);
    folder_ = new VexoStyledButton(text("Folder", "Klasör", language_), VexoGlassButtonStyle{false});
    folder_->setObjectName("revealLogs");
    folder_->setSymbolName("folder");
    folder_->setLabelFont(caption);
    clear_ = new VexoStyledButton(text("Clear", "Temizle", language_), VexoGlassButtonStyle{false});
    clear_->setObjectName("clearLogs");
    clear_->setSymbolName("trash");
    clear_->setLabelFont(caption);
    for (auto* button : {refresh_, copy_, folder_, clear_}) {
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    connect(refresh_, &QAbstractButton::clicked, this, [this] { reload(); });
    connect(copy_, &QAbstractButton::clicked, this, [this] { copyEntries(); });
    connect(folder_, &QAbstractButton::clicked, this, [this] { revealLog(); });
    connect(clear_, &QAbstractButton::clicked, this, [this] { clearLog(); });
    return header;
}

QAbstractButton* VexoRuntimeLogsCard::filterButton(VexoLogLevel level) const
{
    // Indexes by the level's underlying value, so that value must equal the segment's position in
    // kSegmentLevels; at() throws for a value of 4 or more.
    return segmentButtons_.at(static_cast<std::size_t>(level));
}

template <typename Apply> auto VexoRuntimeLogsCard::onGuiThread(Apply apply)
{
    // The count goes up when the callback is made, before the logger has it. It comes down only
    // when the answer is applied while the card still exists.
    ++waiting_;
    // Each argument the logger passes is captured by value into the queued lambda, so nothing
    // refers back to the logger's thread once it is posted.
    return [card = QPointer<VexoRuntimeLogsCard>(this), apply = std::move(apply)](auto... answer) mutable {
        // Posting to the application object with a queued connection makes the lambda run on that
        // object's thread, from its event loop, not inside the logger's call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [card, apply = std::move(apply), answer...]() mutable {
                // A QPointer becomes null when the card is destroyed, so a late answer is dropped
                // without touching freed memory.
                if (card) {
                    --card->waiting_;
                    apply(*card, std::move(answer)...);
                }
            },
            Qt::QueuedConnection);
    };
}

void VexoRuntimeLogsCard::reload()
{
    // The level asked for goes with the request: a later filter change brings its own answer.
    const VexoLogLevel level = state_.selectedMinLevel();
    logger_.recentEntriesAsync(kListLimit, level,
                               onGuiThread([level](VexoRuntimeLogsCard& card, std::vector<VexoLogEntry> entries) {
                                   // A stale answer is ignored: if WARN+ is asked for and ERROR is
                                   // chosen before the answer comes back, the WARN+ entries are
                                   // not stored, and the ERROR request supplies the list.
                                   if (card.state_.selectedMinLevel() == level) {
                                       card.state_.setEntries(std::move(entries));
                                   }
                               }));
}

void VexoRuntimeLogsCard::chooseLevel(VexoLogLevel level)
{
    state_.setSelectedMinLevel(level);
    reload();
}

void VexoRuntimeLogsCard::copyEntries()
{
    // The export uses the level selected at the moment of the click, not the level the shown list
    // was loaded with.
    logger_.exportPlainTextAsync(kCopyLimit, state_.selectedMinLevel(),
                                 onGuiThread([](VexoRuntimeLogsCard& card, std::string text) {
                                     QClipboard* clipboard = QGuiApplication::clipboard();
                                     // Clearing first, then setting text, replaces everything on
                                     // the clipboard rather than only its text format.
                                     clipboard->clear();
                                     clipboard->setText(QString::fromStdString(text), QClipboard::Clipboard);
                                     // The toast flag fires copiedToastChanged, which relabels the
                                     // copy button through syncCopyText.
                                     card.state_.setCopiedToast(true);
                                 }));
}

void VexoRuntimeLogsCard::clearLog()
{
    // The reload runs only after the clear has answered, so it reads the emptied log; it starts a
    // second tracked request of its own.
    logger_.clearAsync(onGuiThread([](VexoRuntimeLogsCard& card) { card.reload(); }));
}

void VexoRuntimeLogsCard::revealLog() { logger_.revealInFinderAsync(); }

void VexoRuntimeLogsCard::rebuildRows()
{
    const auto& entries = state_.entries();
    rows_->setEntries(entries);
    // Exactly one of the message and the list is visible: the message when there are no entries,
    // the rows otherwise.
    empty_->setVisible(entries.empty());
    rows_->setVisible(!entries.empty());
}

void VexoRuntimeLogsCard::syncFilter()
{
    // Checking the button through the exclusive group unchecks the rest. It does not emit
    // idClicked, so syncing never starts a reload.
    segmentButtons_.at(static_cast<std::size_t>(state_.selectedMinLevel()))->setChecked(true);
}

void VexoRuntimeLogsCard::syncCopyText()
{
    // The label follows the state's toast flag and reads "Copied" for as long as the flag stays
    // set.
    copy_->setText(state_.copiedToast() ? VexoFeedbackSheetParts::text("Copied", "Kopyalandı", language_)
                                        : VexoFeedbackSheetParts::text("Copy", "Kopyala", language_));
}
