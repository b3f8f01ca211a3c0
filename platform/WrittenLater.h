#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform {

// An array of plain values left unset when it is made, for work side by side that writes each
// of them before anything reads it: a large one is not cleared first by the thread that makes
// it, and each thread is the first to touch its own part.
template <class T>
class WrittenLater {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);

public:
    WrittenLater() = default;
    explicit WrittenLater(std::size_t size) : m_values(std::make_unique_for_overwrite<T[]>(size)), m_size(size) {}

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::size_t at) { return m_values[at]; }
    const T& operator[](std::size_t at) const { return m_values[at]; }
    T* begin() { return m_values.get(); }
    T* end() { return m_values.get() + m_size; }
    const T* begin() const { return m_values.get(); }
    const T* end() const { return m_values.get() + m_size; }

private:
    std::unique_ptr<T[]> m_values;
    std::size_t m_size = 0;
};

} // namespace platform
