/*
 * Wraps a status pill in a button. The pill child draws everything and lets clicks through to the
 * button, which paints nothing itself. setReport() updates the pill's text, colour and symbol
 * together with the button's text and accessible name, then asks for a new layout. The size hint
 * is the pill's own, and the minimum leaves room for the symbol and "ma…". On resize the pill is
 * centred vertically and clipped to the button's width.
 */
#include "VexoTreskApp/Views/Pane/Address/PaneGitPillButton.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Helpers/TreskStatusPill.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

PaneGitPillButton::PaneGitPillButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("gitPill"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Gives way down to its least width when the address row is short of room.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    pill_ = new TreskStatusPill(QString(), TreskVisualStyle::success(), QStringLiteral("arrow.triangle.branch"), this);
    // Clicks pass through the pill to the button underneath, which emits clicked.
    pill_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString PaneGitPillButton::pillText(const std::string& branchName, std::int64_t dirtyCount)
{
    const QString branch = QString::fromStdString(branchName);
    // A count of zero or below gives the bare branch; "main" with 3 gives "main •3".
    return dirtyCount < 1 ? branch : branch + QStringLiteral(" •") + QString::number(dirtyCount);
}

void PaneGitPillButton::setReport(const std::string& branchName, std::int64_t dirtyCount)
{
    const QString text = pillText(branchName, dirtyCount);
    pill_->setState(text, dirtyCount < 1 ? TreskVisualStyle::success() : TreskVisualStyle::warning(),
                    QStringLiteral("arrow.triangle.branch"));
    setText(text);
    setAccessibleName(text);
    // sizeHint() returns the pill's hint, which has just changed with the new text, so the layout
    // must re-read it.
    updateGeometry();
    pill_->resize(pill_->sizeHint());
}

QSize PaneGitPillButton::sizeHint() const { return pill_->sizeHint(); }

QSize PaneGitPillButton::minimumSizeHint() const
{
    // The symbol and a few characters: the branch gives way before the crumbs lose the current folder.
    const QSize full = pill_->sizeHint();
    const int textWidth = QFontMetrics(vexoMonospacedFont(TreskStatusPill::kTextSize, QFont::DemiBold))
                              .horizontalAdvance(QStringLiteral("ma…"));
    const int least = static_cast<int>(std::ceil(2 * TreskStatusPill::kHorizontalPadding + TreskStatusPill::kSymbolSize
                                                 + TreskStatusPill::kSpacing))
                      + textWidth;
    // Never wider than the full pill, so a short branch name keeps its natural width.
    return {std::min(full.width(), least), full.height()};
}

void PaneGitPillButton::paintEvent(QPaintEvent*) {}

void PaneGitPillButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const QSize size = pill_->sizeHint();
    // Given less than the pill's width, the pill is narrowed to the button and cuts its own text.
    pill_->setGeometry(0, (height() - size.height()) / 2, std::min(size.width(), width()), size.height());
}

} // namespace vexo::app
