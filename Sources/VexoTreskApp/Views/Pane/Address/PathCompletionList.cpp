/*
 * Shows completion suggestions as a column of clickable rows inside a painted rounded box with a
 * drop shadow. The box is inset within the list widget so the shadow has room. setSuggestions()
 * rebuilds the rows only when the folder list changes. Each row carries its shortened path as text
 * and emits chosen() with the full path. rows() reads the rows back from the layout in order.
 */
#include "VexoTreskApp/Views/Pane/Address/PathCompletionList.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"
#include "VexoTreskApp/Views/Pane/Address/PanePathCommit.h"

namespace vexo::app {

namespace {

// One suggestion: the folder symbol and the shortened path on one line; the whole row takes the click.
class CompletionRow : public QAbstractButton {
public:
    CompletionRow(const QString& shownPath, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(shownPath);
        setAccessibleName(shownPath);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Width is a 10-pixel left inset, the symbol box, an 8-pixel gap, the text advance and 10 on
    // the right (20 counts both insets). Height adds 5 above and below the taller of the box and
    // the line.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const double box = PaneChipButton::symbolBox(kSymbolPoints);
        return {static_cast<int>(std::ceil(20 + box + 8 + metrics.horizontalAdvance(text()))),
                static_cast<int>(std::ceil(10 + std::max(box, metrics.height())))};
    }
    // The zero minimum width lets the row shrink; paintEvent then elides the path in the middle.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
    QFont font() const { return vexoMonospacedFont(11.5); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double box = PaneChipButton::symbolBox(kSymbolPoints);
        const double centreY = height() / 2.0;
        const QImage image
            = VexoSymbols::image(QStringLiteral("folder.fill"), box, TreskVisualStyle::accent(), devicePixelRatioF());
        if (!image.isNull()) {
            painter.drawImage(QPointF(10, std::round(centreY - box / 2)), image);
        }
        const double x = 10 + box + 8;
        const QFontMetricsF metrics(font());
        painter.setFont(font());
        painter.setPen(Qt::white);
        // The text runs from after the symbol to 10 pixels short of the right edge; with an
        // 11-pixel box, a 300-wide row starts its text at 29 and gives it 261 pixels.
        const QRectF textBox(x, centreY - metrics.height() / 2, width() - x - 10, metrics.height());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text(), Qt::ElideMiddle, textBox.width()));
    }

private:
    static constexpr double kSymbolPoints = 11;
};

// The list's rounded box with its border.
class CompletionBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        painter.fillPath(vexoContinuousRoundedRect(bounds, PathCompletionList::kCornerRadius),
                         PathCompletionList::groundColor());
        painter.setPen(QPen(vexoColorWithOpacity(TreskVisualStyle::accent(), PathCompletionList::kBorderOpacity), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(vexoInsideBorderPath(bounds, PathCompletionList::kCornerRadius, 1));
    }
};

} // namespace

QColor PathCompletionList::groundColor() { return QColor::fromRgbF(11 / 255.f, 30 / 255.f, 59 / 255.f, kGroundOpacity); }

PathCompletionList::PathCompletionList(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pathCompletionList"));
    auto* outer = new QVBoxLayout(this);
    // The wide side insets and kShadowRoom below keep box_ inside this widget with space left for
    // the shadow, which is drawn outside box_'s own rect.
    outer->setContentsMargins(kOuterInset, kTopInset, kOuterInset, kShadowRoom);
    outer->setSpacing(0);
    box_ = new CompletionBox(this);
    auto* shadow = new QGraphicsDropShadowEffect(box_);
    shadow->setBlurRadius(20);
    // A zero offset spreads the shadow evenly on every side.
    shadow->setOffset(0, 0);
    shadow->setColor(vexoColorWithOpacity(Qt::black, kShadowOpacity));
    box_->setGraphicsEffect(shadow);
    outer->addWidget(box_);
    rowsLayout_ = new QVBoxLayout(box_);
    rowsLayout_->setContentsMargins(kInnerInset, kInnerInset, kInnerInset, kInnerInset);
    rowsLayout_->setSpacing(2);
}

void PathCompletionList::setSuggestions(const std::vector<std::string>& folders, const std::string& homeFolder)
{
    // Identical answers keep the existing rows; the rows().empty() test still builds rows when
    // none exist yet.
    if (folders == folders_ && !rows().empty()) {
        return;
    }
    folders_ = folders;
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // hide() takes the row out of view at once, while deleteLater() waits for the event
            // loop, so a row whose click led here is not destroyed inside its own signal.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const std::string& folder : folders_) {
        const std::string shown = vexo::utf8::decodeLossy(vexo::standardpath::abbreviatingHome(folder, homeFolder));
        auto* row = new CompletionRow(QString::fromStdString(shown), box_);
        // The full path is captured by value, so the emitted path does not depend on folders_
        // afterwards.
        connect(row, &QAbstractButton::clicked, this, [this, folder] { emit chosen(folder); });
        rowsLayout_->addWidget(row);
    }
    // The list's size hint follows the row count, so the layout must re-read it.
    updateGeometry();
}

std::vector<QWidget*> PathCompletionList::rows() const
{
    std::vector<QWidget*> result;
    for (int index = 0; index < rowsLayout_->count(); ++index) {
        if (QWidget* widget = rowsLayout_->itemAt(index)->widget()) {
            result.push_back(widget);
        }
    }
    return result;
}

} // namespace vexo::app
