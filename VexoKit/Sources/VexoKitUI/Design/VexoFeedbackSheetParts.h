// Small pieces the feedback composer and its screenshots card share: texts in the sheet's language, plain
// labels in a given font and colour, and tinted symbol images.
#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

#include <string_view>

#include "VexoKit/Localization/VexoLanguage.h"

namespace VexoFeedbackSheetParts {

// vexoText without a key, as a QString.
QString text(std::string_view en, std::string_view tr, VexoLanguage language);

// A label that shows its text verbatim (never as rich text), in the font and colour given.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap = false);
// A label that shows the named symbol filled with `color` in a square of `size`.
QLabel* symbolLabel(const QString& name, double size, const QColor& color);
// A symbol and a text side by side, as the platform's labels show them.
QWidget* symbolAndText(const QString& symbol, const QString& text, const QFont& font, const QColor& color);

void setTextColor(QLabel* label, const QColor& color);

} // namespace VexoFeedbackSheetParts
