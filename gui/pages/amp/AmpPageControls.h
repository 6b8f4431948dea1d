#pragma once
// What every part of the amp page does the same way with its knobs and switches: a knob's value
// reaches the processor while it moves (under VST3 only inside the change gesture the page opened
// at the drag's start), a drag makes the knob the owner of the page's shared read-out, and a value
// typed into that read-out is clamped and snapped by its owner before it is sent. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class NXKnob;
class NXParameterList;
class NXPluginExtAPI;
class NXSliderAndKnobLabel;

namespace AmpPageControls
{
/** An embedded picture's bytes by resource name ("AmpCab0_png"); null when there is none. */
struct Embedded
{
    const char* data = nullptr;
    int size = 0;
};
Embedded embedded(const juce::String& name);
/** The decoded picture of a resource name; a null image when there is none. */
juce::Image pictureOf(const juce::String& name);
/** A picture component that lets clicks through to what lies beneath. */
std::unique_ptr<juce::ImageComponent> imageComponent(const juce::String& name);

/** The value an on/off parameter of the amp page takes: 1 on, -1 off. */
inline float switchValue(bool on) noexcept
{
    return on ? 1.0f : -1.0f;
}
/** Slides a component to its destination in 500 ms. A component leaving the view slides as a
    picture of itself when a display exists to draw that picture for (without one, it slides
    itself). */
void slide(juce::Component& component, juce::Rectangle<int> destination, bool leaving);
/** Sends a moved knob's value, unless the host is a VST3 one and no gesture of ours is open. */
void sendKnobValue(NXPluginExtAPI& api, NXParameterList& list, const NXKnob& knob);
/** A drag starts: under VST3 the host's gesture opens; the knob then owns the read-out, which
    names its parameter and unit. */
void knobDragStarted(NXPluginExtAPI& api, NXParameterList& list, NXKnob& knob, NXSliderAndKnobLabel* label);
/** A drag ends: the gesture this page opened, if any, closes. */
void knobDragEnded(NXPluginExtAPI& api, NXParameterList& list, const NXKnob& knob);
/** A text was typed into the read-out: its leading number (0 when there is none) goes to the owner
    knob, which clamps and snaps it; the read-out shows and the processor receives the result,
    whatever the host. Linked knobs do not follow. Nothing happens without an owner knob. */
void applyTypedValue(NXPluginExtAPI& api, NXSliderAndKnobLabel& label);
} // namespace AmpPageControls
