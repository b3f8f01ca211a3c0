#pragma once

#include "network/LinkDrawing.h"
#include "network/NetworkGrid.h"
#include "network/NodeText.h"
#include "platform/Canvas.h"

#include <QRectF>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kelvane {

class Link;
class Node;
class NodePlaces;

namespace drawing {

// What one whole drawing of a network painted, and where: each link and each shown node in
// the drawing's order with a box that holds its pixels, the caption each node showed and
// whether it was drawn selected. With it, a change of selection marks alone is repainted in the
// boxes of the nodes whose marks changed, with what the drawing painted across those boxes in
// its order: the picture of a whole drawing, at the cost of what lies there.
class DrawnNetwork {
public:
    DrawnNetwork();
    ~DrawnNetwork();
    DrawnNetwork(const DrawnNetwork&) = delete;
    DrawnNetwork& operator=(const DrawnNetwork&) = delete;

    // Repaints, on the canvas that shows the drawing, the nodes whose marks changed since it
    // (or since the last repaint), and takes them as drawn; `marked`: the network's nodes that
    // have a mark now (clsNetwork::markedNodes). Their boxes are repainted joined where they lie
    // together, as the few rectangles nodes packed side by side make. The canvas is left with the
    // drawing properties and position the drawing left. False, painting nothing, where that would
    // not give the picture of a whole drawing, or not cheaply: a link between marked nodes changes
    // its bevels, the drawing's last node changed (its marks leave the drawing properties), a node
    // drawn is gone, the boxes stand apart in many places or cover a large part of the surface,
    // or the surface cannot paint within a part of itself. Costs the nodes marked then and now,
    // and what the drawing painted in the joined boxes.
    // `drawnOver`: boxes (twips) of what was drawn over the drawing since, repainted as well.
    bool repaintMarks(const std::vector<std::shared_ptr<Node>>& marked, platform::Canvas& canvas,
                      const std::vector<QRectF>& drawnOver = {});

    // Repaints, on the canvas that shows the drawing, the nodes of `edited` as they stand now, with
    // the links to and from them, after an edit that changed nothing but their own looks (colour,
    // enabled, fonts, answers), and takes them as drawn; `marked` and `drawnOver` as for
    // repaintMarks, the marks as drawn. False, painting nothing, where that would not give the
    // picture of a whole drawing, or not cheaply: the marks changed, captions may show (they
    // follow other nodes' answers), a node edited is not drawn in its cell any more, or is the last
    // node drawn or named (its text leaves the drawing properties), or as for repaintMarks.
    bool repaintEdited(const std::vector<std::shared_ptr<Node>>& edited,
                       const std::vector<std::shared_ptr<Node>>& marked, bool networkShowsAnswers,
                       platform::Canvas& canvas, const std::vector<QRectF>& drawnOver = {});

    // Repaints, on the canvas that shows the drawing, the links `holder` holds as they stand now,
    // after an edit that added or removed some of them and changed nothing else, and takes them
    // as drawn; `marked` and `drawnOver` as for repaintEdited. False, painting nothing, as for
    // repaintEdited, or where the drawing had no link or would have none now.
    bool repaintLinksOf(const std::shared_ptr<Node>& holder, const std::vector<std::shared_ptr<Node>>& marked,
                        bool networkShowsAnswers, platform::Canvas& canvas, const std::vector<QRectF>& drawnOver = {});

    // Whether the drawing is whole and every node has the mark it was drawn or last repainted
    // with; `marked` as for repaintMarks.
    bool marksAsDrawn(const std::vector<std::shared_ptr<Node>>& marked) const;

    // --- Kept by the drawing as it goes ---
    // Nodes and links are held weakly: what the drawing showed may go.
    struct DrawnLink {
        std::weak_ptr<Node> holder;
        std::weak_ptr<Link> link;
        qsizetype holderAt = 0; // the holder's place in the drawing's order
        GridPlace holderPlace;
        GridPlace evidencePlace;
        bool dotted = false;
        QRectF box;
    };
    struct DrawnNode {
        std::weak_ptr<Node> node;
        GridCell cell;
        std::optional<CaptionDecision> text; // none for a node drawn without its text
        bool selected = false;
        QRectF figureBox;
        QRectF box; // the figure's and the text's
    };
    // The drawing begins on a canvas in that state, on that grid over a surface of that height.
    void begin(const platform::CanvasState& state, const NetworkGrid& grid, bool overview, double height);
    void addLink(DrawnLink link) { m_links.push_back(std::move(link)); }
    // The nodes are kept by their places in the drawing's order: from runs side by side, once
    // their count is set; else one after the other.
    void setNodeCount(qsizetype count) { m_nodes.resize(std::size_t(count)); }
    void setNode(qsizetype place, DrawnNode node)
    {
        if (std::size_t(place) >= m_nodes.size())
            m_nodes.resize(std::size_t(place) + 1);
        m_nodes[std::size_t(place)] = std::move(node);
    }
    // The drawing ended whole, leaving the canvas in that state and position; `linksDrawn`: its
    // link pass drew a link.
    void finish(bool linksDrawn, const platform::CanvasState& state, QPointF position);

    // A box (twips) that holds every pixel of a node's figure: its circle or octagon and the
    // triangles beyond it.
    static QRectF figureBox(const GridCell& cell);

private:
    class Bands;
    // A node drawn marked, with the box of its figure.
    struct Marked {
        std::weak_ptr<Node> node;
        QRectF figureBox;
    };
    struct Change {
        std::shared_ptr<Node> node;
        QRectF figureBox;
    };
    std::optional<std::vector<Change>> changes(const std::vector<std::shared_ptr<Node>>& marked) const;
    bool linkBevelsChange(const std::vector<Change>& changed) const;
    // Whether an edit may be repainted at all: the drawing whole with its marks as they stand,
    // and no captions, which follow other nodes' answers.
    bool repaintsAnEdit(const std::vector<std::shared_ptr<Node>>& marked, bool networkShowsAnswers) const;
    // The boxes to repaint, those near each other joined; none where they stay too many apart
    // or cover most of the surface.
    static std::optional<std::vector<QRectF>> repaintable(std::vector<QRectF> boxes, const platform::Canvas& canvas);
    // Paints the boxes as repaint does, then leaves the canvas as the drawing left it; false,
    // with the canvas as it was, where repaint is.
    bool repaintAndRestore(platform::Canvas& canvas, const std::vector<QRectF>& boxes,
                           std::unordered_map<qsizetype, QRectF>* nodeBoxes = nullptr);
    // `nodeBoxes`: for the places it holds, the box each of those nodes painted.
    bool repaint(platform::Canvas& canvas, const std::vector<QRectF>& boxes,
                 std::unordered_map<qsizetype, QRectF>* nodeBoxes = nullptr) const;
    // The node's place in the drawing, where it was drawn in the cell it has now.
    std::optional<qsizetype> placeOf(const Node& node, NodePlaces& places) const;
    // The places of the links the node drawn at that place holds: a run of the drawing's links,
    // which go holder by holder.
    std::pair<std::size_t, std::size_t> linksHeldAt(qsizetype holderAt) const;
    // The places of the links drawn from and to the node drawn at that place; none where there
    // are more than repaints take.
    std::optional<std::vector<std::size_t>> linksOf(const Node& node, qsizetype drawnAt, NodePlaces& places) const;

    // Lets go of what the last drawing kept.
    void forgetRecord();

    bool m_whole = false;
    bool m_linksDrawn = false;
    bool m_overview = false;
    platform::CanvasState m_begin;
    platform::CanvasState m_end;
    QPointF m_endPosition;
    std::optional<NetworkGrid> m_grid;
    std::vector<DrawnLink> m_links; // in the drawing's order
    std::vector<DrawnNode> m_nodes; // by place
    std::unordered_map<const Node*, Marked> m_marked; // the nodes drawn marked
    double m_height = 0;
    // The links and nodes by the bands of the surface their boxes reach into, of a drawing that
    // ended whole.
    std::unique_ptr<const Bands> m_linkBands;
    std::unique_ptr<Bands> m_nodeBands;
    qsizetype m_lastNamed = -1; // the place of the last node drawn with its text
};

} // namespace drawing
} // namespace kelvane
