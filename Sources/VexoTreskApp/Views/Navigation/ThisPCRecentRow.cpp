/*
 * Paints one recent folder as a single line on a faint white rounded ground. A folder symbol sits
 * at the leading end and a chevron at the trailing end; between them come the folder's name and
 * then its shortened path. The name is derived once, at construction, from the last component of
 * the full path; the shown path comes from the caller. Painting moves an x cursor rightward: the
 * name gets its natural width first and the path gets whatever remains before the chevron.
 */
#include "VexoTreskApp/Views/Navigation/ThisPCRecentRow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/LeadingEdge.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

namespace {

QFont nameFont() { return vexoSystemFont(12, QFont::Medium); }
QFont pathFont() { return vexoMonospacedFont(11); }
constexpr double kFolderSymbol = 13;
constexpr double kChevron = 10;

} // namespace

// name_ reads path_ after path_ has been moved in. That only works while path_ is declared before
// name_ in the class, because members are initialised in declaration order, not in this list's
// order.
ThisPCRecentRow::ThisPCRecentRow(std::string path, QString shownPath, QWidget* parent)
    : QAbstractButton(parent)
    , path_(std::move(path))
    , name_(QString::fromStdString(vexo::pathtext::lastPathComponent(path_)))
    , shownPath_(std::move(shownPath))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(name_);
}

QSize ThisPCRecentRow::sizeHint() const
{
    // The height is the taller of the two fonts' lines plus 7 points above and below. For example,
    // lines of 15 and 14 give qCeil(15) + 14 = 29.
    return {400, qCeil(std::max(QFontMetricsF(nameFont()).height(), QFontMetricsF(pathFont()).height())) + 14};
}

void ThisPCRecentRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), 7, 7);
    // 255 * 0.04 rounds to 10, a barely visible white wash under the whole row.
    painter.fillPath(ground, QColor(255, 255, 255, qRound(255 * 0.04)));

    const double dpr = devicePixelRatioF();
    const Qt::LayoutDirection direction = layoutDirection();
    painter.setLayoutDirection(direction);
    const auto place = [&](const QRectF& laidOut) { return LeadingEdge::placed(QRectF(rect()), laidOut, direction); };
    double x = 10;
    painter.drawImage(place(QRectF(x, (height() - kFolderSymbol) / 2.0, kFolderSymbol, kFolderSymbol)).topLeft(),
                      VexoSymbols::image(QStringLiteral("folder.fill"), kFolderSymbol, TreskVisualStyle::accent(), dpr));
    x += kFolderSymbol + 10;
    // The chevron sits 10 points from the right edge. Both text runs stop 10 points short of
    // chevronLeft.
    const double chevronLeft = width() - 10 - kChevron;
    painter.drawImage(place(QRectF(chevronLeft, (height() - kChevron) / 2.0, kChevron, kChevron)).topLeft(),
                      VexoSymbols::image(LeadingEdge::forwardChevron(direction), kChevron, VexoGlassTokens::textMuted(),
                                         dpr));

    const QFontMetricsF nameMetrics(nameFont());
    // The name takes its full advance unless that would run into the chevron's gap. At width 400:
    // chevronLeft is 380 and x is 33, so the name may take up to 337 and the path gets what the
    // name leaves.
    const double nameWidth = std::min(nameMetrics.horizontalAdvance(name_), std::max(0.0, chevronLeft - 10 - x));
    painter.setFont(nameFont());
    painter.setPen(Qt::white);
    // The rectangle and the elision both get one point more than nameWidth. This gives slack so a
    // name whose advance was not clamped is drawn without an ellipsis.
    painter.drawText(place(QRectF(x, 0, nameWidth + 1, height())), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(name_, Qt::ElideRight, nameWidth + 1));
    x += nameWidth + 10;
    // After a 10-point gap the path gets the rest. The value is clamped at zero, so a name that
    // fills the row leaves the path empty rather than a negative width.
    const double room = std::max(0.0, chevronLeft - 10 - x);
    const QFontMetricsF pathMetrics(pathFont());
    painter.setFont(pathFont());
    painter.setPen(VexoGlassTokens::textMuted());
    painter.drawText(place(QRectF(x, 0, room, height())), Qt::AlignLeft | Qt::AlignVCenter,
                     LocaleFormat::isolated(pathMetrics.elidedText(shownPath_, Qt::ElideMiddle, room)));
}

} // namespace vexo::app
