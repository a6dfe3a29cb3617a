// Room above a small label for the marks over capitals (Ö, İ, Ü): hinted at small sizes they reach above the
// font's ascent, where the label's own rectangle would cut them off ("ÖNİZLEME" read "ONIZLEME").
#pragma once

class QLabel;

namespace vexo::app {

// Gives the label the top margin its font's capital marks need (none when they fit); call after setting its
// font.
void keepCapitalMarks(QLabel& label);

} // namespace vexo::app
