#pragma once

#include "network/LinkDrawing.h"
#include "network/NetworkGrid.h"
#include "network/NodeText.h"
#include "platform/Canvas.h"

#include <QRectF>
#include <memory>
#include <optional>
#include <vector>

namespace kelvane {

class Link;
class Node;

namespace drawing {

// What one whole drawing of a network painted, and where: each link and each shown node in
// the drawing's order with a box that holds its pixels, the caption each node showed and
// whether it was drawn selected. With it, a change of selection marks alone is repainted in the
// boxes of the nodes whose marks changed, with what the drawing painted across those boxes in
// its order: the picture of a whole drawing, at the cost of what lies there.
class DrawnNetwork {
public:
    // Repaints, on the canvas that shows the drawing, the nodes whose marks changed since it
    // (or since the last repaint), and takes them as drawn; the canvas keeps its drawing
    // properties and position. False, painting nothing, where that would not give the picture
    // of a whole drawing, or not cheaply: a link between marked nodes changes its bevels, the
    // drawing's last node changed (its marks leave the drawing properties), the boxes cover a
    // large part of the surface, or the surface cannot paint within a part of itself.
    bool repaintMarks(platform::Canvas& canvas);

    // --- Kept by the drawing as it goes ---
    struct DrawnLink {
        std::shared_ptr<Node> holder;
        std::shared_ptr<Link> link;
        GridPlace holderPlace;
        GridPlace evidencePlace;
        bool dotted = false;
        QRectF box;
    };
    struct DrawnNode {
        std::shared_ptr<Node> node;
        GridCell cell;
        std::optional<CaptionDecision> text; // none for a node drawn without its text
        bool selected = false;
        QRectF figureBox;
        QRectF box; // the figure's and the text's
    };
    // The drawing begins on a canvas in that state, on that grid.
    void begin(const platform::CanvasState& state, const NetworkGrid& grid, bool overview);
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
    // The drawing ended whole; `linksDrawn`: its link pass drew a link.
    void finish(bool linksDrawn);

    // A box (twips) that holds every pixel of a node's figure: its circle or octagon and the
    // triangles beyond it.
    static QRectF figureBox(const GridCell& cell);

private:
    bool linkBevelsChange(const std::vector<std::size_t>& changed) const;
    void repaint(platform::Canvas& canvas, const std::vector<QRectF>& boxes) const;

    bool m_whole = false;
    bool m_linksDrawn = false;
    bool m_overview = false;
    platform::CanvasState m_begin;
    std::optional<NetworkGrid> m_grid;
    std::vector<DrawnLink> m_links; // in the drawing's order
    std::vector<DrawnNode> m_nodes; // by place
};

} // namespace drawing
} // namespace kelvane
