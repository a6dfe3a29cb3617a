// The line breaks of the quick editor's text. The editor keeps lines as blocks and forgets which break
// ended each one (CR LF, CR, LF and PS all become a block); each block remembers its own in its user
// state, so a save writes back the breaks the file had, and lines typed since get the file's usual one.
#pragma once

#include <QString>
#include <QStringView>

class QTextDocument;

namespace QuickEditLineEndings {

enum Ending : int { lf = 0, crlf = 1, cr = 2, paragraph = 3, frameStart = 4, frameEnd = 5 };

// The most frequent of LF, CR LF and CR in `text`; LF when it has none.
Ending usual(QStringView text);
// After `text` has replaced the whole document: marks every block with the break that ended it there.
void markBlocks(QTextDocument& document, QStringView text);
// The block's break, `usual` for a block typed since.
Ending endingOf(int blockState, Ending usual);
// Whether a block's ending counts as a line break (the editor also splits at two noncharacters).
bool breaksLine(Ending ending);
// The document's text, each block followed by its own break.
QString text(const QTextDocument& document, Ending usual);

} // namespace QuickEditLineEndings
