// The quick editor's footer counts: lines split at LF, VT, FF, CR, NEL, LS and PS (CR LF one break, at
// least one line) and characters as extended grapheme clusters.
#pragma once

#include <QtGlobal>

struct QuickEditCounts {
    qint64 lines = 1;
    qint64 characters = 0;
    friend bool operator==(const QuickEditCounts&, const QuickEditCounts&) = default;
};
