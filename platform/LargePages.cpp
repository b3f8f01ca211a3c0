#include "platform/LargePages.h"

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
