#include "platform/LargePages.h"

#include "platform/ParallelRanges.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace platform {

namespace {

// The whole large pages [first, last) of [data, data + bytes): none touches memory outside it.
struct WholePages {
    std::uintptr_t first;
    std::uintptr_t last;
    std::size_t bytes() const { return last > first ? last - first : 0; }
};

WholePages wholePagesOf(void* data, std::size_t bytes)
{
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    return {(start + kLargePage - 1) & ~(kLargePage - 1), (start + bytes) & ~(kLargePage - 1)};
}

} // namespace

void preferLargePages(void* data, std::size_t bytes)
{
    if (const WholePages pages = wholePagesOf(data, bytes); pages.bytes() > 0)
        ::madvise(reinterpret_cast<void*>(pages.first), pages.bytes(), MADV_HUGEPAGE); // refused: small pages, as before
}

void backAhead(RangeWorkers& workers, void* data, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kSmallestBackedAhead = 16 * kLargePage; // below this, the writer is fast enough alone
    const WholePages pages = wholePagesOf(data, bytes);
    if (pages.bytes() < kSmallestBackedAhead)
        return;
    // A large page at a time, handed out from the buffer's start; backing a page writes nothing
    // in it (refused by an older system: the writer's first writes back it, as before).
    workers.start(pages.bytes() / kLargePage, 1, [first = pages.first](std::size_t begin, std::size_t end) {
        for (std::size_t page = begin; page < end; ++page)
            ::madvise(reinterpret_cast<void*>(first + page * kLargePage), kLargePage, MADV_POPULATE_WRITE);
    });
#else
    (void)workers;
    (void)data;
    (void)bytes;
#endif
}

namespace {

// From this size on, an array lies on large pages: what it leaves unused of the last one costs
// less than the small pages' faults.
constexpr std::size_t kLargeArray = kLargePage / 4;

} // namespace

void* takeArray(std::size_t bytes)
{
    if (bytes < kLargeArray)
        return ::operator new(bytes);
    const std::size_t pages = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* data = std::aligned_alloc(kLargePage, pages);
    if (!data)
        throw std::bad_alloc();
    preferLargePages(data, pages);
    return data;
}

void giveArrayBack(void* data, std::size_t bytes)
{
    if (bytes < kLargeArray)
        ::operator delete(data);
    else
        std::free(data);
}

} // namespace platform
