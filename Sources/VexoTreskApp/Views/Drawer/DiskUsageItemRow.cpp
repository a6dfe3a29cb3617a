/*
 * Builds one row of the disk usage panel and fills it from a breakdown item. The constructor lays
 * the widgets out once and takes the row's colour from its position, so that colour stays the same
 * for the row's whole life. setItem then rewrites the texts, share bar and tooltips for each new
 * item. It rebuilds the symbol and the name's weight only when the item switches between folder
 * and file. Both buttons emit the url that the last setItem stored, so a click before any setItem
 * sends an empty string.
 */
#include "VexoTreskApp/Views/Drawer/DiskUsageItemRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <fmt/format.h>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Drawer/DiskSpaceAnalyzerDrawerView.h"
#include "VexoTreskApp/Views/Drawer/DiskUsageShareBar.h"
#include "VexoTreskApp/Views/Inspector/InspectorPlainButton.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

namespace vexo::app {

namespace {

QPixmap dotPixmap(const QColor& color, double ratio)
{
    // The pixmap is sized in device pixels: 7×7 logical points at a ratio of 2 gives 14×14 pixels.
    // After setDevicePixelRatio, the ellipse is drawn in the same 7-point logical coordinates and
    // covers the whole pixmap.
    QPixmap pixmap(QSize(7, 7) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // The pixmap is cleared to transparent first, so the corners outside the circle show the row's
    // background.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 7, 7));
    return pixmap;
}

// Builds a right-aligned plain-text label of fixed width, so percentages and sizes line up in
// columns from row to row. The colour goes in through the palette's WindowText role.
QLabel* fixedLabel(const QFont& font, const QColor& color, int width, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

DiskUsageItemRow::DiskUsageItemRow(std::size_t position, QWidget* parent)
    : QWidget(parent)
    , position_(position)
{
    setObjectName(QStringLiteral("diskUsageRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(9, 4, 9, 4);
    row->setSpacing(8);
    // This colour depends only on the position. setItem looks it up again for the share bar, so
    // the dot and the bar always match.
    const QColor color = DiskSpaceAnalyzerDrawerView::segmentColor(position);

    dot_ = new QLabel(this);
    dot_->setFixedSize(7, 7);
    // The dot is drawn once, at the device ratio the widget has at construction.
    dot_->setPixmap(dotPixmap(color, devicePixelRatioF()));
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    symbol_ = new QLabel(this);
    symbol_->setFixedWidth(14);
    symbol_->setAlignment(Qt::AlignCenter);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    name_ = new SheetElidedLabel(vexoSystemFont(11.5), QColor(255, 255, 255), Qt::ElideRight, this);
    name_->setFitsText(true);
    name_->setMaximumWidth(kNameMaximumWidth);
    row->addWidget(name_, 0, Qt::AlignVCenter);
    share_ = new DiskUsageShareBar(this);
    // The share bar is the only child with stretch 1. It takes all the spare width while the other
    // children keep their fixed or hinted widths.
    row->addWidget(share_, 1, Qt::AlignVCenter);
    percent_ = fixedLabel(vexoMonospacedFont(10.5), VexoGlassTokens::textSecondary(), 44, this);
    row->addWidget(percent_, 0, Qt::AlignVCenter);
    size_ = fixedLabel(vexoMonospacedFont(11, QFont::DemiBold), TreskVisualStyle::cyanGlow(), 76, this);
    row->addWidget(size_, 0, Qt::AlignVCenter);
    open_ = new InspectorPlainButton(QStringLiteral("arrow.right.circle"), 11.5, QString(), vexoSystemFont(11.5),
                                     TreskVisualStyle::accent(), this);
    open_->setObjectName(QStringLiteral("diskUsageOpenButton"));
    row->addWidget(open_, 0, Qt::AlignVCenter);
    trash_ = new InspectorPlainButton(QStringLiteral("trash"), 10.5, QString(), vexoSystemFont(10.5),
                                      vexoColorWithOpacity(TreskVisualStyle::danger(), 0.85), this);
    trash_->setObjectName(QStringLiteral("diskUsageTrashButton"));
    row->addWidget(trash_, 0, Qt::AlignVCenter);

    // The lambdas read url_ when the click happens, not when the connection is made, so they
    // always send the item from the latest setItem.
    connect(open_, &QAbstractButton::clicked, this, [this] { emit openRequested(url_); });
    connect(trash_, &QAbstractButton::clicked, this, [this] { emit trashRequested(url_); });
}

void DiskUsageItemRow::setItem(const DiskUsageBreakdownItem& item, VexoLanguage language)
{
    url_ = item.url;
    const QColor color = DiskSpaceAnalyzerDrawerView::segmentColor(position_);
    const bool folder = item.isDirectory;
    // The null-pixmap test covers the first call. Because shownAsFolder_ starts false, a first
    // file item would otherwise never get its symbol. After that, the image and font are rebuilt
    // only when the folder/file kind flips.
    if (symbol_->pixmap().isNull() || folder != shownAsFolder_) {
        symbol_->setPixmap(QPixmap::fromImage(VexoSymbols::image(
            folder ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"), 11,
            folder ? TreskVisualStyle::accent() : VexoGlassTokens::textSecondary(), devicePixelRatioF())));
        name_->setTextFont(vexoSystemFont(11.5, folder ? QFont::DemiBold : QFont::Normal));
        shownAsFolder_ = folder;
    }
    name_->setText(QString::fromStdString(item.name));
    share_->setShare(item.shareFraction, color);
    // "{:4.1f}" gives one decimal in a field at least four wide. A share of 0.052 becomes " 5.2%"
    // and 0.5 becomes "50.0%".
    percent_->setText(QString::fromStdString(fmt::format("{:4.1f}%", item.shareFraction * 100)));
    size_->setText(QString::fromStdString(VexoByteFormatter::format(item.bytes)));
    // Only folders can be opened and analysed, so the button is hidden for files.
    open_->setVisible(folder);
    // Both tooltips are set on every call, so a change of language shows up with the next item.
    open_->setToolTip(
        QString::fromStdString(vexoText("Open & analyze subfolder", "Alt klasöre gir ve analiz et", language)));
    trash_->setToolTip(QString::fromStdString(vexoText("Move to Trash", "Çöp Kutusu'na Taşı", language)));
}

void DiskUsageItemRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the rounded background is painted here; the child widgets draw on top of it.
    painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), 6), VexoGlassTokens::surface1());
}

} // namespace vexo::app
