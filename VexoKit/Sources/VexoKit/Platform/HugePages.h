// Advice that a large block about to be filled be faulted in as huge pages.
#pragma once

#include <cstddef>

namespace vexo::memory {

// Asks that the whole huge pages inside [block, block + bytes) be backed by huge pages where the system
// offers them (transparent huge pages in "madvise" mode): a block of a few hundred megabytes then costs a
// few hundred page faults instead of tens of thousands. Advises nothing for a block too small to hold one;
// a hint only: its failure changes nothing, and the contents stay as they are.
void adviseHugePages(const void* block, std::size_t bytes);

} // namespace vexo::memory
