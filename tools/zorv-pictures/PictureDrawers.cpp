/*
 * Paints film strips, pictures whose frames lie one below the other, from a PictureSpec. draw
 * looks the drawer up in a table, refuses a spec that problem objects to, and calls the drawer
 * once per frame with a Frame holding the frame's area, index and state. Drawers take their
 * options from the spec's arguments and fall back on the style's colours. They keep nothing from
 * one frame to the next: what differs between frames comes from the index or the state. encodePng
 * then turns the finished image into file bytes.
 */
#include "PictureDrawers.h"
#include "PictureFaces.h"
#include "PictureGlyphs.h"
#include "PictureStyle.h"
#include "PictureText.h"

#include <functional>
#include <map>

namespace
{
using Rect = juce::Rectangle<float>;

/** What one frame of a strip stands for. */
enum class State
{
    normal,
    hover,
    pressed,
    on,
    // Counts as both on and lifted, so a drawer that tests isOn and isLifted separately combines
    // the two looks.
    onHover,
    // drawButton fades its fill for this state. Drawers that ask only whether the state is normal,
    // such as drawHandle and drawKey, treat it like their other active states.
    disabled,
};

// Holds references to the spec and the style, so a Frame must not outlive the draw call that makes
// it; drawers use it only while they run.
struct Frame
{
    const PictureSpec& spec;
    const PictureStyle& style;
    // Counts from 0 to spec.frames - 1.
    int index;
    // Lies in the coordinates of the whole strip: frame 2 of 30-pixel frames starts at y = 60.
    // Drawers must therefore work from the area's own edges and not from 0.
    Rect area;
    State state;

    // The fallback serves a missing key only; a key given with an empty value yields the empty
    // string.
    juce::String arg(const char* key, const char* fallback = "") const
    {
        return spec.args.containsKey(key) ? spec.args[key] : juce::String(fallback);
    }
    // Text that is no number reads as 0 and not as the fallback, because only the key's presence
    // is tested.
    float number(const char* key, float fallback) const
    {
        return spec.args.containsKey(key) ? spec.args[key].getFloatValue() : fallback;
    }
    // Makes no test for the key, so a missing one reaches parseColour as an empty text along with
    // the fallback.
    juce::Colour colour(const char* key, juce::Colour fallback) const
    {
        return PictureStyle::parseColour(spec.args[key], fallback);
    }
    bool isOn() const { return state == State::on || state == State::onHover; }
    /** A strip of one frame per value (an index button): its frames carry the value's marks. */
    bool isIndexStrip() const { return (spec.frames > 4 && !spec.args.containsKey("states")) || arg("marks") == "1"; }
    bool isLifted() const { return state == State::hover || state == State::onHover; }
    /** 0 at the first frame, 1 at the last: the position of a film strip. */
    float position() const { return spec.frames > 1 ? float(index) / float(spec.frames - 1) : 0.0f; }
};

// Case and surrounding blanks do not matter, and an unknown word counts as normal without an
// error.
State parseState(const juce::String& word)
{
    // Several words share a state so that a row can use the term that fits its control; to the
    // drawers "lit", "open" and "selected" are all simply on.
    static const std::map<juce::String, State> words = {
        { "normal", State::normal },   { "off", State::normal },
        { "released", State::normal }, { "hover", State::hover },
        { "pressed", State::pressed }, { "down", State::pressed },
        { "on", State::on },           { "lit", State::on },
        { "selected", State::on },     { "open", State::on },
        { "onhover", State::onHover }, { "disabled", State::disabled },
        { "editing", State::on },      { "highlighted", State::hover },
    };
    auto found = words.find(word.trim().toLowerCase());
    return found != words.end() ? found->second : State::normal;
}

/** Frame states: the row's "states" list, else a default by frame count for two kinds of strip. */
State stateOf(const PictureSpec& spec, int frame, bool switchLike)
{
    auto listed = juce::StringArray::fromTokens(spec.args["states"], ",", "");
    listed.removeEmptyStrings();
    // A list shorter than the strip repeats: "normal,on" over four frames gives normal, on,
    // normal, on. Empty entries were dropped before, so they do not hold a place.
    if (!listed.isEmpty())
        return parseState(listed[frame % listed.size()]);
    static const State two[] = { State::normal, State::pressed };
    static const State twoSwitch[] = { State::normal, State::on };
    static const State three[] = { State::normal, State::hover, State::pressed };
    static const State four[] = { State::normal, State::hover, State::pressed, State::on };
    // The drawer's kind matters for two frames only: the second frame of a button is pressed, that
    // of a lamp is on. The index stays within each array because the case fixes the number of
    // frames.
    switch (spec.frames)
    {
    case 1:
        return State::normal;
    case 2:
        return switchLike ? twoSwitch[frame] : two[frame];
    case 3:
        return three[frame];
    case 4:
        return four[frame];
    default:
        return State::normal; // one frame per value: the drawer marks the value instead
    }
}

// Suggests light from above. A raised shape is brighter at the top and darker at the bottom; a
// sunken one swaps this and gets a shadow outline in place of a highlight.
void fillBevel(juce::Graphics& g, Rect r, float corner, juce::Colour fill, const PictureStyle& style, bool sunk)
{
    auto top = sunk ? fill.darker(0.35f) : fill.brighter(0.12f);
    auto bottom = sunk ? fill.brighter(0.05f) : fill.darker(0.25f);
    g.setGradientFill(juce::ColourGradient::vertical(top, r.getY(), bottom, r.getBottom()));
    g.fillRoundedRectangle(r, corner);
    g.setColour(sunk ? style.shadow.withAlpha(0.8f) : style.highlight.withAlpha(0.5f));
    // Moving the outline in by half its width puts the one-pixel line inside the shape instead of
    // across its edge.
    g.drawRoundedRectangle(r.reduced(0.5f), corner, 1.0f);
}

// Strokes three faint rings at 3, 2 and 1 pixels outside the shape. At 1.5 pixels wide they
// overlap, which makes a soft edge. Rings that pass the frame's edge are cut by the clip set in
// draw, so they do not reach the next frame.
void glow(juce::Graphics& g, Rect r, float corner, juce::Colour colour)
{
    for (int i = 3; i >= 1; --i)
    {
        g.setColour(colour.withAlpha(0.12f));
        g.drawRoundedRectangle(r.expanded(float(i)), corner + float(i), 1.5f);
    }
}

// ---------------------------------------------------------------------------------------------
// Drawers. Each paints one frame into f.area (already clipped to it).

void drawBackground(juce::Graphics& g, const Frame& f)
{
    // The layers are painted from back to front: fill, grid, scale, panel, sunken area, fan,
    // discs, vignette and sheet. The vignette therefore shades all but the sheet, and moving a
    // block changes what covers what.
    auto r = f.area;
    auto fill = f.colour("fill", f.style.base);
    g.setGradientFill(juce::ColourGradient::vertical(fill.brighter(0.06f), r.getY(), fill.darker(0.2f), r.getBottom()));
    g.fillRect(r);
    // Grid cells (the graph and keyboard pages lay their hit areas on them) and scales.
    if (auto grid = juce::StringArray::fromTokens(f.arg("grid"), ",", ""); grid.size() == 2)
    {
        // Only the inner borders are drawn: a grid of 4,3 gives three vertical and two horizontal
        // lines. Rounding the lines to whole pixels keeps them from smearing over two.
        const int cols = juce::jmax(1, grid[0].getIntValue()), rows = juce::jmax(1, grid[1].getIntValue());
        g.setColour(f.colour("line", f.style.edge).withAlpha(0.6f));
        for (int c = 1; c < cols; ++c)
            g.fillRect(Rect(r.getX() + r.getWidth() * float(c) / float(cols), r.getY(), 1.0f, r.getHeight())
                           .toNearestInt()
                           .toFloat());
        for (int row = 1; row < rows; ++row)
            g.fillRect(Rect(r.getX(), r.getY() + r.getHeight() * float(row) / float(rows), r.getWidth(), 1.0f)
                           .toNearestInt()
                           .toFloat());
    }
    if (const int ticks = f.arg("scale").getIntValue(); ticks > 1)
    {
        // Two ticks are the least that work, since the spacing divides by ticks - 1.
        g.setColour(f.colour("line", f.style.text).withAlpha(0.45f));
        for (int t = 0; t < ticks; ++t)
        {
            // The first and last ticks stay 2 pixels inside the edges. With a height of 104 and 11
            // ticks, the ticks are 10 pixels apart, from 2 to 102.
            const float y = r.getY() + 2.0f + (r.getHeight() - 4.0f) * float(t) / float(ticks - 1);
            // Even ticks are long and odd ones short, so an odd count begins and ends with a long
            // tick.
            const float length = (t % 2 == 0) ? 6.0f : 3.0f;
            g.fillRect(Rect(r.getX(), std::round(y), length, 1.0f));
            g.fillRect(Rect(r.getRight() - length, std::round(y), length, 1.0f));
        }
    }
    if (f.arg("panel") == "1")
        fillBevel(g, r.reduced(4.0f), 6.0f, f.style.panel, f.style, false);
    // A sunken area (x,y,w,h) for a graph the page draws over the picture.
    if (auto area = juce::StringArray::fromTokens(f.arg("area"), ",", ""); area.size() == 4)
        fillBevel(
            g, Rect(area[0].getFloatValue(), area[1].getFloatValue(), area[2].getFloatValue(), area[3].getFloatValue()),
            4.0f, f.colour("well", f.style.base.darker(0.5f)), f.style, true);
    // The delay's tap fan: "fan" = centre x, y and the rings' radii; half rings above the centre,
    // each ring's number (its delay time in grid steps) at its right end, L and R at the sides.
    if (auto fan = juce::StringArray::fromTokens(f.arg("fan"), ",", ""); fan.size() > 2)
    {
        // These positions are pixels of the picture itself and do not scale with its size.
        const juce::Point<float> centre(fan[0].getFloatValue(), fan[1].getFloatValue());
        // Entries 0 and 1 are the centre, so the rings start at 2 and are numbered from 1:
        // "100,80,20,40" draws ring 1 at radius 20 and ring 2 at radius 40.
        for (int ring = 2; ring < fan.size(); ++ring)
        {
            const float radius = fan[ring].getFloatValue();
            juce::Path arc;
            // JUCE measures arc angles clockwise from twelve o'clock, so -90 to +90 degrees is the
            // upper half.
            arc.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, -juce::MathConstants<float>::halfPi,
                              juce::MathConstants<float>::halfPi, true);
            g.setColour(f.style.edge.withAlpha(ring == fan.size() - 1 ? 0.9f : 0.6f));
            g.strokePath(arc, juce::PathStrokeType(1.0f));
            PictureText::draw(g, juce::String(ring - 1), Rect(centre.x + radius - 6.0f, centre.y + 2.0f, 12.0f, 10.0f),
                              PictureText::font(PictureText::Weight::regular, 9.0f), f.style.text.withAlpha(0.5f));
        }
        // The last radius is taken as the widest: it places L and R and gets the stronger line
        // above, so the radii should be listed in rising order.
        const float outer = fan[fan.size() - 1].getFloatValue();
        for (const auto& [side, x] :
             { std::pair { "L", centre.x - outer - 14.0f }, std::pair { "R", centre.x + outer + 2.0f } })
            PictureText::draw(g, side, Rect(x, centre.y - 12.0f, 12.0f, 12.0f),
                              PictureText::font(PictureText::Weight::medium, 10.0f), f.style.text.withAlpha(0.6f));
    }
    // The outlines of half discs hanging from the top: "discs" = x, y of each centre, then the inner
    // and the outer radius. Each is closed along its diameter, so that it reads as a half disc and
    // not as a circle cut off at the top.
    if (auto discs = juce::StringArray::fromTokens(f.arg("discs"), ",", ""); discs.size() >= 4 && discs.size() % 2 == 0)
    {
        const float inner = discs[discs.size() - 2].getFloatValue(), outer = discs[discs.size() - 1].getFloatValue();
        // The bound stops before the two radii at the end. For six values k takes 0 and 2, which
        // gives two centres, and the last pair is left as inner and outer radius.
        for (int k = 0; k + 3 < discs.size(); k += 2)
            for (float radius : { inner, outer })
            {
                juce::Path arc;
                const float x = discs[k].getFloatValue(), y = discs[k + 1].getFloatValue();
                // From 90 to 270 degrees clockwise from the top is the lower half, so the disc
                // hangs below its centre.
                arc.addCentredArc(x, y, radius, radius, 0.0f, juce::MathConstants<float>::halfPi,
                                  juce::MathConstants<float>::pi * 1.5f, true);
                arc.closeSubPath();
                g.setColour(f.style.accent.withAlpha(radius == outer ? 0.35f : 0.2f));
                g.strokePath(arc,
                             juce::PathStrokeType(1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
    }
    // A soft vignette keeps large flat areas from looking dead.
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, r.getCentreX(), r.getCentreY(),
                                           f.style.shadow.withAlpha(0.35f), r.getX(), r.getY(), true));
    // The gradient set above is radial from the centre to a corner, so the middle stays clear and
    // the shadow is strongest in the corners.
    g.fillRect(r); // A flat sheet the page draws on (the tab strip): "paper" = x,y,w,h, in "sheet" colour.
    if (auto sheet = juce::StringArray::fromTokens(f.arg("paper"), ",", ""); sheet.size() == 4)
    {
        // The frame's top is added to y, so the sheet sits at the same place in each frame of a
        // strip.
        const Rect area(sheet[0].getFloatValue(), r.getY() + sheet[1].getFloatValue(), sheet[2].getFloatValue(),
                        sheet[3].getFloatValue());
        g.setColour(f.colour("sheet", juce::Colour(0xfff6f4ee)));
        g.fillRoundedRectangle(area, 4.0f);
        g.setColour(f.style.edge);
        g.drawRoundedRectangle(area.reduced(0.5f), 4.0f, 1.0f);
    }
}

// A label takes precedence over an icon, and with neither nothing is drawn.
void drawContent(juce::Graphics& g, const Frame& f, Rect r, juce::Colour colour)
{
    // A word says what no symbol could (a pickup, a room, a page): as wide as the frame allows.
    if (const auto label = f.arg("label"); label.isNotEmpty())
    {
        // Keeps only the centre of r and takes the width from the frame, less 3 pixels a side,
        // because a word needs more room than a symbol. The height of at least 10 keeps text
        // legible in flat buttons.
        const auto area = r.withSizeKeepingCentre(f.area.getWidth() - 6.0f, juce::jmax(r.getHeight(), 10.0f));
        // The text is never set higher than its area, whatever fontsize asks for.
        const float height = juce::jmin(f.number("fontsize", 11.0f), area.getHeight());
        PictureText::draw(g, label, area, PictureText::font(PictureText::Weight::bold, height), colour, 2);
        return;
    }
    const auto glyph = f.arg("icon");
    if (glyph.isNotEmpty())
        PictureGlyphs::draw(g, glyph, r, colour);
}

/** Value k of an index strip as a row of marks along the bottom edge, the first k + 1 lit. */
void drawIndexMarks(juce::Graphics& g, const Frame& f, Rect r)
{
    // Marks are 8 pixels wide at most and shrink to fit: 23 frames on a button 100 pixels wide
    // leave (100 - 8) / 23 = 4 pixels each.
    const float cell = juce::jmin(8.0f, (r.getWidth() - 8.0f) / float(f.spec.frames));
    // Half of the row's full width is taken off the centre, so the row is centred whatever the
    // cell size.
    const float left = r.getCentreX() - cell * float(f.spec.frames) / 2.0f;
    for (int k = 0; k < f.spec.frames; ++k)
    {
        g.setColour(k <= f.index ? f.style.accent : f.style.edge);
        g.fillEllipse(Rect(left + cell * float(k), r.getBottom() - cell - 2.0f, cell, cell).reduced(cell * 0.2f));
    }
}

void drawButton(juce::Graphics& g, const Frame& f)
{
    const float corner = f.number("corner", 4.0f);
    // The margin leaves some room for the glow of the on state.
    auto r = f.area.reduced(1.5f);
    const bool sunk = f.state == State::pressed;
    // The on colour is darkened so that the brighter glow and text still stand out against it.
    auto fill = f.isOn() ? f.style.accent.darker(0.45f) : f.style.panel;
    if (f.isLifted())
        fill = fill.brighter(0.15f);
    if (f.state == State::disabled)
        fill = fill.withMultipliedAlpha(0.5f);
    fillBevel(g, r, corner, fill, f.style, sunk);
    if (f.isOn())
        glow(g, r, corner, f.style.accent);
    if (f.isLifted())
    {
        g.setColour(f.style.accent.withAlpha(0.6f));
        g.drawRoundedRectangle(r.reduced(0.5f), corner, 1.0f);
    }
    // The inset depends on the height alone, so wide buttons keep the same symbol size. A sunk
    // button moves its content down a pixel to look pushed in.
    auto content = r.reduced(r.getHeight() * 0.22f).translated(0.0f, sunk ? 1.0f : 0.0f);
    drawContent(g, f, content, f.isOn() ? f.style.text.brighter(0.3f) : f.style.text.withAlpha(sunk ? 0.7f : 0.9f));
    // Strips of more than four frames get the normal state from stateOf when no states are listed,
    // so without these marks their frames would look alike.
    if (f.isIndexStrip())
        drawIndexMarks(g, f, r);
}

void drawToggle(juce::Graphics& g, const Frame& f)
{
    auto r = f.area.reduced(2.0f);
    // Keeps the track at a ratio of 1.9 to 1 inside any frame: a space of 40 by 16 gives 30.4 by
    // 16, and one of 20 by 16 gives 20 by about 10.5.
    auto track = r.withSizeKeepingCentre(juce::jmin(r.getWidth(), r.getHeight() * 1.9f),
                                         juce::jmin(r.getHeight(), r.getWidth() / 1.9f));
    const float radius = track.getHeight() / 2.0f;
    fillBevel(g, track, radius, f.isOn() ? f.style.accent.darker(0.2f) : f.style.shadow.brighter(0.1f), f.style, true);
    // As wide as it is high, so with a corner of half its height the thumb is a circle. It starts
    // at the left, 2 pixels from the track's edge.
    auto thumb = track.reduced(2.0f).withWidth(track.getHeight() - 4.0f);
    // When on, the thumb keeps the same 2 pixels from the right end.
    if (f.isOn())
        thumb.setX(track.getRight() - 2.0f - thumb.getWidth());
    fillBevel(g, thumb, thumb.getHeight() / 2.0f,
              f.isLifted() ? f.style.highlight.brighter(0.3f) : f.style.text.darker(0.15f), f.style, false);
    // Painted last so that the shade covers thumb and track alike. A two-frame toggle has no
    // pressed frame unless its states name one.
    if (f.state == State::pressed)
    {
        g.setColour(f.style.shadow.withAlpha(0.35f));
        g.fillRoundedRectangle(track, radius);
    }
}

void drawLamp(juce::Graphics& g, const Frame& f)
{
    auto r = f.area.reduced(1.0f);
    // The largest circle that fits, centred, so the lamp stays round in an oblong frame.
    auto dot =
        r.withSizeKeepingCentre(juce::jmin(r.getWidth(), r.getHeight()), juce::jmin(r.getWidth(), r.getHeight()));
    auto lit = f.colour("colour", f.style.accent);
    g.setColour(f.style.shadow);
    g.fillEllipse(dot);
    auto inner = dot.reduced(dot.getWidth() * 0.18f);
    if (f.isOn())
    {
        // The halo fades from the centre to nothing at the dot's rim. It has to be filled before
        // the bulb's gradient is set, because setting a gradient replaces the current one.
        g.setGradientFill(juce::ColourGradient(lit.withAlpha(0.55f), dot.getCentreX(), dot.getCentreY(),
                                               lit.withAlpha(0.0f), dot.getX(), dot.getCentreY(), true));
        g.fillEllipse(dot);
        g.setGradientFill(juce::ColourGradient(lit.brighter(0.8f), inner.getCentreX(),
                                               inner.getY() + inner.getHeight() * 0.35f, lit, inner.getX(),
                                               inner.getBottom(), true));
    }
    else
        g.setGradientFill(
            juce::ColourGradient::vertical(lit.darker(2.2f), inner.getY(), lit.darker(3.5f), inner.getBottom()));
    // Fills with whichever gradient the branches left as the current one.
    g.fillEllipse(inner);
}

void drawKnob(juce::Graphics& g, const Frame& f)
{
    const float size = juce::jmin(f.area.getWidth(), f.area.getHeight());
    auto r = f.area.withSizeKeepingCentre(size, size).reduced(size * 0.06f);
    // The scale starts 135 degrees left of the top and ends 135 degrees right of it, leaving a gap
    // at the bottom.
    const float start = -juce::MathConstants<float>::pi * 0.75f;
    // The strip covers 270 degrees: position 0.5, such as frame 50 of 101, gives 0, a pointer
    // straight up.
    const float angle = start + f.position() * juce::MathConstants<float>::pi * 1.5f;
    const auto centre = r.getCentre();
    const float arcRadius = r.getWidth() * 0.47f;
    const float thickness = juce::jmax(2.0f, r.getWidth() * 0.07f);

    juce::Path track, value;
    track.addCentredArc(centre.x, centre.y, arcRadius, arcRadius, 0.0f, start, -start, true);
    value.addCentredArc(centre.x, centre.y, arcRadius, arcRadius, 0.0f, start, angle, true);
    const juce::PathStrokeType stroke(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour(f.style.shadow);
    g.strokePath(track, stroke);
    g.setColour(f.colour("colour", f.style.accent));
    // At the first frame the value arc has no length, so only the track shows.
    if (f.index > 0)
        g.strokePath(value, stroke);

    auto body = r.reduced(r.getWidth() * 0.17f);
    g.setColour(f.style.shadow.withAlpha(0.6f));
    // A copy moved down by 5% of the height and covered by the body serves as a drop shadow, so it
    // must be painted first.
    g.fillEllipse(body.translated(0.0f, body.getHeight() * 0.05f));
    g.setGradientFill(juce::ColourGradient(f.style.highlight, body.getX(), body.getY(), f.style.panel.darker(0.4f),
                                           body.getRight(), body.getBottom(), false));
    g.fillEllipse(body);
    g.setColour(f.style.edge);
    g.drawEllipse(body.reduced(0.5f), 1.0f);

    // Drawn around the origin pointing up, from 46% to 10% of the body's width above the centre.
    juce::Path pointer;
    const float length = body.getWidth() * 0.36f;
    pointer.addRoundedRectangle(-thickness * 0.45f, -body.getWidth() * 0.46f, thickness * 0.9f, length,
                                thickness * 0.45f);
    g.setColour(f.style.text);
    // The rotation has to come before the move, because it turns about the origin.
    g.fillPath(pointer, juce::AffineTransform::rotation(angle).translated(centre.x, centre.y));
}

void drawWheel(juce::Graphics& g, const Frame& f)
{
    auto r = f.area.reduced(1.0f);
    fillBevel(g, r, 3.0f, f.style.shadow, f.style, true);
    auto wheel = r.reduced(3.0f);
    auto shade = juce::ColourGradient::vertical(f.style.panel.darker(0.6f), wheel.getY(), f.style.panel.darker(0.6f),
                                                wheel.getBottom());
    // Dark ends with a bright middle make the flat rectangle look like a cylinder seen from the
    // side.
    shade.addColour(0.5, f.style.highlight);
    g.setGradientFill(shade);
    g.fillRoundedRectangle(wheel, 2.0f);
    // Ridges move by the frame's position, foreshortened towards the wheel's ends like a cylinder.
    g.setColour(f.style.shadow.withAlpha(0.7f));
    for (int ridge = 0; ridge < 16; ++ridge)
    {
        // Across the whole strip the ridges advance by four of their sixteen spacings.
        const float phase = (float(ridge) + f.position() * 4.0f) / 16.0f;
        const float y =
            wheel.getCentreY() - std::cos(phase * juce::MathConstants<float>::pi) * wheel.getHeight() * 0.5f;
        // Ridges within a pixel of either end are left out, so they do not blot the rim. At
        // position 0 this drops ridge 0, which falls exactly on the top edge.
        if (y > wheel.getY() + 1.0f && y < wheel.getBottom() - 1.0f)
            g.fillRect(Rect(wheel.getX() + 2.0f, y, wheel.getWidth() - 4.0f, 1.0f));
    }
    // The mark runs the other way from y: position 1 is at the top and 0 at the bottom.
    const float markY = wheel.getY() + wheel.getHeight() * (1.0f - f.position());
    g.setColour(f.colour("colour", f.style.accent));
    // The limit keeps the 2-pixel mark whole at both ends of the travel.
    g.fillRect(Rect(wheel.getX() + 2.0f, juce::jlimit(wheel.getY(), wheel.getBottom() - 2.0f, markY - 1.0f),
                    wheel.getWidth() - 4.0f, 2.0f));
}

/** A linear film-strip slider: a groove and a cap at the frame's position. */
void drawSliderStrip(juce::Graphics& g, const Frame& f)
{
    // The direction follows the frame's shape, and a square frame counts as horizontal.
    const bool horizontal = f.area.getWidth() >= f.area.getHeight();
    auto r = f.area.reduced(2.0f);
    const float groove = 4.0f;
    auto slot =
        horizontal ? r.withSizeKeepingCentre(r.getWidth(), groove) : r.withSizeKeepingCentre(groove, r.getHeight());
    fillBevel(g, slot, 2.0f, f.style.shadow, f.style, true);
    const float cap = horizontal ? juce::jmin(r.getHeight(), 12.0f) : juce::jmin(r.getWidth(), 12.0f);
    // The coloured part ends under the middle of the cap. With a slot of 100, a cap of 12 and
    // position 0.5, it is 88 * 0.5 + 6 = 50 long, while the cap spans 44 to 56. A vertical slider
    // fills from the bottom up, hence the trimmed top.
    auto filled = horizontal ? slot.withWidth((slot.getWidth() - cap) * f.position() + cap / 2)
                             : slot.withTrimmedTop((slot.getHeight() - cap) * (1.0f - f.position()) + cap / 2);
    g.setColour(f.colour("colour", f.style.accent));
    g.fillRoundedRectangle(filled, 2.0f);
    auto handle = horizontal
                      ? Rect(r.getX() + (r.getWidth() - cap) * f.position(), r.getY(), cap, r.getHeight())
                      : Rect(r.getX(), r.getY() + (r.getHeight() - cap) * (1.0f - f.position()), r.getWidth(), cap);
    // The cap comes last so that it hides the end of the coloured part.
    fillBevel(g, handle, 3.0f, f.style.highlight, f.style, false);
}

void drawHandle(juce::Graphics& g, const Frame& f)
{
    auto r = f.area.reduced(1.0f);
    // A handle has no separate looks for hover, pressed and on: anything but normal is drawn
    // lifted.
    const bool lifted = f.state != State::normal;
    fillBevel(g, r, 3.0f, lifted ? f.style.highlight.brighter(0.15f) : f.style.highlight, f.style, false);
    g.setColour(lifted ? f.colour("colour", f.style.accent) : f.style.text.withAlpha(0.8f));
    // The three grip lines run across the long side: upright on a wide handle, level on a tall
    // one.
    const bool wide = r.getWidth() >= r.getHeight();
    const auto centre = r.getCentre();
    for (int line = -1; line <= 1; ++line)
    {
        const float offset = float(line) * 3.0f;
        if (wide)
            g.fillRect(Rect(centre.x + offset - 0.5f, r.getY() + 3.0f, 1.0f, r.getHeight() - 6.0f));
        else
            g.fillRect(Rect(r.getX() + 3.0f, centre.y + offset - 0.5f, r.getWidth() - 6.0f, 1.0f));
    }
    if (lifted)
        glow(g, r, 3.0f, f.colour("colour", f.style.accent));
}

void drawMeter(juce::Graphics& g, const Frame& f)
{
    // Unlike the slider and the line, a square meter counts as vertical.
    const bool horizontal = f.area.getWidth() > f.area.getHeight();
    auto r = f.area;
    const auto low = f.colour("low", juce::Colour(0xff3ec46d));
    const auto mid = f.colour("mid", juce::Colour(0xffe6c84a));
    const auto high = f.colour("high", juce::Colour(0xffe5484d));
    juce::ColourGradient gradient = horizontal ? juce::ColourGradient::horizontal(low, r.getX(), high, r.getRight())
                                               : juce::ColourGradient::vertical(high, r.getY(), low, r.getBottom());
    // The middle colour sits 70% of the way from the low end. A vertical gradient starts with the
    // high end at the top, which makes that 0.3.
    gradient.addColour(horizontal ? 0.7 : 0.3, mid);
    // Frame 0 is the unlit scale, later frames are lit: the widget crops the lit frame to the level.
    const float alpha = f.index == 0 && f.spec.frames > 1 ? 0.22f : 1.0f;
    // The opacity must be changed before the gradient is handed to the graphics context, which
    // keeps its own copy. A meter of a single frame stays at full strength.
    gradient.multiplyOpacity(alpha);
    g.setGradientFill(gradient);
    g.fillRect(r);
    g.setColour(f.style.shadow.withAlpha(0.55f));
    // Segments are about 4 pixels long: 100 pixels give 25 segments parted by 24 dark lines. At
    // least two are kept, so even a tiny meter shows one division.
    const int segments = juce::jmax(2, int((horizontal ? r.getWidth() : r.getHeight()) / 4.0f));
    for (int s = 1; s < segments; ++s)
    {
        const float at = float(s) / float(segments);
        if (horizontal)
            g.fillRect(Rect(std::round(r.getX() + r.getWidth() * at), r.getY(), 1.0f, r.getHeight()));
        else
            g.fillRect(Rect(r.getX(), std::round(r.getY() + r.getHeight() * at), r.getWidth(), 1.0f));
    }
}

void drawPlate(juce::Graphics& g, const Frame& f)
{
    auto r = f.area.reduced(0.5f);
    const float corner = f.number("corner", 3.0f);
    auto fill = f.colour("fill", f.style.shadow.brighter(0.15f));
    if (f.isLifted())
        fill = fill.brighter(0.12f);
    // The alpha argument replaces the fill's own alpha, so a translucent plate needs "alpha" and
    // not just a translucent colour.
    g.setColour(fill.withAlpha(f.number("alpha", 1.0f)));
    g.fillRoundedRectangle(r, corner);
    g.setColour(f.isOn() ? f.style.accent : (f.isLifted() ? f.style.highlight.brighter(0.2f) : f.style.edge));
    g.drawRoundedRectangle(r, corner, f.isOn() ? 1.5f : 1.0f);
    // After the inset half the height is left, and the same width is cut from the left, which
    // gives a square place for the icon and leaves the rest of the plate free.
    drawContent(g, f, r.reduced(r.getHeight() * 0.25f).removeFromLeft(r.getHeight() * 0.5f), f.style.text);
}

void drawIcon(juce::Graphics& g, const Frame& f)
{
    // The default inset is 15% of the shorter side, so the symbol keeps its margin at any size.
    auto r = f.area.reduced(f.number("inset", juce::jmin(f.area.getWidth(), f.area.getHeight()) * 0.15f));
    auto colour = f.colour("colour", f.style.text);
    // The on state replaces the icon's own colour with the accent, while pressed and hover only
    // shade it.
    if (f.isOn())
        colour = f.style.accent;
    else if (f.state == State::pressed)
        colour = colour.darker(0.4f);
    else if (f.isLifted())
        colour = colour.brighter(0.4f);
    // The backdrop appears in any state but normal and must be filled before the symbol, which it
    // would otherwise cover.
    if (f.arg("backdrop") == "1" && f.state != State::normal)
    {
        g.setColour(f.style.highlight.withAlpha(f.state == State::pressed ? 0.6f : 0.35f));
        g.fillRoundedRectangle(f.area.reduced(1.0f), 3.0f);
    }
    const auto content = r.translated(0.0f, f.state == State::pressed ? 1.0f : 0.0f);
    // Without a label a missing icon is drawn as a dot, where drawContent would leave the frame
    // empty.
    if (f.arg("label").isNotEmpty())
        drawContent(g, f, content, colour);
    else
        PictureGlyphs::draw(g, f.arg("icon", "dot"), content, colour);
}

/** A check box or the pop-up menu's tick box: a framed square, ticked in the "on" frames. */
void drawTickBox(juce::Graphics& g, const Frame& f)
{
    // The size is a share of the shorter side, so the box stays square in a wide row.
    const float side = juce::jmin(f.area.getWidth(), f.area.getHeight()) * f.number("size", 0.6f);
    auto box = f.area.withSizeKeepingCentre(side, side);
    // round=1: a radio button, a round box with a dot when on.
    const bool round = f.arg("round") == "1";
    // An empty box looks sunken and a ticked one raised in the accent colour. A corner of half the
    // side turns the square into a circle for the radio button.
    fillBevel(g, box, round ? side * 0.5f : 2.5f,
              f.isOn() ? f.style.accent.darker(0.1f) : f.colour("fill", f.style.panel), f.style, !f.isOn());
    if (f.isOn() && round)
    {
        g.setColour(juce::Colours::white);
        g.fillEllipse(box.withSizeKeepingCentre(side * 0.4f, side * 0.4f));
    }
    else if (f.isOn())
        PictureGlyphs::draw(g, "tick", box.reduced(side * 0.18f), juce::Colours::white);
}

void drawKey(juce::Graphics& g, const Frame& f)
{
    const bool black = f.arg("key") == "black";
    // White keys give up half a pixel on each side so that neighbours show a seam; black keys use
    // their full width.
    auto r = f.area.reduced(black ? 0.0f : 0.5f, 0.0f);
    const bool down = f.state != State::normal;
    auto body = black ? juce::Colour(0xff15171b) : juce::Colour(0xffe9ebee);
    auto lit = f.colour("colour", f.style.accent);
    // A tinted key shows its colour released too (the on-screen keyboard colours keys by role).
    const float tint = f.number("tint", 0.0f);
    // The tint is the share of the role colour mixed in: 0 leaves the plain key and 1 gives the
    // full colour.
    if (tint > 0.0f)
        body = body.interpolatedWith(lit, tint);
    // A tinted key already shows its colour when released, so pressing darkens it. An untinted one
    // takes on the lit colour instead, nearly half for white and a darkened shade for black.
    if (down)
        body = tint > 0.0f ? body.darker(0.5f) : (black ? lit.darker(0.6f) : body.interpolatedWith(lit, 0.45f));
    juce::Path shape;
    // The four flags round only the bottom corners, as the top of the key runs into the case.
    shape.addRoundedRectangle(r.getX(), r.getY(), r.getWidth(), r.getHeight(), 3.0f, 3.0f, false, false, true, true);
    g.setGradientFill(juce::ColourGradient::vertical(body.darker(black ? 0.0f : 0.12f), r.getY(),
                                                     body.brighter(black ? 0.25f : 0.0f), r.getBottom()));
    g.fillPath(shape);
    g.setColour(juce::Colour(0xff0a0b0d).withAlpha(0.7f));
    g.strokePath(shape, juce::PathStrokeType(1.0f));
    // The front lip: a released key shows more of it than a pressed one.
    const float lip = down ? 2.0f : r.getHeight() * 0.06f;
    g.setColour(black ? juce::Colour(0xff3a3e45) : juce::Colour(0xffb8bcc4));
    // The lip ends 2 pixels above the bottom edge. A key 100 pixels high shows it from 92 to 98
    // when released and from 96 to 98 when pressed.
    g.fillRect(r.withTop(r.getBottom() - lip - 2.0f).withHeight(lip).reduced(2.0f, 0.0f));
}

void drawMarker(juce::Graphics& g, const Frame& f)
{
    // One pixel stays free all round, which gives the dark rim room when the inset is 0.
    const float side = juce::jmin(f.area.getWidth(), f.area.getHeight()) - 2.0f;
    auto dot = f.area.withSizeKeepingCentre(side, side);
    auto colour = f.colour("colour", f.style.warm);
    const auto shape = f.arg("shape", "dot");
    // An active marker gets a faint disc of full size with a smaller, brighter core on it. The
    // inset argument applies to the resting marker alone.
    if (f.isOn() || f.state == State::hover)
    {
        g.setColour(colour.withAlpha(0.3f));
        g.fillEllipse(dot);
        dot = dot.reduced(side * 0.18f);
        colour = colour.brighter(0.4f);
    }
    else
        dot = dot.reduced(side * f.number("inset", 0.18f));
    // A mark on a busy picture (the fretboard) keeps a dark rim to stand out from it.
    if (f.arg("rim") == "1")
    {
        g.setColour(f.style.shadow.withAlpha(0.85f));
        // The rim is a disc whatever the shape, so a diamond or a ring lies on a dark round spot.
        g.fillEllipse(dot.expanded(1.0f));
    }
    g.setColour(colour);
    // A shape other than diamond or ring is drawn as a filled dot.
    if (shape == "diamond")
    {
        juce::Path p;
        p.addQuadrilateral(dot.getCentreX(), dot.getY(), dot.getRight(), dot.getCentreY(), dot.getCentreX(),
                           dot.getBottom(), dot.getX(), dot.getCentreY());
        g.fillPath(p);
    }
    else if (shape == "ring")
        g.drawEllipse(dot.reduced(1.0f), 2.0f);
    else
        g.fillEllipse(dot);
}

void drawLine(juce::Graphics& g, const Frame& f)
{
    const bool horizontal = f.area.getWidth() >= f.area.getHeight();
    auto colour = f.colour("colour", f.style.edge.brighter(0.3f));
    const float dash = f.number("dash", 0.0f);
    // The first frame keeps the colour's own transparency and later frames are opaque, which sets
    // the active line apart.
    g.setColour(colour.withAlpha(f.index > 0 ? 1.0f : colour.getFloatAlpha()));
    const float length = horizontal ? f.area.getWidth() : f.area.getHeight();
    // Gaps are as long as dashes. Without a dash the step is the full length, so the loop runs
    // once and draws a solid line.
    const float step = dash > 0.0f ? dash * 2.0f : length;
    for (float at = 0.0f; at < length; at += step)
    {
        // The last dash is cut at the end: a length of 10 with dash 4 gives pieces of 4 at 0 and 2
        // at 8.
        const float piece = juce::jmin(dash > 0.0f ? dash : length, length - at);
        g.fillRect(horizontal ? Rect(f.area.getX() + at, f.area.getCentreY() - 0.5f, piece, 1.0f)
                              : Rect(f.area.getCentreX() - 0.5f, f.area.getY() + at, 1.0f, piece));
    }
}

void drawStars(juce::Graphics& g, const Frame& f)
{
    // At least one star, because the cell width divides by the count.
    const int count = juce::jmax(1, int(f.number("count", 5.0f)));
    const float cell = f.area.getWidth() / float(count);
    for (int s = 0; s < count; ++s)
    {
        auto r = Rect(f.area.getX() + cell * float(s), f.area.getY(), cell, f.area.getHeight()).reduced(1.5f);
        // The index is the number of filled stars, so five stars need six frames to show every
        // rating from 0 to 5.
        const bool filled = s < f.index;
        PictureGlyphs::draw(
            g, filled ? "star" : "star-outline",
            r.withSizeKeepingCentre(juce::jmin(r.getWidth(), r.getHeight()), juce::jmin(r.getWidth(), r.getHeight())),
            filled ? f.colour("colour", f.style.warm) : f.style.edge);
    }
}

/** Illustrations (cabinets, amp faces, microphones, strings, picks): stylised, recognisable shapes. */
void drawPicture(juce::Graphics& g, const Frame& f)
{
    // Each kind below paints itself and returns, so a kind that matches no branch falls through to
    // the framed panel at the end.
    const auto kind = f.arg("kind", "panel");
    auto r = f.area;
    const bool lit = f.isOn() || f.state == State::hover || f.state == State::pressed;
    if (kind == "cabinet")
    {
        fillBevel(g, r.reduced(1.0f), 5.0f, juce::Colour(0xff2b2722), f.style, false);
        auto grille = r.reduced(r.getWidth() * 0.08f);
        g.setColour(juce::Colour(0xff15130f));
        g.fillRoundedRectangle(grille, 3.0f);
        const int cones = int(f.number("speakers", 2.0f));
        // Four speakers give 2 by 2, eight give two columns of four, and fewer than two give a
        // single cone.
        const int cols = cones >= 2 ? 2 : 1, rows = juce::jmax(1, cones / cols);
        for (int c = 0; c < cols; ++c)
            for (int row = 0; row < rows; ++row)
            {
                auto cell = Rect(grille.getX() + grille.getWidth() * float(c) / float(cols),
                                 grille.getY() + grille.getHeight() * float(row) / float(rows),
                                 grille.getWidth() / float(cols), grille.getHeight() / float(rows));
                // The cone takes 82% of the cell's shorter side, so neighbouring cones do not
                // touch.
                const float d = juce::jmin(cell.getWidth(), cell.getHeight()) * 0.82f;
                auto cone = cell.withSizeKeepingCentre(d, d);
                g.setGradientFill(juce::ColourGradient(juce::Colour(0xff4a443b), cone.getCentreX(), cone.getCentreY(),
                                                       juce::Colour(0xff1d1a16), cone.getRight(), cone.getBottom(),
                                                       true));
                g.fillEllipse(cone);
                g.setColour(juce::Colour(0xff5d564b));
                g.fillEllipse(cone.withSizeKeepingCentre(d * 0.28f, d * 0.28f));
            }
        if (lit)
            glow(g, r.reduced(2.0f), 5.0f, f.style.accent);
        return;
    }
    if (kind == "amphead")
    {
        // An absent layout reads as 0; problem has already turned down layouts that do not exist.
        PictureFaces::drawAmpFace(g, r, f.arg("layout").getIntValue(), f.colour("fill", juce::Colour(0xff2a2623)),
                                  f.colour("face", juce::Colour(0xffc9b27c)));
        return;
    }
    if (kind == "mic")
    {
        // A picture larger than the microphone it shows keeps it at its centre, scaled down.
        r = r.withSizeKeepingCentre(r.getWidth() * f.number("scale", 1.0f), r.getHeight() * f.number("scale", 1.0f));
        // The width is held to 45% of the height, so the microphone stays slim in a wide picture.
        const float w = juce::jmin(r.getWidth(), r.getHeight() * 0.45f);
        auto capsule = r.withSizeKeepingCentre(w, r.getHeight() * 0.55f).withY(r.getY() + r.getHeight() * 0.06f);
        g.setGradientFill(juce::ColourGradient::horizontal(juce::Colour(0xff8d939c), capsule.getX(),
                                                           juce::Colour(0xff3d4148), capsule.getRight()));
        g.fillRoundedRectangle(capsule, w * 0.45f);
        g.setColour(f.style.shadow.withAlpha(0.6f));
        for (int line = 1; line < 6; ++line)
            g.fillRect(capsule.getX() + 2.0f, capsule.getY() + capsule.getHeight() * float(line) / 6.0f,
                       capsule.getWidth() - 4.0f, 1.0f);
        // The body continues where the capsule ends: the capsule covers 6% to 61% of the height
        // and the body runs on to 97%.
        auto body = r.withSizeKeepingCentre(w * 0.6f, r.getHeight() * 0.36f).withY(capsule.getBottom());
        g.setColour(juce::Colour(0xff24272c));
        g.fillRect(body);
        if (lit)
            glow(g, capsule, w * 0.45f, f.style.accent);
        return;
    }
    if (kind == "string")
    {
        const float thickness = f.number("thickness", 2.0f);
        // Frame 0 is the string at rest and goes on to the straight drawing below.
        if (f.arg("vibrate") == "1" && f.index > 0)
        {
            // A shivering string: a standing half wave, bent up in odd frames and down in even ones.
            const float amplitude = (r.getHeight() - thickness) * 0.4f * (f.index % 2 == 1 ? -1.0f : 1.0f);
            juce::Path wave;
            for (float x = 0.0f; x <= r.getWidth(); x += 2.0f)
            {
                // Half a sine period across the width is zero at both ends, where the string is
                // held, and largest in the middle.
                const float y =
                    r.getCentreY() + amplitude * std::sin(juce::MathConstants<float>::pi * x / r.getWidth());
                if (x == 0.0f)
                    wave.startNewSubPath(r.getX() + x, y);
                else
                    wave.lineTo(r.getX() + x, y);
            }
            g.setColour(juce::Colour(0xffd9d4c8));
            g.strokePath(wave, juce::PathStrokeType(thickness));
            return;
        }
        auto line = r.withSizeKeepingCentre(r.getWidth(), thickness);
        g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xffeeeae0), line.getY(),
                                                         juce::Colour(0xff7d776c), line.getBottom()));
        g.fillRect(line);
        if (f.arg("wound") == "1")
        {
            g.setColour(juce::Colour(0x40000000));
            // One dark pixel in every two over the string's thickness suggests the winding.
            for (float x = r.getX(); x < r.getRight(); x += 2.0f)
                g.fillRect(Rect(x, line.getY(), 1.0f, line.getHeight()));
        }
        if (lit)
        {
            g.setColour(f.style.accent.withAlpha(0.5f));
            g.fillRect(line.expanded(0.0f, 1.0f));
        }
        return;
    }
    if (kind == "pick")
    {
        // Three curves make the outline: a bulging top edge, the right side down to the tip and
        // the left side back up.
        juce::Path pick;
        pick.startNewSubPath(r.getX() + r.getWidth() * 0.1f, r.getY() + r.getHeight() * 0.15f);
        pick.quadraticTo(r.getCentreX(), r.getY(), r.getRight() - r.getWidth() * 0.1f,
                         r.getY() + r.getHeight() * 0.15f);
        pick.quadraticTo(r.getRight(), r.getY() + r.getHeight() * 0.45f, r.getCentreX(), r.getBottom() - 1.0f);
        pick.quadraticTo(r.getX(), r.getY() + r.getHeight() * 0.45f, r.getX() + r.getWidth() * 0.1f,
                         r.getY() + r.getHeight() * 0.15f);
        pick.closeSubPath();
        auto colour = f.colour("colour", f.style.warm);
        g.setGradientFill(juce::ColourGradient(colour.brighter(0.3f), r.getX(), r.getY(), colour.darker(0.4f),
                                               r.getRight(), r.getBottom(), false));
        g.fillPath(pick);
        return;
    }
    if (kind == "neck")
    {
        // The guitar seen from above: fretboard between the nut and the last fret (the editor's
        // fretboard hit areas lie between these lines), inlays, and the body at the right.
        auto frets = juce::StringArray::fromTokens(f.arg("frets"), ",", "");
        // Entry 0 is the nut and entry k is fret k, each an x position in the picture. Dropping
        // empty entries keeps a stray comma from shifting this numbering.
        frets.removeEmptyStrings();
        // Without a nut and at least one fret there is no board to place the rest by.
        if (frets.size() < 2)
            return;
        const float top = f.number("top", 160.0f), bottom = f.number("bottom", 250.0f);
        const float nut = frets[0].getFloatValue(), end = frets[frets.size() - 1].getFloatValue();
        // The body starts 20 pixels left of the last fret, where the board painted later covers
        // it, and runs 40 pixels past the right edge, so the clip makes it look cut off by the
        // picture.
        auto body = Rect(end - 20.0f, top - 70.0f, r.getRight() - end + 60.0f, bottom - top + 140.0f);
        g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xff8a3b24), body.getY(),
                                                         juce::Colour(0xff3b160e), body.getBottom()));
        g.fillRoundedRectangle(body, 70.0f);
        g.setColour(juce::Colour(0x50000000));
        g.drawRoundedRectangle(body.reduced(3.0f), 67.0f, 4.0f);
        for (float x : { end + 90.0f, end + 200.0f })
        {
            auto pickup = Rect(x, top - 4.0f, 34.0f, bottom - top + 8.0f);
            fillBevel(g, pickup, 4.0f, juce::Colour(0xff1c1c1e), f.style, false);
            g.setColour(juce::Colour(0xff8e949c));
            // Six poles, one per string, are spread evenly from 6 pixels below the top to 6 above
            // the bottom.
            for (int pole = 0; pole < 6; ++pole)
                g.fillEllipse(pickup.getCentreX() - 2.5f,
                              top + 6.0f + (bottom - top - 12.0f) * float(pole) / 5.0f - 2.5f, 5.0f, 5.0f);
        }
        juce::Path board;
        // The board is 4 pixels narrower on each side at the nut than at the body, like a real
        // neck.
        board.addQuadrilateral(nut - 4.0f, top + 4.0f, end + 2.0f, top, end + 2.0f, bottom, nut - 4.0f, bottom - 4.0f);
        g.setGradientFill(
            juce::ColourGradient::vertical(juce::Colour(0xff3d2a1e), top, juce::Colour(0xff22170f), bottom));
        g.fillPath(board);
        g.setColour(juce::Colour(0xffe8e1cf));
        g.fillRect(Rect(nut - 4.0f, top + 4.0f, 5.0f, bottom - top - 8.0f));
        // Starts at 1 because entry 0, the nut, already has its own bar.
        for (int k = 1; k < frets.size(); ++k)
        {
            const float x = frets[k].getFloatValue();
            g.setGradientFill(juce::ColourGradient::horizontal(juce::Colour(0xffc9ccd1), x - 1.0f,
                                                               juce::Colour(0xff6d7075), x + 1.5f));
            g.fillRect(Rect(x - 1.0f, top + 3.0f, 2.5f, bottom - top - 6.0f));
        }
        const float mid = (top + bottom) / 2.0f;
        // The list rises, so the first fret beyond the end stops the loop.
        for (int k : { 3, 5, 7, 9, 12, 15, 17, 19, 21 })
        {
            if (k >= frets.size())
                break;
            // An inlay sits halfway between its fret and the one before: that of fret 3 lies
            // between entries 2 and 3.
            const float x = (frets[k - 1].getFloatValue() + frets[k].getFloatValue()) / 2.0f;
            g.setColour(juce::Colour(0xffd8d2c2));
            // The octave gets two dots, centred 22 pixels above and below the middle.
            if (k == 12)
            {
                g.fillEllipse(x - 4.0f, mid - 26.0f, 8.0f, 8.0f);
                g.fillEllipse(x - 4.0f, mid + 18.0f, 8.0f, 8.0f);
            }
            else
                g.fillEllipse(x - 4.0f, mid - 4.0f, 8.0f, 8.0f);
        }
        return;
    }
    if (kind == "peg")
    {
        // A tuning peg seen from above, its wing turned by the frame's step, and the step written
        // under it: standard tuning ("0") at rest, the wing level.
        auto steps = juce::StringArray::fromTokens(f.arg("steps"), ",", "");
        const auto centre = juce::Point<float>(r.getCentreX(), r.getY() + r.getHeight() * 0.4f);
        const float w = r.getWidth() * 0.8f, h = r.getHeight() * 0.3f;
        // The first frame is turned by 0.6 radians, about 34 degrees, and the last by 0. The wing
        // is built around the origin, so it is turned first and then moved to the centre.
        const auto turn = juce::AffineTransform::rotation((1.0f - f.position()) * 0.6f).translated(centre);
        juce::Path wing;
        wing.addRoundedRectangle(-w / 2.0f, -h / 2.0f, w, h, h / 2.0f);
        auto colour = f.colour("colour", f.style.warm);
        g.setGradientFill(
            juce::ColourGradient::vertical(colour.brighter(0.4f), centre.y - h, colour.darker(0.5f), centre.y + h));
        g.fillPath(wing, turn);
        g.setColour(colour.darker(0.8f));
        g.strokePath(wing, juce::PathStrokeType(1.0f), turn);
        g.setColour(juce::Colour(0xff8e949c));
        g.fillEllipse(Rect(h * 0.7f, h * 0.7f).withCentre(centre));
        // The last frame stands for standard tuning and has the plain text colour, so steps must
        // list "0" last.
        const bool rest = f.index == f.spec.frames - 1;
        // A JUCE string array returns an empty text past its end, so a list shorter than the strip
        // leaves those pegs unlabelled.
        PictureText::draw(g, steps[f.index], Rect(r.getX(), r.getBottom() - 14.0f, r.getWidth(), 13.0f),
                          PictureText::font(PictureText::Weight::bold, 11.0f),
                          rest ? f.style.text : f.style.warm.brighter(0.3f));
        return;
    }
    if (kind == "headstock")
    {
        juce::Path head;
        head.addRoundedRectangle(r.getX() + 4.0f, r.getY() + 14.0f, r.getWidth() - 8.0f, r.getHeight() - 28.0f, 26.0f);
        g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xff3d2a1e), r.getY(), juce::Colour(0xff1d130c),
                                                         r.getBottom()));
        g.fillPath(head);
        g.setColour(juce::Colour(0x60ffffff));
        g.strokePath(head, juce::PathStrokeType(1.0f));
        return;
    }
    // Any other kind: a framed panel with the row's icon, the fallback for pictures still to be designed.
    fillBevel(g, r.reduced(1.0f), 4.0f, f.colour("fill", f.style.panel), f.style, false);
    // The inset is a quarter of the shorter side, which keeps the icon clear of the frame in any
    // shape.
    drawContent(g, f, r.reduced(juce::jmin(r.getWidth(), r.getHeight()) * 0.25f),
                lit ? f.style.accent : f.style.text.withAlpha(0.8f));
}

/** The tab strip's triplet-feel symbol: two beamed notes "=" a beamed triplet ("beams": 1 eighths,
    2 sixteenths), black on transparency. */
void drawTabFeel(juce::Graphics& g, const Frame& f)
{
    const auto r = f.area;
    const int beams = f.arg("beams", "1").getIntValue();
    g.setColour(juce::Colours::black);
    const float top = r.getY() + 2.0f;
    const float headY = r.getBottom() - 4.0f;
    // Draws one beamed group: count note heads with stems, step pixels apart from x0, and the
    // beams across their tops.
    const auto group = [&](float x0, int count, float step)
    {
        for (int k = 0; k < count; ++k)
        {
            const float x = x0 + step * static_cast<float>(k);
            g.fillEllipse(x - 2.5f, headY - 2.0f, 4.0f, 3.5f);
            // The stem starts half a pixel inside the head's right edge, so the two join without a
            // gap.
            g.fillRect(x + 1.0f, top, 1.0f, headY - top);
        }
        // The right edge of the last stem, so that the beams end flush with it. Two notes 8 pixels
        // apart give a beam of 9 pixels.
        const float right = x0 + step * static_cast<float>(count - 1) + 2.0f;
        for (int b = 0; b < beams; ++b)
            g.fillRect(x0 + 1.0f, top + 3.0f * static_cast<float>(b), right - x0 - 1.0f, 1.6f);
    };
    // The offsets are fixed pixels: the pair ends at 14, the equals sign spans 18 to 24, the
    // triplet ends at 44 and its "3" at 51. The frame must be at least that wide.
    group(r.getX() + 4.0f, 2, 8.0f);
    g.fillRect(r.getX() + 18.0f, r.getCentreY() - 1.5f, 6.0f, 1.0f);
    g.fillRect(r.getX() + 18.0f, r.getCentreY() + 1.0f, 6.0f, 1.0f);
    group(r.getX() + 29.0f, 3, 6.5f);
    g.setFont(juce::Font(7.0f, juce::Font::bold));
    g.drawText("3", juce::Rectangle<float>(r.getX() + 43.0f, top - 2.0f, 8.0f, 9.0f), juce::Justification::centred);
}

using DrawFn = std::function<void(juce::Graphics&, const Frame&)>;
struct DrawerEntry
{
    DrawFn draw;
    // Tells stateOf whether the second of two frames means on or pressed when the row lists no
    // states.
    bool switchLike;
};

const std::map<juce::String, DrawerEntry>& drawers()
{
    // Built at the first call and shared from then on. exists, names and draw all read it, so a
    // new drawer needs just one entry here, plus its kinds or options in problem if those are
    // checked.
    static const std::map<juce::String, DrawerEntry> table = {
        { "background", { drawBackground, false } },
        { "button", { drawButton, false } },
        { "toggle", { drawToggle, true } },
        { "lamp", { drawLamp, true } },
        { "knob", { drawKnob, false } },
        { "wheel", { drawWheel, false } },
        { "slider", { drawSliderStrip, false } },
        { "handle", { drawHandle, false } },
        { "meter", { drawMeter, false } },
        { "plate", { drawPlate, false } },
        { "icon", { drawIcon, false } },
        { "tickbox", { drawTickBox, true } },
        { "key", { drawKey, false } },
        { "marker", { drawMarker, true } },
        { "line", { drawLine, false } },
        { "stars", { drawStars, false } },
        { "picture", { drawPicture, true } },
        { "tabfeel", { drawTabFeel, false } },
    };
    return table;
}
} // namespace

namespace PictureDrawers
{
bool exists(const juce::String& drawer)
{
    return drawers().count(drawer) != 0;
}

juce::StringArray names()
{
    // The names come in the map's sorted order and not in that of the table above.
    juce::StringArray list;
    for (auto& [name, entry] : drawers())
        list.add(name);
    return list;
}

// Returns the first problem found as a message, or an empty string for a good row; draw relies on
// the empty string to go ahead.
juce::String problem(const PictureSpec& spec)
{
    if (!exists(spec.drawer))
        return "unknown drawer \"" + spec.drawer + "\"";
    // A misspelt symbol or illustration would otherwise ship as a stand-in nobody asked for.
    const auto icon = spec.args["icon"];
    // Applies to any drawer, even one that draws no icon. An empty icon passes.
    if (icon.isNotEmpty() && !PictureGlyphs::names().contains(icon))
        return "unknown icon \"" + icon + "\"";
    // Must match the kinds that drawPicture handles. "panel" has no branch of its own there and
    // stands for the fallback.
    static const juce::StringArray kinds { "panel", "cabinet", "amphead",   "mic", "string",
                                           "pick",  "neck",    "headstock", "peg" };
    if (spec.drawer == "picture" && spec.args.containsKey("kind") && !kinds.contains(spec.args["kind"]))
        return "unknown picture kind \"" + spec.args["kind"] + "\"";
    // Looks at the number the layout text yields, so a missing layout is checked as 0.
    if (spec.args["kind"] == "amphead" && !PictureFaces::hasLayout(spec.args["layout"].getIntValue()))
        return "no amp face layout \"" + spec.args["layout"] + "\"";
    return {};
}

juce::Image draw(const PictureSpec& spec)
{
    auto found = drawers().find(spec.drawer);
    // A refused row yields a null image, which callers must test for; problem gives the reason.
    if (found == drawers().end() || spec.frames <= 0 || problem(spec).isNotEmpty())
        return {};
    // A software image: the same pixels on every machine, with or without a display.
    juce::Image image(juce::Image::ARGB, spec.width, spec.height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    const auto style = PictureStyle::forSpec(spec);
    const int frameHeight = spec.frameHeight();
    for (int k = 0; k < spec.frames; ++k)
    {
        const Rect area(0.0f, float(k * frameHeight), float(spec.width), float(frameHeight));
        // Restores the clip and colours after each frame. reduceClipRegion can only shrink the
        // clip, so without this the second frame would be clipped to nothing.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(area.toNearestInt());
        // The Frame is a temporary that refers to spec and style, both of which outlast the call.
        found->second.draw(g, Frame { spec, style, k, area, stateOf(spec, k, found->second.switchLike) });
    }
    return image;
}

juce::MemoryBlock encodePng(const juce::Image& image)
{
    // The PNG is built in memory, and the returned block is a copy that does not depend on this
    // stream.
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}
} // namespace PictureDrawers
