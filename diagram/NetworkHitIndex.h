#pragma once

#include "network/LinkDrawing.h"
#include "network/NetworkGrid.h"
#include "platform/WrittenLater.h"

#include <QRectF>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace kelvane {

class Layer;
class Link;
class Node;
class clsNetwork;

// A link as the hit tests measure it: the line between the rims of its two circles (each
// radius rounded down), from the holder's cell in the layer numbered `holderLayer` to the
// evidence node's in `evidenceLayer`, its ends kept in single precision.
drawing::RimLine linkHitLine(const GridCell& holder, qint32 holderLayer, const GridCell& evidence, qint32 evidenceLayer);

// Whether the point lies in the link's box: its ends' box widened by 30 units on every side,
// bounds included.
bool linkBoxHolds(const drawing::RimLine& line, float X, float Y);

// The nodes and links of a network laid out once on the grid over a surface of one size, so
// that a hit test looks only at what lies near its point: a node by its column and row, a
// link by the strip of the surface its box crosses. What it hands out keeps the order of the
// grid walk (layers, their nodes, each node's links), so that where shapes overlap the same
// one wins as in the walk. A node's row is its Index(), as the drawing places it.
//
// Only the places are kept: whether a node or link is enabled, a node's handles and the
// selection are read from the model by the test. The index holds until the network is edited
// (a drawing moves nothing); a lookup finds out for itself when the layers, their node counts,
// or a node or link it would hand out are no longer as laid out.
class NetworkHitIndex {
public:
    // A node and its cell.
    struct NodeCell {
        std::shared_ptr<Node> node;
        GridCell cell;
    };
    // A link, its two ends and its line, with the number of its holder's layer in the walk.
    struct LinkLine {
        qsizetype layer = 0;
        std::shared_ptr<Node> holder;
        std::shared_ptr<Link> link;
        std::shared_ptr<Node> evidence;
        drawing::RimLine line;
    };

    // Lays out the network. A network that cannot be laid out whole (a missing layer, node,
    // link or evidence node, a node outside the layer that holds it, a place beyond the
    // surface's arithmetic) gets an index that is not complete(): the tests then walk the
    // network node by node, meeting those where the walk comes to them.
    static std::shared_ptr<NetworkHitIndex> layOut(clsNetwork& network, double scaleWidth, double scaleHeight);

    bool complete() const { return m_complete; }

    // Whether the index is that of the network, as its layers stand now (no edit since, the
    // same layers in the same order, with the same numbers and node counts), on a surface of
    // this size.
    bool describes(const clsNetwork& network, double scaleWidth, double scaleHeight) const;
    // Takes the network's edits since the layout as edits that moved nothing: the looks of
    // nodes alone, with the same nodes shown in the same cells and the same links.
    void takeEditsOfLooks(const clsNetwork& network);

    // The nodes whose cells lie within a row and a column of the area (a point: an area of no
    // size), in walk order; nothing when one of them is no longer where it was laid out.
    std::optional<std::vector<NodeCell>> nodesNear(const QRectF& area) const;

    // The links whose boxes hold the point, in walk order; nothing when one of them is no
    // longer held by its node or leads elsewhere.
    std::optional<std::vector<LinkLine>> linksAt(float X, float Y) const;

private:
    struct LayerPlaces {
        std::shared_ptr<Layer> layer;
        qint32 index = 0;
        qsizetype nodeCount = 0;
        qint32 rowHeight = 0;
        std::size_t firstNode = 0; // into m_nodes and m_rows
    };
    // Without initial values: the layout writes every one it keeps, side by side.
    struct Row {
        qint32 place;    // the row the node is drawn in (its Index())
        qint32 position; // the node's 1-based position in the layer
        bool operator<(const Row& other) const
        {
            return place != other.place ? place < other.place : position < other.position;
        }
    };
    struct LinkPlace {
        float x1;
        float y1;
        float x2;
        float y2;
        const Link* link;
        const Node* evidence;
        quint32 holder; // into m_nodes
        quint32 layer;  // into m_layers
    };

    NetworkHitIndex() = default;
    void layOutNodesAndLinks(clsNetwork& network, const NetworkGrid& grid);
    void sortIntoStrips();
    GridCell cellOf(const LayerPlaces& layer, qint32 place) const;
    // The laid out layer that holds the node, trying `last` first (and keeping where it is found).
    const LayerPlaces* layerOf(const Node& node, std::size_t& last) const;

    const clsNetwork* m_network = nullptr;
    std::weak_ptr<const clsNetwork> m_networkAlive;
    quint64 m_edits = 0; // the network's edit count when laid out
    double m_scaleWidth = 0;
    double m_scaleHeight = 0;
    bool m_complete = true;
    std::optional<NetworkGrid> m_grid; // none without layers
    std::vector<LayerPlaces> m_layers;
    std::vector<std::shared_ptr<Node>> m_nodes; // in walk order
    platform::WrittenLater<Row> m_rows;         // each layer's nodes by row
    platform::WrittenLater<LinkPlace> m_links;  // in walk order
    // Vertical strips of the surface, each listing the links whose boxes reach into it.
    double m_stripsLeft = 0;
    double m_stripWidth = 1;
    std::vector<quint32> m_stripStarts; // one more than strips: where each strip's list begins
    platform::WrittenLater<quint32> m_stripLinks; // into m_links, in walk order within each strip
};

} // namespace kelvane
