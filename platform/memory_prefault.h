#pragma once

#include <cstddef>

// Memory made the process's own ahead of its first use.
namespace MemoryPrefault {

// Has the system map every page that lies wholly inside [begin, begin +
// bytes) writable, in one request rather than one fault a page, changing no
// byte. A page's first write otherwise traps into the kernel on its own, and
// on a virtual machine each such trap is also a trip through the hypervisor:
// for a full-screen buffer that is most of the cost of making it ready. A
// hypervisor that keeps page tables of its own may still take each page's
// first access once more, so a caller that needs the memory ready goes on to
// touch it. False when the system cannot (before Linux 5.14) or the range is
// not mapped writable; nothing is then mapped and the caller's touches do it
// all.
bool mapWritable(void *begin, std::size_t bytes);

// What a worker maps in one request: under a millisecond of the system's
// time here, the longest a stop waits for a request in flight.
inline constexpr std::size_t bandBytes = std::size_t(1) << 20;

} // namespace MemoryPrefault
