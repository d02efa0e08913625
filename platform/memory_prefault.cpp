#include "memory_prefault.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace MemoryPrefault {

bool mapWritable(void *begin, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const long pageSize = sysconf(_SC_PAGESIZE);
    const auto page = std::uintptr_t(pageSize > 0 ? pageSize : 4096);
    const auto first = reinterpret_cast<std::uintptr_t>(begin);
    if (bytes > UINTPTR_MAX - first)
        return false;
    // Whole pages only: the system would round a partial last page up, into
    // whatever follows the range.
    const std::uintptr_t end = (first + bytes) / page * page;
    // No page boundary after the start, so no whole page; the start of a
    // range in the last page of the address space would round up to zero.
    if (end <= first)
        return true;
    const std::uintptr_t start = (first + page - 1) / page * page;
    if (end <= start)
        return true;
    return madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE) == 0;
#else
    (void)begin;
    (void)bytes;
    return false;
#endif
}

} // namespace MemoryPrefault
