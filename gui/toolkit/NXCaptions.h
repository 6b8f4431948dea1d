#pragma once
// Captions that name a page's knobs and faders, printed on the page's own background next to the
// control they name: placed from the control's bounds, so a control that moves takes its caption
// along. Drawn in the embedded medium face, upper case, as the amp faces print theirs.
// Message thread (paint).

#include "gui/toolkit/NXPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace NXCaptions
{
enum class Place
{
    above,
    below,
    left,
};

struct Caption
{
    const juce::Component* control;
    juce::String text;
    Place place = Place::above;
};

/** The area a caption takes beside its control. */
juce::Rectangle<int> areaOf(const Caption& caption, float height);

/** A level meter's scale, seen also while it shows nothing: a dark track under the meter with a
    tick every `stepDb` from `topDb` at its top edge to `bottomDb` at its bottom edge, and the tick
    values written to its left when `numbers` is set. */
void paintMeterScale(juce::Graphics& g, const juce::Component& meter, float topDb, float bottomDb, float stepDb,
                     bool numbers);

/** The captions' colour, and the height of those under a row of read-outs, where a page's bottom edge
    leaves less room. */
inline constexpr juce::uint32 colour = NXPalette::Image::caption;
inline constexpr float readoutHeight = 9.0f;

/** Paints the captions of the controls that are visible, in `colour`, `height` pixels high. */
void paint(juce::Graphics& g, const std::vector<Caption>& captions,
           juce::Colour colour = juce::Colour(NXCaptions::colour), float height = 11.0f);

/** Paints the captions of a row of read-outs below them, `readoutHeight` pixels high. */
void paintUnderReadouts(juce::Graphics& g, std::vector<Caption> captions);
} // namespace NXCaptions
