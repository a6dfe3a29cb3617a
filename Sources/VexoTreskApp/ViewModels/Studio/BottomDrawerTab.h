// The five tabs of the bottom drawer, in the order the drawer shows them.
#pragma once

#include <string_view>
#include <utility>

#include "VexoKit/Utilities/RawValueEnum.h"

namespace vexo::viewmodel {

enum class BottomDrawerTab { shelf, terminal, transfers, duplicates, diskUsage };

} // namespace vexo::viewmodel

template <>
struct RawValueTable<vexo::viewmodel::BottomDrawerTab> {
    using Tab = vexo::viewmodel::BottomDrawerTab;
    static constexpr std::pair<Tab, std::string_view> entries[] = {
        {Tab::shelf, "shelf"},           {Tab::terminal, "terminal"},   {Tab::transfers, "transfers"},
        {Tab::duplicates, "duplicates"}, {Tab::diskUsage, "diskUsage"},
    };
};
