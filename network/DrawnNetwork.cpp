#include "network/DrawnNetwork.h"

#include "model/Layer.h"
#include "model/Link.h"
#include "model/Node.h"
#include "network/NodeDrawing.h"
#include "network/NodePlaces.h"
#include "network/NodeRuns.h"
#include "network/ShownNodes.h"

#include <algorithm>
#include <cmath>

namespace kelvane::drawing {

namespace {

// Beyond this share of the surface, or this many boxes apart, a whole drawing costs about as much.
constexpr double kMostOfTheSurface = 0.5;
constexpr std::size_t kMostBoxes = 32;
// A box is painted to the whole pixels it touches.
constexpr double kPixel = 15.0;

// Whether two boxes overlap or lie within a pixel of each other.
bool nearEachOther(const QRectF& a, const QRectF& b)
{
    return a.left() <= b.right() + kPixel && b.left() <= a.right() + kPixel && a.top() <= b.bottom() + kPixel
           && b.top() <= a.bottom() + kPixel;
}

// The boxes joined, those near each other into the box around them, until none are near: the
// few rectangles that boxes packed together (the nodes of a rubber band) make. Taken from the top
// down, so that packed boxes join as they come; none where more than `most` stand apart on the way.
std::optional<std::vector<QRectF>> joined(std::vector<QRectF> boxes, std::size_t most)
{
    std::sort(boxes.begin(), boxes.end(), [](const QRectF& a, const QRectF& b) {
        return std::pair(a.top(), a.left()) < std::pair(b.top(), b.left());
    });
    std::vector<QRectF> apart;
    for (QRectF box : boxes) {
        // The box takes in each one it is near, and then those the grown box is near.
        const auto near = [&] {
            return std::find_if(apart.begin(), apart.end(), [&](const QRectF& each) { return nearEachOther(box, each); });
        };
        for (auto met = near(); met != apart.end(); met = near()) {
            box |= *met;
            *met = apart.back();
            apart.pop_back();
        }
        apart.push_back(box);
        if (apart.size() > most)
            return std::nullopt;
    }
    return apart;
}

// The boxes a repaint paints in, and the box around them all.
class Reach {
public:
    explicit Reach(const std::vector<QRectF>& boxes)
    {
        for (const QRectF& box : boxes) {
            m_boxes.push_back(box.adjusted(-kPixel, -kPixel, kPixel, kPixel));
            m_around |= m_boxes.back();
        }
    }
    const std::vector<QRectF>& boxes() const { return m_boxes; }
    bool meets(const QRectF& box) const
    {
        return overlap(box, m_around)
               && std::any_of(m_boxes.begin(), m_boxes.end(), [&](const QRectF& each) { return overlap(box, each); });
    }

private:
    static bool overlap(const QRectF& a, const QRectF& b)
    {
        return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
    }
    std::vector<QRectF> m_boxes;
    QRectF m_around;
};

} // namespace

// Horizontal bands of the surface, each listing the boxes that reach into it: a box spanning many
// bands is listed apart, and looked at by every query.
class DrawnNetwork::Bands {
public:
    template <class Items>
    Bands(const Items& items, double height)
        : m_bandHeight(std::max(height / kMostBands, kLeastBandHeight))
        , m_lists(std::size_t(std::ceil(std::max(height, 0.0) / m_bandHeight)) + 1)
    {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto [first, last] = bandsOf(items[i].box);
            if (last - first >= kWideBands) {
                m_tall.push_back(quint32(i));
                continue;
            }
            for (std::size_t band = first; band <= last; ++band)
                m_lists[band].push_back(quint32(i));
        }
    }

    // The items whose boxes may meet one of the reach's boxes, in their order.
    std::vector<quint32> near(const std::vector<QRectF>& boxes) const
    {
        std::vector<quint32> found = m_tall;
        for (const QRectF& box : boxes) {
            const auto [first, last] = bandsOf(box);
            for (std::size_t band = first; band <= last; ++band)
                found.insert(found.end(), m_lists[band].begin(), m_lists[band].end());
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

private:
    static constexpr double kMostBands = 1024;
    static constexpr double kLeastBandHeight = 150; // twips: ten pixels, about a line of text
    static constexpr std::size_t kWideBands = 16;

    std::pair<std::size_t, std::size_t> bandsOf(const QRectF& box) const
    {
        const auto band = [&](double y) {
            return std::size_t(std::clamp(std::floor(y / m_bandHeight), 0.0, double(m_lists.size() - 1)));
        };
        return {band(box.top()), band(box.bottom())};
    }

    double m_bandHeight;
    std::vector<std::vector<quint32>> m_lists;
    std::vector<quint32> m_tall;
};

DrawnNetwork::DrawnNetwork() = default;
DrawnNetwork::~DrawnNetwork() = default;

QRectF DrawnNetwork::figureBox(const GridCell& cell)
{
    // The triangles reach 1.7 radii from the centre; the outlines a pixel more.
    const double reach = 2 * cell.radius() + 2 * kPixel;
    return QRectF(cell.centre.x() - reach, cell.centre.y() - reach, 2 * reach, 2 * reach);
}

void DrawnNetwork::begin(const platform::CanvasState& state, const NetworkGrid& grid, bool overview, double height)
{
    m_whole = false;
    m_begin = state;
    m_grid = grid;
    m_overview = overview;
    m_links.clear();
    m_nodes.clear();
    m_marked.clear();
    m_linkBands.reset();
    m_nodeBands.reset();
    m_height = height;
}

void DrawnNetwork::finish(bool linksDrawn, const platform::CanvasState& state, QPointF position)
{
    m_linksDrawn = linksDrawn;
    m_end = state;
    m_endPosition = position;
    m_whole = std::all_of(m_nodes.begin(), m_nodes.end(), [](const DrawnNode& each) { return !each.node.expired(); });
    if (m_whole) {
        m_linkBands = std::make_unique<Bands>(m_links, m_height);
        m_nodeBands = std::make_unique<Bands>(m_nodes, m_height);
    }
    for (const DrawnNode& drawn : m_nodes) {
        if (drawn.selected)
            m_marked[drawn.node.lock().get()] = {drawn.node, drawn.figureBox};
    }
}

// The nodes drawn marked that are no longer, and those marked now that were not drawn so; none
// when a node drawn marked is gone or a node marked now is in no layer. A node the drawing
// leaves out is none of them.
auto DrawnNetwork::changes(const std::vector<std::shared_ptr<Node>>& marked) const -> std::optional<std::vector<Change>>
{
    std::vector<Change> changed;
    for (const auto& [address, drawn] : m_marked) {
        auto node = drawn.node.lock();
        if (!node)
            return std::nullopt;
        if (!node->Selected())
            changed.push_back({std::move(node), drawn.figureBox});
    }
    NodePlaces places;
    for (const auto& node : marked) {
        if (m_marked.contains(node.get()) || hiddenInThisMode(*node))
            continue;
        const auto layer = node->Layer.lock();
        if (!layer)
            return std::nullopt;
        changed.push_back({node, figureBox(cellOf(*m_grid, places, *layer, *node))});
    }
    return changed;
}

bool DrawnNetwork::marksAsDrawn(const std::vector<std::shared_ptr<Node>>& marked) const
{
    if (!m_whole)
        return false;
    const auto changed = changes(marked);
    return changed && changed->empty();
}

bool DrawnNetwork::repaintMarks(const std::vector<std::shared_ptr<Node>>& marked, platform::Canvas& canvas,
                                const std::vector<QRectF>& drawnOver)
{
    if (!m_whole)
        return false;
    const auto changed = changes(marked);
    if (!changed)
        return false;
    if (changed->empty() && drawnOver.empty())
        return true;
    const Node* last = m_nodes.empty() ? nullptr : m_nodes.back().node.lock().get();
    const bool lastChanged =
        std::any_of(changed->begin(), changed->end(), [&](const Change& each) { return each.node.get() == last; });
    if (lastChanged || linkBevelsChange(*changed))
        return false;
    std::vector<QRectF> changedBoxes = drawnOver;
    for (const Change& each : *changed)
        changedBoxes.push_back(each.figureBox);
    const auto boxes = joined(std::move(changedBoxes), kMostBoxes);
    if (!boxes)
        return false;
    double area = 0;
    for (const QRectF& box : *boxes)
        area += box.width() * box.height();
    if (area > kMostOfTheSurface * canvas.ScaleWidth() * canvas.ScaleHeight())
        return false;

    const platform::CanvasState before = canvas.state();
    const QPointF position(canvas.CurrentX(), canvas.CurrentY());
    bool painted = false;
    try {
        painted = repaint(canvas, *boxes);
    } catch (...) {
        canvas.restoreState(before, position);
        throw;
    }
    if (!painted) {
        canvas.restoreState(before, position);
        return false;
    }
    canvas.restoreState(m_end, m_endPosition);
    for (const Change& each : *changed) {
        if (each.node->Selected())
            m_marked[each.node.get()] = {each.node, each.figureBox};
        else
            m_marked.erase(each.node.get());
    }
    return true;
}

// Whether a link's bevels swap: both its ends marked in the drawing and not now, or the other
// way round. Such a link is held by a node marked then or now.
bool DrawnNetwork::linkBevelsChange(const std::vector<Change>& changed) const
{
    const auto drawnMarked = [&](const Node& node) { return m_marked.contains(&node); };
    // Links from or to a node the drawing leaves out are not drawn.
    const auto swaps = [&](const Node& holder) {
        if (hiddenInThisMode(holder))
            return false;
        return std::any_of(holder.Links().begin(), holder.Links().end(), [&](const auto& link) {
            const Node* evidence = link ? link->ConnectionTo.get() : nullptr;
            return evidence && !hiddenInThisMode(*evidence)
                   && (drawnMarked(holder) && drawnMarked(*evidence)) != (holder.Selected() && evidence->Selected());
        });
    };
    for (const auto& [address, drawn] : m_marked) {
        if (const auto holder = drawn.node.lock(); holder && swaps(*holder))
            return true;
    }
    return std::any_of(changed.begin(), changed.end(), [&](const Change& each) { return swaps(*each.node); });
}

// What the drawing painted across the boxes, in its order, as the drawing's properties stood
// for each: the background, the links, then the nodes; box by box, each clipped to a rectangle.
// False for a node or link gone since.
bool DrawnNetwork::repaint(platform::Canvas& canvas, const std::vector<QRectF>& boxes) const
{
    struct LinkAcross {
        std::size_t index;
        std::shared_ptr<Node> holder;
        std::shared_ptr<Link> link;
    };
    struct Across {
        QRectF box;
        std::vector<LinkAcross> links;
        std::vector<std::pair<std::size_t, std::shared_ptr<Node>>> nodes;
    };
    std::vector<Across> repaints;
    for (const QRectF& box : boxes) {
        const Reach reach({box});
        Across& across = repaints.emplace_back(Across {box, {}, {}});
        for (const quint32 i : m_linkBands->near(reach.boxes())) {
            if (!reach.meets(m_links[i].box))
                continue;
            across.links.push_back({i, m_links[i].holder.lock(), m_links[i].link.lock()});
            if (!across.links.back().holder || !across.links.back().link)
                return false;
        }
        for (const quint32 place : m_nodeBands->near(reach.boxes())) {
            if (!reach.meets(m_nodes[place].box))
                continue;
            across.nodes.emplace_back(place, m_nodes[place].node.lock());
            if (!across.nodes.back().second)
                return false;
        }
    }
    for (const Across& across : repaints) {
        const bool painted = canvas.drawWithin({across.box}, [&](platform::Canvas& within) {
            within.restoreState(m_begin, QPointF());
            within.Cls();
            for (const LinkAcross& link : across.links) {
                const DrawnLink& drawn = m_links[link.index];
                within.restoreState(m_begin, QPointF());
                if (drawn.dotted)
                    within.setDrawStyle(platform::drawstyle::Dot);
                else if (link.index > 0)
                    within.setDrawStyle(platform::drawstyle::Solid);
                drawLinkBetween(within, *m_grid, *link.holder, drawn.holderPlace, drawn.evidencePlace, *link.link);
            }
            for (const auto& [place, node] : across.nodes) {
                const DrawnNode& drawn = m_nodes[place];
                // As a run of the drawing's nodes that begins with this one.
                within.restoreState(m_begin, QPointF());
                const NodeRun run {qsizetype(place), qsizetype(place) + 1, std::nullopt, false, {}, {}};
                run.begin(within, m_linksDrawn);
                drawNodeFigure(within, *node, drawn.cell.centre, drawn.cell.radius(), m_overview);
                if (drawn.text)
                    drawNodeText(within, *node, drawn.cell.centre, *drawn.text);
            }
        });
        if (!painted)
            return false;
    }
    return true;
}

} // namespace kelvane::drawing
