#include "diagram/NetworkSnapshot.h"

#include "model/ErrorTrap.h"
#include "model/Layer.h"
#include "model/Link.h"
#include "model/Node.h"
#include "model/RequireObject.h"
#include "model/basLibrary.h"
#include "network/clsNetwork.h"
#include "platform/Conversions.h"
#include "platform/ParallelRanges.h"

#include <unordered_map>
#include <utility>

namespace kelvane {

namespace {

// Nodes recorded at once by one of the program's threads.
constexpr std::size_t kNodesAtOnce = 2048;

// The records of an earlier snapshot by the node each was made of: first at the same place, then,
// once a node is not where it was (nodes were added, moved or deleted), by a table of them all.
class EarlierRecords {
public:
    EarlierRecords(const std::vector<std::shared_ptr<const NetworkSnapshot::LayerRecords>>& layers,
                   std::vector<std::vector<const Node*>> madeOf)
        : m_layers(layers), m_madeOf(std::move(madeOf))
    {
    }

    // The record made of the node at the same place; reads only, so threads may ask side by side.
    const std::shared_ptr<const NodeState>* atPlace(const Node& node, std::size_t layer, std::size_t position) const
    {
        if (layer < m_madeOf.size() && position < m_madeOf[layer].size() && m_madeOf[layer][position] == &node)
            return &(*m_layers[layer])[position];
        return nullptr;
    }

    const std::shared_ptr<const NodeState>* of(const Node& node, std::size_t layer, std::size_t position)
    {
        if (const auto* record = atPlace(node, layer, position))
            return record;
        if (m_byNode.empty()) {
            for (std::size_t i = 0; i < m_madeOf.size(); ++i) {
                for (std::size_t j = 0; j < m_madeOf[i].size(); ++j)
                    m_byNode.emplace(m_madeOf[i][j], &(*m_layers[i])[j]);
            }
        }
        const auto found = m_byNode.find(&node);
        return found == m_byNode.end() ? nullptr : found->second;
    }

private:
    const std::vector<std::shared_ptr<const NetworkSnapshot::LayerRecords>>& m_layers;
    std::vector<std::vector<const Node*>> m_madeOf;
    std::unordered_map<const Node*, const std::shared_ptr<const NodeState>*> m_byNode; // made when first needed
};

} // namespace

std::shared_ptr<NetworkSnapshot> NetworkSnapshot::take(clsNetwork& network, NetworkSnapshot* previous)
{
    auto snapshot = std::shared_ptr<NetworkSnapshot>(new NetworkSnapshot());
    snapshot->m_of = network.weak_from_this();
    snapshot->m_frame = requireObject(network.CloneWithoutNodes());
    const bool following = previous && previous->isOf(network);
    const std::vector<std::shared_ptr<const LayerRecords>> none;
    EarlierRecords earlier(following ? previous->m_layers : none,
                           following ? std::exchange(previous->m_madeOf, {}) : std::vector<std::vector<const Node*>>());

    for (const auto& layer : network.Layers()) {
        const std::size_t position = snapshot->m_layers.size();
        const auto& nodes = requireObject(layer)->Nodes();
        auto& madeOf = snapshot->m_madeOf.emplace_back();
        madeOf.reserve(std::size_t(nodes.Count()));
        for (const auto& held : nodes)
            madeOf.push_back(requireObject(held).get());
        // Each node keeps the earlier record made of it where that still holds, else gets a new
        // one. The nodes are only read, many at once; those no longer at their place are looked
        // up one by one after.
        LayerRecords records(madeOf.size());
        const auto keepOrMake = [&](std::size_t i, const std::shared_ptr<const NodeState>* earlierRecord) {
            const Node& node = *madeOf[i];
            records[i] = earlierRecord && (*earlierRecord)->matches(node) ? *earlierRecord : std::make_shared<const NodeState>(node);
        };
        std::vector<char> moved(madeOf.size()); // not bits: threads set them side by side
        platform::forEachRange(madeOf.size(), kNodesAtOnce, [&](std::size_t first, std::size_t end) {
            for (std::size_t i = first; i < end; ++i) {
                const auto* record = earlier.atPlace(*madeOf[i], position, i);
                if (!record && following)
                    moved[i] = true;
                else
                    keepOrMake(i, record);
            }
        });
        for (std::size_t i = 0; i < madeOf.size(); ++i) {
            if (moved[i])
                keepOrMake(i, earlier.of(*madeOf[i], position, i));
        }
        if (following && position < previous->m_layers.size() && *previous->m_layers[position] == records)
            snapshot->m_layers.push_back(previous->m_layers[position]);
        else
            snapshot->m_layers.push_back(std::make_shared<const LayerRecords>(std::move(records)));
    }
    return snapshot;
}

bool NetworkSnapshot::isOf(const clsNetwork& network) const
{
    return m_of.lock().get() == &network;
}

std::shared_ptr<clsNetwork> NetworkSnapshot::network() const
{
    const auto copy = requireObject(m_frame->CloneWithoutNodes());
    // The nodes numbered 1, 2, 3 ... in layer order, then node order, as a copy numbers them.
    std::vector<std::pair<std::shared_ptr<Node>, const NodeState*>> made;
    qint32 number = 0;
    for (std::size_t position = 0; position < m_layers.size(); ++position) {
        const auto layer = requireObject(copy->Layers().Item(qsizetype(position) + 1));
        for (const auto& record : *m_layers[position]) {
            auto node = record->made();
            node->NodeNumber = ++number;
            node->Layer = layer;
            node->Network = copy;
            layer->Nodes().Add(node);
            made.emplace_back(std::move(node), record.get());
        }
    }
    // Links join the nodes by their evidence node's GUID; one whose evidence node is missing is
    // left out, as the copy leaves it out.
    const auto byGUID = copy->NodesByGUID();
    for (const auto& [node, record] : made) {
        for (const auto& state : record->links()) {
            const auto evidence = state.hasEvidence ? byGUID.value(state.evidenceGUID) : nullptr;
            if (!evidence) {
                basLibrary::ReportError(QStringLiteral("clsNetwork"), QStringLiteral("Clone"),
                                        RuntimeError(err::ObjectNotSet, QStringLiteral("A link without both of its nodes was left out of the copy.")));
                continue;
            }
            Link link;
            link.WeightDeny = state.WeightDeny;
            link.Weight = state.Weight;
            link.WeightAffirm = state.WeightAffirm;
            link.DOT = state.DOT;
            link.AlwaysDeny = state.AlwaysDeny;
            link.AlwaysAffirm = state.AlwaysAffirm;
            link.Active = state.Active;
            link.TooltipText = state.TooltipText;
            link.copyBetween(node, evidence);
        }
    }
    return copy;
}

} // namespace kelvane
