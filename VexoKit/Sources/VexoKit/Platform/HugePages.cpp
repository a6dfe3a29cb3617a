/*
 * Advises huge pages for the 2 MiB-aligned span lying wholly inside a block.
 */
#include "VexoKit/Platform/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace vexo::memory {

void adviseHugePages(const void* block, std::size_t bytes)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
    // A 2 MiB block starting 1 MiB past a boundary holds no whole huge page: first and last both
    // round to 2 MiB, so nothing is advised.
    if (block != nullptr && last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

} // namespace vexo::memory
