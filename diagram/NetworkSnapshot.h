#pragma once

#include "diagram/NodeState.h"

#include <QString>
#include <memory>
#include <vector>

namespace kelvane {

class Node;
class clsNetwork;

// A network as it stood at one moment, as the clipboard keeps it before an edit, a copy, a cut or
// a paste: the network's own fields in a copy without nodes, and a record of each node (NodeState).
// A snapshot taken after another of the same network shares the records of the nodes that stayed
// as they were, so that the forty snapshots the clipboard keeps of a large network hold little more
// than one. The copy of the whole network is made only when asked for.
class NetworkSnapshot {
public:
    // `previous`, when it was taken of the same network, lends the records that still hold; it
    // keeps its own, but no longer lends them.
    static std::shared_ptr<NetworkSnapshot> take(clsNetwork& network, NetworkSnapshot* previous);

    // Whether it was taken of this network.
    bool isOf(const clsNetwork& network) const;

    // A copy of the network as it stood, GUIDs kept, as the network's Clone(false) would have made it.
    std::shared_ptr<clsNetwork> network() const;

    // The records of a layer's nodes, in order; a layer whose records all stayed is shared too.
    using LayerRecords = std::vector<std::shared_ptr<const NodeState>>;
    const std::vector<std::shared_ptr<const LayerRecords>>& layers() const { return m_layers; }

private:
    NetworkSnapshot() = default;

    std::weak_ptr<const clsNetwork> m_of;
    std::shared_ptr<clsNetwork> m_frame; // the network's own fields and empty layers
    std::vector<std::shared_ptr<const LayerRecords>> m_layers;
    // Which node each record was made of, layer by layer, for the next snapshot of the network to
    // share the records: only the latest snapshot keeps them. The addresses are compared, never
    // followed.
    std::vector<std::vector<const Node*>> m_madeOf;
};

} // namespace kelvane
