/*
 * Draws small symbols by name as vector shapes in one colour, centred in whatever area the caller
 * gives. A static table maps each name to a function; the public draw picks the largest centred
 * square, derives a stroke width from its side, sets the colour and calls the function found, or
 * the dot's when the name is unknown. The table's functions place their shapes in shares of that
 * square through the helpers above the table, so the symbols scale with it, a few fixed corner
 * radii aside. They expect the colour to be set already, and some change it midway, which is why
 * the call runs inside a saved graphics state. The names can also be listed, since drawing does
 * not report an unknown one.
 */
#include "PictureGlyphs.h"

#include <functional>
#include <map>

namespace
{
using Rect = juce::Rectangle<float>;
using GlyphFn = std::function<void(juce::Graphics&, Rect, float stroke)>;

/** Maps unit coordinates (0..1) into the glyph's square. */
juce::Point<float> at(Rect r, float x, float y)
{
    // Y grows downwards, so 0 is the top edge and a rising curve needs falling y values. Nothing
    // is clamped: a coordinate beyond 0..1 lands outside the square. In a square of side 20 at
    // (10, 0), the pair (0.5, 0.25) becomes (20, 5).
    return { r.getX() + r.getWidth() * x, r.getY() + r.getHeight() * y };
}

// Strokes a line through the points in the order given. The stroke is centred on the path and its
// round ends add half a stroke past the first and last point, so points near 0 or 1 must leave
// room for it. With a stroke of 0.1 of the side, a line ending at 0.9 reaches 0.95.
void polyline(juce::Graphics& g, Rect r, float stroke, std::initializer_list<std::pair<float, float>> points,
              bool closed = false)
{
    juce::Path p;
    bool first = true;
    for (auto [x, y] : points)
    {
        auto pt = at(r, x, y);
        if (first)
            p.startNewSubPath(pt);
        else
            p.lineTo(pt);
        first = false;
    }
    if (closed)
        p.closeSubPath();
    g.strokePath(p, juce::PathStrokeType(stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Fills the outline in the current colour. The points must follow the outline round in order, in
// either direction, or its edges cross; no stroke is added, so the shape ends exactly at its
// points.
void filledPolygon(juce::Graphics& g, Rect r, std::initializer_list<std::pair<float, float>> points)
{
    juce::Path p;
    bool first = true;
    for (auto [x, y] : points)
    {
        if (first)
            p.startNewSubPath(at(r, x, y));
        else
            p.lineTo(at(r, x, y));
        first = false;
    }
    p.closeSubPath();
    g.fillPath(p);
}

/** A stroke straight from `start` to `corner`, then curving (towards `control`) to `end`. */
void straightThenCurved(juce::Graphics& g, Rect r, float stroke, std::pair<float, float> start,
                        std::pair<float, float> corner, std::pair<float, float> control, std::pair<float, float> end)
{
    // The curve leaves the corner heading for the control point. The join is therefore smooth only
    // when the control lies on the straight part's extension; anywhere else it shows a kink at the
    // corner.
    juce::Path p;
    p.startNewSubPath(at(r, start.first, start.second));
    p.lineTo(at(r, corner.first, corner.second));
    p.quadraticTo(at(r, control.first, control.second), at(r, end.first, end.second));
    g.strokePath(p, juce::PathStrokeType(stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Fills a triangular head in the middle of `r`, pointing right at angle 0 and turning clockwise as
// the angle grows, because y points down: half of pi points down, pi left.
void arrow(juce::Graphics& g, Rect r, float angle)
{
    juce::Path p;
    // The triangle is built around the origin so that it turns about the centre of `r`. Its tip
    // lies 0.3 ahead and its base 0.22 behind: in a square of 20 the tip is 6 from the centre, the
    // base 4.4 behind it and 12 wide.
    p.addTriangle(-0.22f, -0.3f, -0.22f, 0.3f, 0.3f, 0.0f);
    // The order matters: turning comes first, about the origin, then scaling, then the move.
    // Scaling after the move would scale the centre's position too. In an area that is not square,
    // the turned head is stretched along the area's own sides.
    g.fillPath(p, juce::AffineTransform::rotation(angle).scaled(r.getWidth(), r.getHeight()).translated(r.getCentre()));
}

// Built once, on the first call, and shared from then on, so iterators from separate calls belong
// to the same map and can be compared. Each entry gets the square and a nominal stroke width that
// it may multiply for finer or bolder lines. Keys must be unique: of two entries with the same
// name, the map keeps just one.
const std::map<juce::String, GlyphFn>& glyphs()
{
    // The table's functions outlive this call, so those that need this local capture it by value;
    // a reference would dangle after the first return.
    const float pi = juce::MathConstants<float>::pi;
    static const std::map<juce::String, GlyphFn> table = {
        { "lowcut",
          [](auto& g, Rect r, float s) {
              // This and the next four symbols read as response curves, low frequencies on the
              // left and more level higher up. Here the line climbs from y 0.85 to a plateau at
              // 0.35, so the low end is what falls away.
              polyline(g, r, s, { { 0.1f, 0.85f }, { 0.4f, 0.35f }, { 0.9f, 0.35f } });
          } },
        { "lowshelf",
          [](auto& g, Rect r, float s) {
              // Both shelves are drawn as boosts: here the left part sits at 0.25, above the 0.6
              // of the rest, and the high shelf raises the right part instead.
              polyline(g, r, s, { { 0.1f, 0.25f }, { 0.35f, 0.25f }, { 0.6f, 0.6f }, { 0.9f, 0.6f } });
          } },
        { "peak",
          [](auto& g, Rect r, float s) {
              polyline(g, r, s, { { 0.1f, 0.7f }, { 0.35f, 0.7f }, { 0.5f, 0.2f }, { 0.65f, 0.7f }, { 0.9f, 0.7f } });
          } },
        { "highshelf",
          [](auto& g, Rect r, float s) {
              polyline(g, r, s, { { 0.1f, 0.6f }, { 0.4f, 0.6f }, { 0.65f, 0.25f }, { 0.9f, 0.25f } });
          } },
        { "highcut",
          [](auto& g, Rect r, float s) {
              polyline(g, r, s, { { 0.1f, 0.35f }, { 0.6f, 0.35f }, { 0.9f, 0.85f } });
          } },
        { "tick",
          [](auto& g, Rect r, float s) {
              polyline(g, r, s * 1.2f, { { 0.12f, 0.52f }, { 0.4f, 0.8f }, { 0.88f, 0.22f } });
          } },
        { "close",
          [](auto& g, Rect r, float s)
          {
              polyline(g, r, s, { { 0.2f, 0.2f }, { 0.8f, 0.8f } });
              polyline(g, r, s, { { 0.8f, 0.2f }, { 0.2f, 0.8f } });
          } },
        { "plus",
          [](auto& g, Rect r, float s)
          {
              polyline(g, r, s, { { 0.5f, 0.15f }, { 0.5f, 0.85f } });
              polyline(g, r, s, { { 0.15f, 0.5f }, { 0.85f, 0.5f } });
          } },
        { "minus",
          [](auto& g, Rect r, float s) {
              polyline(g, r, s, { { 0.15f, 0.5f }, { 0.85f, 0.5f } });
          } },
        { "erase",
          [](auto& g, Rect r, float s)
          {
              // The first point is repeated at the end to complete the outline; the round ends of
              // the stroke meet there and look like the other rounded corners.
              polyline(g, r, s,
                       { { 0.08f, 0.5f },
                         { 0.32f, 0.2f },
                         { 0.92f, 0.2f },
                         { 0.92f, 0.8f },
                         { 0.32f, 0.8f },
                         { 0.08f, 0.5f } });
              polyline(g, r, s, { { 0.48f, 0.37f }, { 0.74f, 0.63f } });
              polyline(g, r, s, { { 0.74f, 0.37f }, { 0.48f, 0.63f } });
          } },
        { "arrow-right", [](auto& g, Rect r, float) { arrow(g, r, 0.0f); } },
        { "arrow-down", [pi](auto& g, Rect r, float) { arrow(g, r, pi * 0.5f); } },
        { "arrow-left", [pi](auto& g, Rect r, float) { arrow(g, r, pi); } },
        { "arrow-up", [pi](auto& g, Rect r, float) { arrow(g, r, -pi * 0.5f); } },
        { "chevron-right",
          [](auto& g, Rect r, float s) {
              polyline(g, r, s, { { 0.35f, 0.18f }, { 0.68f, 0.5f }, { 0.35f, 0.82f } });
          } },
        { "chevron-down",
          [](auto& g, Rect r, float s) {
              polyline(g, r, s, { { 0.18f, 0.35f }, { 0.5f, 0.68f }, { 0.82f, 0.35f } });
          } },
        { "maximise", [](auto& g, Rect r, float s) { g.drawRect(r.reduced(r.getWidth() * 0.2f), s); } },
        { "restore",
          [](auto& g, Rect r, float s)
          {
              // The front window is drawn as an outline only and hides nothing behind it, so the
              // window behind must leave out its covered part. Its line starts at (0.35, 0.35) on
              // the front's top edge and ends at (0.65, 0.65) on its right edge; moving one window
              // means moving those ends too.
              g.drawRect(Rect(at(r, 0.2f, 0.35f), at(r, 0.65f, 0.8f)), s);
              polyline(g, r, s,
                       { { 0.35f, 0.35f }, { 0.35f, 0.2f }, { 0.8f, 0.2f }, { 0.8f, 0.65f }, { 0.65f, 0.65f } });
          } },
        { "folder",
          [](auto& g, Rect r, float)
          {
              filledPolygon(g, r,
                            { { 0.08f, 0.22f },
                              { 0.4f, 0.22f },
                              { 0.48f, 0.32f },
                              { 0.92f, 0.32f },
                              { 0.92f, 0.82f },
                              { 0.08f, 0.82f } });
          } },
        { "search",
          [](auto& g, Rect r, float s)
          {
              g.drawEllipse(Rect(at(r, 0.15f, 0.15f), at(r, 0.65f, 0.65f)), s);
              // The lens has its centre at 0.4 and radius 0.25, so on the diagonal its line passes
              // near 0.58. The handle starts just beyond, at 0.62, and its round, thicker end
              // closes the small gap without poking far into the lens.
              polyline(g, r, s * 1.3f, { { 0.62f, 0.62f }, { 0.86f, 0.86f } });
          } },
        { "refresh",
          [pi](auto& g, Rect r, float s)
          {
              juce::Path p;
              // Arc angles run clockwise from the top. From 0.3 radians (about 17 degrees) to 1.75
              // pi (315 degrees) this leaves a gap of about 62 degrees at the upper left.
              p.addCentredArc(r.getCentreX(), r.getCentreY(), r.getWidth() * 0.32f, r.getHeight() * 0.32f, 0.0f, 0.3f,
                              pi * 1.75f, true);
              g.strokePath(p, juce::PathStrokeType(s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
              // The head covers the arc's start, near (0.59, 0.19), and points right, so the
              // circle seems to run clockwise. Changing the arc's radius or start angle would part
              // the two.
              filledPolygon(g, r, { { 0.52f, 0.06f }, { 0.74f, 0.18f }, { 0.52f, 0.32f } });
          } },
        { "link",
          [](auto& g, Rect r, float s)
          {
              // The corner radius is half the link's height (0.66 - 0.34 = 0.32), which makes the
              // ends full half circles. The two links overlap from 0.44 to 0.56 across the width.
              g.drawRoundedRectangle(Rect(at(r, 0.08f, 0.34f), at(r, 0.56f, 0.66f)), r.getHeight() * 0.16f, s);
              g.drawRoundedRectangle(Rect(at(r, 0.44f, 0.34f), at(r, 0.92f, 0.66f)), r.getHeight() * 0.16f, s);
          } },
        { "dice",
          [](auto& g, Rect r, float s)
          {
              g.drawRoundedRectangle(r.reduced(r.getWidth() * 0.12f), r.getWidth() * 0.12f, s);
              // Spelling out std::pair in the first entry gives the list its element type; the
              // plain braces after it rely on that.
              for (auto [x, y] : { std::pair { 0.35f, 0.35f }, { 0.5f, 0.5f }, { 0.65f, 0.65f } })
                  g.fillEllipse(Rect(0, 0, r.getWidth() * 0.12f, r.getWidth() * 0.12f).withCentre(at(r, x, y)));
          } },
        { "star",
          [pi](auto& g, Rect r, float)
          {
              juce::Path p;
              p.addStar(r.getCentre(), 5, r.getWidth() * 0.2f, r.getWidth() * 0.48f, 0.0f);
              g.fillPath(p);
          } },
        // An empty star: the same outline, not filled, so that no rating never reads as five stars.
        { "star-outline",
          [pi](auto& g, Rect r, float s)
          {
              juce::Path p;
              // The outer radius is smaller than the filled star's 0.48 because the stroke adds
              // half its width outside. At side 20 the stroke is 1.2, so the edge comes to about
              // 0.44 + 0.03 = 0.47, and the two stars look the same size in a row.
              p.addStar(r.getCentre(), 5, r.getWidth() * 0.2f, r.getWidth() * 0.44f, 0.0f);
              g.strokePath(p, juce::PathStrokeType(juce::jmax(1.0f, s * 0.6f), juce::PathStrokeType::curved));
          } },
        { "play",
          [](auto& g, Rect r, float) {
              filledPolygon(g, r, { { 0.25f, 0.15f }, { 0.85f, 0.5f }, { 0.25f, 0.85f } });
          } },
        { "stop", [](auto& g, Rect r, float) { g.fillRect(r.reduced(r.getWidth() * 0.22f)); } },
        { "record", [](auto& g, Rect r, float) { g.fillEllipse(r.reduced(r.getWidth() * 0.2f)); } },
        { "dot", [](auto& g, Rect r, float) { g.fillEllipse(r.reduced(r.getWidth() * 0.32f)); } },
        { "menu",
          [](auto& g, Rect r, float s)
          {
              for (float y : { 0.25f, 0.5f, 0.75f })
                  polyline(g, r, s, { { 0.15f, y }, { 0.85f, y } });
          } },
        { "note",
          [](auto& g, Rect r, float s)
          {
              g.fillEllipse(Rect(at(r, 0.18f, 0.62f), at(r, 0.5f, 0.86f)));
              polyline(g, r, s, { { 0.48f, 0.74f }, { 0.48f, 0.12f }, { 0.8f, 0.26f } });
          } },
        { "alert",
          [](auto& g, Rect r, float s)
          {
              filledPolygon(g, r, { { 0.5f, 0.06f }, { 0.94f, 0.9f }, { 0.06f, 0.9f } });
              // The mark goes on top of the triangle, so the colour changes only after the fill.
              // It stays changed when this function returns; the saved state in draw puts the
              // caller's colour back.
              g.setColour(juce::Colours::black.withAlpha(0.8f));
              polyline(g, r, s, { { 0.5f, 0.36f }, { 0.5f, 0.62f } });
              // The dot is sized from the stroke, a little wider than the bar above it. With a
              // stroke of 0.1 the bar's round end reaches 0.67 and the dot starts at 0.70, so a
              // much thicker stroke would merge them.
              g.fillEllipse(Rect(0, 0, s * 1.2f, s * 1.2f).withCentre(at(r, 0.5f, 0.76f)));
          } },
        { "power",
          [pi](auto& g, Rect r, float s)
          {
              juce::Path p;
              // Starting 0.6 radians after the top and stopping 0.6 before it leaves a gap of
              // about 69 degrees, centred on the top, for the upright bar to pass through.
              p.addCentredArc(r.getCentreX(), r.getCentreY(), r.getWidth() * 0.33f, r.getHeight() * 0.33f, 0.0f, 0.6f,
                              pi * 2.0f - 0.6f, true);
              g.strokePath(p, juce::PathStrokeType(s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
              polyline(g, r, s, { { 0.5f, 0.1f }, { 0.5f, 0.45f } });
          } },
        { "save",
          [](auto& g, Rect r, float s)
          {
              // The corner radius is a fixed 2 units rather than a share of the square, so the
              // corners look rounder on small symbols.
              g.drawRoundedRectangle(r.reduced(r.getWidth() * 0.15f), 2.0f, s);
              g.fillRect(Rect(at(r, 0.32f, 0.15f), at(r, 0.68f, 0.38f)));
          } },
        { "trash",
          [](auto& g, Rect r, float s)
          {
              polyline(g, r, s, { { 0.15f, 0.25f }, { 0.85f, 0.25f } });
              polyline(g, r, s, { { 0.25f, 0.3f }, { 0.32f, 0.88f }, { 0.68f, 0.88f }, { 0.75f, 0.3f } });
          } },
        { "edit",
          [](auto& g, Rect r, float s) {
              polyline(g, r, s * 1.4f, { { 0.2f, 0.8f }, { 0.8f, 0.2f } });
          } },
        { "wave",
          [pi](auto& g, Rect r, float s)
          {
              juce::Path p;
              // One full sine period in 24 straight pieces, hence 25 points. The sine is
              // subtracted because y grows downwards, so the wave rises first: step 6 gives (0.3,
              // 0.2), the crest, and step 18 gives (0.7, 0.8), the trough.
              for (int i = 0; i <= 24; ++i)
              {
                  auto pt = at(r, 0.1f + 0.8f * float(i) / 24.0f, 0.5f - 0.3f * std::sin(float(i) / 24.0f * 2.0f * pi));
                  i == 0 ? p.startNewSubPath(pt) : p.lineTo(pt);
              }
              g.strokePath(p, juce::PathStrokeType(s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
          } },
        { "bars",
          [](auto& g, Rect r, float)
          {
              int i = 0;
              for (float h : { 0.35f, 0.6f, 0.85f })
              {
                  // The counter advances once per bar, giving left edges at 0.15, 0.40 and 0.65.
                  // With a width of 0.18 that leaves gaps of 0.07; the bars share the baseline at
                  // 0.9 and grow upwards by `h`.
                  const float x = 0.15f + 0.25f * float(i++);
                  g.fillRect(Rect(at(r, x, 0.9f - h), at(r, x + 0.18f, 0.9f)));
              }
          } },
        // An amp head: cabinet with a row of knobs above its grille.
        { "amp",
          [](auto& g, Rect r, float s)
          {
              g.drawRoundedRectangle(Rect(at(r, 0.08f, 0.2f), at(r, 0.92f, 0.82f)), r.getWidth() * 0.08f, s);
              for (float x : { 0.3f, 0.5f, 0.7f })
                  g.fillEllipse(Rect(0, 0, r.getWidth() * 0.13f, r.getWidth() * 0.13f).withCentre(at(r, x, 0.38f)));
              for (float y : { 0.58f, 0.68f })
                  polyline(g, r, s * 0.7f, { { 0.2f, y }, { 0.8f, y } });
          } },
        // Tablature: six string lines with fret numbers on them.
        { "tablature",
          [](auto& g, Rect r, float s)
          {
              for (int line = 0; line < 6; ++line)
                  polyline(g, r, s * 0.5f,
                           { { 0.08f, 0.18f + 0.13f * float(line) }, { 0.92f, 0.18f + 0.13f * float(line) } });
              // The heights repeat the line formula above: 0.18 + 0.13 * 1 = 0.31, times 3 gives
              // 0.57 and times 2 gives 0.44. A change to the lines' start or spacing needs the
              // same change here, or the marks slip off their strings.
              for (auto [x, y] : { std::pair { 0.3f, 0.31f }, { 0.55f, 0.57f }, { 0.75f, 0.44f } })
                  g.fillRoundedRectangle(
                      Rect(0, 0, r.getWidth() * 0.14f, r.getHeight() * 0.17f).withCentre(at(r, x, y)), 1.0f);
          } },
        { "marker-previous",
          [pi](auto& g, Rect r, float s)
          {
              // The next-marker symbol is this one mirrored, each x becoming 1 - x: the pole at
              // 0.62 stands at 0.38 there. Keep the two in step so that they look like a pair.
              polyline(g, r, s, { { 0.62f, 0.1f }, { 0.62f, 0.9f } });
              filledPolygon(g, r, { { 0.62f, 0.12f }, { 0.92f, 0.26f }, { 0.62f, 0.4f } });
              arrow(g, Rect(at(r, 0.02f, 0.45f), at(r, 0.5f, 0.93f)), pi);
          } },
        { "marker-next",
          [](auto& g, Rect r, float s)
          {
              polyline(g, r, s, { { 0.38f, 0.1f }, { 0.38f, 0.9f } });
              filledPolygon(g, r, { { 0.38f, 0.12f }, { 0.08f, 0.26f }, { 0.38f, 0.4f } });
              arrow(g, Rect(at(r, 0.5f, 0.45f), at(r, 0.98f, 0.93f)), 0.0f);
          } },
        // A loop: a closed track with an arrow running round it.
        { "loop",
          [](auto& g, Rect r, float s)
          {
              g.drawRoundedRectangle(Rect(at(r, 0.1f, 0.28f), at(r, 0.9f, 0.72f)), r.getHeight() * 0.2f, s);
              // The heads sit on the track's top edge (0.28) and bottom edge (0.72). The second is
              // the first turned half round the centre, so the top one points right and the bottom
              // one left, and both run clockwise.
              filledPolygon(g, r, { { 0.42f, 0.14f }, { 0.62f, 0.28f }, { 0.42f, 0.42f } });
              filledPolygon(g, r, { { 0.58f, 0.58f }, { 0.38f, 0.72f }, { 0.58f, 0.86f } });
          } },
        // Something carried out of the window: an arrow leaving an open tray.
        { "drag-out",
          [pi](auto& g, Rect r, float s)
          {
              polyline(g, r, s, { { 0.1f, 0.5f }, { 0.1f, 0.9f }, { 0.9f, 0.9f }, { 0.9f, 0.5f } });
              // The shaft lies on the diagonal where x + y = 1, and so does the centre of the
              // head's area, (0.72, 0.28). That keeps the head in line with the shaft when it is
              // turned up and to the right.
              polyline(g, r, s * 1.2f, { { 0.3f, 0.7f }, { 0.62f, 0.38f } });
              arrow(g, Rect(at(r, 0.5f, 0.06f), at(r, 0.94f, 0.5f)), -pi * 0.25f);
          } },
        { "globe",
          [](auto& g, Rect r, float s)
          {
              g.drawEllipse(r.reduced(r.getWidth() * 0.1f), s);
              g.drawEllipse(Rect(at(r, 0.32f, 0.1f), at(r, 0.68f, 0.9f)), s * 0.8f);
              polyline(g, r, s * 0.8f, { { 0.1f, 0.5f }, { 0.9f, 0.5f } });
          } },
        // A compressor's soft knee: straight, bending smoothly, flatter.
        { "knee",
          [](auto& g, Rect r, float s) {
              // The control almost continues the straight part, whose slope is 0.40 / 0.32 = 1.25
              // against 0.16 / 0.13, about 1.23, so no corner shows at the knee.
              straightThenCurved(g, r, s, { 0.1f, 0.9f }, { 0.42f, 0.5f }, { 0.55f, 0.34f }, { 0.9f, 0.26f });
          } },
        // Bypass: the signal jumping over a box.
        { "bypass",
          [](auto& g, Rect r, float s)
          {
              g.drawRect(Rect(at(r, 0.32f, 0.5f), at(r, 0.68f, 0.82f)), s * 0.8f);
              // The line begins and ends at 0.66, the middle of the box's height (0.5 to 0.82), as
              // if it would run through, then passes above the box at 0.25.
              polyline(g, r, s,
                       { { 0.05f, 0.66f },
                         { 0.2f, 0.66f },
                         { 0.3f, 0.25f },
                         { 0.7f, 0.25f },
                         { 0.8f, 0.66f },
                         { 0.95f, 0.66f } });
          } },
        // Feedback: an arrow turning back on itself.
        { "feedback",
          [pi](auto& g, Rect r, float s)
          {
              juce::Path p;
              p.startNewSubPath(at(r, 0.1f, 0.3f));
              p.lineTo(at(r, 0.62f, 0.3f));
              // The arc goes clockwise from top to bottom, bulging right. Its centre at y 0.5 and
              // vertical radius 0.2 make it start at 0.3 and end at 0.7, exactly where the two
              // straight lines meet it. The final false continues the current line instead of
              // starting a new one, so the whole turn is a single stroke.
              p.addCentredArc(at(r, 0.62f, 0.5f).x, at(r, 0.62f, 0.5f).y, r.getWidth() * 0.22f, r.getHeight() * 0.2f,
                              0.0f, 0.0f, pi, false);
              p.lineTo(at(r, 0.38f, 0.7f));
              g.strokePath(p, juce::PathStrokeType(s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
              arrow(g, Rect(at(r, 0.08f, 0.52f), at(r, 0.42f, 0.88f)), pi);
          } },
        { "stereo",
          [](auto& g, Rect r, float s)
          {
              g.drawEllipse(Rect(at(r, 0.06f, 0.25f), at(r, 0.56f, 0.75f)), s);
              g.drawEllipse(Rect(at(r, 0.44f, 0.25f), at(r, 0.94f, 0.75f)), s);
          } },
        // The select tool: a mouse pointer.
        { "pointer",
          [](auto& g, Rect r, float)
          {
              filledPolygon(g, r,
                            { { 0.25f, 0.08f },
                              { 0.25f, 0.8f },
                              { 0.43f, 0.63f },
                              { 0.56f, 0.92f },
                              { 0.68f, 0.86f },
                              { 0.55f, 0.58f },
                              { 0.8f, 0.58f } });
          } },
        // The move tool: a note carried both ways in time.
        { "move",
          [pi](auto& g, Rect r, float s)
          {
              // The line's ends at 0.25 and 0.75 lie inside the two heads, whose bases are near
              // 0.32 and 0.68, so its round ends stay hidden and no gaps appear.
              polyline(g, r, s, { { 0.25f, 0.5f }, { 0.75f, 0.5f } });
              arrow(g, Rect(at(r, 0.0f, 0.25f), at(r, 0.45f, 0.75f)), pi);
              arrow(g, Rect(at(r, 0.55f, 0.25f), at(r, 1.0f, 0.75f)), 0.0f);
          } },
        // A bend: a note's pitch line rising in a curve.
        { "bend",
          [](auto& g, Rect r, float s)
          {
              // Start, corner and control share y 0.8, so the curve leaves the flat part without a
              // kink. It ends at (0.7, 0.3), inside the arrowhead drawn next, which covers the
              // stroke's round end.
              straightThenCurved(g, r, s, { 0.08f, 0.8f }, { 0.4f, 0.8f }, { 0.62f, 0.8f }, { 0.7f, 0.3f });
              filledPolygon(g, r, { { 0.56f, 0.34f }, { 0.72f, 0.1f }, { 0.86f, 0.36f } });
          } },
        { "save-as",
          [](auto& g, Rect r, float s)
          {
              g.drawRoundedRectangle(Rect(at(r, 0.08f, 0.08f), at(r, 0.7f, 0.7f)), 2.0f, s);
              g.fillRect(Rect(at(r, 0.24f, 0.08f), at(r, 0.54f, 0.28f)));
              polyline(g, r, s * 1.3f, { { 0.52f, 0.92f }, { 0.92f, 0.52f } });
          } },
        { "cpu",
          [](auto& g, Rect r, float s)
          {
              g.drawRect(r.reduced(r.getWidth() * 0.24f), s);
              g.fillRect(r.reduced(r.getWidth() * 0.38f));
              // Each `t` places one pin on every side, 12 in all. The pins stop at 0.24 and 0.76,
              // the edges of the chip's body, so its inset and these ends must change together.
              for (float t : { 0.36f, 0.5f, 0.64f })
              {
                  polyline(g, r, s * 0.7f, { { t, 0.06f }, { t, 0.24f } });
                  polyline(g, r, s * 0.7f, { { t, 0.76f }, { t, 0.94f } });
                  polyline(g, r, s * 0.7f, { { 0.06f, t }, { 0.24f, t } });
                  polyline(g, r, s * 0.7f, { { 0.76f, t }, { 0.94f, t } });
              }
          } },
        { "display",
          [](auto& g, Rect r, float s)
          {
              g.drawRoundedRectangle(Rect(at(r, 0.08f, 0.14f), at(r, 0.92f, 0.7f)), 2.0f, s);
              polyline(g, r, s, { { 0.5f, 0.7f }, { 0.5f, 0.84f } });
              polyline(g, r, s, { { 0.28f, 0.86f }, { 0.72f, 0.86f } });
          } },
        { "speaker",
          [](auto& g, Rect r, float s)
          {
              filledPolygon(g, r,
                            { { 0.1f, 0.38f },
                              { 0.3f, 0.38f },
                              { 0.55f, 0.15f },
                              { 0.55f, 0.85f },
                              { 0.3f, 0.62f },
                              { 0.1f, 0.62f } });
              juce::Path p;
              // The sound wave is centred on the mouth of the cone. Its angles lie evenly about
              // half of pi, which points right: (0.7 + 2.44) / 2 = 1.57, spanning about 100
              // degrees.
              p.addCentredArc(at(r, 0.55f, 0.5f).x, at(r, 0.55f, 0.5f).y, r.getWidth() * 0.3f, r.getHeight() * 0.3f,
                              0.0f, 0.7f, 2.44f, true);
              g.strokePath(p, juce::PathStrokeType(s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
          } },
        // Faders: three tracks with their caps at different heights.
        { "sliders",
          [](auto& g, Rect r, float s)
          {
              int i = 0;
              for (float y : { 0.35f, 0.65f, 0.45f })
              {
                  // The tracks stand at 0.22, 0.50 and 0.78. The counter must advance exactly once
                  // per track, as the loop itself runs over the caps' heights.
                  const float x = 0.22f + 0.28f * float(i++);
                  polyline(g, r, s * 0.7f, { { x, 0.1f }, { x, 0.9f } });
                  g.fillRect(Rect(0, 0, r.getWidth() * 0.2f, r.getHeight() * 0.12f).withCentre(at(r, x, y)));
              }
          } },
        { "gear",
          [pi](auto& g, Rect r, float s)
          {
              juce::Path p;
              // Eight teeth are pi / 4 apart, so starting at pi / 8 turns the wheel by half a
              // tooth and puts a valley, not a tip, at the top.
              p.addStar(r.getCentre(), 8, r.getWidth() * 0.34f, r.getWidth() * 0.46f, pi / 8.0f);
              g.fillPath(p);
              // The hub is painted over the wheel in translucent black rather than cut out, so it
              // shows as a darkened disc and not as a hole. As with the alert, draw restores the
              // colour.
              g.setColour(juce::Colours::black.withAlpha(0.7f));
              g.fillEllipse(r.reduced(r.getWidth() * 0.36f));
          } },
    };
    return table;
}
} // namespace

namespace PictureGlyphs
{
void draw(juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour)
{
    // The shorter side decides the size: an area of 40 by 20 gives a centred square of 20 with 10
    // left free on each side. An area without width or height draws nothing and leaves the
    // graphics state untouched.
    const float side = juce::jmin(area.getWidth(), area.getHeight());
    if (side <= 0.0f)
        return;
    auto square = area.withSizeKeepingCentre(side, side);
    juce::Graphics::ScopedSaveState saved(g);
    g.setColour(colour);
    // An unknown name falls back to the dot, so that entry has to stay in the table: without it,
    // at() would throw. The stroke is a tenth of the side but at least 1, so a square of 20 gets 2
    // and one of 8 gets 1 instead of 0.8, which keeps thin lines visible.
    auto found = glyphs().find(name);
    (found != glyphs().end() ? found->second : glyphs().at("dot"))(g, square, juce::jmax(1.0f, side * 0.1f));
}

// Lists the names in the map's key order, not in the order they are written in the table, so new
// entries appear in their sorted place.
juce::StringArray names()
{
    juce::StringArray list;
    for (auto& [name, fn] : glyphs())
        list.add(name);
    return list;
}
} // namespace PictureGlyphs
