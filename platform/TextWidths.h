#pragma once

#include "platform/FontDescription.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>

namespace platform {

// The glyphs of a line as it is shaped in its font, as plain data: any thread draws them with a
// raw font of its own of that font.
struct ShapedLine {
    QList<quint32> glyphs;
    QList<QPointF> positions; // pixels from the start of the line on its baseline
};

// The widths of lines of text as the surfaces of one picture measure them, and the glyphs they
// are drawn with, kept so that a line drawn again is not laid out once more. A line is known by
// its text, its font and the resolution it is measured at: a text or font that changes is another
// line, and is measured and shaped anew. What is kept follows what is drawn: forgetUnused, called
// after each drawing, lets go of every width and every shaped line no one asked for in that drawing
// or the one before (so that a zoom into another network and back finds the first one's lines).
// Used from any thread.
class TextWidths {
public:
    // The number of a font at a resolution, the same for equal ones, for the widths' lifetime.
    int fontNumber(const FontDescription& font, int dotsPerInch);
    // The width of the line in pixels in the font of that number; `measure` gives it when it is
    // not known.
    int width(const QString& line, int font, const std::function<int()>& measure);
    // The glyphs of the line in the font of that number; `shape` gives them when they are not
    // known. None: the line is drawn otherwise.
    using Shaped = std::shared_ptr<const ShapedLine>;
    Shaped shaped(const QString& line, int font, const std::function<Shaped()>& shape);

    // Lets go of the widths not asked for since the call before the last one.
    void forgetUnused();
    // Lets go of every width (the fonts themselves changed).
    void clear();

    // Whoever watches the measuring is told of each line measured (one whose width was not
    // known), on the thread that measured it. Set before any width is asked for.
    using MeasuredObserver = std::function<void(const QString& line)>;
    void setMeasuredObserver(MeasuredObserver observer) { m_measured = std::move(observer); }

private:
    struct FontKey {
        FontDescription font;
        int dotsPerInch = 0;
        bool operator==(const FontKey&) const = default;
    };
    struct LineKey {
        QString line;
        int font = 0;
        bool operator==(const LineKey&) const = default;
    };
    // What is known of a line: its width and its glyphs are asked for one after the other.
    struct Kept {
        std::optional<int> pixels;
        std::optional<Shaped> shaped;
        quint32 askedIn = 0; // the generation it was last asked for in: set by lookups side by side
    };
    // The lines are kept in parts, each with a lock of its own on a line of memory of its own,
    // so that threads drawing side by side seldom wait for one another: they look lines up side
    // by side, and wait only for a line being kept.
    struct alignas(64) Part {
        std::shared_mutex lock;
        QHash<LineKey, Kept> lines;
    };
    friend size_t qHash(const FontKey& key, size_t seed);
    friend size_t qHash(const LineKey& key, size_t seed);

    Part& partOf(const LineKey& key);
    // What is kept of the line, or made outside the lock and kept.
    template <class Value>
    Value keptOrMade(std::optional<Value> Kept::*what, const QString& line, int font,
                     const std::function<Value()>& make);

    std::mutex m_fontsLock;
    QHash<FontKey, int> m_fonts;
    std::array<Part, 64> m_parts;
    std::atomic<quint32> m_generation = 0;
    MeasuredObserver m_measured;
};

} // namespace platform
