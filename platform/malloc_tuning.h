#pragma once

// How the C library's allocator gives freed memory back to the system.
namespace MallocTuning {

// Freed memory is given back at once rather than kept for later: blocks of
// 128 KiB and more get mappings of their own, unmapped when freed, and an
// arena's free top over 128 KiB is returned when a free leaves it. Left to
// itself, glibc raises both thresholds to the largest block freed so far
// (up to 32 MiB): after a decoder's megabyte buffers the icon worker's arena
// keeps megabytes free for good, and malloc_trim() gives back only the main
// arena's top, never another thread's. Process-wide: the launcher sets it
// as it starts, before the allocations it governs.
void returnFreedMemoryPromptly();

} // namespace MallocTuning
