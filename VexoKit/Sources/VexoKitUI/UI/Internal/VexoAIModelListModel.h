// The AI settings card's model list as an item model: all rows kept once, the rows that pass the chip and
// the search text as a list of indexes, and each row's texts and height prepared when first needed.
#pragma once

#include <QAbstractListModel>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKitUI/UI/Internal/VexoAIModelRowTexts.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedModelRowItem.h"

class VexoAIModelListModel : public QAbstractListModel {
public:
    struct PreparedChip {
        QString text;
        VexoAIModelRowTexts::Tint tint;
    };
    // What one row draws, made once per row and language.
    struct Prepared {
        QString name;
        QString vendor;
        QString summary;
        // Beside the name: "Recommended", "Ready on this computer".
        std::vector<PreparedChip> badges;
        // The chip line: price, memory, capability.
        std::vector<PreparedChip> chips;
        // The tile's height at `heightWidth`, once measured.
        int heightWidth = -1;
        int height = 0;
    };

    explicit VexoAIModelListModel(QObject* parent = nullptr);

    // New rows (or language) keep the filter and reset the model.
    void setRows(std::vector<VexoUnifiedModelRowItem> rows, VexoLanguage language);
    // One pass over all rows; resets the model only when the filtered list changed.
    void setFilter(VexoAIModelFilterCategory category, const QString& query);

    int allRowCount() const { return static_cast<int>(rows_.size()); }
    const std::vector<VexoUnifiedModelRowItem>& allRows() const { return rows_; }
    const VexoUnifiedModelRowItem& rowAt(int filteredIndex) const { return rows_[filtered_[filteredIndex]]; }
    Prepared& preparedAt(int filteredIndex) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<int> filter() const;

    std::vector<VexoUnifiedModelRowItem> rows_;
    std::vector<VexoUnifiedModelSearchKeys> keys_;
    mutable std::vector<std::optional<Prepared>> prepared_;
    VexoLanguage language_ = VexoLanguage::en;
    VexoAIModelFilterCategory category_ = VexoAIModelFilterCategory::all;
    std::string query_;
    std::vector<int> filtered_;
};
