#pragma once
// Where each amp face's controls stand, in the order the face creates them, and what each one is
// called. The faces place their controls from this table and the picture generator prints the name
// plate, the captions and the knob scales from it, so a control that moves takes its caption along.
// Captions come from the parameter table's short names ("AMP-57D-Tone" -> "Tone").
//
// Needs only JUCE's graphics and the parameter table: the picture generator compiles it too.

#include <juce_graphics/juce_graphics.h>
#include <vector>

namespace AmpFaceLayouts
{
/** A face's size: its picture's and its component's. */
constexpr int faceWidth = 1130;
constexpr int faceHeight = 495;

enum class Role
{
    knob,
    toggle,
    lamp,
    channel,
    mode,
};

struct Control
{
    Role role;
    /** The bound parameter; -1 for a lamp. */
    int id;
    juce::Rectangle<int> bounds;
    /** A channel radio's channel index (0 = "Ch1"). */
    int channel = 0;
};

struct Face
{
    /** The model's name: the face component's name, the selector tooltip and the name plate. */
    const char* name;
    std::vector<Control> controls;
    /** The name plate, in face pixels. */
    juce::Rectangle<int> plate;
};

/** The six faces in selector order (the value of `ampTypeIndex`). */
const std::vector<Face>& faces();

/** What a control's caption says: the last word of its parameter's name (below), spelt out
    ("Mid" -> "Middle", "PreODEnabled" -> "Boost", "Enabled" -> "Power"); a channel radio says
    its channel ("Ch1"); a lamp says nothing. */
juce::String captionOf(const Control& control);

/** A parameter of the amp page as its value read-out names it: its short name without the amp
    and the model, its words spelt out ("AMP-Triple-Ch3-Mid" -> "Ch3 Middle", "AMP-Cabinet DI
    Delay" -> "DI Delay"). */
juce::String parameterName(int id);

/** A parameter's range, from the parameter table; 0..1 for an id it does not hold. */
juce::Range<float> rangeOf(int id);
} // namespace AmpFaceLayouts
