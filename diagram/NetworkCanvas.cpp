/*
 * Keeps an RGB32 picture of the widget's size that drawing through a PainterCanvas writes into and
 * that paintEvent copies to the screen, with the visible lines of m_lines drawn over it.
 * resizePicture rebuilds picture, painter and canvas when the size changes, carrying over what
 * fits of the old pixels and the old canvas's drawing state. The picture's canvas and the
 * measuring surface share m_textWidths, which a font change empties. Mouse input leaves as signals
 * carrying button and shift codes and a position in twips.
 */
#include "diagram/NetworkCanvas.h"

#include "platform/Colours.h"
#include "platform/PointerCodes.h"
#include "platform/gui/PlainText.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <algorithm>
#include <QPaintEvent>

namespace kelvane {

namespace {

// 96 dots per inch, whatever the screen: 15 twips to a pixel, the scale the layouts assume.
constexpr int kDotsPerMeter = 3780;

} // namespace

NetworkCanvas::NetworkCanvas(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, so MouseMove would not fire
    // as the pointer passes over.
    setMouseTracking(true);
    // paintEvent copies the picture over the whole exposed rectangle, so Qt need not erase it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Makes the first picture and canvas, so m_canvas is never null once the widget exists; the
    // inline accessors dereference it.
    resizePicture();
    // A font installed or removed may change the width of any text.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, [this] { m_textWidths.clear(); });
}

NetworkCanvas::~NetworkCanvas()
{
    // The canvas goes first, as it draws through m_painter, and the painter ends while m_picture,
    // its device, still exists.
    m_canvas.reset();
    if (m_painter.isActive())
        m_painter.end();
}

void NetworkCanvas::resizePicture()
{
    const QSize size = this->size().expandedTo(QSize(0, 0));
    // A resize that keeps the size keeps the picture and does not count as a change.
    if (m_canvas && m_picture.size() == size)
        return;
    ++m_pictureChanges;
    std::optional<platform::CanvasState> state;
    if (m_canvas)
        state = m_canvas->state();
    // The painter must end before it can begin on the new picture; the canvas drawing through it
    // goes first.
    m_canvas.reset();
    if (m_painter.isActive())
        m_painter.end();

    QImage picture(size, QImage::Format_RGB32);
    picture.setDotsPerMeterX(kDotsPerMeter);
    picture.setDotsPerMeterY(kDotsPerMeter);
    const qint32 back = state ? state->backColor : platform::CanvasState().backColor;
    if (!picture.isNull()) {
        const qint32 plain = platform::colours::resolve(back);
        // Filled with the back colour so that, when the widget grows, the part the old picture
        // does not cover shows it; the old picture goes at the top left, so shrinking crops its
        // right and bottom.
        picture.fill(QColor(platform::colours::red(plain), platform::colours::green(plain), platform::colours::blue(plain)));
        QPainter copier(&picture);
        copier.drawImage(0, 0, m_picture);
    }
    m_picture = picture;

    // Where the painter cannot begin, as on a null picture with a zero side, a canvas is still
    // made, so callers always have one.
    if (!m_picture.isNull() && m_painter.begin(&m_picture))
        m_canvas = std::make_unique<platform::PainterCanvas>(m_painter);
    else
        m_canvas = std::make_unique<platform::PainterCanvas>(m_picture); // paints nothing
    m_canvas->setTextWidths(&m_textWidths);
    if (state) {
        m_canvas->setForeColor(state->foreColor);
        m_canvas->setBackColor(state->backColor);
        m_canvas->setFillColor(state->fillColor);
        m_canvas->setFillStyle(state->fillStyle);
        m_canvas->setDrawStyle(state->drawStyle);
        m_canvas->setDrawWidth(state->drawWidth);
        m_canvas->setFont(state->font);
    }
}

// The 1×1 surface has the picture's dots per meter, so its widths match the picture's; the picture
// is untouched and the change count stays.
void NetworkCanvas::measureAhead(const std::function<void(platform::Canvas&)>& measure)
{
    QImage surface(1, 1, QImage::Format_RGB32);
    surface.setDotsPerMeterX(kDotsPerMeter);
    surface.setDotsPerMeterY(kDotsPerMeter);
    platform::PainterCanvas measuring(surface);
    measuring.setTextWidths(&m_textWidths);
    measure(measuring);
}

void NetworkCanvas::setBackColor(qint32 colour)
{
    ++m_pictureChanges;
    m_canvas->setBackColor(colour);
    m_canvas->Cls();
    update();
}

void NetworkCanvas::PaintPicture(const QImage& picture, const QRectF& twips)
{
    if (!m_painter.isActive() || picture.isNull())
        return;
    ++m_pictureChanges;
    // Twips become pixels by dividing by twips per pixel: at 15, the rectangle 150, 300, 1500 ×
    // 750 twips becomes 10, 20, 100 × 50 pixels, over which the image is stretched.
    const QRectF pixels(twips.x() / m_canvas->twipsPerPixelX(), twips.y() / m_canvas->twipsPerPixelY(),
                        twips.width() / m_canvas->twipsPerPixelX(), twips.height() / m_canvas->twipsPerPixelY());
    m_painter.drawImage(pixels, picture);
    update();
}

void NetworkCanvas::setToolTipText(const QString& text)
{
    if (text == m_toolTipText)
        return; // the pointer moved over the same thing
    m_toolTipText = text;
    setToolTip(platform::gui::plainToolTip(text));
}

void NetworkCanvas::Refresh()
{
    // repaint() paints at once, where update() would only queue a paint.
    repaint();
}

QImage NetworkCanvas::Image() const
{
    // copy() is a deep copy, so later drawing does not reach the returned image.
    return m_picture.copy();
}

float NetworkCanvas::toTwipsX(double pixels) const
{
    return float(pixels * m_canvas->twipsPerPixelX());
}

float NetworkCanvas::toTwipsY(double pixels) const
{
    return float(pixels * m_canvas->twipsPerPixelY());
}

CanvasLine& NetworkCanvas::addLine()
{
    // The back of the list is drawn last, hence in front; the new line is hidden, so no repaint is
    // asked for.
    return *m_lines.emplace_back(std::make_unique<CanvasLine>(*this));
}

void NetworkCanvas::removeLine(const CanvasLine& line)
{
    // Read before the erase, which deletes the line; only a line that was shown needs a repaint.
    const bool shown = line.Visible();
    std::erase_if(m_lines, [&](const auto& each) { return each.get() == &line; });
    if (shown)
        update();
}

void NetworkCanvas::bringToFront(const CanvasLine& line)
{
    const auto found = std::find_if(m_lines.begin(), m_lines.end(), [&](const auto& each) { return each.get() == &line; });
    if (found == m_lines.end())
        return;
    // rotate moves the line to the end and keeps the others' order: [a, b, c, d] with b brought
    // forward becomes [a, c, d, b]. A line not in the list is ignored.
    std::rotate(found, found + 1, m_lines.end());
    if (line.Visible())
        update();
}

void NetworkCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), m_picture, event->rect());
    // Width 0 is a cosmetic pen, one pixel wide; lines are drawn in list order, so later ones
    // cover earlier ones.
    painter.setPen(QPen(Qt::black, 0));
    for (const auto& line : m_lines) {
        if (line->Visible())
            painter.drawLine(QPointF(line->X1() / m_canvas->twipsPerPixelX(), line->Y1() / m_canvas->twipsPerPixelY()),
                             QPointF(line->X2() / m_canvas->twipsPerPixelX(), line->Y2() / m_canvas->twipsPerPixelY()));
    }
}

void NetworkCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    resizePicture();
}

void NetworkCanvas::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    Q_EMIT MouseDown(platform::pointer::buttonCode(event->button()), platform::pointer::shiftCode(event->modifiers()), toTwipsX(at.x()), toTwipsY(at.y()));
}

void NetworkCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // buttons() gives every button held during the move, where press and release report the one
    // button that changed.
    Q_EMIT MouseMove(platform::pointer::buttonCode(event->buttons()), platform::pointer::shiftCode(event->modifiers()), toTwipsX(at.x()), toTwipsY(at.y()));
}

void NetworkCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    Q_EMIT MouseUp(platform::pointer::buttonCode(event->button()), platform::pointer::shiftCode(event->modifiers()), toTwipsX(at.x()), toTwipsY(at.y()));
}

// The second press of a double click is the double click itself, not another press.
void NetworkCanvas::mouseDoubleClickEvent(QMouseEvent*)
{
    Q_EMIT DblClick();
}

} // namespace kelvane
