/*
 * Shows the current app's spending for today and this month against its caps, a badge when a cap
 * is near or reached, and a list of budget warnings. Everything is derived from the values given
 * to the constructor or setContent(). Both store those values and call sync(). sync() sets the
 * title and badge, and then shows either two SpendRowView rows built by spendRow() when a budget
 * exists, or a no-cap sentence when none does. It rebuilds the warning rows only when the
 * warnings' ids have changed. spendRow() and toneColor() are static, so a row's text and tint can
 * be worked out without a widget.
 */
#include "VexoKitUI/UI/Internal/VexoAppBudgetSummaryBlock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/UI/Internal/VexoCompactProgressBar.h"
#include "VexoKitUI/UI/Internal/VexoCreditsUIFormatter.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"

using namespace VexoCreditsViewParts;

namespace {

// r × 100 rounded (halves away from zero), at most 999; NaN reads as 999. Held in double up to the clamp, so
// a ratio far below zero gives the lowest 64-bit value instead of an overflow.
std::int64_t percentOf(double ratio)
{
    // Example: 0.125 gives 12.5, which rounds to 13, and -0.125 gives -13. A ratio of 12.5 gives
    // 1250, which is clamped to 999.
    const double percent = std::round(ratio * 100);
    if (std::isnan(percent) || percent >= 999) {
        return 999;
    }
    // This value is -2^63, which double holds exactly. Any rounded percent above it and below 999
    // fits in int64, so the cast below is well defined.
    constexpr double lowest = -9223372036854775808.0;
    if (percent <= lowest) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(percent);
}

} // namespace

// A capsule with a short word in a tone: "Cap Reached", "Near Cap".
class VexoAppBudgetSummaryBlock::Badge : public QWidget {
public:
    explicit Badge(QWidget* parent) : QWidget(parent) { setObjectName("badge"); }

    // Returns early for unchanged text and tone, to skip a relayout. Otherwise updateGeometry() is
    // needed because sizeHint() follows the text's width. The accessible name tracks the text.
    void set(const QString& text, const QColor& tone)
    {
        if (text == text_ && tone == tone_) {
            return;
        }
        text_ = text;
        tone_ = tone;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    const QString& text() const { return text_; }

    QSize sizeHint() const override
    {
        // The text's width plus 6 on each side and its height plus 2 above and below, the same
        // padding paintEvent() leaves. The minimum equals this hint, so the header row cannot
        // squeeze the badge.
        const QFontMetricsF metrics(font());
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 12,
                static_cast<int>(std::ceil(metrics.height())) + 4};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // The capsule is filled with the tone at 0.16 opacity, and the word is drawn in the full
        // tone.
        painter.fillPath(vexoCapsule(QRectF(rect())), vexoColorWithOpacity(tone_, 0.16));
        painter.setFont(font());
        painter.setPen(tone_);
        painter.drawText(QRectF(rect()).adjusted(6, 2, -6, -2), Qt::AlignCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
    QColor tone_;
};

// "Today  3.5 / 10 cr (35%)" over a compact bar, or "Today  3.5 cr · No cap" alone.
class VexoAppBudgetSummaryBlock::SpendRowView : public QWidget {
public:
    SpendRowView(const QString& label, const char* name, QWidget* parent) : QWidget(parent)
    {
        setObjectName(name);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        label_ = plainLabel(vexoSystemFont(11), VexoGlassTokens::textSecondary(), this);
        label_->setObjectName("label");
        label_->setText(label);
        amount_ = plainLabel(vexoSystemFont(11), VexoGlassTokens::textPrimary(), this);
        amount_->setObjectName("amount");
        line->addWidget(label_, 0, Qt::AlignVCenter);
        line->addStretch(1);
        line->addWidget(amount_, 0, Qt::AlignVCenter);
        column->addLayout(line);
        bar_ = new VexoCompactProgressBar(0, VexoGlassTokens::success(), this);
        bar_->setObjectName("bar");
        column->addWidget(bar_);
    }

    // Without a cap the bar is hidden but still receives the ratio and tint. The amount then uses
    // normal weight and the secondary colour, so it reads lighter than a capped amount.
    void display(const SpendRow& row)
    {
        amount_->setText(QString::fromStdString(row.amountText));
        // DejaVu Sans draws its digits at one width already, so amounts line up without a tabular font.
        amount_->setFont(vexoSystemFont(11, row.hasCap ? QFont::Medium : QFont::Normal));
        setTextColor(amount_, row.hasCap ? VexoGlassTokens::textPrimary() : VexoGlassTokens::textSecondary());
        bar_->setVisible(row.hasCap);
        bar_->setRatio(row.ratio);
        bar_->setTint(toneColor(row.tint));
    }

private:
    QLabel* label_;
    QLabel* amount_;
    VexoCompactProgressBar* bar_;
};

// One warning from the account service, in its tone, wrapped to as many lines as it needs.
class VexoAppBudgetSummaryBlock::WarningRow : public QWidget {
public:
    // A critical warning uses the danger tone and the octagon symbol, and any other warning uses
    // the warning tone and the triangle. The id is kept so sync() can tell whether the list has
    // changed.
    WarningRow(const VexoBudgetWarning& warning, QWidget* parent) : QWidget(parent), id_(warning.id())
    {
        setObjectName("warningRow");
        critical_ = warning.isCritical();
        tone_ = critical_ ? VexoGlassTokens::danger() : VexoGlassTokens::warning();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(6);
        // The symbol sits in its own column, 1 point down and aligned to the top. This keeps it
        // beside the first line when the message wraps over several lines.
        auto* symbolHolder = new QWidget(this);
        auto* symbolColumn = new QVBoxLayout(symbolHolder);
        symbolColumn->setContentsMargins(0, 1, 0, 0);
        symbolColumn->setSpacing(0);
        auto* symbol = symbolLabel(critical_ ? "exclamationmark.octagon.fill" : "exclamationmark.triangle.fill", 11,
                                   tone_, symbolHolder);
        symbol->setObjectName("symbol");
        symbolColumn->addWidget(symbol);
        row->addWidget(symbolHolder, 0, Qt::AlignTop);
        auto* message = plainLabel(vexoSystemFont(11), VexoGlassTokens::textPrimary(), this);
        message->setObjectName("message");
        message->setWordWrap(true);
        message->setText(QString::fromStdString(warning.message));
        message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addWidget(message, 1, Qt::AlignTop);
    }

    const std::string& id() const { return id_; }
    bool isCritical() const { return critical_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        painter.fillPath(vexoContinuousRoundedRect(bounds, 8), vexoColorWithOpacity(tone_, 0.14));
        // The tone at 0.14 fills the rounded rectangle, and a 1-point border at 0.32 is drawn
        // inside its edge. Both use corner radius 8.
        painter.strokePath(vexoInsideBorderPath(bounds, 8, 1), QPen(vexoColorWithOpacity(tone_, 0.32), 1));
    }

private:
    std::string id_;
    bool critical_ = false;
    QColor tone_;
};

VexoAppBudgetSummaryBlock::VexoAppBudgetSummaryBlock(std::string appName, std::optional<VexoAppBudgetStatus> budget,
                                                     std::vector<VexoBudgetWarning> warnings, VexoLanguage language,
                                                     QWidget* parent)
    : QWidget(parent), appName_(std::move(appName)), budget_(std::move(budget)), warnings_(std::move(warnings)),
      language_(language)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* symbol = symbolLabel("gauge.with.dots.needle.33percent", 11, VexoGlassTokens::textSecondary(), this);
    symbol->setObjectName("symbol");
    header->addWidget(symbol, 0, Qt::AlignVCenter);
    title_ = plainLabel(vexoSystemFont(11.5, QFont::DemiBold), VexoGlassTokens::textPrimary(), this);
    title_->setObjectName("title");
    header->addWidget(title_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    // The font is set before sync() gives the badge its text, so the first sizeHint() is measured
    // with it.
    badge_ = new Badge(this);
    badge_->setFont(vexoSystemFont(10, QFont::DemiBold));
    header->addWidget(badge_, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    today_ = new SpendRowView(text("Today", "Bugün", language_), "todayRow", this);
    month_ = new SpendRowView(text("This Month", "Bu Ay", language_), "monthRow", this);
    stack->addWidget(today_);
    stack->addWidget(month_);
    noCap_ = plainLabel(vexoSystemFont(11), VexoGlassTokens::textMuted(), this);
    noCap_->setObjectName("noCapText");
    noCap_->setWordWrap(true);
    stack->addWidget(noCap_);

    warningList_ = new QWidget(this);
    warningList_->setObjectName("warnings");
    warningLayout_ = new QVBoxLayout(warningList_);
    warningLayout_->setContentsMargins(0, 0, 0, 0);
    warningLayout_->setSpacing(5);
    stack->addWidget(warningList_);
    sync();
}

void VexoAppBudgetSummaryBlock::setContent(std::string appName, std::optional<VexoAppBudgetStatus> budget,
                                           std::vector<VexoBudgetWarning> warnings)
{
    appName_ = std::move(appName);
    budget_ = std::move(budget);
    warnings_ = std::move(warnings);
    sync();
}

QColor VexoAppBudgetSummaryBlock::toneColor(Tone tone)
{
    switch (tone) {
    case Tone::danger:
        return VexoGlassTokens::danger();
    case Tone::warning:
        return VexoGlassTokens::warning();
    // Success leaves the switch and shares the final return. So any value outside the three cases
    // also yields the success colour.
    case Tone::success:
        break;
    }
    return VexoGlassTokens::success();
}

VexoAppBudgetSummaryBlock::SpendRow VexoAppBudgetSummaryBlock::spendRow(double spent, std::optional<double> limit,
                                                                         std::optional<double> ratio,
                                                                         VexoLanguage language)
{
    SpendRow row;
    // A limit of zero or below counts as no cap. This also keeps spent / *limit from dividing by
    // zero.
    row.hasCap = limit && *limit > 0;
    // A ratio supplied by the service wins. Otherwise the ratio is spent over limit when capped,
    // and 0 when not. Example: spent 3.5, limit 10, no ratio gives a ratio of 0.35 and a percent
    // of 35.
    row.ratio = ratio ? *ratio : (row.hasCap ? spent / *limit : 0);
    const std::string unit = unitWord(language).toStdString();
    if (row.hasCap) {
        row.percent = percentOf(row.ratio);
        row.amountText = VexoCreditsUIFormatter::formatCredits(spent, language) + " / "
            + VexoCreditsUIFormatter::formatCredits(*limit, language) + " " + unit + " ("
            + std::to_string(row.percent) + "%)";
    } else {
        row.amountText = VexoCreditsUIFormatter::formatCredits(spent, language) + " " + unit + " \u00B7 "
            + text("No cap", "Limitsiz", language).toStdString();
    }
    // A ratio of 1 or more gives danger, 0.8 up to 1 gives warning, and anything lower gives
    // success; for example, 0.85 is warning. NaN fails both tests and gets success, even though
    // percentOf shows it as 999. Without a cap, only a service ratio can raise the tint.
    row.tint = row.ratio >= 1 ? Tone::danger : row.ratio >= 0.8 ? Tone::warning : Tone::success;
    return row;
}

void VexoAppBudgetSummaryBlock::sync()
{
    title_->setText(text(appName_ + " Spending", appName_ + " Harcaması", language_));
    // Exceeded is checked first, so it wins when both flags are set. With neither flag, the badge
    // keeps its last text but is hidden by the next line.
    if (budget_ && budget_->exceeded) {
        badge_->set(text("Cap Reached", "Limit Doldu", language_), VexoGlassTokens::danger());
    } else if (budget_ && budget_->nearLimit) {
        badge_->set(text("Near Cap", "Limite Yakın", language_), VexoGlassTokens::warning());
    }
    badge_->setVisible(budget_ && (budget_->exceeded || budget_->nearLimit));

    // Exactly one of the two spend rows or the no-cap sentence shows, depending on whether a
    // budget was given.
    today_->setVisible(budget_.has_value());
    month_->setVisible(budget_.has_value());
    noCap_->setVisible(!budget_);
    if (budget_) {
        today_->display(spendRow(budget_->spentTodayCredits, budget_->dailyLimitCredits, budget_->dailyRatio, language_));
        month_->display(
            spendRow(budget_->spentMonthCredits, budget_->monthlyLimitCredits, budget_->monthlyRatio, language_));
    } else {
        noCap_->setText(text("No spending cap configured for " + appName_ + " yet.",
                             appName_ + " için henüz harcama limiti tanımlanmadı.", language_));
    }

    // Rows hold no input, so a changed list is simply laid anew; an unchanged one stays as it is.
    const auto rows = warningList_->findChildren<WarningRow*>(QString(), Qt::FindDirectChildrenOnly);
    // The list counts as the same only with the same count and the same id at each position. A
    // reordered list is therefore rebuilt too.
    bool same = static_cast<std::size_t>(rows.size()) == warnings_.size();
    for (std::size_t i = 0; same && i < warnings_.size(); ++i) {
        same = rows[static_cast<qsizetype>(i)]->id() == warnings_[i].id();
    }
    if (!same) {
        for (auto* row : rows) {
            // Each old row is taken out of the layout and deleted at once. The new rows are then
            // added in the warnings' order.
            warningLayout_->removeWidget(row);
            delete row;
        }
        for (const auto& warning : warnings_) {
            warningLayout_->addWidget(new WarningRow(warning, warningList_));
        }
    }
    // An empty list is hidden, so the stack's 8-point spacing is not spent on it.
    warningList_->setVisible(!warnings_.empty());
}
