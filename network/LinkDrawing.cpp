/*
 * Works out where a link's band runs between two node circles on the grid, how many strokes thick
 * and what colour it is, then paints it and gives a box holding its pixels. linkEnds turns grid
 * places into circle centres and radii and hands them to rimLine. bandOf chooses a groove or
 * strokes set by the degree of truth. drawLinkBetween paints through paintBand, and linkBoxBetween
 * gives the same box without painting; both go through bandOf and boxOf, so their boxes agree.
 */
#include "network/LinkDrawing.h"

#include "model/Layer.h"
#include "model/Link.h"
#include "model/Node.h"
#include "model/RequireObject.h"
#include "model/basGlobal.h"
#include "network/NetworkGrid.h"
#include "network/NodePlaces.h"
#include "platform/Canvas.h"
#include "platform/Conversions.h"

#include <algorithm>
#include <cmath>

namespace kelvane::drawing {

namespace {

constexpr qint32 kStroke = 15; // one pixel in twips

// Outside the viewer every link is a groove; in it, so is a link whose evidence node has no
// usable answer.
bool evidenceHasNoUsableAnswer(const Node& evidence)
{
    return basGlobal::ApplicationMode == 0 || (!evidence.Answered && evidence.NoDefault) || evidence.Irrelevant()
           || evidence.NeedInfo();
}

} // namespace

LinkEnds linkEnds(qint32 columnWidth, const GridPlace& holder, const GridPlace& evidence)
{
    const double width = columnWidth;
    // The direction handed to rimLine: dx is the exact distance between the two columns, while dy
    // is the difference of the centre heights rounded to a whole twip.
    const double dx = double(evidence.layerIndex - holder.layerIndex) * width;
    const double dy = conv::toInt32(NetworkGrid::centreY(evidence.nodeIndex, evidence.rowHeight)
                                    - NetworkGrid::centreY(holder.nodeIndex, holder.rowHeight));
    // The circle radius is a quarter of the smaller of column width and row height, rounded down:
    // width 1200 and row height 800 give 200.
    const double r1 = std::floor(double(std::min(columnWidth, holder.rowHeight)) / 4.0);
    const double r2 = std::floor(double(std::min(columnWidth, evidence.rowHeight)) / 4.0);
    // A layer's index times the width, less half a width, is its column centre: layer 2 at width
    // 1200 gives 1800.
    const double x1 = conv::toInt32(double(holder.layerIndex) * width - width / 2.0);
    const double x2 = conv::toInt32(double(evidence.layerIndex) * width - width / 2.0);
    const double y1 = conv::toInt32(NetworkGrid::centreY(holder.nodeIndex, holder.rowHeight));
    const double y2 = conv::toInt32(NetworkGrid::centreY(evidence.nodeIndex, evidence.rowHeight));

    // Each coordinate is rounded to a whole twip before rimLine compares the ends, so the choice
    // of rims matches the points returned.
    const RimLine line = rimLine(QPointF(x1, y1), r1, QPointF(x2, y2), r2, dx, dy,
                                 [](double value) { return double(conv::toInt32(value)); });
    return LinkEnds {line.from.toPoint(), line.to.toPoint()};
}

qint16 bandStrokes(double dot)
{
    if (dot > 0.4 && dot < 0.6)
        return 2;
    // Outside the 0.4–0.6 window the band thickens with distance from 0.5: dot 0.05 gives
    // floor(4.5) + 1 = 5 strokes per side.
    return conv::toInt16(std::floor(conv::checkFinite(std::abs(dot - 0.5) * 10.0)) + 1.0);
}

qint32 bandColour(double dot)
{
    const auto& settings = basGlobal::Settings;
    if (dot >= 0.6)
        return settings.PositiveColour;
    if (dot <= 0.4)
        return settings.NegativeColour;
    return settings.NeutralColour;
}

void paintBand(platform::Canvas& canvas, const LinkEnds& ends, qint16 strokes, qint32 colour, bool bothSelected)
{
    const auto& settings = basGlobal::Settings;
    const qint32 lowerEdge = bothSelected ? settings.ShadowColour : settings.HighlightColour;
    const qint32 upperEdge = bothSelected ? settings.HighlightColour : settings.ShadowColour;
    const auto stroke = [&](qint32 offset, qint32 strokeColour) {
        canvas.Line(ends.from.x(), double(ends.from.y()) + offset, ends.to.x(), double(ends.to.y()) + offset,
                    strokeColour);
    };
    // Pass i draws one line (i − 1) × 15 below the ends and one i × 15 above. With 2 strokes the
    // offsets 0 and −15 use the band colour, and 15 and −30 use the edge colours.
    for (qint32 i = 1; i <= strokes; ++i) {
        const bool edge = i == strokes;
        stroke((i - 1) * kStroke, edge ? lowerEdge : colour);
        stroke(-i * kStroke, edge ? upperEdge : colour);
    }
}

GridPlace evidencePlace(const NetworkGrid& grid, NodePlaces& places, const Link& link)
{
    const Node& evidence = *requireObject(link.ConnectionTo);
    const auto evidenceLayer = requireObject(evidence.Layer.lock());
    return {evidenceLayer->Index, places.of(evidence), grid.rowHeight(evidenceLayer->Nodes().Count())};
}

namespace {

// The band a link is drawn with: its ends, and its strokes on each side.
struct Band {
    LinkEnds ends;
    bool groove = false;
    qint16 strokes = 1;
};

Band bandOf(const NetworkGrid& grid, const GridPlace& place, const GridPlace& evidencePlace, const Link& link)
{
    const Node& evidence = *requireObject(link.ConnectionTo);
    Band band {linkEnds(grid.columnWidth(), place, evidencePlace), evidenceHasNoUsableAnswer(evidence), 1};
    if (!band.groove)
        band.strokes = bandStrokes(link.DOT);
    return band;
}

// The strokes lie from -kStroke * strokes to kStroke * (strokes - 1) about the ends, each
// `drawWidth` pixels wide.
QRectF boxOf(const Band& band, double drawWidth)
{
    const LinkEnds& ends = band.ends;
    // The box grows by strokes + 2 pixels plus the line width in twips: 2 strokes at draw width 1
    // give 15 × 4 + 15 = 75 twips on each side.
    const double reach = double(kStroke) * (band.strokes + 2) + drawWidth * 15.0;
    return QRectF(QPointF(std::min(ends.from.x(), ends.to.x()), std::min(ends.from.y(), ends.to.y())),
                  QPointF(std::max(ends.from.x(), ends.to.x()), std::max(ends.from.y(), ends.to.y())))
        .adjusted(-reach, -reach, reach, reach);
}

} // namespace

QRectF drawLinkBetween(platform::Canvas& canvas, const NetworkGrid& grid, const Node& holder, const GridPlace& place,
                       const GridPlace& evidencePlace, const Link& link)
{
    const Band band = bandOf(grid, place, evidencePlace, link);
    const bool bothSelected = holder.Selected() && link.ConnectionTo->Selected();
    // A groove has a single stroke, so both of its lines are edges and the colour 0 is never
    // painted.
    paintBand(canvas, band.ends, band.strokes, band.groove ? 0 : bandColour(link.DOT), bothSelected);
    return boxOf(band, canvas.DrawWidth());
}

QRectF linkBoxBetween(const NetworkGrid& grid, const GridPlace& place, const GridPlace& evidencePlace, const Link& link,
                      double drawWidth)
{
    return boxOf(bandOf(grid, place, evidencePlace, link), drawWidth);
}

} // namespace kelvane::drawing
