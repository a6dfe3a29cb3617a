// The line breaks of the quick editor's text. The editor keeps lines as blocks and forgets which break
// ended each one (CR LF, CR, LF and PS all become a block); each block remembers its own in its user
// state, so a save writes back the breaks the file had, and lines typed since get the file's usual one.
#pragma once

#include <QString>
#include <QStringView>

#include <array>

class QTextBlock;
class QTextDocument;

namespace QuickEditLineEndings {

enum Ending : int { lf = 0, crlf = 1, cr = 2, paragraph = 3, frameStart = 4, frameEnd = 5 };

// How often LF, CR LF and CR occur, added up over the pieces of a text (none split inside a CR LF).
using Tally = std::array<qsizetype, 3>;
void tally(QStringView text, Tally& counts);
// The most frequent of LF, CR LF and CR; LF when there is none.
Ending usual(const Tally& counts);
Ending usual(QStringView text);
// After `text` has replaced the whole document: marks every block with the break that ended it there.
void markBlocks(QTextDocument& document, QStringView text);
// After `text` was put in where `block` ended: marks it and the blocks that follow with their breaks.
void markBlocks(QTextBlock block, QStringView text);
// The block's break, `usual` for a block typed since.
Ending endingOf(int blockState, Ending usual);
// Whether a block's ending counts as a line break (the editor also splits at two noncharacters).
bool breaksLine(Ending ending);
// The document's text, each block followed by its own break.
QString text(const QTextDocument& document, Ending usual);

} // namespace QuickEditLineEndings
