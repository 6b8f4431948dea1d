#include "PictureFaces.h"
#include "PictureText.h"
#include "gui/pages/amp/AmpFaceLayouts.h"
#include <vector>

namespace
{
using Rect = juce::Rectangle<float>;
using AmpFaceLayouts::Role;

/** Dark ink on a light panel, light ink on a dark one. */
juce::Colour inkOn(juce::Colour panel)
{
    return panel.getPerceivedBrightness() > 0.5f ? juce::Colour(0xff17130e) : juce::Colour(0xffeeeae2);
}

/** The part of the face a control and its caption take. */
Rect captionArea(const AmpFaceLayouts::Control& c, float height)
{
    const auto b = c.bounds.toFloat();
    // No wider than the control and a little: neighbouring knobs stand close on some faces.
    const float width = juce::jmax(b.getWidth() + 6.0f, 44.0f);
    // A channel radio has its light below it: its caption sits above.
    const float y = c.role == Role::channel ? b.getY() - height - 1.0f : b.getBottom() + 1.0f;
    return { b.getCentreX() - width / 2.0f, y, width, height };
}

/** Each control's caption area, narrowed where it would meet a neighbour's on the same row: the two
    then part halfway between the controls, a few pixels apart, so no two captions touch. */
std::vector<Rect> captionAreas(const std::vector<AmpFaceLayouts::Control>& controls, float height)
{
    std::vector<Rect> areas;
    for (const auto& c : controls)
        areas.push_back(captionArea(c, height));
    constexpr float gap = 3.0f;
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = 0; j < controls.size(); ++j)
        {
            const float here = controls[i].bounds.toFloat().getCentreX(),
                        there = controls[j].bounds.toFloat().getCentreX();
            if (i == j || here >= there || !areas[i].intersects(areas[j]) || controls[i].role == Role::lamp ||
                controls[j].role == Role::lamp)
                continue;
            const float middle = (here + there) / 2.0f;
            areas[i].setRight(juce::jmin(areas[i].getRight(), middle - gap / 2.0f));
            areas[j].setLeft(juce::jmax(areas[j].getX(), middle + gap / 2.0f));
        }
    return areas;
}

/** Ticks around a knob from -135 to +135 degrees, one per whole number of its range (at most 12
    steps), and the range's ends written beside the first and last tick on knobs large enough. */
void drawScale(juce::Graphics& g, const AmpFaceLayouts::Control& c, juce::Colour ink)
{
    const auto b = c.bounds.toFloat();
    const float size = juce::jmin(b.getWidth(), b.getHeight());
    const auto centre = b.withSizeKeepingCentre(size, size).getCentre();
    const auto range = AmpFaceLayouts::rangeOf(c.id);
    const int steps = juce::jlimit(1, 12, juce::roundToInt(range.getLength()));
    const float inner = size * 0.5f + 1.5f, outer = inner + juce::jmax(3.0f, size * 0.08f);
    g.setColour(ink.withAlpha(0.85f));
    for (int s = 0; s <= steps; ++s)
    {
        const float angle = juce::MathConstants<float>::pi * (-0.75f + 1.5f * float(s) / float(steps));
        const juce::Point<float> direction(std::sin(angle), -std::cos(angle));
        const float end = s == 0 || s == steps || steps % 2 == 0 && s == steps / 2 ? outer + 1.5f : outer;
        g.drawLine({ centre + direction * inner, centre + direction * end }, 1.2f);
    }
    if (size < 70.0f) // smaller knobs stand too close to their neighbours' captions for numbers
        return;
    const auto numberFont = PictureText::font(PictureText::Weight::regular, 10.0f);
    for (const auto& [value, angle] : { std::pair { range.getStart(), -0.75f }, std::pair { range.getEnd(), 0.75f } })
    {
        const juce::Point<float> direction(std::sin(juce::MathConstants<float>::pi * angle),
                                           -std::cos(juce::MathConstants<float>::pi * angle));
        const auto at = centre + direction * (outer + 8.0f);
        PictureText::draw(g, juce::String(juce::roundToInt(value)), Rect(14.0f, 11.0f).withCentre(at), numberFont,
                          ink.withAlpha(0.8f));
    }
}
} // namespace

namespace PictureFaces
{
bool hasLayout(int layout)
{
    return layout >= 0 && layout < static_cast<int>(AmpFaceLayouts::faces().size());
}

void drawAmpFace(juce::Graphics& g, Rect area, int layout, juce::Colour tolex, juce::Colour panel)
{
    const auto& face = AmpFaceLayouts::faces()[static_cast<size_t>(layout)];
    // Drawn in face pixels, whatever the picture's size (a gallery sample is smaller).
    juce::Graphics::ScopedSaveState saved(g);
    g.addTransform(juce::AffineTransform::scale(area.getWidth() / float(AmpFaceLayouts::faceWidth),
                                                area.getHeight() / float(AmpFaceLayouts::faceHeight))
                       .translated(area.getX(), area.getY()));
    area = Rect(float(AmpFaceLayouts::faceWidth), float(AmpFaceLayouts::faceHeight));
    // The covering: a tolex grain of fine horizontal lines.
    g.setGradientFill(
        juce::ColourGradient::vertical(tolex.brighter(0.1f), area.getY(), tolex.darker(0.3f), area.getBottom()));
    g.fillRoundedRectangle(area.reduced(1.0f), 6.0f);
    g.setColour(juce::Colours::black.withAlpha(0.12f));
    for (float y = area.getY() + 2.0f; y < area.getBottom(); y += 3.0f)
        g.fillRect(Rect(area.getX() + 4.0f, y, area.getWidth() - 8.0f, 1.0f));

    const bool small = std::any_of(face.controls.begin(), face.controls.end(),
                                   [](const auto& c) { return c.role == Role::knob && c.bounds.getWidth() < 45; });
    const float captionHeight = small ? 11.0f : 14.0f;
    Rect controls;
    for (const auto& c : face.controls)
        controls = controls.isEmpty() ? c.bounds.toFloat() : controls.getUnion(c.bounds.toFloat());
    for (const auto& c : face.controls)
        if (c.role != Role::lamp)
            controls = controls.getUnion(captionArea(c, captionHeight));
    // The control panel runs across the face, as deep as its controls and captions need.
    const auto strip =
        Rect(area.getX() + 40.0f, controls.getY() - 18.0f, area.getWidth() - 80.0f, controls.getHeight() + 36.0f);
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.fillRoundedRectangle(strip.translated(0.0f, 3.0f), 5.0f);
    g.setGradientFill(
        juce::ColourGradient::vertical(panel.brighter(0.12f), strip.getY(), panel.darker(0.12f), strip.getBottom()));
    g.fillRoundedRectangle(strip, 5.0f);
    g.setColour(panel.darker(0.5f));
    g.drawRoundedRectangle(strip.reduced(0.5f), 5.0f, 1.0f);

    const auto ink = inkOn(panel);
    const auto captionFont = PictureText::font(PictureText::Weight::medium, captionHeight);
    const auto captions = captionAreas(face.controls, captionHeight);
    for (size_t i = 0; i < face.controls.size(); ++i)
    {
        const auto& c = face.controls[i];
        if (c.role == Role::knob)
            drawScale(g, c, ink);
        if (const auto caption = AmpFaceLayouts::captionOf(c); caption.isNotEmpty())
            PictureText::draw(g, caption.toUpperCase(), captions[i], captionFont, ink);
    }

    // The name plate: the model's name in raised letters on a plate of the panel's contrast.
    const auto plate = face.plate.toFloat();
    const auto plateColour = ink.interpolatedWith(panel, 0.15f);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.fillRoundedRectangle(plate.translated(0.0f, 3.0f), 8.0f);
    g.setGradientFill(juce::ColourGradient::vertical(plateColour.brighter(0.15f), plate.getY(),
                                                     plateColour.darker(0.1f), plate.getBottom()));
    g.fillRoundedRectangle(plate, 8.0f);
    g.setColour(panel.withAlpha(0.6f));
    g.drawRoundedRectangle(plate.reduced(4.0f), 5.0f, 1.5f);
    PictureText::draw(g, face.name, plate.reduced(14.0f, 8.0f),
                      PictureText::font(PictureText::Weight::bold, plate.getHeight() * 0.62f), inkOn(plateColour));
}
} // namespace PictureFaces
