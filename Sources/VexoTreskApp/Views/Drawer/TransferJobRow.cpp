/*
 * Builds one transfer row: a header holding the status symbol, a title-over-detail column, the
 * Cancel button and the failure label, with a thin progress bar below. setJob compares each new
 * snapshot and language with the stored ones and rewrites only what changed. applyStatus redraws
 * the symbol and decides which of Cancel, progress and failure are visible. resizeEvent keeps the
 * failure label to half the row's width, and paintEvent fills the rounded background.
 */
#include "VexoTreskApp/Views/Drawer/TransferJobRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Drawer/TransferDetailLine.h"
#include "VexoTreskApp/Views/Inspector/InspectorPlainButton.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

namespace vexo::app {

namespace {

using State = TransferJobStatus::State;

constexpr double kSymbolSide = 15;
constexpr int kProgressHeight = 4;

struct StatusLook {
    const char* symbol;
    QColor color;
};

// Queued and running jobs share the circling arrows in the accent colour; the return after the
// switch gives the same look for any state value outside the listed cases.
StatusLook lookOf(State state)
{
    switch (state) {
    case State::queued:
    case State::running:
        return {"arrow.triangle.2.circlepath", TreskVisualStyle::accent()};
    case State::completed:
        return {"checkmark.circle.fill", TreskVisualStyle::success()};
    case State::cancelled:
        return {"xmark.circle", VexoGlassTokens::textMuted()};
    case State::failed:
        return {"exclamationmark.triangle.fill", TreskVisualStyle::danger()};
    }
    return {"arrow.triangle.2.circlepath", TreskVisualStyle::accent()};
}

// The track colour goes in as rgba so its alpha is kept; the chunk colour goes in as #rrggbb.
QString progressStyleSheet()
{
    const QColor track = VexoGlassTokens::surface2();
    return QStringLiteral("QProgressBar { border: none; border-radius: 2px; background: rgba(%1, %2, %3, %4); }"
                          "QProgressBar::chunk { border-radius: 2px; background: %5; }")
        .arg(track.red())
        .arg(track.green())
        .arg(track.blue())
        .arg(track.alpha())
        .arg(VexoGlassTokens::accentCyan().name(QColor::HexRgb));
}

} // namespace

TransferJobRow::TransferJobRow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("transferJobRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(5);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    symbol_ = new QLabel(this);
    symbol_->setFixedSize(static_cast<int>(kSymbolSide), static_cast<int>(kSymbolSide));
    header->addWidget(symbol_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    title_ = new SheetElidedLabel(vexoSystemFont(12, QFont::Medium), Qt::white, Qt::ElideRight, this);
    detail_ = new SheetElidedLabel(vexoMonospacedFont(10.5), VexoGlassTokens::textMuted(), Qt::ElideRight, this);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    header->addLayout(texts, 1);

    cancel_ = new InspectorPlainButton(QStringLiteral("stop.circle.fill"), VexoTextStyle::caption, QString(),
                                       vexoSystemFont(VexoTextStyle::caption, QFont::DemiBold),
                                       TreskVisualStyle::danger(), this);
    cancel_->setObjectName(QStringLiteral("transferCancel"));
    // Emits only once a snapshot has been set, and takes the id from the latest snapshot at click
    // time.
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (job_) {
            emit cancelRequested(QString::fromStdString(job_->id()));
        }
    });
    header->addWidget(cancel_, 0, Qt::AlignVCenter);
    failure_ = new SheetElidedLabel(vexoSystemFont(VexoTextStyle::caption2), TreskVisualStyle::danger(),
                                    Qt::ElideRight, this);
    failure_->setFitsText(true);
    // A long message takes at most half the row; the title keeps the rest.
    failure_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    header->addWidget(failure_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    progress_ = new QProgressBar(this);
    // The bar counts in thousandths: a fraction of 0.4567 becomes lround(456.7) = 457.
    progress_->setRange(0, kProgressSteps);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(kProgressHeight);
    progress_->setStyleSheet(progressStyleSheet());
    column->addWidget(progress_);
}

void TransferJobRow::setJob(const TransferJobSnapshot& job, VexoLanguage language)
{
    // Both members start empty, so the first call never returns here.
    if (job_ == job && language_ == language) {
        return;
    }
    // True on the first snapshot, on any status change and on a language change, since the symbol,
    // visibility and Cancel text depend only on these.
    const bool statusChanged = !job_ || job_->status() != job.status() || language_ != language;
    if (!job_ || job_->title() != job.title()) {
        title_->setText(QString::fromStdString(job.title()));
    }
    detail_->setText(QString::fromStdString(transferDetailLine(job)));
    // Other states hide the bar in applyStatus, so it keeps its last value unseen.
    if (job.status().state() == State::running) {
        progress_->setValue(static_cast<int>(std::lround(job.progressFraction() * kProgressSteps)));
    }
    if (statusChanged) {
        // language_ starts empty and the button is made with no text, so the first snapshot always
        // sets the Cancel text.
        if (language_ != language) {
            cancel_->setText(QString::fromStdString(vexoText("Cancel", "İptal", language)));
            // The new text changes the button's width hint, so the header layout must be told.
            cancel_->updateGeometry();
        }
        language_ = language;
        applyStatus(job);
    }
    // Stored last so that every comparison above sees the previous snapshot.
    job_ = job;
}

void TransferJobRow::applyStatus(const TransferJobSnapshot& job)
{
    const State state = job.status().state();
    const StatusLook look = lookOf(state);
    symbolName_ = QString::fromLatin1(look.symbol);
    // The symbol is rendered at the widget's current device pixel ratio.
    symbol_->setPixmap(QPixmap::fromImage(VexoSymbols::image(symbolName_, kSymbolSide, look.color, devicePixelRatioF())));
    cancel_->setVisible(state == State::running);
    progress_->setVisible(state == State::running);
    // The failure text is written only for a failed job; in other states the label is hidden.
    failure_->setVisible(state == State::failed);
    if (state == State::failed) {
        failure_->setText(QString::fromStdString(job.status().failureMessage()));
    }
}

void TransferJobRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A 400-pixel row lets the failure message take at most 200 pixels.
    failure_->setMaximumWidth(width() / 2);
}

void TransferJobRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the rounded background is painted; the child widgets draw themselves on top.
    painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), kCornerRadius), VexoGlassTokens::surface1());
}

} // namespace vexo::app
