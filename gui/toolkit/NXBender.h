#pragma once
// The pitch-bend wheel: a film-strip knob that springs back to the middle of its range when the
// mouse lets go, and reports that centre value once. Message thread only.

#include "gui/toolkit/NXKnob.h"

class NXBender : public NXKnob
{
public:
    using NXKnob::NXKnob;

    void mouseUp(const juce::MouseEvent& e) override;

    /** True only while the wheel is being put back to its centre. */
    bool returningToCentre = false;
};
