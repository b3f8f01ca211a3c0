#include "network/NetworkDrawing.h"

#include "model/Layer.h"
#include "model/Link.h"
#include "model/Node.h"
#include "model/basGlobal.h"
#include "network/DrawnNetwork.h"
#include "network/LinkDrawing.h"
#include "network/NetworkGrid.h"
#include "network/NodeDrawing.h"
#include "network/NodePlaces.h"
#include "network/NodeRuns.h"
#include "network/NodeText.h"
#include "network/RequiredNodes.h"
#include "network/ShownNodes.h"
#include "network/clsNetwork.h"
#include "platform/Canvas.h"

namespace kelvane::drawing {

namespace {

void linkPass(const clsNetwork& network, const NetworkGrid& grid, NodePlaces& places, platform::Canvas& canvas,
              DrawnNetwork* drawn)
{
    qsizetype at = 0; // the node's place in the drawing's order
    forEachShownNode(network, [&](const Layer& layer, const std::shared_ptr<Node>& node) {
        const qsizetype holderAt = at++;
        const GridPlace place {layer.Index, places.of(*node), cellOf(grid, places, layer, *node).rowHeight};
        for (const auto& link : node->Links()) {
            if (!link || !link->ConnectionTo)
                raiseError(err::ObjectNotSet);
            const Node& evidence = *link->ConnectionTo;
            if (hiddenInThisMode(evidence))
                continue;
            const bool dotted = !(evidence.Enabled() && node->Enabled());
            if (dotted)
                canvas.setDrawStyle(platform::drawstyle::Dot);
            const GridPlace evidenceAt = evidencePlace(grid, places, *link);
            const QRectF box = drawLinkBetween(canvas, grid, *node, place, evidenceAt, *link);
            canvas.setDrawStyle(platform::drawstyle::Solid);
            if (drawn)
                drawn->addLink({node, link, holderAt, place, evidenceAt, dotted, box});
        }
    });
}

// Whether the link pass draws a link before it could fail: a shown node's link to a shown
// evidence node.
bool drawsALink(const clsNetwork& network)
{
    bool drawn = false;
    forEachShownNodeAsFarAsItGoes(network, [&](const Layer&, const std::shared_ptr<Node>& node) {
        for (const auto& link : node->Links()) {
            if (!link || !link->ConnectionTo)
                return false;
            if (!hiddenInThisMode(*link->ConnectionTo)) {
                drawn = true;
                return false;
            }
        }
        return true;
    });
    return drawn;
}

// Draws the run's nodes, each with its name and caption; the nodes of one drawing share
// `required`. A run settled ahead draws each node once `settled` has its text, and ends where
// settling stopped (with the error of a figure that fails there).
void nodePass(const clsNetwork& network, const NetworkGrid& grid, platform::Canvas& canvas, RequiredNodes& required,
              const NodeRun& run, const SettledNodes& settled, bool linksDrawn, DrawnNetwork* drawn)
{
    if (run.settledAhead && !settled.waitFor(run.first) && !settled.figureFailsAt(run.first))
        return; // the drawing ends before the run
    run.begin(canvas, linksDrawn);
    NodePlaces places;
    qsizetype place = run.first;
    forEachShownNodeFrom(network, run.layerAt, run.nodeAt, [&](const Layer& layer, const std::shared_ptr<Node>& node) {
        const qsizetype at = place++;
        if (!run.holds(at))
            return false;
        const bool ended = run.settledAhead && !settled.waitFor(at);
        if (ended && !settled.figureFailsAt(at))
            return false;
        const GridCell cell = cellOf(grid, places, layer, *node);
        drawNodeFigure(canvas, *node, cell.centre, cell.radius(), network.Overview);
        DrawnNetwork::DrawnNode shown {node, cell, std::nullopt, node->Selected(), DrawnNetwork::figureBox(cell), {}};
        shown.box = shown.figureBox;
        if (node->Enabled() && !ended) {
            shown.text = run.captionOf(at, node, network.ShowAnswer, required);
            shown.box |= drawNodeText(canvas, *node, cell.centre, *shown.text);
        }
        if (drawn)
            drawn->setNode(at, std::move(shown));
        return !ended;
    });
}

} // namespace

std::optional<NodeCursor> measureNamesAhead(clsNetwork& network, platform::Canvas& canvas, NodeCursor from,
                                            const std::function<bool()>& enough)
{
    const auto& layers = network.Layers();
    for (NodeCursor at = from; at.layer >= 1 && at.layer <= layers.Count(); ++at.layer, at.node = 1) {
        const auto& layer = layers.Item(at.layer);
        if (!layer)
            continue;
        for (; at.node >= 1 && at.node <= layer->Nodes().Count(); ++at.node) {
            if (enough())
                return at;
            const auto& node = layer->Nodes().Item(at.node);
            if (node && node->Enabled() && !hiddenInThisMode(*node))
                measureNodeName(canvas, *node);
        }
    }
    return std::nullopt;
}

void drawNetwork(clsNetwork& network, platform::Canvas& canvas, DrawnNetwork* drawn)
{
    const auto& layers = network.Layers();
    if (layers.Count() == 0)
        return;
    const NetworkGrid grid(canvas.ScaleWidth(), canvas.ScaleHeight(), layers.Count());
    if (drawn)
        drawn->begin(canvas.state(), grid, network.Overview, canvas.ScaleHeight());
    // The node pass begins in the draw style the link pass leaves: solid once it drew a link.
    const bool linksDrawn = drawsALink(network);
    RequiredNodes required(network.NodeCount());
    std::vector<NodeRun> runs;
    SettledNodes settled;
    // The links are drawn while the runs of nodes are settled: the link pass reads nothing that
    // settling the nodes' texts changes.
    const auto links = [&](platform::Canvas& links) {
        // In a crowded network many links land on the same pixels.
        links.drawLeavingOutRepaintedLines([&](platform::Canvas& lines) {
            NodePlaces places;
            linkPass(network, grid, places, lines, drawn);
        });
    };
    canvas.drawLayers(
        links,
        [&] {
            runs = nodeRuns(network);
            if (drawn)
                drawn->setNodeCount(runs.size() > 1 ? runs.back().end : 0);
            std::vector<platform::Canvas::LayerDrawing> passes;
            for (const NodeRun& run : runs) {
                passes.emplace_back([&](platform::Canvas& nodes) {
                    nodePass(network, grid, nodes, required, run, settled, linksDrawn, drawn);
                });
            }
            return passes;
        },
        [&] {
            if (runs.size() > 1)
                settleNodeRuns(network, grid, canvas, required, runs, settled);
        });
    if (drawn)
        drawn->finish(linksDrawn, canvas.state(), QPointF(canvas.CurrentX(), canvas.CurrentY()));
}

} // namespace kelvane::drawing
