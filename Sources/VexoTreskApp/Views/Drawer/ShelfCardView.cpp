/*
 * Draws one shelf item as a fixed-size rounded card: an icon, the file's name over its parent
 * folder's name, and a remove button. The path is stored as given, and both labels are derived
 * from it once, in the constructor. The card never removes itself: the button only emits
 * removeRequested with the stored path, and the receiver decides what happens. The icon may be
 * replaced later through setIcon, and paintEvent draws the card's fill and border around the child
 * widgets.
 */
#include "VexoTreskApp/Views/Drawer/ShelfCardView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Views/Inspector/InspectorPlainButton.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

namespace vexo::app {

namespace {

// The same radius and width serve the fill and the border path, so the two outlines match.
constexpr double kCornerRadius = 8;
constexpr double kBorderWidth = 0.7;

} // namespace

ShelfCardView::ShelfCardView(const QString& path, const QIcon& icon, QWidget* parent)
    : QWidget(parent)
    , path_(path)
{
    setObjectName(QStringLiteral("shelfCard"));
    // The card keeps its size hint in the row instead of stretching to the row's width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(9, 6, 9, 6);
    row->setSpacing(6);

    icon_ = new QLabel(this);
    icon_->setFixedSize(kIconSide, kIconSide);
    // setIcon writes into icon_, so the label must exist before it is called.
    setIcon(icon);
    row->addWidget(icon_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    const std::string standard = path.toStdString();
    name_ = new SheetElidedLabel(vexoSystemFont(11.5, QFont::Medium), Qt::white, Qt::ElideRight, this);
    // For "/data/Docs/report.pdf" the name reads "report.pdf", and the line below reads "Docs",
    // the last component of the path with its last part removed.
    name_->setText(QString::fromStdString(vexo::pathtext::lastPathComponent(standard)));
    name_->setFitsText(true);
    name_->setMaximumWidth(kMaxTextWidth);
    folder_ = new SheetElidedLabel(vexoMonospacedFont(9.5), VexoGlassTokens::textMuted(), Qt::ElideRight, this);
    folder_->setText(QString::fromStdString(
        vexo::pathtext::lastPathComponent(vexo::pathtext::deletingLastPathComponent(standard))));
    folder_->setFitsText(true);
    folder_->setMaximumWidth(kMaxTextWidth);
    texts->addWidget(name_);
    texts->addWidget(folder_);
    row->addLayout(texts);

    remove_ = new InspectorPlainButton(QStringLiteral("xmark.circle.fill"), 11, QString(), vexoSystemFont(11),
                                       VexoGlassTokens::textMuted(), this);
    remove_->setObjectName(QStringLiteral("shelfCardRemove"));
    // The handler emits the stored path, not a label text, so the receiver gets the full path even
    // when the name is cut.
    connect(remove_, &QAbstractButton::clicked, this, [this] { emit removeRequested(path_); });
    row->addWidget(remove_, 0, Qt::AlignVCenter);
}

void ShelfCardView::setIcon(const QIcon& icon)
{
    // The pixmap is asked for at the widget's device pixel ratio, e.g. 36 by 36 pixels for the
    // 18-point side at ratio 2, so the icon stays sharp.
    icon_->setPixmap(icon.pixmap(QSize(kIconSide, kIconSide), devicePixelRatioF()));
}

void ShelfCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The fill comes first and the border is drawn over it, with no brush so the stroke does not
    // repaint the inside.
    painter.fillPath(vexoContinuousRoundedRect(bounds, kCornerRadius), VexoGlassTokens::surface2());
    painter.setPen(QPen(VexoGlassTokens::borderSubtle(), kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(vexoInsideBorderPath(bounds, kCornerRadius, kBorderWidth));
}

} // namespace vexo::app
