// The inspector's POSIX permissions card: the mode's three octal digits and the owner, group and others rows
// of read, write and execute toggles. A click flips one bit and applies the whole new mode at once; the
// set-ID and sticky bits pass through unchanged.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

#include "VexoTreskApp/Views/Inspector/InspectorCardFrame.h"

class QGridLayout;

namespace vexo::app {

class InspectorPermissionCell;
class TreskModelSignals;

class InspectorPermissionsCard : public InspectorCardFrame {
public:
    InspectorPermissionsCard(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    void refresh();

    // The low nine bits as three octal digits ("644", "007", "000").
    static QString octalText(std::uint16_t mode);
    // The mode after a click on the cell of column value `value` (4, 2, 1) in the row of `shift` (6, 3, 0).
    static std::uint16_t flipped(std::uint16_t mode, std::uint16_t value, int shift);

    QLabel* titleLabel() const { return title_; }
    QLabel* octalLabel() const { return octal_; }
    // Rows owner, group, others; columns read, write, execute.
    InspectorPermissionCell* cell(int row, int column) const { return cells_[static_cast<std::size_t>(row * 3 + column)]; }
    QLabel* rowLabel(int row) const { return rowLabels_[static_cast<std::size_t>(row)]; }

    static constexpr std::array<std::uint16_t, 3> kColumnValues{4, 2, 1};
    static constexpr int kLabelWidth = 52;

private:
    // One grid row: the label cell, then the read, write and execute toggles of the bits at `shift`.
    void permissionRow(const QString& label, int shift, std::uint16_t mode);

    TreskModelSignals& modelSignals_;
    QLabel* title_ = nullptr;
    QLabel* octal_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::array<QLabel*, 3> rowLabels_{};
    std::array<InspectorPermissionCell*, 9> cells_{};
    std::uint16_t mode_ = 0;
};

} // namespace vexo::app
