/*
 * Builds the screenshots card of the feedback composer and the thumbnails in its horizontal strip.
 * setState is the only way attachments get in: it rebuilds one Thumbnail per attachment when the
 * list of ids changes, and otherwise only updates the hint. Each Thumbnail decodes its bytes
 * through decodeThumbnail and keeps the attachment id as a widget property. Its remove button is
 * wired to removeRequested with that id, and the card never changes the list itself. removeButton
 * and showsPicture find a thumbnail by that property.
 */
#include "VexoKitUI/Design/VexoFeedbackScreenshotsCard.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFeedbackSheetParts.h"
#include "VexoKitUI/Design/VexoSymbolButton.h"

namespace {

using namespace VexoFeedbackSheetParts;

// Size of the picture frame in logical pixels; decodeThumbnail multiplies it by the device pixel
// ratio to choose the decoded size.
constexpr QSize kFrame(112, 68);
// The 112-pixel frame plus the 6-pixel layout margin on each side.
constexpr int kThumbnailWidth = 124;

// The picture clipped to the rounded frame.
class ThumbnailPicture : public QWidget {
public:
    explicit ThumbnailPicture(QImage image) : image_(std::move(image)) { setFixedSize(kFrame); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setClipPath(vexoContinuousRoundedRect(QRectF(rect()), 8));
        // Divides by the image's own device pixel ratio, so a 224 by 136 decode made at ratio 2
        // counts as 112 by 68 logical pixels.
        const QSizeF logical = QSizeF(image_.size()) / image_.devicePixelRatio();
        // Filled and centred: the longer side runs past the frame and is cut.
        const double scale = std::max(width() / logical.width(), height() / logical.height());
        const QSizeF shown = logical * scale;
        // Centring example: a logical 121 by 68 image gets scale max(112/121, 68/68) = 1. It is
        // drawn at x = (112 - 121) / 2 = -4.5, and the clip cuts 4.5 pixels off each side.
        const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

class Thumbnail : public QWidget {
public:
    Thumbnail(const VexoFeedbackScreenshot& screenshot, double devicePixelRatio)
    {
        setFixedWidth(kThumbnailWidth);
        // Read back by removeButton and showsPicture to find the thumbnail for an id.
        setProperty("screenshotId", QString::fromStdString(screenshot.id));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(6, 6, 6, 6);
        column->setSpacing(4);
        const QImage image = VexoFeedbackScreenshotsCard::decodeThumbnail(screenshot.data, devicePixelRatio);
        // When the bytes do not decode or are refused, no picture widget is added and picture_
        // stays null. Only the size and the remove button show then.
        if (!image.isNull()) {
            picture_ = new ThumbnailPicture(image);
            column->addWidget(picture_);
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(plainLabel(QString::fromStdString(screenshot.formattedSize()),
                                  vexoMonospacedFont(VexoTextStyle::caption2), VexoGlassTokens::textMuted()),
                       0, Qt::AlignVCenter);
        row->addStretch(1);
        // The danger-coloured cross that removes one attachment, as tall as a caption line.
        const int side = static_cast<int>(std::ceil(QFontMetricsF(vexoSystemFont(VexoTextStyle::caption)).height()));
        auto* remove = new VexoSymbolButton("xmark.circle.fill", side, VexoGlassTokens::danger());
        remove->setFocusPolicy(Qt::TabFocus);
        remove->setFixedSide(side);
        remove->setPressedOpacity(0.6);
        remove_ = remove;
        row->addWidget(remove_, 0, Qt::AlignVCenter);
        column->addLayout(row);
    }

    QAbstractButton* removeButton() const { return remove_; }
    bool showsPicture() const { return picture_ != nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), 10), VexoGlassTokens::surface1());
    }

private:
    // Null when the attachment's bytes gave no image; showsPicture reports exactly that.
    QWidget* picture_ = nullptr;
    QAbstractButton* remove_ = nullptr;
};

// The content widget has to exist before VexoGlassCard is constructed, so it is made here and
// taken back with content() in the card's constructor.
QWidget* makeContent() { return new QWidget; }

} // namespace

QImage VexoFeedbackScreenshotsCard::decodeThumbnail(const std::string& data, double devicePixelRatio)
{
    // fromRawData wraps the string's bytes without copying them; the string outlives the local
    // buffer and reader that use them.
    QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader reports the size without decoding the pixels. An invalid or empty size skips the
    // checks below and leaves the outcome to read().
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        // A full decode of such a picture would be refused by the limit; a scaled one must not get round it.
        const qint64 limitBytes = static_cast<qint64>(QImageReader::allocationLimit()) * 1024 * 1024;
        // allocationLimit is in megabytes and 0 turns the check off, hence limitBytes > 0. With a
        // limit of 128 the bound is 134,217,728 bytes; an 8000 by 6000 picture at 4 bytes per
        // pixel needs 192,000,000 and gets a null image.
        if (limitBytes > 0 && static_cast<qint64>(full.width()) * full.height() * 4 > limitBytes) {
            return {};
        }
        const QSizeF frame = QSizeF(kFrame) * devicePixelRatio;
        // The larger of the two ratios makes the image cover the frame. At ratio 2 the frame is
        // 224 by 136, and a 1920 by 1080 image gives max(0.1167, 0.1259), so it is decoded at
        // about 242 by 136.
        const double scale = std::max(frame.width() / full.width(), frame.height() / full.height());
        // Images that would need enlarging are decoded at full size and enlarged only when
        // painted.
        if (scale < 1) {
            reader.setScaledSize(QSize(std::max(1, static_cast<int>(std::ceil(full.width() * scale))),
                                       std::max(1, static_cast<int>(std::ceil(full.height() * scale)))));
        }
    }
    QImage image = reader.read();
    if (!image.isNull()) {
        // Tags the decode with the ratio, so ThumbnailPicture measures it in logical pixels.
        image.setDevicePixelRatio(devicePixelRatio);
    }
    return image;
}

VexoFeedbackScreenshotsCard::VexoFeedbackScreenshotsCard(VexoLanguage language, QWidget* parent)
    : VexoGlassCard(14, 14, makeContent(), parent)
{
    content_ = content();
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(symbolAndText("photo.on.rectangle.angled",
                                    text("Screenshots (optional, up to 5)", "Ekran Görüntüleri (opsiyonel, en fazla 5)",
                                         language),
                                    vexoSystemFont(VexoTextStyle::caption, QFont::DemiBold), Qt::white),
                      0, Qt::AlignVCenter);
    header->addStretch(1);
    paste_ = new VexoStyledButton(text("Paste Clipboard", "Panodan Yapıştır", language), VexoGlassButtonStyle{false});
    paste_->setSymbolName("doc.on.clipboard");
    paste_->setLabelFont(vexoSystemFont(VexoTextStyle::caption));
    choose_ = new VexoStyledButton(text("Choose Image…", "Görsel Seç…", language), VexoGlassButtonStyle{false});
    choose_->setSymbolName("plus.circle");
    choose_->setLabelFont(vexoSystemFont(VexoTextStyle::caption));
    header->addWidget(paste_, 0, Qt::AlignVCenter);
    header->addWidget(choose_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    hint_ = plainLabel({}, vexoSystemFont(VexoTextStyle::caption2), VexoGlassTokens::textSecondary(), true);
    hint_->setObjectName("screenshotHint");
    hint_->hide();
    column->addWidget(hint_);

    strip_ = new QScrollArea;
    strip_->setObjectName("screenshotStrip");
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setWidgetResizable(true);
    strip_->viewport()->setAutoFillBackground(false);
    strip_->setAutoFillBackground(false);
    stripContent_ = new QWidget;
    stripContent_->setAutoFillBackground(false);
    stripRow_ = new QHBoxLayout(stripContent_);
    stripRow_->setContentsMargins(0, 0, 0, 0);
    stripRow_->setSpacing(10);
    stripRow_->addStretch(1);
    strip_->setWidget(stripContent_);
    stripContent_->setAutoFillBackground(false);
    strip_->hide();
    column->addWidget(strip_);

    connect(paste_, &QAbstractButton::clicked, this, &VexoFeedbackScreenshotsCard::pasteRequested);
    connect(choose_, &QAbstractButton::clicked, this, &VexoFeedbackScreenshotsCard::chooseRequested);
}

void VexoFeedbackScreenshotsCard::setState(const std::optional<std::string>& statusHint,
                                           const std::vector<VexoFeedbackScreenshot>& screenshots)
{
    // The hint is updated on every call, even when the attachments have not changed.
    hint_->setText(statusHint ? QString::fromStdString(*statusHint) : QString());
    hint_->setVisible(statusHint.has_value());

    std::vector<std::string> ids;
    ids.reserve(screenshots.size());
    for (const auto& screenshot : screenshots) {
        ids.push_back(screenshot.id);
    }
    // Only ids are compared, so the strip is rebuilt and the images decoded again only when
    // attachments are added, removed or reordered.
    if (ids == shownIds_) {
        return;
    }
    shownIds_ = ids;
    // Removes every item but the last, which is the stretch that keeps the thumbnails packed at
    // the leading edge.
    while (stripRow_->count() > 1) {
        QLayoutItem* item = stripRow_->takeAt(0);
        // The press of its own remove button may be what brought us here: the thumbnail goes once that returns.
        if (QWidget* widget = item->widget()) {
            // Hidden now so it leaves the screen at once, while deletion waits for the event loop.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    int index = 0;
    for (const auto& screenshot : screenshots) {
        auto* thumbnail = new Thumbnail(screenshot, devicePixelRatioF());
        const std::string id = screenshot.id;
        // The lambda captures its own copy of the id, so it does not depend on the screenshots
        // vector after this call.
        connect(thumbnail->removeButton(), &QAbstractButton::clicked, this, [this, id] { emit removeRequested(id); });
        // Inserting at a growing index keeps list order and leaves the stretch last.
        stripRow_->insertWidget(index++, thumbnail, 0, Qt::AlignVCenter);
    }
    strip_->setVisible(!screenshots.empty());
    if (!screenshots.empty()) {
        stripContent_->adjustSize();
        // The scroll bars are off, so the strip is fixed to the row's height to show the
        // thumbnails whole.
        strip_->setFixedHeight(stripContent_->sizeHint().height());
    }
}

std::vector<QWidget*> VexoFeedbackScreenshotsCard::thumbnails() const
{
    std::vector<QWidget*> found;
    for (int i = 0; i < stripRow_->count(); ++i) {
        // The trailing stretch has no widget and is skipped, so the result holds only thumbnails.
        if (QWidget* widget = stripRow_->itemAt(i)->widget()) {
            found.push_back(widget);
        }
    }
    return found;
}

QAbstractButton* VexoFeedbackScreenshotsCard::removeButton(const std::string& id) const
{
    for (QWidget* widget : thumbnails()) {
        if (widget->property("screenshotId").toString().toStdString() == id) {
            // The cast holds because setState inserts only Thumbnail widgets into the row.
            return static_cast<Thumbnail*>(widget)->removeButton();
        }
    }
    return nullptr;
}

bool VexoFeedbackScreenshotsCard::showsPicture(const std::string& id) const
{
    for (QWidget* widget : thumbnails()) {
        if (widget->property("screenshotId").toString().toStdString() == id) {
            return static_cast<Thumbnail*>(widget)->showsPicture();
        }
    }
    // Also false when no thumbnail has this id.
    return false;
}
