#pragma once
// The picture of one guitar string that shivers while the string sounds: a three-frame strip whose
// frames cycle every 31 ms while vibrating_ is set, frame 0 otherwise. A still string only compares
// on each tick. The owner sets vibrating_ from the sounding notes. Message thread only.

#include "gui/toolkit/NXImageControl.h"
#include <juce_gui_basics/juce_gui_basics.h>

class NXString : public juce::Component, public NXImageControl, public juce::Timer
{
public:
    NXString(const char* data, int size);
    ~NXString() override;

    void paint(juce::Graphics& g) override;
    void timerCallback() override;

    int frame_ = 0;
    bool vibrating_ = false;
};
