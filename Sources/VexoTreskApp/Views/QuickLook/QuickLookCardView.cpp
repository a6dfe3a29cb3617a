/*
 * Shows the fallback preview card: a centred column of icon, name, kind, size and date labels,
 * built once and refilled by setContent for each item.
 */
#include "VexoTreskApp/Views/QuickLook/QuickLookCardView.h"

#include <QLocale>
#include <QVBoxLayout>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"

namespace vexo::app {

namespace {

QLabel* cardLabel(QWidget* parent, const QColor& color, double pointSize, bool bold)
{
    // Plain text format keeps a file name that contains markup from being rendered as rich text;
    // word wrap lets long names break over lines.
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

QuickLookCardView::QuickLookCardView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(6);
    icon_ = new QLabel(this);
    icon_->setAlignment(Qt::AlignHCenter);
    icon_->setFixedHeight(kIconSize);
    name_ = cardLabel(this, VexoGlassTokens::textPrimary(), 17, true);
    kind_ = cardLabel(this, VexoGlassTokens::textSecondary(), 12, false);
    size_ = cardLabel(this, VexoGlassTokens::textSecondary(), 12, false);
    date_ = cardLabel(this, VexoGlassTokens::textMuted(), 11, false);
    // The stretches above and below split the spare height evenly, which centres the column
    // vertically.
    layout->addStretch(1);
    layout->addWidget(icon_);
    layout->addSpacing(12);
    layout->addWidget(name_);
    layout->addWidget(kind_);
    layout->addWidget(size_);
    layout->addWidget(date_);
    layout->addStretch(1);
}

void QuickLookCardView::setContent(const QuickLookContent& content, VexoLanguage language)
{
    // The icon of the name's type: the cache never reads the file.
    const QIcon icon = TreskIconCache::shared().icon(content.path, content.extension, content.isDirectory, false, false);
    // Drawn at the screen's pixel ratio, so the 128-point icon stays sharp on high-density
    // displays.
    icon_->setPixmap(icon.pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
    name_->setText(content.name);
    kind_->setText(content.kindDescription);
    // An item count, which a folder gets, wins over a byte size. Exactly one item gets the
    // singular phrase; any other number, 0 included, gets the number followed by " items".
    if (content.itemCount) {
        const QString count = QString::number(*content.itemCount);
        size_->setText(*content.itemCount == 1
                           ? QString::fromStdString(vexoText("1 item", "1 öğe", language))
                           : count + QString::fromStdString(vexoText(" items", " öğe", language)));
    } else if (content.size) {
        size_->setText(QString::fromStdString(VexoByteFormatter::format(*content.size)));
    } else {
        // The card is reused between items, so without clearing, the previous item's size would
        // stay on screen.
        size_->clear();
    }
    // An invalid date, as for a path that stat could not read, leaves the line empty.
    date_->setText(content.modified.isValid() ? QLocale().toString(content.modified.toLocalTime(), QLocale::ShortFormat)
                                              : QString());
}

} // namespace vexo::app
