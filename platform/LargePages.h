#pragma once

#include <cstddef>

namespace platform {

class RangeWorkers;

// The size of a large page of the processors the program runs on.
inline constexpr std::size_t kLargePage = std::size_t(2) << 20;

// Asks the system to back the whole large pages that [data, data + bytes) holds with large
// pages when it fills them: a buffer of hundreds of megabytes written from start to end then
// costs a few hundred page faults instead of tens of thousands. A hint only: the memory
// behaves the same whether or not it is taken, and smaller buffers are left as they are.
void preferLargePages(void* data, std::size_t bytes);

// Has the system back the whole large pages of a buffer a writer is about to fill from its start,
// on the program's threads from the buffer's start while the writer goes on: the writer then
// seldom waits for the system to find and clear a page. What the buffer holds does not change;
// a system that cannot do this leaves it as it was, and buffers under a few megabytes are left
// alone. The buffer must stay where it is until `workers` have ended.
void backAhead(RangeWorkers& workers, void* data, std::size_t bytes);

// Memory for the large arrays of one piece of work, which fills them at once: an array of a
// quarter of a large page or more lies on whole large pages, which the system is asked to back
// as such (it then gives its memory in a few faults of a large page, not in thousands of small
// ones). Smaller arrays are taken as usual.
void* takeArray(std::size_t bytes);
void giveArrayBack(void* data, std::size_t bytes);

template <class T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&)
    {
    }
    T* allocate(std::size_t count) { return static_cast<T*>(takeArray(count * sizeof(T))); }
    void deallocate(T* data, std::size_t count) { giveArrayBack(data, count * sizeof(T)); }
    template <class U>
    bool operator==(const LargePageAllocator<U>&) const
    {
        return true;
    }
};

} // namespace platform
