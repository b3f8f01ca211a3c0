/*
 * Builds an index for hit tests on a drawn network and answers two queries with it: the nodes near
 * a rectangle, and the links whose boxes hold a point. layOut records the network, its edit count
 * and the scale, places each layer's nodes in rows and each node's links as rim-to-rim lines,
 * working in ranges on the program's threads, then sorts the links into vertical strips by x.
 * describes() tells whether an index still fits a network and scale, and nodesNear and linksAt
 * check each hit against the network as it now stands, returning nullopt where it no longer
 * matches.
 */
#include "diagram/NetworkHitIndex.h"

#include "model/Layer.h"
#include "model/Link.h"
#include "model/Node.h"
#include "network/NodePlaces.h"
#include "network/clsNetwork.h"
#include "platform/Conversions.h"
#include "platform/ParallelRanges.h"
#include "platform/RuntimeError.h"
#include "platform/SameOwner.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <utility>

namespace kelvane {

namespace {

// Slack around a link's bounding box, used alike by linkBoxHolds and by the strips, so a link is
// listed in every strip its box reaches.
constexpr double kLinkBoxMargin = 30.0;
// No shape of a node reaches half a cell side from its centre (a circle a quarter, a handle
// about 0.42 of a row below or above it), but for a unit of rounding.
constexpr double kNodeReach = 0.5;
constexpr double kRounding = 2.0;
// Strips are at least a column wide; a surface is cut into no more than this many.
constexpr double kMostStrips = 4096;
// Nodes that one of the program's threads lays out at once, with their links: ranges no longer
// than this, and at least so many ranges where there are nodes enough.
constexpr std::size_t kHoldersAtOnce = 4096;
// A range holds nodes / 64 nodes, clamped to 1 to 4096: 10,000 nodes make ranges of 156, 65 of
// them; two million make ranges of 4096.
constexpr std::size_t kLeastRanges = 64;
// The links are sorted into strips in parts side by side: at most this many, of at least so many
// links.
constexpr std::size_t kStripParts = 16;
// Parts number min(16, links / 256 rounded up): 1,000 links make 4 parts, 10,000 make 16.
constexpr std::size_t kLinksPerStripPart = 256;

// Whether the node lies in that layer, told without taking hold of the layer, which every thread
// laying out would do at once.
bool liesIn(const Node& node, const std::shared_ptr<Layer>& layer)
{
    return platform::sameOwner(node.Layer, layer);
}

} // namespace

drawing::RimLine linkHitLine(const GridCell& holder, qint32 holderLayer, const GridCell& evidence, qint32 evidenceLayer)
{
    // The horizontal gap is the layer difference times the column width, the vertical one the
    // centres' difference as a qint32; radii are floored, and each value of the line passes
    // through float, the precision LinkPlace keeps.
    const double dx = double(evidenceLayer - holderLayer) * holder.columnWidth;
    const double dy = conv::toInt32(evidence.centre.y() - holder.centre.y());
    return drawing::rimLine(holder.centre, std::floor(holder.radius()), evidence.centre, std::floor(evidence.radius()), dx,
                            dy, [](double value) { return double(float(value)); });
}

bool linkBoxHolds(const drawing::RimLine& line, float X, float Y)
{
    const double left = std::min(line.from.x(), line.to.x()) - kLinkBoxMargin;
    const double right = std::max(line.from.x(), line.to.x()) + kLinkBoxMargin;
    const double top = std::min(line.from.y(), line.to.y()) - kLinkBoxMargin;
    const double bottom = std::max(line.from.y(), line.to.y()) + kLinkBoxMargin;
    // Edges count as inside: for a line from (100, 200) to (400, 150) the box runs x 70 to 430 and
    // y 120 to 230, and (430, 230) is held.
    return !(X < left || X > right || Y < top || Y > bottom);
}

std::shared_ptr<NetworkHitIndex> NetworkHitIndex::layOut(clsNetwork& network, double scaleWidth, double scaleHeight)
{
    std::shared_ptr<NetworkHitIndex> index(new NetworkHitIndex);
    index->m_network = &network;
    // Lets describes() refuse a network that has been destroyed, even when another sits at its
    // address.
    index->m_networkAlive = network.weak_from_this();
    index->m_edits = network.EditCount();
    index->m_scaleWidth = scaleWidth;
    index->m_scaleHeight = scaleHeight;
    // Without layers no grid is made and every list stays empty.
    if (network.Layers().Count() == 0)
        return index;
    try {
        const NetworkGrid& grid = index->m_grid.emplace(scaleWidth, scaleHeight, network.Layers().Count());
        index->layOutNodesAndLinks(network, grid);
    } catch (const RuntimeError&) {
        index->m_complete = false;
    }
    if (!index->m_complete) {
        // Only what describes() compares is kept.
        index->m_nodes.clear();
        index->m_rows = {};
        index->m_links = {};
        return index;
    }
    index->sortIntoStrips();
    return index;
}

void NetworkHitIndex::layOutNodesAndLinks(clsNetwork& network, const NetworkGrid& grid)
{
    // The layers first, each with where its nodes go, and the table of its places; then the nodes,
    // each with its links, in ranges side by side on the program's threads, reading the network only.
    std::size_t nodes = 0;
    // A null layer leaves the index incomplete before any node is read.
    for (const auto& layer : network.Layers()) {
        if (!layer) {
            m_complete = false;
            return;
        }
        // firstNode counts the nodes of earlier layers, the layer's first slot in m_nodes and
        // m_rows: layers of 3, 0 and 5 nodes start at 0, 3 and 3.
        LayerPlaces entry {layer, layer->Index, layer->Nodes().Count(), 0, nodes};
        if (entry.nodeCount > 0)
            entry.rowHeight = grid.rowHeight(entry.nodeCount);
        nodes += std::size_t(entry.nodeCount);
        m_layers.push_back(std::move(entry));
    }
    std::vector<std::optional<NodePlaces::OfLayer>> placesByNumber(m_layers.size());
    // One places table per layer, a layer to a range; each slot is written by one range only.
    platform::forEachRange(m_layers.size(), 1, [&](std::size_t first, std::size_t end) {
        for (std::size_t layerNumber = first; layerNumber < end; ++layerNumber)
            placesByNumber[layerNumber].emplace(*m_layers[layerNumber].layer);
    });
    m_nodes.resize(nodes);
    m_rows = platform::WrittenLater<Row>(nodes);
    const std::size_t holdersAtOnce = std::clamp<std::size_t>(nodes / kLeastRanges, 1, kHoldersAtOnce);
    // One link list per range, found by first / holdersAtOnce, so ranges append without sharing a
    // vector.
    std::vector<std::vector<LinkPlace>> linksOfRange((nodes + holdersAtOnce - 1) / holdersAtOnce);
    // Shared by all ranges: once one fails, the others stop at their next node.
    std::atomic<bool> complete = true;
    platform::forEachRange(nodes, holdersAtOnce, [&](std::size_t first, std::size_t end) {
        std::vector<LinkPlace>& links = linksOfRange[first / holdersAtOnce];
        // Each range walks the layers from the first; evidenceLayerNumber keeps the last evidence
        // layer found as a hint for layerOf.
        std::size_t layerNumber = 0;
        std::size_t evidenceLayerNumber = 0;
        for (std::size_t at = first; at < end && complete; ++at) {
            // With layers of 3, 0 and 5 nodes, slot 4 passes layer 0 (ending at 3) and the empty
            // layer 1 to reach layer 2, at position 4 − 3 + 1 = 2; positions count from 1.
            while (at >= m_layers[layerNumber].firstNode + std::size_t(m_layers[layerNumber].nodeCount))
                ++layerNumber;
            const LayerPlaces& layer = m_layers[layerNumber];
            const qint32 position = qint32(at - layer.firstNode) + 1;
            const auto& node = layer.layer->Nodes().Item(position);
            // A null node, or one not in the layer that lists it, ends the layout.
            if (!node || !liesIn(*node, layer.layer)) {
                complete = false;
                return;
            }
            const qint32 place = placesByNumber[layerNumber]->of(node->NodeNumber);
            m_nodes[at] = node;
            m_rows[at] = {place, position};
            const GridCell cell = cellOf(layer, place);
            for (const auto& link : node->Links()) {
                // Each link must lead to a node, and that node must lie in a layer of the index.
                if (!link || !link->ConnectionTo) {
                    complete = false;
                    return;
                }
                const Node& evidence = *link->ConnectionTo;
                const LayerPlaces* evidenceLayer = layerOf(evidence, evidenceLayerNumber);
                if (!evidenceLayer) {
                    complete = false;
                    return;
                }
                // The evidence node's place, as the drawing finds it.
                const qint32 evidencePlace = placesByNumber[evidenceLayerNumber]->of(evidence.NodeNumber);
                const GridCell evidenceCell = grid.cell(evidenceLayer->index, evidenceLayer->nodeCount, evidencePlace);
                const drawing::RimLine line = linkHitLine(cell, layer.index, evidenceCell, evidenceLayer->index);
                // Beside the line, each entry keeps the link, its evidence node, the holder's slot
                // and its layer number, which linksAt checks later.
                links.push_back({float(line.from.x()), float(line.from.y()), float(line.to.x()), float(line.to.y()),
                                 link.get(), &evidence, quint32(at), quint32(layerNumber)});
            }
        }
    });
    m_complete = complete;
    if (!m_complete)
        return;
    // Each layer's rows in order; the ranges' links one after the other.
    std::vector<std::size_t> linksBefore {0};
    for (const auto& links : linksOfRange)
        linksBefore.push_back(linksBefore.back() + links.size());
    m_links = platform::WrittenLater<LinkPlace>(linksBefore.back());
    // Item i sorts layer i's rows and copies range i's links, over as many items as the larger
    // count.
    platform::forEachRange(std::max(m_layers.size(), linksOfRange.size()), 1, [&](std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i) {
            if (i < m_layers.size()) {
                Row* const rows = m_rows.begin() + m_layers[i].firstNode;
                const auto rowsEnd = rows + m_layers[i].nodeCount;
                // nodesNear searches each layer's rows by place; a layer already in order is not
                // sorted again.
                if (!std::is_sorted(rows, rowsEnd))
                    std::sort(rows, rowsEnd);
            }
            if (i < linksOfRange.size())
                std::copy(linksOfRange[i].begin(), linksOfRange[i].end(), m_links.begin() + qsizetype(linksBefore[i]));
        }
    });
}

const NetworkHitIndex::LayerPlaces* NetworkHitIndex::layerOf(const Node& node, std::size_t& last) const
{
    // The hint is tried first; otherwise a scan finds the node's layer and updates the hint. Null
    // when the node lies in no layer of the index.
    if (last < m_layers.size() && liesIn(node, m_layers[last].layer))
        return &m_layers[last];
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (liesIn(node, m_layers[i].layer)) {
            last = i;
            return &m_layers[i];
        }
    }
    return nullptr;
}

GridCell NetworkHitIndex::cellOf(const LayerPlaces& layer, qint32 place) const
{
    return {m_grid->columnWidth(), layer.rowHeight,
            QPointF(m_grid->centreX(layer.index), NetworkGrid::centreY(place, layer.rowHeight))};
}

void NetworkHitIndex::sortIntoStrips()
{
    // No links leave m_stripStarts empty, which linksAt reads as no hits.
    if (m_links.empty())
        return;
    // The links are taken in parts side by side: each part counts its links in each strip, and
    // then lists them there after the earlier parts' links, so that each strip keeps walk order.
    const std::size_t parts = std::min(kStripParts, (m_links.size() + kLinksPerStripPart - 1) / kLinksPerStripPart);
    const auto partOf = [&](std::size_t part) {
        // Splits the links into near-equal parts: 1,000 links in 4 parts give [0, 250), [250,
        // 500), [500, 750), [750, 1000).
        return std::pair(m_links.size() * part / parts, m_links.size() * (part + 1) / parts);
    };
    std::vector<std::pair<double, double>> spans(parts, {HUGE_VAL, -HUGE_VAL});
    platform::forEachRange(parts, 1, [&](std::size_t first, std::size_t end) {
        for (std::size_t part = first; part < end; ++part) {
            auto& [left, right] = spans[part];
            const auto [from, to] = partOf(part);
            for (std::size_t i = from; i < to; ++i) {
                left = std::min({left, double(m_links[i].x1), double(m_links[i].x2)});
                right = std::max({right, double(m_links[i].x1), double(m_links[i].x2)});
            }
        }
    });
    double left = HUGE_VAL;
    double right = -HUGE_VAL;
    for (const auto& [partLeft, partRight] : spans) {
        left = std::min(left, partLeft);
        right = std::max(right, partRight);
    }
    m_stripsLeft = left - kLinkBoxMargin;
    const double span = right - left + 2 * kLinkBoxMargin;
    // Strips start a margin left of the leftmost end and are at least a column, 1/4096 of the span
    // and 1 wide: ends from 100 to 2100 with columns of 300 give a span of 2060, strips of 300
    // from 70, and 2060 / 300 + 1 = 7 of them.
    m_stripWidth = std::max({double(m_grid->columnWidth()), span / kMostStrips, 1.0});
    const std::size_t strips = std::size_t(span / m_stripWidth) + 1;
    const auto stripOf = [&](double x) {
        // Clamped to the strips, so an edge beyond them lands in the first or last strip.
        return std::min(strips - 1, std::size_t(std::max(0.0, (x - m_stripsLeft) / m_stripWidth)));
    };
    const auto eachStripOfPart = [&](std::size_t part, auto&& take) {
        const auto [from, to] = partOf(part);
        for (std::size_t i = from; i < to; ++i) {
            const LinkPlace& link = m_links[i];
            // A link goes into each strip its box touches, so linksAt finds it from any X in its
            // box.
            const std::size_t first = stripOf(std::min(link.x1, link.x2) - kLinkBoxMargin);
            const std::size_t last = stripOf(std::max(link.x1, link.x2) + kLinkBoxMargin);
            for (std::size_t strip = first; strip <= last; ++strip)
                take(strip, i);
        }
    };
    // Each part's count in each strip, then where each part's list begins in each strip.
    std::vector<quint32> at(parts * strips, 0);
    platform::forEachRange(parts, 1, [&](std::size_t first, std::size_t end) {
        for (std::size_t part = first; part < end; ++part)
            eachStripOfPart(part, [&](std::size_t strip, std::size_t) { ++at[part * strips + strip]; });
    });
    m_stripStarts.assign(strips + 1, 0);
    quint32 listed = 0;
    for (std::size_t strip = 0; strip < strips; ++strip) {
        m_stripStarts[strip] = listed;
        for (std::size_t part = 0; part < parts; ++part)
            listed += std::exchange(at[part * strips + strip], listed);
    }
    m_stripStarts[strips] = listed;
    m_stripLinks = platform::WrittenLater<quint32>(listed);
    platform::forEachRange(parts, 1, [&](std::size_t first, std::size_t end) {
        for (std::size_t part = first; part < end; ++part)
            eachStripOfPart(part, [&](std::size_t strip, std::size_t link) { m_stripLinks[at[part * strips + strip]++] = quint32(link); });
    });
}

void NetworkHitIndex::takeEditsOfLooks(const clsNetwork& network)
{
    // Takes the current edit count without laying out again, so describes() accepts the network as
    // edited.
    m_edits = network.EditCount();
}

bool NetworkHitIndex::describes(const clsNetwork& network, double scaleWidth, double scaleHeight) const
{
    // Another network, a destroyed one, an edit since the layout or any change of scale means the
    // index no longer fits; scales are compared exactly.
    if (&network != m_network || m_networkAlive.expired() || network.EditCount() != m_edits
        || scaleWidth != m_scaleWidth || scaleHeight != m_scaleHeight)
        return false;
    const auto& layers = network.Layers();
    if (m_complete && std::size_t(layers.Count()) != m_layers.size())
        return false;
    if (!m_complete)
        return true; // the walk reads the network as it stands
    std::size_t i = 0;
    for (const auto& layer : layers) {
        const LayerPlaces& laid = m_layers[i++];
        // Each layer must be the same object, with the same index and node count, in the same
        // order.
        if (layer != laid.layer || layer->Index != laid.index || layer->Nodes().Count() != laid.nodeCount)
            return false;
    }
    return true;
}

std::optional<std::vector<NetworkHitIndex::NodeCell>> NetworkHitIndex::nodesNear(const QRectF& area) const
{
    std::vector<NodeCell> near;
    for (const LayerPlaces& layer : m_layers) {
        const double width = m_grid->columnWidth();
        const double height = layer.rowHeight;
        // A cell without width or height holds nothing.
        if (layer.nodeCount == 0 || width <= 0 || height <= 0)
            continue;
        const double across = kNodeReach * width + kRounding;
        const double centreX = m_grid->centreX(layer.index);
        // A layer whose column centre lies farther than half a column plus rounding from the area
        // is skipped.
        if (area.left() - centreX > across || centreX - area.right() > across)
            continue;
        // Rows whose centres (place × height − height / 2) lie within reach of the area.
        const double reach = kNodeReach * height + kRounding;
        // Places are rounded from the area's edges grown by reach: with rows 400 high, reach 202
        // and the area from 1000 to 1100 down, places 2 to 3 are read.
        const qint32 first = qint32(std::max(0.0, std::floor((area.top() - reach) / height + 0.5)));
        const double last = std::floor((area.bottom() + reach) / height + 0.5);
        const Row* const begin = m_rows.begin() + layer.firstNode;
        const auto end = begin + layer.nodeCount;
        std::vector<Row> rows;
        for (auto row = std::lower_bound(begin, end, Row {first, 0}); row != end && row->place <= last; ++row)
            rows.push_back(*row);
        // The rows found go back into the layer's own order, so results follow the layer's list.
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.position < b.position; });
        for (const Row& row : rows) {
            const auto& node = m_nodes[layer.firstNode + std::size_t(row.position) - 1];
            const auto& held = layer.layer->Nodes();
            // A node no longer at its position in its layer makes the whole answer nullopt,
            // telling the caller the index is out of date.
            if (row.position > held.Count() || held.Item(row.position) != node)
                return std::nullopt;
            near.push_back({node, cellOf(layer, row.place)});
        }
    }
    return near;
}

std::optional<std::vector<NetworkHitIndex::LinkLine>> NetworkHitIndex::linksAt(float X, float Y) const
{
    std::vector<LinkLine> found;
    if (m_stripStarts.empty())
        return found;
    const double offset = (X - m_stripsLeft) / m_stripWidth;
    // The negated test also turns away a NaN offset; past the last strip no box can hold X.
    if (!(offset >= 0) || offset >= double(m_stripStarts.size() - 1))
        return found; // outside every box
    const std::size_t strip = std::size_t(offset);
    for (quint32 i = m_stripStarts[strip]; i < m_stripStarts[strip + 1]; ++i) {
        const LinkPlace& place = m_links[m_stripLinks[i]];
        const drawing::RimLine line {QPointF(place.x1, place.y1), QPointF(place.x2, place.y2)};
        if (!linkBoxHolds(line, X, Y))
            continue;
        const auto& holder = m_nodes[place.holder];
        const auto& links = holder->Links();
        const auto held = std::find_if(links.begin(), links.end(),
                                       [&](const std::shared_ptr<Link>& link) { return link.get() == place.link; });
        // The holder must still hold this very link, leading to the same node; otherwise the index
        // is out of date and nullopt is returned.
        if (held == links.end() || (*held)->ConnectionTo.get() != place.evidence)
            return std::nullopt;
        found.push_back({qsizetype(place.layer), holder, *held, (*held)->ConnectionTo, line});
    }
    return found;
}

} // namespace kelvane
