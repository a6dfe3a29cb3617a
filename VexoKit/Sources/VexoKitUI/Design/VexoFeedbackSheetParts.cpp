/*
 * Builds the small labels the feedback composer uses. Each helper creates a new widget with no
 * parent, so the caller must put it in a layout or give it a parent, and that parent then owns it.
 * symbolAndText sizes its symbol from the font's line height so the symbol and the text line up.
 */
#include "VexoKitUI/Design/VexoFeedbackSheetParts.h"

#include <QHBoxLayout>
#include <QPixmap>

#include <cmath>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/VexoSymbols.h"

namespace VexoFeedbackSheetParts {

QString text(std::string_view en, std::string_view tr, VexoLanguage language)
{
    return QString::fromStdString(vexoText(en, tr, language));
}

void setTextColor(QLabel* label, const QColor& color)
{
    // Both WindowText and Text get the colour, so the label shows it whichever of the two roles
    // the style paints with.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap)
{
    auto* label = new QLabel;
    // PlainText shows any markup in the string as literal characters. Qt::AutoText could otherwise
    // render it as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    setTextColor(label, color);
    return label;
}

QLabel* symbolLabel(const QString& name, double size, const QColor& color)
{
    auto* label = new QLabel;
    // The symbol is drawn at the label's device pixel ratio so it stays sharp. The fixed size is
    // in logical pixels: a size of 13.2 gives a 14×14 label.
    const double ratio = label->devicePixelRatioF();
    label->setPixmap(QPixmap::fromImage(VexoSymbols::image(name, size, color, ratio)));
    const int side = static_cast<int>(std::ceil(size));
    label->setFixedSize(side, side);
    return label;
}

QWidget* symbolAndText(const QString& symbol, const QString& text, const QFont& font, const QColor& color)
{
    auto* widget = new QWidget;
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // The symbol's side is the font's line height rounded up, so a height of 15.6 gives a 16-pixel
    // square.
    row->addWidget(symbolLabel(symbol, std::ceil(QFontMetricsF(font).height()), color), 0, Qt::AlignVCenter);
    row->addWidget(plainLabel(text, font, color), 0, Qt::AlignVCenter);
    return widget;
}

} // namespace VexoFeedbackSheetParts
