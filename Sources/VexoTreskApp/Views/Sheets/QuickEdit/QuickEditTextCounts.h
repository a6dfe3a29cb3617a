// The quick editor's footer counts: lines split at LF, VT, FF, CR, NEL, LS and PS (CR LF one break, at
// least one line) and characters as extended grapheme clusters.
#pragma once

#include <QStringView>
#include <QtGlobal>

#include <vector>

class QTextDocument;

struct QuickEditCounts {
    qint64 lines = 1;
    qint64 characters = 0;
    friend bool operator==(const QuickEditCounts&, const QuickEditCounts&) = default;
};

namespace QuickEditTextCounts {

// The counts of a whole text.
QuickEditCounts count(QStringView text);

} // namespace QuickEditTextCounts

// The counts of the editor's document, its blocks' breaks included, kept up to date as it changes: each
// block's share is kept by its number, and a change recounts only the blocks it touched, so a keystroke
// in a long text costs one block.
class QuickEditDocumentCounts {
public:
    // Follow every contentsChange of the document.
    void changed(const QTextDocument& document, int position, int removed, int added);
    // The blocks from `first` to `last` (numbers) are counted again: their breaks were marked since.
    void invalidate(int first, int last);
    QuickEditCounts counts(const QTextDocument& document);

private:
    struct Share {
        qint32 breaks = 0;
        qint32 characters = 0;
    };
    void subtract(int first, int last);
    void widenDirty(int first, int last);

    std::vector<Share> shares_;
    // Sum of the shares outside the blocks still to count.
    qint64 breaks_ = 0;
    qint64 characters_ = 0;
    int dirtyFirst_ = -1;
    int dirtyLast_ = -1;
};
