#pragma once
// A knob or slider and the value field beside it show one parameter and move together; either one
// finds the other. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace SliderPairs
{
/** The other member of the (first, second) pair that holds slider; null when no pair holds it. */
template <typename Pairs> juce::Slider* partnerIn(const Pairs& pairs, const juce::Slider* slider)
{
    for (const auto& [first, second] : pairs)
    {
        if (slider == first)
            return second;
        if (slider == second)
            return first;
    }
    return nullptr;
}
} // namespace SliderPairs
