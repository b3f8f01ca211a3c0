/*
 * Carries the checks and bookkeeping every Canvas shares. Coordinates, angles and style values are
 * checked here before a figure goes to the surface's virtual paint methods, and the current
 * position is moved after each figure. Text is split into lines by linesOf and measured with the
 * surface's lineWidth and lineHeight. The layer, repaint and clipping hooks fall back to drawing
 * everything in order on this canvas.
 */
#include "platform/Canvas.h"

#include "platform/RuntimeError.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kTwoPi = 6.283185307179586;
// Angles a caller computed with a rounded π may pass 2π by a hair.
constexpr double kAngleTolerance = kTwoPi * 1e-6;
// Positions must fit a 32-bit whole number of twips.
constexpr double kLargestCoordinate = 2147483647.0;

// Refuses NaN, infinities and magnitudes above 2147483647 with Overflow. For example, 3e9 raises,
// while -2147483647 passes.
double checkedCoordinate(double value)
{
    if (!std::isfinite(value) || std::abs(value) > kLargestCoordinate)
        kelvane::raiseError(kelvane::err::Overflow);
    return value;
}

QPointF checkedPoint(double x, double y) { return {checkedCoordinate(x), checkedCoordinate(y)}; }

double checkedAngle(double angle)
{
    // The allowed range is -2π to 2π, widened by about 6.3e-6. An angle of 6.2831900 still passes.
    if (!std::isfinite(angle) || std::abs(angle) > kTwoPi + kAngleTolerance)
        kelvane::raiseError(kelvane::err::InvalidProcedureCall);
    return angle;
}

void checkRange(int value, int lowest, int highest)
{
    // Both bounds are inclusive.
    if (value < lowest || value > highest)
        kelvane::raiseError(kelvane::err::InvalidPropertyValue);
}
} // namespace

void Canvas::setFillStyle(qint16 style)
{
    checkRange(style, fillstyle::Solid, fillstyle::DiagonalCross);
    m_state.fillStyle = style;
}

void Canvas::setDrawStyle(qint16 style)
{
    checkRange(style, drawstyle::Solid, drawstyle::InsideSolid);
    m_state.drawStyle = style;
}

void Canvas::setDrawWidth(qint16 pixels)
{
    // A qint16 cannot exceed 32767, so only values below 1 are refused here.
    checkRange(pixels, 1, 32767);
    m_state.drawWidth = pixels;
}

void Canvas::Line(double x1, double y1, double x2, double y2, std::optional<qint32> colour)
{
    const QPointF from = checkedPoint(x1, y1);
    const QPointF to = checkedPoint(x2, y2);
    paintLine(from, to, colour.value_or(m_state.foreColor));
    // The position moves to (x2, y2) even when the surface leaves that end pixel out.
    m_current = to;
}

void Canvas::Circle(double x, double y, double radius, std::optional<qint32> colour,
                    std::optional<double> startAngle, std::optional<double> endAngle)
{
    CircleFigure figure;
    figure.centre = checkedPoint(x, y);
    // A negative radius is checked and then used by its magnitude.
    figure.radius = std::abs(checkedCoordinate(radius));
    figure.colour = colour.value_or(m_state.foreColor);
    if (startAngle || endAngle) {
        // Given only an end of -π/2, the start is 0 and the arc runs to π/2, with a radius drawn
        // to the end only.
        const double start = checkedAngle(startAngle.value_or(0.0));
        const double end = checkedAngle(endAngle.value_or(kTwoPi));
        figure.arc = true;
        // Clamps angles that passed only through the tolerance down to exactly 2π.
        figure.startAngle = std::min(std::abs(start), kTwoPi);
        figure.endAngle = std::min(std::abs(end), kTwoPi);
        figure.radiusToStart = start < 0;
        figure.radiusToEnd = end < 0;
    }
    paintCircle(figure);
    m_current = figure.centre;
}

void Canvas::Print(const QString& text)
{
    // The position is checked here because setCurrentX and setCurrentY store any value.
    const QPointF at = checkedPoint(m_current.x(), m_current.y());
    paintText(at, text);
    // For "a\r\nb" printed at y 100 with a line height of 240, the position becomes (0, 580).
    m_current = QPointF(0.0, at.y() + TextHeight(text));
}

double Canvas::TextWidth(const QString& text) const
{
    double widest = 0.0;
    for (const QString& line : linesOf(text))
        widest = std::max(widest, lineWidth(line));
    return widest;
}

double Canvas::TextHeight(const QString& text) const
{
    // As many lines as linesOf gives, counted without copying them: a break is a CR, an LF or
    // both together. Most texts hold neither, which the searches tell fastest.
    const QStringView whole(text);
    const qsizetype returns = whole.contains(u'\r') ? whole.count(u'\r') : 0;
    const qsizetype feeds = whole.contains(u'\n') ? whole.count(u'\n') : 0;
    // A CR LF pair is counted both as a CR and as an LF, so pairs are taken away once. "a\r\nb\rc"
    // has 2 CRs, 1 LF and 1 pair, giving 3 lines.
    const qsizetype pairs = returns > 0 && feeds > 0 ? whole.count(u"\r\n") : 0;
    return double(1 + returns + feeds - pairs) * lineHeight();
}

void Canvas::takeStateOf(const Canvas& other)
{
    m_state = other.m_state;
    m_current = other.m_current;
}

void Canvas::drawLayers(const LayerDrawing& first, const std::function<std::vector<LayerDrawing>()>& next,
                        const std::function<void()>& alongside)
{
    // The default runs next before alongside and before any layer draws, then draws every layer in
    // order on this canvas itself.
    const std::vector<LayerDrawing> rest = next();
    if (alongside)
        alongside();
    first(*this);
    for (const auto& layer : rest)
        layer(*this);
}

// The default keeps no lines back and leaves none out.
void Canvas::drawLeavingOutRepaintedLines(const std::function<void(Canvas&)>& draw)
{
    draw(*this);
}

bool Canvas::drawWithin(const std::vector<QRectF>&, const std::function<void(Canvas&)>&)
{
    // The default surface cannot clip, so it draws nothing.
    return false;
}

void Canvas::Cls()
{
    paintClear();
    m_current = QPointF();
}

// Each break ends a line, so "a\r\n\nb" gives "a", "", "b", and a trailing break adds a final
// empty line.
QStringList Canvas::linesOf(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // Skips the LF of a CR LF so the pair makes one break.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

} // namespace platform
