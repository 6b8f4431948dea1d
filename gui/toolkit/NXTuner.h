#pragma once
// A tuning peg of the headstock: a film-strip knob bound to one string's tuning, which shows two
// read-out labels of its owner while it is held. The labels are read through references only at
// press and release, so the owner may create them after the peg. Message thread only.

#include "gui/toolkit/NXKnob.h"

class NXLabel;

class NXTuner : public NXKnob
{
public:
    /** interval is not used: a peg moves in whole steps. */
    NXTuner(NXLabel*& firstLabel, NXLabel*& secondLabel, juce::Slider::Listener* listener, double interval,
            const char* data, int size, NXParameterList* list, int id);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    NXLabel*& firstLabel_;
    NXLabel*& secondLabel_;
};
