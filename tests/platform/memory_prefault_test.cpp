#include "memory_prefault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Which pages of a mapping are in memory, one entry a page.
std::vector<bool> residentPages(void *mapping, std::size_t pages, std::size_t page)
{
    std::vector<unsigned char> flags(pages);
    if (mincore(mapping, pages * page, flags.data()) != 0)
        return {};
    std::vector<bool> resident;
    for (const unsigned char flag : flags)
        resident.push_back((flag & 1) != 0);
    return resident;
}

} // namespace

// A range that starts and ends inside pages: the whole pages between are
// mapped, the two it shares with what lies around it are not, nor is
// anything beyond.
TEST(MemoryPrefault, MapsTheWholePagesOfARangeAndNoOther)
{
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    constexpr std::size_t kPages = 12;
    void *mapping = mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto *bytes = static_cast<unsigned char *>(mapping);
    ASSERT_EQ(residentPages(mapping, kPages, page), std::vector<bool>(kPages, false));

    errno = 0;
    const bool mapped = MemoryPrefault::mapWritable(bytes + 2 * page + 100, 7 * page);
    if (!mapped && errno == EINVAL) {
        munmap(mapping, kPages * page);
        GTEST_SKIP() << "this kernel maps no memory ahead";
    }
    EXPECT_TRUE(mapped);
    std::vector<bool> expected(kPages, false);
    for (std::size_t i = 3; i < 9; ++i)
        expected[i] = true;
    EXPECT_EQ(residentPages(mapping, kPages, page), expected);

    // Less than a whole page asks for nothing.
    EXPECT_TRUE(MemoryPrefault::mapWritable(bytes + 10 * page + 1, page));
    EXPECT_EQ(residentPages(mapping, kPages, page), expected);
    munmap(mapping, kPages * page);
}

// A range in the last page of the address space holds no whole page: there
// is nothing to map, and rounding its start up must not wrap to address zero
// and ask the system about every page there is.
TEST(MemoryPrefault, ARangeInTheLastPageAsksForNothing)
{
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "this system maps no memory ahead";
#endif
    auto *last = reinterpret_cast<unsigned char *>(UINTPTR_MAX - 100);
    EXPECT_TRUE(MemoryPrefault::mapWritable(last, 50));
    EXPECT_TRUE(MemoryPrefault::mapWritable(last, 0));
}
