#include "network/NodePlaces.h"

#include "model/Layer.h"
#include "model/Node.h"
#include "model/RequireObject.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kelvane {

namespace {

// Numbers spread over at most this many times the layer's nodes (and a little) are kept in a
// table by number.
constexpr qint64 kTableSpread = 4;

} // namespace

NodePlaces::OfLayer::OfLayer(const Layer& layer)
{
    // Each node is read once, for its number; its place is where it stands.
    const auto& nodes = layer.Nodes();
    std::vector<std::pair<qint32, qint32>> numbered; // number, place
    numbered.reserve(std::size_t(nodes.Count()));
    qint32 place = 0;
    for (const auto& held : nodes) {
        ++place;
        if (held)
            numbered.emplace_back(held->NodeNumber, place);
    }
    qint64 lowest = std::numeric_limits<qint64>::max();
    qint64 highest = std::numeric_limits<qint64>::min();
    for (const auto& [number, at] : numbered) {
        lowest = std::min<qint64>(lowest, number);
        highest = std::max<qint64>(highest, number);
    }
    const bool table = lowest <= highest && highest - lowest < kTableSpread * nodes.Count() + 64;
    if (table) {
        m_lowest = qint32(lowest);
        m_byNumber.assign(std::size_t(highest - lowest + 1), 0);
    }
    for (const auto& [number, at] : numbered) {
        if (table) {
            qint32& first = m_byNumber[std::size_t(qint64(number) - lowest)];
            if (first == 0)
                first = at;
        } else if (!m_scattered.contains(number)) {
            m_scattered.insert(number, at);
        }
    }
}

qint32 NodePlaces::OfLayer::of(qint32 number) const
{
    if (m_byNumber.empty())
        return m_scattered.value(number, 0);
    const qint64 at = qint64(number) - m_lowest;
    return at >= 0 && at < qint64(m_byNumber.size()) ? m_byNumber[std::size_t(at)] : 0;
}

qint32 NodePlaces::of(const Node& node)
{
    return placesIn(node).of(node.NodeNumber);
}

const NodePlaces::OfLayer& NodePlaces::placesIn(const Node& node)
{
    // A layer found once lives on for the pass: its nodes are known by the layer they name alone.
    if (const auto known = m_byLayer.find(node.Layer); known != m_byLayer.end())
        return known->second;
    const auto layer = requireObject(node.Layer.lock());
    return m_byLayer.try_emplace(node.Layer, *layer).first->second;
}

} // namespace kelvane
