#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace platform {

// The values made from the last few keys asked for, the latest first: made again only for a key
// none of them was made from. A drawing that goes back and forth between a few (two colours of a
// bevel) makes each once.
template <class Key, class Made, std::size_t Kept = 4>
class RecentlyMade {
public:
    template <class Make>
    Made& operator()(const Key& key, Make&& make)
    {
        std::size_t at = 0;
        while (at < m_count && m_entries[at]->key != key)
            ++at;
        if (at == m_count) {
            if (m_count < Kept)
                ++m_count;
            at = m_count - 1;
            m_entries[at].emplace(Entry {key, make()});
        }
        for (; at > 0; --at)
            std::swap(m_entries[at], m_entries[at - 1]);
        return m_entries.front()->made;
    }

    // Lets go of every value made.
    void clear()
    {
        for (std::size_t at = 0; at < m_count; ++at)
            m_entries[at].reset();
        m_count = 0;
    }

private:
    struct Entry {
        Key key;
        Made made;
    };
    std::array<std::optional<Entry>, Kept> m_entries;
    std::size_t m_count = 0;
};

} // namespace platform
