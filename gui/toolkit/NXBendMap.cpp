/*
 * Draws and edits a bend curve and a ring of pitch-class switches over backgrounds rendered once
 * at construction. In the curve editor mouseDown picks a point or starts moving the panel,
 * mouseDrag changes the editor's own copy of the points and reports each change, and mouseUp
 * reports the finished edit. The ring instead flips flags in the caller's array and broadcasts a
 * change. Background, hit tests and curve share one geometry: positions 0 to 1 span x 34 to 374,
 * and levels 0 to 4 lie 26 pixels apart from y 151 up to 47.
 */
#include "gui/toolkit/NXBendMap.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXPalette.h"
#include "music/NXConstants.h"
#include <BinaryData.h>
#include <cmath>
#include <utility>

namespace
{
const juce::Colour curveColour(NXPalette::accentBlue);

/** The editor's panel: the level rows and their labels, with the drag band below them. */
juce::Image makeBendBackground()
{
    juce::Image image(juce::Image::ARGB, NXBendMap::editorWidth, NXBendMap::editorHeight, true);
    juce::Graphics g(image);
    g.setColour(juce::Colour(NXPalette::Image::bendGround));
    g.fillRoundedRectangle(0.0f, 0.0f, 390.0f, 192.0f, 4.0f);
    g.setColour(juce::Colour(NXPalette::Image::bendDragBand));
    g.fillRect(0, 160, 390, 32);
    g.setColour(juce::Colour(NXPalette::Image::bendStep));
    for (int i = 0; i <= 10; ++i)
        g.fillRect(34 + 34 * i, 41, 1, 111);
    const char* const labels[] = { "", "1/4", "1/2", "3/4", "1" };
    g.setFont(11.0f);
    for (int level = 0; level <= 4; ++level)
    {
        // The same formula as yOf(), so the rows lie exactly under the points; a change must be
        // made in both, and in the mouse handlers.
        const int y = 151 - 26 * level;
        g.setColour(juce::Colour(NXPalette::Image::bendLevel));
        g.fillRect(34, y, 341, 1);
        g.setColour(juce::Colour(NXPalette::Image::bendLabel));
        g.drawText(labels[level], 2, y - 6, 28, 12, juce::Justification::centredRight, false);
    }
    g.setColour(juce::Colour(NXPalette::Image::lightText));
    g.setFont(13.0f);
    g.drawText("Bend", 12, 10, 200, 20, juce::Justification::centredLeft, false);
    return image;
}

juce::Point<float> screenPoint(const NXBendPoint& p)
{
    return { NXBendMap::xOf(p.position), NXBendMap::yOf(p.value) };
}
} // namespace

NXBendMap::NXBendMap(std::unique_ptr<NXBendMap>* ownerRef, std::vector<NXBendPoint> curve, int type)
    : background(makeBendBackground()), owner(ownerRef), points(std::move(curve)), bendType(type)
{
    closeButton = std::make_unique<FXClickButton>(this, BinaryData::WindowCloseDark_png,
                                                  BinaryData::WindowCloseDark_pngSize, false);
    closeButton->setTooltip("Close");
    addAndMakeVisible(*closeButton);
    // Last, because the size change runs resized(), which uses the close button.
    setSize(editorWidth, editorHeight);
}

// Defined here because the header only forward-declares FXClickButton, and unique_ptr needs the
// complete type to delete it.
NXBendMap::~NXBendMap() = default;

void NXBendMap::resized()
{
    closeButton->setBounds(349, 154, 26, 26);
}

void NXBendMap::setCurve(std::vector<NXBendPoint> curve, int type)
{
    points = std::move(curve);
    bendType = type;
    // The index belonged to the old curve, so a drag in progress must not go on with it. onChange
    // is not called for a curve set from outside.
    grabbedPoint = -1;
    repaint();
}

void NXBendMap::buttonClicked(juce::Button* button)
{
    if (button != closeButton.get())
        return;
    setVisible(false);
    // Deleted by the message loop, not here: this call runs inside the button's own callback.
    auto* holder = owner;
    // The editor's SafePointer is tested first: if the editor is gone its holder may be gone too,
    // and is not touched. A holder that has since received another editor is left alone, and
    // without a holder the editor just stays hidden.
    juce::MessageManager::callAsync(
        [safe = juce::Component::SafePointer<NXBendMap>(this), holder]
        {
            if (safe != nullptr && holder != nullptr && holder->get() == safe.getComponent())
                holder->reset();
        });
}

void NXBendMap::mouseDown(const juce::MouseEvent& e)
{
    const int x = e.x, y = e.y;
    if (y >= 41 && !points.empty())
    {
        // The inverse of xOf(). A click at x 204, y 99 gives position 0.5 on level 2, and grabs a
        // point of value 2 lying within 0.02 of it, about 7 pixels either way.
        const double p = (x - 34) / 340.0;
        for (int level = 4; level >= 0; --level)
        {
            if (std::abs(y - (151 - 26 * level)) > 5)
                continue;
            for (size_t i = 0; i < points.size(); ++i)
                if (points[i].value == level && std::abs(p - points[i].position) <= 0.02)
                {
                    grabbedPoint = static_cast<int>(i);
                    return;
                }
        }
    }
    // Points are tried first because the hit zone of level 0 reaches down to y 156, into the band
    // that moves the panel.
    grabbedPoint = -1;
    if (y >= 152)
    {
        windowDrag = true;
        dragger.startDraggingComponent(this, e);
    }
}

void NXBendMap::mouseDrag(const juce::MouseEvent& e)
{
    if (windowDrag)
    {
        dragger.dragComponent(this, e, nullptr);
        return;
    }
    const int x = e.x, y = e.y;
    // Outside the grid the event is ignored and the point stays where it last was; the drag
    // resumes when the mouse comes back.
    if (y < 41 || y > 157 || x < 34 || x > 374 || grabbedPoint < 0 || grabbedPoint >= static_cast<int>(points.size()))
        return;
    const double p = (x - 34) / 340.0;
    const auto g = static_cast<size_t>(grabbedPoint);
    for (int i = 0; i <= 4; ++i)
    {
        // Rows count from the top here, so i = 0 is level 4 at y 47. Between the 5-pixel zones
        // around the rows nothing moves.
        if (std::abs(y - (47 + 26 * i)) > 5)
            continue;
        // Points keep 0.02 apart and never pass each other.
        if ((g > 0 && points[g - 1].position >= p - 0.02) ||
            (g + 1 < points.size() && points[g + 1].position <= p + 0.02))
            return;
        // The position follows the mouse on any row; whether the level follows too depends on the
        // bend type below.
        points[g].position = p;
        const int level = 4 - i;
        // The bottom row never sets a value, so a drag assigns levels 1 to 4 only. Type 1 lets the
        // second point change level, type 3 the first, and type 2 moves the second and third
        // together so that the stretch between them stays flat.
        if (i <= 3)
        {
            if (bendType == 1 && g == 1)
                points[1].value = level;
            else if (bendType == 2 && (g == 1 || g == 2) && points.size() > 2)
                points[1].value = points[2].value = level;
            else if (bendType == 3 && g == 0)
                points[0].value = level;
        }
        repaint();
        pointsMoved = true;
        if (onChange)
            onChange(points);
        return;
    }
}

void NXBendMap::mouseUp(const juce::MouseEvent&)
{
    grabbedPoint = -1;
    windowDrag = false;
    // The flag is cleared before the callback runs, so one drag is reported once, and a click that
    // moved nothing is not reported.
    if (std::exchange(pointsMoved, false) && onEditEnd)
        onEditEnd();
}

void NXBendMap::paint(juce::Graphics& g)
{
    g.drawImageAt(background, 0, 0);
    if (points.empty())
        return;
    g.setColour(curveColour);
    const juce::PathStrokeType stroke(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    const auto first = screenPoint(points.front());
    // The curve is extended level from the left edge to the first point, and likewise from the
    // last point to the right edge.
    g.drawLine(34.0f, first.y, first.x, first.y, 2.0f);
    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto a = screenPoint(points[i]);
        if (i + 1 == points.size())
            g.drawLine(a.x, a.y, 374.0f, a.y, 2.0f);
        else
        {
            // Unequal neighbours are joined by a quarter ellipse, with angles running clockwise
            // from twelve o'clock. A rise leaves the first point flat and reaches the second
            // steeply; a fall drops steeply and levels out at the second.
            const auto b = screenPoint(points[i + 1]);
            juce::Path path;
            const float pi = juce::MathConstants<float>::pi;
            if (b.y < a.y)
                path.addCentredArc(a.x, b.y, b.x - a.x, a.y - b.y, 0.0f, pi / 2.0f, pi, true);
            else if (b.y > a.y)
                path.addCentredArc(b.x, a.y, b.x - a.x, b.y - a.y, 0.0f, pi, 3.0f * pi / 2.0f, true);
            else
                path.addLineSegment({ a, b }, 0.0f);
            g.strokePath(path, stroke);
        }
        g.fillEllipse(a.x - 2.0f, a.y - 2.0f, 5.0f, 5.0f);
    }
}

// ---- the pitch-class circle

namespace
{
void ringSegment(juce::Path& path, float centre, int index, float outer, float inner)
{
    const float step = juce::MathConstants<float>::twoPi / 12.0f;
    // Half a step back centres segment 0 on twelve o'clock: it spans -15 to 15 degrees.
    const float from = step * static_cast<float>(index) - step / 2.0f;
    path.addPieSegment(centre - outer, centre - outer, 2 * outer, 2 * outer, from, from + step, inner / outer);
}

juce::Image makeCircleBackground()
{
    const float c = NXCircle::size / 2.0f;
    juce::Image image(juce::Image::ARGB, NXCircle::size, NXCircle::size, true);
    juce::Graphics g(image);
    g.setColour(juce::Colour(NXPalette::Image::circleGround));
    g.fillEllipse(2.0f, 2.0f, NXCircle::size - 4.0f, NXCircle::size - 4.0f);
    g.setColour(juce::Colour(NXPalette::Image::circleSegment));
    for (int i = 0; i < 12; ++i)
    {
        juce::Path segment;
        ringSegment(segment, c, i, c - 3.0f, c - 40.0f);
        g.strokePath(segment, juce::PathStrokeType(1.0f));
    }
    g.setColour(juce::Colour(NXPalette::Image::lightText));
    g.setFont(12.0f);
    for (int i = 0; i < 12; ++i)
    {
        const float angle = juce::MathConstants<float>::twoPi / 12.0f * static_cast<float>(i);
        const float r = c - 21.0f;
        // Sine for x and negative cosine for y, because the angle runs clockwise from the top: i =
        // 3 lands straight right of the centre. The radius c - 21 is about the middle of the ring.
        const float x = c + r * std::sin(angle), y = c - r * std::cos(angle);
        g.drawText(NOTE_NAMES[static_cast<size_t>(i)], juce::Rectangle<float>(x - 14.0f, y - 7.0f, 28.0f, 14.0f),
                   juce::Justification::centred, false);
    }
    return image;
}

juce::Image makeCircleSegments()
{
    const float c = NXCircle::size / 2.0f;
    // A vertical strip of twelve frames, with segment i alone in the frame starting at y = 148 *
    // i. The highlight is a pixel narrower at both rims than the outline and translucent, so the
    // note name shows through.
    juce::Image image(juce::Image::ARGB, NXCircle::size, NXCircle::size * 12, true);
    juce::Graphics g(image);
    for (int i = 0; i < 12; ++i)
    {
        juce::Path segment;
        ringSegment(segment, c, i, c - 4.0f, c - 39.0f);
        segment.applyTransform(juce::AffineTransform::translation(0.0f, static_cast<float>(NXCircle::size * i)));
        g.setColour(curveColour.withAlpha(0.55f));
        g.fillPath(segment);
    }
    return image;
}
} // namespace

// The flags stay the caller's: the array needs twelve entries and must live as long as the ring
// uses it. A null array gives a ring that only shows its background.
NXCircle::NXCircle(juce::ChangeListener* listener, bool* f)
    : background(makeCircleBackground()), segments(makeCircleSegments()), flags(f)
{
    if (listener != nullptr)
        addChangeListener(listener);
    setSize(size, size);
}

NXCircle::~NXCircle()
{
    removeAllChangeListeners();
}

int NXCircle::segmentAt(int x, int y) const noexcept
{
    const int w = getWidth(), h = getHeight();
    // atan2 gives 0 at three o'clock, growing clockwise because y points down. Adding 90 moves the
    // origin to twelve o'clock, 360 keeps the sum positive for the truncating cast, and half a
    // segment centres the zones. Three o'clock gives 465 / 30 = 15, and 15 % 12 = 3; twelve
    // o'clock gives 375 / 30 = 12, hence 0.
    const double a = std::atan2(static_cast<double>(y - h / 2), static_cast<double>(x - w / 2)) * 180.0 /
                     juce::MathConstants<double>::pi;
    const int index = static_cast<int>((segmentAngle / 2.0 + a + 450.0) / segmentAngle);
    return index % segmentCount;
}

void NXCircle::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled() || flags == nullptr)
        return;
    const int i = segmentAt(e.x, e.y);
    flags[i] = !flags[i];
    repaint();
    // Delivered later by the message loop, and quick clicks may merge into one message, so a
    // listener has to read the whole array.
    sendChangeMessage();
}

void NXCircle::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.drawImage(background, 0, 0, w, h, 0, 0, background.getWidth(), background.getHeight());
    if (flags == nullptr)
        return;
    for (int i = 0; i < segmentCount; ++i)
        if (flags[i])
            g.drawImage(segments, 0, 0, w, h, 0, i * size, size, size);
}
