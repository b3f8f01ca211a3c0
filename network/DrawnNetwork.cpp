#include "network/DrawnNetwork.h"

#include "model/Link.h"
#include "model/Node.h"
#include "network/NodeDrawing.h"

#include <algorithm>
#include <unordered_set>

namespace kelvane::drawing {

namespace {

// Beyond this share of the surface a whole drawing costs about as much.
constexpr double kMostOfTheSurface = 0.25;
// A box is painted to the whole pixels it touches.
constexpr double kPixel = 15.0;

bool meets(const QRectF& box, const std::vector<QRectF>& boxes)
{
    return std::any_of(boxes.begin(), boxes.end(), [&](const QRectF& each) { return each.intersects(box); });
}

} // namespace

QRectF DrawnNetwork::figureBox(const GridCell& cell)
{
    // The triangles reach 1.7 radii from the centre; the outlines a pixel more.
    const double reach = 2 * cell.radius() + 2 * kPixel;
    return QRectF(cell.centre.x() - reach, cell.centre.y() - reach, 2 * reach, 2 * reach);
}

void DrawnNetwork::begin(const platform::CanvasState& state, const NetworkGrid& grid, bool overview)
{
    m_whole = false;
    m_begin = state;
    m_grid = grid;
    m_overview = overview;
    m_links.clear();
    m_nodes.clear();
}

void DrawnNetwork::finish(bool linksDrawn)
{
    m_linksDrawn = linksDrawn;
    m_whole = std::all_of(m_nodes.begin(), m_nodes.end(), [](const DrawnNode& each) { return bool(each.node); });
}

bool DrawnNetwork::repaintMarks(platform::Canvas& canvas)
{
    if (!m_whole)
        return false;
    std::vector<std::size_t> changed;
    for (std::size_t place = 0; place < m_nodes.size(); ++place) {
        if (m_nodes[place].selected != m_nodes[place].node->Selected())
            changed.push_back(place);
    }
    if (changed.empty())
        return true;
    if (changed.back() + 1 == m_nodes.size() || linkBevelsChange(changed))
        return false;
    std::vector<QRectF> boxes;
    double area = 0;
    for (const std::size_t place : changed) {
        boxes.push_back(m_nodes[place].figureBox);
        area += boxes.back().width() * boxes.back().height();
    }
    if (area > kMostOfTheSurface * canvas.ScaleWidth() * canvas.ScaleHeight())
        return false;

    const platform::CanvasState after = canvas.state();
    const QPointF position(canvas.CurrentX(), canvas.CurrentY());
    bool painted = false;
    try {
        painted = canvas.drawWithin(boxes, [&](platform::Canvas& within) { repaint(within, boxes); });
    } catch (...) {
        canvas.restoreState(after, position);
        throw;
    }
    canvas.restoreState(after, position);
    if (!painted)
        return false;
    for (const std::size_t place : changed)
        m_nodes[place].selected = !m_nodes[place].selected;
    return true;
}

// Whether a link's bevels swap: both its ends selected in the drawing and not now, or the
// other way round. Such a link is held by a node selected then or now.
bool DrawnNetwork::linkBevelsChange(const std::vector<std::size_t>& changed) const
{
    std::unordered_set<const Node*> marksChanged;
    for (const std::size_t place : changed)
        marksChanged.insert(m_nodes[place].node.get());
    const auto drawnSelected = [&](const Node& node) { return node.Selected() != marksChanged.contains(&node); };
    for (const DrawnNode& drawn : m_nodes) {
        const Node& holder = *drawn.node;
        if (!drawn.selected && !holder.Selected())
            continue;
        for (const auto& link : holder.Links()) {
            const Node* evidence = link ? link->ConnectionTo.get() : nullptr;
            if (evidence && (drawn.selected && drawnSelected(*evidence)) != (holder.Selected() && evidence->Selected()))
                return true;
        }
    }
    return false;
}

// What the drawing painted across the boxes, in its order, as the drawing's properties stood
// for each: the background, the links, then the nodes.
void DrawnNetwork::repaint(platform::Canvas& canvas, const std::vector<QRectF>& boxes) const
{
    std::vector<QRectF> reach;
    for (const QRectF& box : boxes)
        reach.push_back(box.adjusted(-kPixel, -kPixel, kPixel, kPixel));
    canvas.restoreState(m_begin, QPointF());
    canvas.Cls();
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        const DrawnLink& drawn = m_links[i];
        if (!meets(drawn.box, reach))
            continue;
        canvas.restoreState(m_begin, QPointF());
        if (drawn.dotted)
            canvas.setDrawStyle(platform::drawstyle::Dot);
        else if (i > 0)
            canvas.setDrawStyle(platform::drawstyle::Solid);
        drawLinkBetween(canvas, *m_grid, *drawn.holder, drawn.holderPlace, drawn.evidencePlace, *drawn.link);
    }
    for (std::size_t place = 0; place < m_nodes.size(); ++place) {
        const DrawnNode& drawn = m_nodes[place];
        if (!meets(drawn.box, reach))
            continue;
        canvas.restoreState(m_begin, QPointF());
        if (place > 0 || m_linksDrawn)
            canvas.setDrawStyle(platform::drawstyle::Solid);
        drawNodeFigure(canvas, *drawn.node, drawn.cell.centre, drawn.cell.radius(), m_overview);
        if (drawn.text)
            drawNodeText(canvas, *drawn.node, drawn.cell.centre, *drawn.text);
    }
}

} // namespace kelvane::drawing
