/*
 * Holds every model row once, a parallel vector of search keys, and filtered_, the indexes of the
 * rows that pass the current category and query; Qt views see only the filtered rows. setRows and
 * setFilter both end in filter(), and a view's row number is always translated through filtered_.
 * Per-row display texts are built lazily by preparedAt and cached by full-row index. The cache
 * therefore survives filter changes and is dropped only when setRows replaces the rows or the
 * language.
 */
#include "VexoKitUI/UI/Internal/VexoAIModelListModel.h"

#include "VexoKit/Localization/VexoText.h"

VexoAIModelListModel::VexoAIModelListModel(QObject* parent) : QAbstractListModel(parent) {}

void VexoAIModelListModel::setRows(std::vector<VexoUnifiedModelRowItem> rows, VexoLanguage language)
{
    beginResetModel();
    rows_ = std::move(rows);
    language_ = language;
    keys_.clear();
    keys_.reserve(rows_.size());
    for (const auto& row : rows_) {
        keys_.emplace_back(row);
    }
    // Every cached Prepared is discarded, because its texts depend on both the rows and language_.
    prepared_.assign(rows_.size(), std::nullopt);
    filtered_ = filter();
    endResetModel();
}

void VexoAIModelListModel::setFilter(VexoAIModelFilterCategory category, const QString& query)
{
    std::string normalized = VexoUnifiedModelSearchKeys::normalizedQuery(query.toStdString());
    // The comparison uses the normalized query, so two queries that normalize alike cause no
    // refilter.
    if (category == category_ && normalized == query_) {
        return;
    }
    category_ = category;
    query_ = std::move(normalized);
    std::vector<int> filtered = filter();
    // When the same indexes come out, no reset is signalled to the views.
    if (filtered == filtered_) {
        return;
    }
    beginResetModel();
    filtered_ = std::move(filtered);
    endResetModel();
}

std::vector<int> VexoAIModelListModel::filter() const
{
    std::vector<int> kept;
    kept.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].passes(category_) && keys_[i].contain(query_)) {
            kept.push_back(static_cast<int>(i));
        }
    }
    return kept;
}

VexoAIModelListModel::Prepared& VexoAIModelListModel::preparedAt(int filteredIndex) const
{
    // The cache slot is keyed by the row's position in rows_, not in the filtered list. The method
    // can be const because the cache is mutable.
    auto& slot = prepared_[static_cast<std::size_t>(filtered_[filteredIndex])];
    if (!slot) {
        const auto& row = rowAt(filteredIndex);
        const auto t = [this](std::string_view en, std::string_view tr) {
            return QString::fromStdString(vexoText(en, tr, language_));
        };
        using Tint = VexoAIModelRowTexts::Tint;
        Prepared made;
        made.name = QString::fromStdString(row.displayName);
        made.vendor = QString::fromStdString(row.vendor);
        made.summary = QString::fromStdString(row.summaryText);
        if (row.isManagedAutoRouter) {
            made.badges.push_back({t("Recommended", "Önerilen"), Tint::accent});
        }
        if (row.isInstalledLocally) {
            made.badges.push_back({t("Ready on this computer", "Bu Bilgisayarda Hazır"), Tint::success});
        }
        const auto chip = [](const VexoAIModelRowTexts::Chip& from) {
            return PreparedChip{QString::fromStdString(from.text), from.tint};
        };
        made.chips.push_back(chip(VexoAIModelRowTexts::priceChip(row, language_)));
        if (const auto memory = VexoAIModelRowTexts::memoryChip(row)) {
            made.chips.push_back(chip(*memory));
        }
        if (const auto capability = VexoAIModelRowTexts::capabilityChip(row, language_)) {
            made.chips.push_back(chip(*capability));
        }
        slot = std::move(made);
    }
    return *slot;
}

int VexoAIModelListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(filtered_.size());
}

QVariant VexoAIModelListModel::data(const QModelIndex& index, int role) const
{
    // Only the display and accessible-text roles answer, both with the display name; the delegate
    // draws from preparedAt instead.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return QString::fromStdString(rowAt(index.row()).displayName);
    }
    return {};
}
