/*
 * Builds the PDF page viewer as a column: the page picture, then a row with the previous button, a
 * centred page counter and the next button. The buttons ask the controller to step by one page,
 * and every changed signal from the controller runs refresh, which rereads the page index, page
 * count and picture and updates the picture, the buttons' enabled state and the label. Opening is
 * tied to visibility: setURL only remembers the file while the view is off screen, and each
 * non-spontaneous show passes the screen's pixel ratio and then loads it.
 */
#include "VexoTreskApp/Views/Inspector/Media/InspectorPDFPreviewView.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include <fmt/format.h>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorMediaGlyphButton.h"
#include "VexoTreskApp/Views/Inspector/Media/PDFPreviewController.h"
#include "VexoTreskApp/Views/Inspector/Media/PdfPagePicture.h"

namespace vexo::app {

namespace {

// A 24 × 22 step button: a white symbol centred on a plate with corner radius 5.
InspectorMediaGlyphButton* pdfStepButton(const char* symbol, QWidget* parent)
{
    InspectorMediaGlyphButton::Look look;
    look.size = QSize(24, 22);
    look.symbolSide = vexoSymbolSide(10.5);
    look.color = Qt::white;
    look.plate = VexoGlassTokens::surface2();
    look.plateRadius = 5;
    return new InspectorMediaGlyphButton(QString::fromLatin1(symbol), look, parent);
}

} // namespace

InspectorPDFPreviewView::InspectorPDFPreviewView(QWidget* parent)
    : QWidget(parent)
    , controller_(new PDFPreviewController(this))
    , picture_(new PdfPagePicture(this))
    , previous_(pdfStepButton("chevron.left", this))
    , next_(pdfStepButton("chevron.right", this))
    , label_(new QLabel(this))
{
    setObjectName(QStringLiteral("inspectorPDFPreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(picture_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(previous_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Plain text, so the counter is never read as rich text.
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(vexoMonospacedFont(10.5, QFont::DemiBold));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, TreskVisualStyle::cyanGlow());
    label_->setPalette(palette);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(next_, 0, Qt::AlignVCenter);
    column->addLayout(row);

    connect(previous_, &QAbstractButton::clicked, this, [this] { controller_->step(-1); });
    connect(next_, &QAbstractButton::clicked, this, [this] { controller_->step(+1); });
    connect(controller_, &PDFPreviewController::changed, this, &InspectorPDFPreviewView::refresh);
    // Sets the empty state before any file: the label reads "0 / 0 pages" in English, both buttons
    // are disabled and the picture is hidden.
    refresh();
}

QString InspectorPDFPreviewView::pageText(std::int64_t pageIndex, std::int64_t totalPages, VexoLanguage language)
{
    // With pages the index is shown from 1 (index 2 of 12 gives "3 / 12 pages"); with none the
    // count reads 0 / 0.
    const std::int64_t shown = totalPages >= 1 ? pageIndex + 1 : 0;
    return QString::fromStdString(
        fmt::format("{} / {} {}", shown, totalPages, vexoText("pages", "sayfa", language)));
}

void InspectorPDFPreviewView::setURL(const QString& url)
{
    if (url == url_) {
        return;
    }
    url_ = url;
    // Off screen the URL is only kept; showEvent loads it.
    if (onScreen_) {
        controller_->load(url_);
    }
}

void InspectorPDFPreviewView::setLanguage(VexoLanguage language)
{
    if (language == language_) {
        return;
    }
    language_ = language;
    refresh();
}

void InspectorPDFPreviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from the taskbar is no new appearance.
    if (event->spontaneous()) {
        return;
    }
    // The ratio goes to the controller before the load, so the first page is drawn at this
    // screen's density. Loading again on every show costs nothing when the same file is already
    // open or opening, because the controller skips it.
    onScreen_ = true;
    controller_->setDevicePixelRatio(devicePixelRatioF());
    if (!url_.isEmpty()) {
        controller_->load(url_);
    }
}

void InspectorPDFPreviewView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimise keeps onScreen_ true, so a URL set meanwhile is opened at once.
    if (!event->spontaneous()) {
        onScreen_ = false;
    }
}

void InspectorPDFPreviewView::refresh()
{
    const std::int64_t index = controller_->currentPageIndex();
    const std::int64_t total = controller_->totalPages();
    picture_->setImage(controller_->renderedPage());
    // Hiding an empty picture also drops it and its spacing from the column.
    picture_->setVisible(!controller_->renderedPage().isNull());
    previous_->setEnabled(index >= 1);
    // Next is enabled only below the last index: with 12 pages, index 11 is not below 11; with 0
    // pages, 0 is not below 0.
    next_->setEnabled(index < std::max<std::int64_t>(total - 1, 0));
    label_->setText(pageText(index, total, language_));
}

} // namespace vexo::app
