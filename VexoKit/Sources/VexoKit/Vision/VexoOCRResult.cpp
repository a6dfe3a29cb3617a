/*
 * Joins the recognised lines with a line feed between them; no lines give an empty string.
 */
#include "VexoKit/Vision/VexoOCRResult.h"

std::string VexoOCRResult::fullText() const
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += lines[i].text;
    }
    return text;
}
