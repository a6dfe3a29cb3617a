// Finding in the quick editor's text as the find bar does: the text to find is matched in UTF-16 (as Qt
// compares, ignoring case unless asked), the places are byte offsets in the store.
#pragma once

#include <QString>

#include <cstddef>
#include <optional>

#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextStore.h"

namespace QuickEditTextSearch {

struct Match {
    std::size_t from = 0;
    std::size_t to = 0;
};

// The first match that starts at `from` or later; backward, the last that starts before `from`.
std::optional<Match> find(const QuickEditTextStore& store, const QString& needle, std::size_t from, bool backward,
                          Qt::CaseSensitivity sensitivity);
// Every match from the start on, none overlapping, each replaced by `replacement`.
QuickEditTextStore::Batch replacingAll(const QuickEditTextStore& store, const QString& needle,
                                       const QString& replacement, Qt::CaseSensitivity sensitivity);

} // namespace QuickEditTextSearch
