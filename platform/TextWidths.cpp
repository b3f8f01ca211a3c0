/*
 * Caches line widths and shaped glyphs for any thread, with fonts numbered once in a locked table.
 * The lines are spread over 64 parts, each behind its own reader-writer lock. keptOrMade looks a
 * line up under a shared lock and stamps it with the current generation. On a miss it makes the
 * value with no lock held, then stores it under an exclusive lock. forgetUnused drops lines whose
 * stamp is older than the previous generation, then advances the generation.
 */
#include "platform/TextWidths.h"

#include <QHashFunctions>

namespace platform {

size_t qHash(const TextWidths::FontKey& key, size_t seed)
{
    const FontDescription& font = key.font;
    // The four style flags fold into one number, e.g. bold and underline give 1 | 4 = 5, so equal
    // descriptions hash alike.
    const int styles = (font.bold ? 1 : 0) | (font.italic ? 2 : 0) | (font.underline ? 4 : 0) | (font.strikethru ? 8 : 0);
    return qHashMulti(seed, font.name, font.size, styles, key.dotsPerInch);
}

size_t qHash(const TextWidths::LineKey& key, size_t seed)
{
    return qHashMulti(seed, key.line, key.font);
}

int TextWidths::fontNumber(const FontDescription& font, int dotsPerInch)
{
    const std::lock_guard locked(m_fontsLock);
    const FontKey key {font, dotsPerInch};
    auto number = m_fonts.constFind(key);
    if (number == m_fonts.constEnd())
        number = m_fonts.insert(key, int(m_fonts.size()));
    return *number;
}

TextWidths::Part& TextWidths::partOf(const LineKey& key)
{
    // Hashing with seed 0 puts equal keys in the same part every time.
    return m_parts[qHash(key, 0) % m_parts.size()];
}

template <class Value>
Value TextWidths::keptOrMade(std::optional<Value> Kept::*what, const QString& line, int font,
                             const std::function<Value()>& make)
{
    LineKey key {line, font};
    Part& part = partOf(key);
    {
        const std::shared_lock looking(part.lock);
        if (const auto known = part.lines.constFind(key); known != part.lines.constEnd() && (*known).*what) {
            // Lookups share the lock, so the stamp is written through an atomic reference; relaxed
            // order is enough because only its value is read later, by forgetUnused.
            std::atomic_ref(const_cast<Kept&>(*known).askedIn).store(m_generation, std::memory_order_relaxed);
            return *((*known).*what);
        }
    }
    // Made outside the lock, so that other threads go on meanwhile.
    Value made = make();
    const std::unique_lock keeping(part.lock);
    // Another thread may have kept the same line meanwhile; the value made here then replaces it,
    // and the other field of the entry stays as it was.
    Kept& kept = part.lines[std::move(key)];
    kept.*what = made;
    kept.askedIn = m_generation;
    return made;
}

int TextWidths::width(const QString& line, int font, const std::function<int()>& measure)
{
    return keptOrMade<int>(&Kept::pixels, line, font, [&] {
        const int pixels = measure();
        if (m_measured)
            m_measured(line);
        return pixels;
    });
}

TextWidths::Shaped TextWidths::shaped(const QString& line, int font, const std::function<Shaped()>& shape)
{
    return keptOrMade<Shaped>(&Kept::shaped, line, font, shape);
}

void TextWidths::forgetUnused()
{
    const quint32 generation = m_generation;
    for (Part& part : m_parts) {
        const std::unique_lock locked(part.lock);
        part.lines.removeIf([&](QHash<LineKey, Kept>::iterator entry) {
            // With generation 7, lines asked for in 7 or 6 stay. Unsigned wrap keeps this right at
            // generation 0, where the previous one is the largest quint32.
            return entry->askedIn != generation && entry->askedIn != generation - 1;
        });
    }
    // Advanced only after every part is swept, so lookups during the sweep stamp the generation
    // being kept.
    ++m_generation;
}

void TextWidths::clear()
{
    for (Part& part : m_parts) {
        const std::unique_lock locked(part.lock);
        // Font numbers and the generation are left as they are.
        part.lines.clear();
    }
}

} // namespace platform
