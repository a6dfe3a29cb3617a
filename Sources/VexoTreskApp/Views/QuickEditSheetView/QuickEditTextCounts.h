// The quick editor's footer counts: lines split at LF, VT, FF, CR, NEL, LS and PS (CR LF one break, at
// least one line) and characters as extended grapheme clusters.
#pragma once

#include <QStringView>
#include <QtGlobal>

class QTextDocument;

struct QuickEditCounts {
    qint64 lines = 1;
    qint64 characters = 0;
    friend bool operator==(const QuickEditCounts&, const QuickEditCounts&) = default;
};

namespace QuickEditTextCounts {

// The counts of a whole text.
QuickEditCounts count(QStringView text);

// The counts of the editor's document, its blocks' breaks included. Each block's own counts are kept on
// the block until it changes, so a keystroke recounts one block.
QuickEditCounts count(QTextDocument& document);
// Forgets the kept counts of the blocks from `from` to `to` (document positions), after a change there.
void forget(QTextDocument& document, int from, int to);

} // namespace QuickEditTextCounts
