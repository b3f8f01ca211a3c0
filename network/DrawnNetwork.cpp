#include "network/DrawnNetwork.h"

#include "model/Layer.h"
#include "model/Link.h"
#include "model/Node.h"
#include "network/NodeDrawing.h"
#include "network/NodePlaces.h"
#include "network/NodeRuns.h"
#include "network/RequiredNodes.h"
#include "network/ShownNodes.h"
#include "platform/ParallelRanges.h"

#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace kelvane::drawing {

namespace {

// Beyond this share of the surface, or this many boxes apart, a whole drawing costs about as much.
constexpr double kMostOfTheSurface = 0.5;
constexpr std::size_t kMostBoxes = 32;
// A box is painted to the whole pixels it touches.
constexpr double kPixel = 15.0;
// A box that holds this much (a node costing about four links) is repainted in runs side by
// side, each on a layer of its own; at most this many runs.
constexpr std::size_t kNodeCostInLinks = 4;
constexpr std::size_t kRepaintCostPerRun = 2048;
constexpr std::size_t kMostRepaintRuns = 8;
// The links and nodes of a record one of the program's threads lets go of at once; a record
// of fewer is let go of, and its bands made, on the calling thread alone.
constexpr std::size_t kForgottenAtOnce = 8192;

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

// Whether the box lies within one of the boxes painted in.
bool within(const QRectF& box, const std::vector<QRectF>& painted)
{
    return std::any_of(painted.begin(), painted.end(), [&](const QRectF& each) { return each.contains(box); });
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
// bands is listed apart, and looked at by every query. The items go in stretches of their order,
// each with the span across of its boxes: a stretch lying apart from every box asked about is
// passed over (in a drawing's order the items of one stretch stand mostly in one column).
class DrawnNetwork::Bands {
public:
    template <class Items>
    Bands(const Items& items, double height)
        : m_bandHeight(std::max(height / kMostBands, kLeastBandHeight))
        , m_lists(std::size_t(std::ceil(std::max(height, 0.0) / m_bandHeight)) + 1)
    {
        m_stretches.reserve(items.size() / kStretch + 1);
        for (std::size_t i = 0; i < items.size(); ++i)
            add(quint32(i), items[i].box);
    }

    // The item reaches into the bands of that box as well.
    void add(quint32 item, const QRectF& box)
    {
        m_items = std::max(m_items, std::size_t(item) + 1);
        const std::size_t stretch = item / kStretch;
        if (stretch >= m_stretches.size())
            m_stretches.resize(stretch + 1);
        m_stretches[stretch].left = std::min(m_stretches[stretch].left, box.left());
        m_stretches[stretch].right = std::max(m_stretches[stretch].right, box.right());
        const auto [first, last] = bandsOf(box);
        if (last - first >= kWideBands) {
            m_tall.push_back(item);
            return;
        }
        for (std::size_t band = first; band <= last; ++band)
            m_lists[band].push_back(item);
    }

    // The items whose boxes may meet one of the reach's boxes, in their order.
    std::vector<quint32> near(const std::vector<QRectF>& boxes) const
    {
        std::vector<bool> across(m_stretches.size());
        for (std::size_t stretch = 0; stretch < m_stretches.size(); ++stretch) {
            const Span& span = m_stretches[stretch];
            across[stretch] = std::any_of(boxes.begin(), boxes.end(), [&](const QRectF& box) {
                return span.left <= box.right() && box.left() <= span.right;
            });
        }
        std::vector<quint32> found = m_tall;
        for (const QRectF& box : boxes) {
            const auto [first, last] = bandsOf(box);
            for (std::size_t band = first; band <= last; ++band) {
                for (const quint32 item : m_lists[band]) {
                    if (across[item / kStretch])
                        found.push_back(item);
                }
            }
        }
        if (found.size() < m_items / kSortedShare) {
            std::sort(found.begin(), found.end());
            found.erase(std::unique(found.begin(), found.end()), found.end());
            return found;
        }
        // Most items come, many of them more than once: put in order by a mark for each item.
        std::vector<bool> met(m_items);
        for (const quint32 item : found)
            met[item] = true;
        found.clear();
        for (std::size_t item = 0; item < m_items; ++item) {
            if (met[item])
                found.push_back(quint32(item));
        }
        return found;
    }

private:
    static constexpr double kMostBands = 1024;
    static constexpr double kLeastBandHeight = 150; // twips: ten pixels, about a line of text
    static constexpr std::size_t kWideBands = 16;
    // Fewer items than this share of them all are put in order by sorting.
    static constexpr std::size_t kSortedShare = 16;
    static constexpr std::size_t kStretch = 256; // items

    // The span across of a stretch's boxes; none before it holds a box.
    struct Span {
        double left = HUGE_VAL;
        double right = -HUGE_VAL;
    };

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
    std::vector<Span> m_stretches; // by item / kStretch
    std::size_t m_items = 0; // one more than the highest item listed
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
    forgetRecord();
    m_height = height;
    m_lastNamed = -1;
}

void DrawnNetwork::forgetRecord()
{
    // The record holds a weak reference to each node and link drawn, and letting go of each
    // touches its node: the program's threads let go of them side by side.
    platform::forEachRange(std::max(m_links.size(), m_nodes.size()), kForgottenAtOnce, [&](std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < std::min(end, m_links.size()); ++i)
            m_links[i] = {};
        for (std::size_t i = first; i < std::min(end, m_nodes.size()); ++i)
            m_nodes[i] = {};
    });
    m_links.clear();
    m_nodes.clear();
    m_marked.clear();
    m_linkBands.reset();
    m_nodeBands.reset();
}

void DrawnNetwork::finish(bool linksDrawn, const platform::CanvasState& state, QPointF position)
{
    m_linksDrawn = linksDrawn;
    m_end = state;
    m_endPosition = position;
    // Whether it ended whole, and the links' and the nodes' bands: side by side for a large record.
    bool whole = false;
    const std::array<std::function<void()>, 3> tasks {
        [&] { whole = std::all_of(m_nodes.begin(), m_nodes.end(), [](const DrawnNode& each) { return !each.node.expired(); }); },
        [&] { m_linkBands = std::make_unique<Bands>(m_links, m_height); },
        [&] { m_nodeBands = std::make_unique<Bands>(m_nodes, m_height); },
    };
    const std::size_t tasksAtOnce = m_links.size() + m_nodes.size() < kForgottenAtOnce ? tasks.size() : 1;
    platform::forEachRange(tasks.size(), tasksAtOnce, [&](std::size_t first, std::size_t end) {
        for (std::size_t task = first; task < end; ++task)
            tasks[task]();
    });
    m_whole = whole;
    if (!m_whole) {
        m_linkBands.reset();
        m_nodeBands.reset();
    }
    for (std::size_t place = 0; place < m_nodes.size(); ++place) {
        const DrawnNode& drawn = m_nodes[place];
        if (drawn.selected)
            m_marked[drawn.node.lock().get()] = {drawn.node, drawn.figureBox};
        if (drawn.text)
            m_lastNamed = qsizetype(place);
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
    const auto boxes = repaintable(std::move(changedBoxes), canvas);
    if (!boxes || !repaintAndRestore(canvas, *boxes))
        return false;
    for (const Change& each : *changed) {
        if (each.node->Selected())
            m_marked[each.node.get()] = {each.node, each.figureBox};
        else
            m_marked.erase(each.node.get());
    }
    return true;
}

bool DrawnNetwork::repaintsAnEdit(const std::vector<std::shared_ptr<Node>>& marked, bool networkShowsAnswers) const
{
    return !captionsShown(networkShowsAnswers) && marksAsDrawn(marked);
}

bool DrawnNetwork::repaintEdited(const std::vector<std::shared_ptr<Node>>& edited,
                                 const std::vector<std::shared_ptr<Node>>& marked, bool networkShowsAnswers,
                                 platform::Canvas& canvas, const std::vector<QRectF>& drawnOver)
{
    if (!repaintsAnEdit(marked, networkShowsAnswers))
        return false;
    // Each node edited as it is drawn now, in its cell, with the links to and from it.
    struct Edited {
        qsizetype place;
        DrawnNode now;
    };
    std::vector<Edited> nodes;
    std::vector<std::size_t> links;
    NodePlaces places;
    RequiredNodes noneAsked; // no caption is shown, so none is asked about
    for (const auto& node : edited) {
        const auto drawnAt = placeOf(*node, places);
        if (!drawnAt || *drawnAt >= m_lastNamed || std::size_t(*drawnAt) + 1 == m_nodes.size())
            return false;
        const DrawnNode& drawn = m_nodes[std::size_t(*drawnAt)];
        DrawnNode now {node, drawn.cell, std::nullopt, drawn.selected, drawn.figureBox, drawn.figureBox};
        if (node->Enabled())
            now.text = settleNodeText(node, networkShowsAnswers, noneAsked);
        nodes.push_back({*drawnAt, std::move(now)});
        const auto its = linksOf(*node, *drawnAt, places);
        if (!its)
            return false;
        links.insert(links.end(), its->begin(), its->end());
    }
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    std::vector<QRectF> changed = drawnOver;
    for (const Edited& each : nodes)
        changed.push_back(m_nodes[std::size_t(each.place)].box);
    for (const std::size_t link : links)
        changed.push_back(m_links[link].box);
    const auto boxes = repaintable(std::move(changed), canvas);
    if (!boxes)
        return false;

    // Taken as drawn now; what the nodes paint is found as they are painted, and painted as well
    // where it reaches beyond what was. Unless the repaint is done, what was taken as drawn is
    // not what the picture shows.
    auto retire = qScopeGuard([&] { m_whole = false; });
    for (const std::size_t link : links) {
        DrawnLink& drawn = m_links[link];
        const auto holder = drawn.holder.lock();
        const auto evidence = drawn.link.lock();
        if (!holder || !evidence || !evidence->ConnectionTo)
            return false;
        drawn.dotted = !(evidence->ConnectionTo->Enabled() && holder->Enabled());
    }
    std::unordered_map<qsizetype, QRectF> painted;
    for (Edited& each : nodes) {
        each.now.box |= m_nodes[std::size_t(each.place)].box; // found where it was, for now
        m_nodes[std::size_t(each.place)] = each.now;
        painted[each.place] = each.now.figureBox;
    }
    if (!repaintAndRestore(canvas, *boxes, &painted))
        return false;
    std::vector<QRectF> beyond;
    for (const auto& [place, box] : painted) {
        m_nodes[std::size_t(place)].box = box;
        m_nodeBands->add(quint32(place), box);
        if (!within(box, *boxes))
            beyond.push_back(box);
    }
    if (!beyond.empty() && !repaintAndRestore(canvas, beyond))
        return false;
    retire.dismiss();
    return true;
}

bool DrawnNetwork::repaintLinksOf(const std::shared_ptr<Node>& holder, const std::vector<std::shared_ptr<Node>>& marked,
                                  bool networkShowsAnswers, platform::Canvas& canvas, const std::vector<QRectF>& drawnOver)
{
    if (!m_linksDrawn || !repaintsAnEdit(marked, networkShowsAnswers))
        return false;
    NodePlaces places;
    const auto drawnAt = placeOf(*holder, places);
    if (!drawnAt)
        return false;
    const qsizetype holderAt = *drawnAt;
    const GridCell& cell = m_nodes[std::size_t(holderAt)].cell;
    const auto layer = holder->Layer.lock();
    // The holder's links as drawn: a run of the drawing's links, which go holder by holder.
    const auto [firstAt, endAt] = linksHeldAt(holderAt);
    const auto first = m_links.begin() + std::ptrdiff_t(firstAt);
    const auto end = m_links.begin() + std::ptrdiff_t(endAt);
    // And as the link pass would draw them now.
    const GridPlace place {layer->Index, places.of(*holder), cell.rowHeight};
    std::vector<DrawnLink> now;
    for (const auto& link : holder->Links()) {
        if (!link || !link->ConnectionTo)
            return false;
        const Node& evidence = *link->ConnectionTo;
        if (hiddenInThisMode(evidence))
            continue;
        if (!placeOf(evidence, places) || now.size() == kMostBoxes)
            return false;
        const GridPlace evidenceAt = evidencePlace(*m_grid, places, *link);
        const bool dotted = !(evidence.Enabled() && holder->Enabled());
        now.push_back({holder, link, holderAt, place, evidenceAt, dotted,
                       linkBoxBetween(*m_grid, place, evidenceAt, *link, m_begin.drawWidth)});
    }
    if (m_links.size() - std::size_t(end - first) + now.size() == 0)
        return false; // the node pass would begin in another draw style
    std::vector<QRectF> changed = drawnOver;
    for (auto drawn = first; drawn != end; ++drawn)
        changed.push_back(drawn->box);
    for (const DrawnLink& link : now)
        changed.push_back(link.box);
    const auto boxes = repaintable(std::move(changed), canvas);
    if (!boxes)
        return false;

    // Taken as drawn now. Unless the repaint is done, what was taken as drawn is not what the
    // picture shows.
    auto retire = qScopeGuard([&] { m_whole = false; });
    m_links.insert(m_links.erase(first, end), now.begin(), now.end());
    m_linkBands.reset();
    if (!repaintAndRestore(canvas, *boxes))
        return false;
    retire.dismiss();
    return true;
}

std::optional<std::vector<QRectF>> DrawnNetwork::repaintable(std::vector<QRectF> boxes, const platform::Canvas& canvas)
{
    auto joinedBoxes = joined(std::move(boxes), kMostBoxes);
    if (!joinedBoxes)
        return std::nullopt;
    double area = 0;
    for (const QRectF& box : *joinedBoxes)
        area += box.width() * box.height();
    if (area > kMostOfTheSurface * canvas.ScaleWidth() * canvas.ScaleHeight())
        return std::nullopt;
    return joinedBoxes;
}

bool DrawnNetwork::repaintAndRestore(platform::Canvas& canvas, const std::vector<QRectF>& boxes,
                                     std::unordered_map<qsizetype, QRectF>* painted)
{
    // Made for the first repaint of the drawing, and again once the links drawn changed.
    if (!m_linkBands)
        m_linkBands = std::make_unique<Bands>(m_links, m_height);
    if (!m_nodeBands)
        m_nodeBands = std::make_unique<Bands>(m_nodes, m_height);
    const platform::CanvasState before = canvas.state();
    const QPointF position(canvas.CurrentX(), canvas.CurrentY());
    bool done = false;
    try {
        done = repaint(canvas, boxes, painted);
    } catch (...) {
        canvas.restoreState(before, position);
        throw;
    }
    if (!done) {
        canvas.restoreState(before, position);
        return false;
    }
    canvas.restoreState(m_end, m_endPosition);
    return true;
}

std::optional<qsizetype> DrawnNetwork::placeOf(const Node& node, NodePlaces& places) const
{
    const auto layer = node.Layer.lock();
    if (!layer || hiddenInThisMode(node))
        return std::nullopt;
    // The drawing goes layer by layer, from the left column to the right, each from the top down.
    const GridCell cell = cellOf(*m_grid, places, *layer, node);
    const auto before = [](const DrawnNode& drawn, QPointF at) {
        return std::pair(drawn.cell.centre.x(), drawn.cell.centre.y()) < std::pair(at.x(), at.y());
    };
    for (auto drawn = std::lower_bound(m_nodes.begin(), m_nodes.end(), cell.centre, before);
         drawn != m_nodes.end() && drawn->cell.centre == cell.centre; ++drawn) {
        if (drawn->node.lock().get() == &node)
            return drawn->cell.columnWidth == cell.columnWidth && drawn->cell.rowHeight == cell.rowHeight
                       ? std::optional(qsizetype(drawn - m_nodes.begin()))
                       : std::nullopt;
    }
    return std::nullopt;
}

std::pair<std::size_t, std::size_t> DrawnNetwork::linksHeldAt(qsizetype holderAt) const
{
    const auto first = std::lower_bound(m_links.begin(), m_links.end(), holderAt,
                                        [](const DrawnLink& link, qsizetype at) { return link.holderAt < at; });
    const auto end = std::find_if(first, m_links.end(), [&](const DrawnLink& link) { return link.holderAt != holderAt; });
    return {std::size_t(first - m_links.begin()), std::size_t(end - m_links.begin())};
}

std::optional<std::vector<std::size_t>> DrawnNetwork::linksOf(const Node& node, qsizetype drawnAt, NodePlaces& places) const
{
    std::vector<std::size_t> found;
    const auto [first, end] = linksHeldAt(drawnAt);
    for (std::size_t link = first; link < end; ++link)
        found.push_back(link);
    if (found.size() + std::size_t(node.Parents().Count()) > kMostBoxes)
        return std::nullopt;
    for (const auto& weakParent : node.Parents()) {
        const auto parent = weakParent.lock();
        const auto parentAt = parent ? placeOf(*parent, places) : std::nullopt;
        if (!parentAt)
            continue; // a link the drawing left out
        const auto [from, to] = linksHeldAt(*parentAt);
        for (std::size_t link = from; link < to; ++link) {
            const auto drawn = m_links[link].link.lock();
            if (drawn && drawn->ConnectionTo.get() == &node)
                found.push_back(link);
        }
    }
    return found;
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
bool DrawnNetwork::repaint(platform::Canvas& canvas, const std::vector<QRectF>& boxes,
                           std::unordered_map<qsizetype, QRectF>* nodeBoxes) const
{
    struct LinkAcross {
        std::size_t index;
        std::shared_ptr<Node> holder;
        std::shared_ptr<Link> link;
    };
    using NodeAcross = std::pair<std::size_t, std::shared_ptr<Node>>;
    struct Across {
        QRectF box;
        std::vector<LinkAcross> links;
        std::vector<NodeAcross> nodes;
    };
    std::vector<Across> repaints;
    const auto paintLink = [&](platform::Canvas& layer, const LinkAcross& link) {
        const DrawnLink& drawn = m_links[link.index];
        layer.restoreState(m_begin, QPointF());
        if (drawn.dotted)
            layer.setDrawStyle(platform::drawstyle::Dot);
        else if (link.index > 0)
            layer.setDrawStyle(platform::drawstyle::Solid);
        drawLinkBetween(layer, *m_grid, *link.holder, drawn.holderPlace, drawn.evidencePlace, *link.link);
    };
    const auto paintNode = [&](platform::Canvas& layer, const NodeAcross& across) {
        const auto& [place, node] = across;
        const DrawnNode& drawn = m_nodes[place];
        // As a run of the drawing's nodes that begins with this one.
        layer.restoreState(m_begin, QPointF());
        NodeRun run;
        run.first = qsizetype(place);
        run.end = run.first + 1;
        run.begin(layer, m_linksDrawn);
        drawNodeFigure(layer, *node, drawn.cell.centre, drawn.cell.radius(), m_overview);
        QRectF box = drawn.figureBox;
        if (drawn.text)
            box |= drawNodeText(layer, *node, drawn.cell.centre, *drawn.text);
        if (nodeBoxes && nodeBoxes->contains(qsizetype(place)))
            (*nodeBoxes)[qsizetype(place)] = box;
    };
    // Where the runs of a box's links and then nodes (counted on from the links) begin, and
    // where the last ends: runs of about the same cost, or one run for a box that holds little.
    const auto repaintRuns = [](const Across& across) {
        const std::size_t links = across.links.size();
        const std::size_t cost = links + kNodeCostInLinks * across.nodes.size();
        const std::size_t runs = std::clamp<std::size_t>(cost / kRepaintCostPerRun, 1, kMostRepaintRuns);
        if (runs == 1)
            return std::vector<std::size_t> {0, links + across.nodes.size()};
        std::vector<std::size_t> starts;
        for (std::size_t run = 0; run <= runs; ++run) {
            const std::size_t spent = cost * run / runs;
            starts.push_back(spent <= links ? spent : links + (spent - links + kNodeCostInLinks - 1) / kNodeCostInLinks);
        }
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        return starts;
    };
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
            // Every link and node is painted from the drawing properties the drawing began with,
            // so any stretch of them may be painted on a layer of its own, side by side.
            const auto paint = [&](platform::Canvas& layer, std::size_t first, std::size_t end) {
                if (first == 0) {
                    layer.restoreState(m_begin, QPointF());
                    layer.Cls();
                }
                for (std::size_t i = first; i < std::min(end, across.links.size()); ++i)
                    paintLink(layer, across.links[i]);
                for (std::size_t i = std::max(first, across.links.size()); i < end; ++i)
                    paintNode(layer, across.nodes[i - across.links.size()]);
            };
            const std::vector<std::size_t> runs =
                nodeBoxes ? std::vector<std::size_t> {0, across.links.size() + across.nodes.size()} : repaintRuns(across);
            if (runs.size() == 2) {
                paint(within, runs[0], runs[1]);
                return;
            }
            within.drawLayers([&](platform::Canvas& layer) { paint(layer, runs[0], runs[1]); },
                              [&] {
                                  std::vector<platform::Canvas::LayerDrawing> layers;
                                  for (std::size_t run = 1; run + 1 < runs.size(); ++run) {
                                      layers.emplace_back([&, first = runs[run], end = runs[run + 1]](platform::Canvas& layer) {
                                          paint(layer, first, end);
                                      });
                                  }
                                  return layers;
                              },
                              {});
        });
        if (!painted)
            return false;
    }
    return true;
}

} // namespace kelvane::drawing
