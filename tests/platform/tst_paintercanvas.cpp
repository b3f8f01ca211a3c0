/*
 * Tests for PainterCanvas drawing into an ImageCanvas at 15 twips to a pixel: coordinates are
 * given in twips, and the results are checked by reading back the pixels they land on.
 * WhitePicture clears a picture to white so that any inked pixel can be counted or boxed. The
 * tests cover lines, draw styles and widths, circles, arcs and pies, and text printed through kept
 * glyphs or without them. They also cover canvases wider than sixteen bits of twips, borrowed
 * painters, layers drawn alongside the work that produces them, and saving as PNG. Each test
 * builds its own picture, so no state passes between them.
 */
#include "platform/ImageCanvas.h"
#include "platform/ParallelRanges.h"
#include "platform/RuntimeError.h"
#include "platform/TextWidths.h"
#include "tests/support/ErrorAssertions.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include <future>
#include <vector>

using namespace platform;

namespace {
constexpr double kPi = 3.141592653589793;
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// A picture cleared to white, 15 twips to a pixel, and ways to look at its pixels.
struct WhitePicture {
    // Clearing with Cls after setting the back colour to white replaces the button face colour a
    // new picture starts with.
    explicit WhitePicture(QSize pixels)
        : picture(pixels)
    {
        canvas().setBackColor(colours::rgb(255, 255, 255));
        canvas().Cls();
    }
    PainterCanvas& canvas() { return picture.canvas(); }
    QRgb at(int x, int y) const { return picture.image().pixel(x, y); }
    int count(const QRect& area, QRgb colour) const
    {
        const QImage image = picture.image();
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                found += image.pixel(x, y) == colour;
        return found;
    }
    // The smallest rectangle holding every pixel that is not white.
    QRect inked() const
    {
        // The image is copied once, so the loop reads a snapshot rather than going back to the
        // picture for each pixel.
        const QImage image = picture.image();
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != kWhite)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    ImageCanvas picture;
};

// Turns a Qt pixel colour into the canvas's own colour value, so expected pixels and drawing
// colours share one constant.
constexpr qint32 value(QRgb colour) { return colours::rgb(qRed(colour), qGreen(colour), qBlue(colour)); }
} // namespace

TEST(PainterCanvas, MeasuresInTwipsAndClearsToSystemColours)
{
    ImageCanvas picture(QSize(200, 100));
    EXPECT_EQ(picture.canvas().ScaleWidth(), 3000);
    EXPECT_EQ(picture.canvas().ScaleHeight(), 1500);
    EXPECT_EQ(picture.image().pixel(1, 1), qRgb(212, 208, 200)) << "a new picture has the button face colour";
    picture.canvas().setBackColor(colours::ButtonShadow);
    // The line is drawn before Cls so that Cls is shown both to repaint everything in the back
    // colour and to return the current point to the origin.
    picture.canvas().Line(0, 0, 300, 450);
    picture.canvas().Cls();
    EXPECT_EQ(picture.image().pixel(199, 99), qRgb(128, 128, 128));
    EXPECT_EQ(picture.canvas().CurrentX(), 0) << "back home";
    EXPECT_EQ(picture.canvas().CurrentY(), 0);
}

TEST(PainterCanvas, LineLandsOnTheNearestPixelsAndLeavesOutItsEndPoint)
{
    WhitePicture p(QSize(120, 12));
    // 150/15 = 10, 75/15 = 5 and 1500/15 = 100, so the line covers pixels 10 to 99 on row 5, a
    // width of 90.
    p.canvas().Line(150, 75, 1500, 75, value(kRed));
    EXPECT_EQ(p.inked(), QRect(10, 5, 90, 1)) << "pixels 10 to 99: the end point is left out";
    // Twips are rounded to the nearest pixel rather than truncated: 22 twips fall on row 1 and 113
    // twips on row 8. The 300 twips of length give pixels 0 to 19, which is 20 pixels.
    p.canvas().Line(0, 22, 300, 22, value(kBlue));  // 1.47 pixels down
    p.canvas().Line(0, 113, 300, 113, value(kBlue)); // 7.53 pixels down
    EXPECT_EQ(p.count(QRect(0, 1, 20, 1), kBlue), 20);
    EXPECT_EQ(p.count(QRect(0, 8, 20, 1), kBlue), 20);
}

TEST(PainterCanvas, DrawStyleAndWidthShapeTheStroke)
{
    WhitePicture p(QSize(100, 30));
    PainterCanvas& canvas = p.canvas();
    canvas.setDrawStyle(drawstyle::Dot);
    // 1200 twips are 80 pixels; the bounds 30 and 50 allow for dash patterns that vary about a
    // half share of ink.
    canvas.Line(0, 75, 1200, 75, value(kRed));
    const int dotted = p.count(QRect(0, 5, 80, 1), kRed);
    EXPECT_GT(dotted, 30);
    EXPECT_LT(dotted, 50) << "a dotted line is about half ink";

    canvas.setDrawStyle(drawstyle::Transparent);
    canvas.Line(0, 150, 1200, 150, value(kRed));
    EXPECT_EQ(p.count(QRect(0, 10, 100, 1), kRed), 0);

    canvas.setDrawStyle(drawstyle::Dot);
    canvas.setDrawWidth(3);
    canvas.Line(150, 300, 1200, 300, value(kBlue));
    // The line runs from x 10 to 80 on row 20; a width of 3 fills rows 19 to 21, so the 50 by 3
    // probe holds 150 pixels. Rows 18 and 22 must stay empty.
    EXPECT_EQ(p.count(QRect(20, 19, 50, 3), kBlue), 150) << "a wide line is solid whatever the style";
    EXPECT_EQ(p.count(QRect(20, 18, 50, 1), kBlue) + p.count(QRect(20, 22, 50, 1), kBlue), 0);
}

TEST(PainterCanvas, WholeCircleIsFilledByFillStyle)
{
    WhitePicture p(QSize(60, 60));
    PainterCanvas& canvas = p.canvas();
    // A radius of 20 pixels about pixel 30 reaches from 10 to 50 inclusive, hence the 41-pixel
    // box.
    canvas.Circle(450, 450, 300, value(kBlue)); // centre (30, 30), radius 20 pixels
    EXPECT_EQ(p.inked(), QRect(10, 10, 41, 41));
    EXPECT_EQ(p.at(30, 30), kWhite) << "not filled by default";

    canvas.setFillStyle(fillstyle::Solid);
    canvas.setFillColor(value(kGreen));
    canvas.Circle(450, 450, 300, value(kBlue));
    EXPECT_EQ(p.at(30, 30), kGreen);
    // Pixel 49 lies inside the rim and takes the fill; pixel 50 is the rim itself.
    EXPECT_EQ(p.at(49, 30), kGreen);
    EXPECT_EQ(p.at(50, 30), kBlue);
}

TEST(PainterCanvas, ArcsRunCounterClockwiseAndNegativeAnglesAddRadii)
{
    WhitePicture p(QSize(60, 60));
    PainterCanvas& canvas = p.canvas();
    canvas.setFillStyle(fillstyle::Solid);
    canvas.setFillColor(value(kGreen));
    // Going counter-clockwise from 5π/4 to π/4 passes the bottom (30, 50) and the right (50, 30),
    // and misses the top and the left.
    canvas.Circle(450, 450, 300, value(kRed), kPi + kPi / 4, kPi / 4); // the lower right half
    EXPECT_EQ(p.at(30, 50), kRed);
    EXPECT_EQ(p.at(50, 30), kRed);
    EXPECT_EQ(p.at(30, 10), kWhite);
    EXPECT_EQ(p.at(10, 30), kWhite);
    EXPECT_EQ(p.at(30, 30), kWhite) << "an open arc is not filled";

    canvas.Cls();
    // Only the start angle is negative, so one radius is drawn, from the centre to the top point
    // at π/2. The arc then runs to the left, and nothing joins the left end to the centre.
    canvas.Circle(450, 450, 300, value(kRed), -kPi / 2, kPi); // from the top, one radius
    EXPECT_EQ(p.at(30, 20), kRed);
    EXPECT_EQ(p.at(20, 30), kWhite);
    EXPECT_EQ(p.at(20, 20), kWhite);

    canvas.Cls();
    // With both angles negative, both radii are drawn and the closed quarter takes the solid green
    // fill; (38, 38) lies outside that quarter.
    canvas.Circle(450, 450, 300, value(kRed), -kPi / 2, -kPi); // the upper left quarter, a pie
    EXPECT_EQ(p.at(30, 20), kRed);
    EXPECT_EQ(p.at(20, 30), kRed);
    EXPECT_EQ(p.at(22, 22), kGreen);
    EXPECT_EQ(p.at(38, 38), kWhite);

    canvas.Cls();
    canvas.Circle(450, 450, 300, value(kRed), kPi + kPi / 4, kPi / 4);
    EXPECT_EQ(p.at(38, 38), kWhite) << "an open arc after a filled figure is not filled either";
}

TEST(PainterCanvas, PrintedTextLandsInsideItsMeasuredBox)
{
    WhitePicture p(QSize(200, 80));
    PainterCanvas& canvas = p.canvas();
    canvas.setForeColor(colours::WindowText);
    canvas.setCurrentX(300);
    canvas.setCurrentY(450);
    const QString text = QStringLiteral("Kelvane");
    // Both measures are in twips; dividing by 15 below gives the pixel box that starts at (20,
    // 30), the current point.
    const double width = canvas.TextWidth(text);
    const double height = canvas.TextHeight(text);
    canvas.Print(text);

    const QRect inked = p.inked();
    ASSERT_FALSE(inked.isEmpty());
    EXPECT_TRUE(QRect(20, 30, int(width / 15), int(height / 15)).contains(inked));
    EXPECT_GT(inked.width(), width / 15 / 2);
    // Print moves the current point down by exactly one measured line height.
    EXPECT_EQ(canvas.CurrentY(), 450 + height);
}

TEST(PainterCanvas, MeasuresTextWithTheRealFontInWholePixels)
{
    ImageCanvas picture(QSize(10, 10));
    PainterCanvas& canvas = picture.canvas();
    const double line = canvas.TextHeight(QStringLiteral("x"));
    EXPECT_GT(line, 0) << "the named font is not installed: a stand-in measures";
    // A height with no remainder modulo 15 is a whole number of pixels.
    EXPECT_EQ(std::fmod(line, 15.0), 0.0);
    EXPECT_GT(canvas.TextWidth(QStringLiteral("WWWW")), canvas.TextWidth(QStringLiteral("iiii")));
    // A carriage return starts a new line, so two lines measure twice the height of one.
    EXPECT_EQ(canvas.TextHeight(QStringLiteral("a\rb")), 2 * line);
    canvas.setFontSize(16);
    EXPECT_GT(canvas.TextHeight(QStringLiteral("x")), 1.5 * line);
    canvas.setFontSize(0);
    EXPECT_GT(canvas.TextHeight(QStringLiteral("x")), 0) << "a size of nothing still measures";
}

// Lines drawn again are drawn from the glyphs kept in the text widths: the very pixels drawing
// their text paints, in every style and size, for names of several lines and glyphs reaching
// high and low; those a font draws lines through or under are drawn as text.
TEST(PainterCanvas, TextDrawnFromKeptGlyphsPaintsThePixelsOfItsText)
{
    // The texts include several lines, a tab, combining marks reaching above and below, ligature
    // and kerning pairs, and right-to-left letters. Each of the six texts has its own column, 60
    // pixels apart.
    const QStringList texts {QStringLiteral("Node 12345"), QStringLiteral("Starter motor\r\nturns?"),
                             QString::fromUtf8("\u01FA\u1EE0 gy\u0323\u0303"), QStringLiteral("Irrelevant"),
                             QStringLiteral("fi ffl AV Wa\tx"), QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD abc")};
    std::vector<FontDescription> fonts;
    // 2 names × 3 sizes × 16 combinations of the four flags give 96 fonts, each with its own band
    // 50 pixels tall.
    for (const QString& name : {FontDescription().name, QStringLiteral("Arial")})
        for (const double size : {8.25, 10.0, 14.0})
            for (int styles = 0; styles < 16; ++styles)
                fonts.push_back({name, size, bool(styles & 1), bool(styles & 2), bool(styles & 4), bool(styles & 8)});
    const auto draw = [&](TextWidths* widths) {
        WhitePicture p(QSize(400, 50 * int(fonts.size())));
        p.canvas().setTextWidths(widths);
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            p.canvas().setFont(fonts[i]);
            for (qsizetype t = 0; t < texts.size(); ++t) {
                p.canvas().setCurrentX(15 * (7 + 60 * (t % 6)));
                p.canvas().setCurrentY(15 * (3 + 50 * double(i)));
                p.canvas().Print(texts[t]);
            }
        }
        return p.picture.image();
    };
    TextWidths widths;
    // The picture drawn with no TextWidths is the reference; both passes drawn with widths must
    // match it pixel for pixel.
    const QImage asText = draw(nullptr);
    EXPECT_EQ(draw(&widths), asText) << "drawn while the glyphs are shaped";
    EXPECT_EQ(draw(&widths), asText) << "drawn from the kept glyphs";
    const auto kept = [&](const FontDescription& font, const QString& line) {
        // The factory returns an empty Shaped, so the result is true only when widths already
        // holds glyphs for that line and font.
        return bool(widths.shaped(line, widths.fontNumber(font, 96), [] { return TextWidths::Shaped(); }));
    };
    EXPECT_TRUE(kept(fonts.front(), QStringLiteral("Node 12345")));
    // Each line of a text with several lines is kept under its own line rather than under the
    // whole text.
    EXPECT_TRUE(kept(fonts.front(), QStringLiteral("turns?")));
    // A font with its third flag set gives no kept glyphs: its text was drawn as text.
    EXPECT_FALSE(kept({FontDescription().name, 10.0, false, false, true, false}, QStringLiteral("Node 12345")));
}

TEST(PainterCanvas, CanvasWiderThanSixteenBitsOfTwipsDrawsToItsFarEdge)
{
    // 2800 pixels × 15 = 42,000 twips, beyond 32,767.
    WhitePicture p(QSize(2800, 20)); // 42,000 twips
    EXPECT_EQ(p.canvas().ScaleWidth(), 42000);
    // 40005/15 = 2667 and 41505/15 = 2767, so 100 red pixels on row 10. The circle sits at (2750,
    // 15) with a radius of 4, which puts its right rim at x 2754.
    p.canvas().Line(40005, 150, 41505, 150, value(kRed));
    p.canvas().Circle(41250, 225, 60, value(kBlue));
    EXPECT_EQ(p.count(QRect(2667, 10, 100, 1), kRed), 100);
    EXPECT_EQ(p.at(2754, 15), kBlue) << "the circle's right rim";
}

TEST(PainterCanvas, PaintsWithABorrowedPainterOnlyWhileItPaints)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        // The canvas draws through the painter it borrows; the pixel is checked only after the
        // painter has ended, at the close of the block.
        canvas.Line(0, 75, 150, 75, value(kRed));
    }
    EXPECT_EQ(image.pixel(3, 5), kRed);

    QPainter idle;
    // A QPainter that has not begun painting makes the constructor raise ObjectNotSet.
    EXPECT_EQ(kelvane::test::errorNumberOf([&] { PainterCanvas canvas(idle); }), kelvane::err::ObjectNotSet)
        << "an idle painter is refused";
}

TEST(PainterCanvas, EmptyPictureAndHugeFiguresDrawWithoutHarm)
{
    // A picture of zero size has a scale of zero, and drawing or printing on it must simply
    // return.
    ImageCanvas empty(QSize(0, 0));
    EXPECT_EQ(empty.canvas().ScaleWidth(), 0);
    empty.canvas().Line(0, 0, 100, 100);
    empty.canvas().Print(QStringLiteral("nothing"));

    // Figures far past the picture neither crash nor hold the drawing; what falls inside is drawn.
    WhitePicture p(QSize(50, 50));
    // A radius of 2e9 twips is far past the picture, yet the horizontal line still marks the
    // centre pixel.
    p.canvas().Circle(375, 375, 2.0e9, value(kRed));
    p.canvas().Line(-2.0e9, 375, 2.0e9, 375, value(kBlue));
    EXPECT_EQ(p.at(25, 25), kBlue);
}

TEST(PainterCanvas, DrawsTheFirstLayerWhileTheNextAreWorkedOutAndNothingWhenThatFails)
{
    // The check below depends on the first layer starting while the next layers are still being
    // produced, and that needs a second processor.
    if (processorCount() < 2)
        GTEST_SKIP() << "one processor draws the layers in turn";
    WhitePicture p(QSize(40, 20));
    const auto redLine = [](Canvas& canvas) { canvas.Line(0, 75, 600, 75, value(kRed)); };
    std::promise<void> firstBegun;
    p.canvas().drawLayers(
        [&](Canvas& canvas) {
            firstBegun.set_value();
            redLine(canvas);
        },
        [&] {
            // Drawing in turn, the first layer would begin only once this returns.
            EXPECT_EQ(firstBegun.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
            return std::vector<Canvas::LayerDrawing> {[](Canvas& canvas) { canvas.Line(150, 0, 150, 300, value(kBlue)); }};
        },
        {});
    // The red line covers pixels 0 to 39 on row 5; the blue line at x 10 lies over one of them, so
    // 39 red pixels remain.
    EXPECT_EQ(p.count(QRect(0, 5, 40, 1), kRed), 39) << "the red line, crossed by the blue one";
    EXPECT_EQ(p.at(10, 5), kBlue) << "the next layer lies over the first";

    // Every layer, the caller's own included, may wait for what runs alongside them.
    WhitePicture waiting(QSize(40, 20));
    std::promise<void> ready;
    const std::shared_future<void> readyLater = ready.get_future().share();
    const auto greenLineOnceReady = [&](Canvas& canvas) {
        EXPECT_EQ(readyLater.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        canvas.Line(0, 150, 600, 150, value(kGreen));
    };
    // All four layers wait for the promise, and only the third argument fulfils it. The green row
    // can therefore be complete only if that third callable runs alongside the layers rather than
    // after them.
    waiting.canvas().drawLayers(
        greenLineOnceReady, [&] { return std::vector<Canvas::LayerDrawing>(3, greenLineOnceReady); },
        [&] { ready.set_value(); });
    EXPECT_EQ(waiting.count(QRect(0, 10, 40, 1), kGreen), 40);

    // The failure is raised from the producer in one pass and from the third callable in the
    // other; in both, the error reaches the caller and not one pixel is inked.
    for (const bool inNext : {true, false}) {
        WhitePicture failing(QSize(40, 20));
        EXPECT_EQ(kelvane::test::errorNumberOf([&] {
                      failing.canvas().drawLayers(
                          redLine,
                          [&] {
                              if (inNext)
                                  kelvane::raiseError(kelvane::err::ObjectNotSet);
                              return std::vector<Canvas::LayerDrawing> {redLine};
                          },
                          [] { kelvane::raiseError(kelvane::err::ObjectNotSet); });
                  }),
                  kelvane::err::ObjectNotSet);
        EXPECT_EQ(failing.inked(), QRect()) << "nothing drawn when working out the layers fails";
    }
}

TEST(PainterCanvas, SavesThePictureAsPng)
{
    ImageCanvas picture(QSize(120, 60));
    PainterCanvas& canvas = picture.canvas();
    canvas.setFillStyle(fillstyle::Solid);
    canvas.setFillColor(colours::rgb(255, 255, 192));
    // The fill sits at (60, 30) with a radius of 25 pixels. The open arc drawn over it adds only
    // rim pixels, so the centre keeps the fill colour that is read back from the file.
    canvas.Circle(900, 450, 375, colours::ButtonShadow);
    canvas.Circle(900, 450, 375, colours::ButtonHighlight, kPi + kPi / 4, kPi / 4);
    canvas.setCurrentX(300);
    canvas.setCurrentY(30);
    canvas.Print(QStringLiteral("Canvas"));

    QDir().mkpath(kelvane::test::buildPath(QStringLiteral("pictures")));
    const QString path = kelvane::test::buildPath(QStringLiteral("pictures/canvas-figures.png"));
    ASSERT_TRUE(picture.savePng(path));
    const QImage read(path);
    EXPECT_EQ(read.size(), QSize(120, 60));
    EXPECT_EQ(read.pixel(60, 30), qRgb(255, 255, 192));
    // A folder that does not exist makes savePng return false rather than raise.
    EXPECT_FALSE(picture.savePng(kelvane::test::scratchFolder() + QStringLiteral("/missing/folder/x.png")));
}
