#include "malloc_tuning.h"

#include <malloc.h>

namespace MallocTuning {

void returnFreedMemoryPromptly()
{
    // glibc's own starting values, pinned: setting them turns off its raising.
    constexpr int threshold = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, threshold);
    mallopt(M_TRIM_THRESHOLD, threshold);
}

} // namespace MallocTuning
