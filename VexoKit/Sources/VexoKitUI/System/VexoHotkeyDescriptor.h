// One global key combination: the key's virtual key code and the modifier mask, in the values the suite
// stores everywhere, so a saved descriptor means the same key on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "VexoKit/Platform/Json.h"

struct VexoHotkeyDescriptor {
    std::uint32_t keyCode = 0;
    std::uint32_t carbonModifiers = 0;

    // Modifier bits.
    static constexpr std::uint32_t commandKey = 256;
    static constexpr std::uint32_t shiftKey = 512;
    static constexpr std::uint32_t optionKey = 2048;
    static constexpr std::uint32_t controlKey = 4096;
    static constexpr std::uint32_t cmdShiftFlag = commandKey | shiftKey;
    static constexpr std::uint32_t cmdOptionFlag = commandKey | optionKey;

    // {"keyCode": n, "carbonModifiers": n}; both required unsigned 32-bit integers, anything else throws
    // vexo::json::TypeError.
    vexo::json::Value toJson() const;
    static VexoHotkeyDescriptor fromJson(const vexo::json::Value& value);

    friend bool operator==(const VexoHotkeyDescriptor&, const VexoHotkeyDescriptor&) = default;
};

template <>
struct std::hash<VexoHotkeyDescriptor> {
    std::size_t operator()(const VexoHotkeyDescriptor& descriptor) const noexcept
    {
        return std::hash<std::uint64_t>()((std::uint64_t{descriptor.keyCode} << 32) | descriptor.carbonModifiers);
    }
};
