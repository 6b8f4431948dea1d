#pragma once
// Text fields drawn over a picture: FXLabel on the image skin (effect, settings and strum pages) and
// FXLabelWhite on the white skin (save dialogs, browser, riff file operations). The picture has one
// frame, or three stacked (normal, hovered, editing). Whether a label is editable and what becomes
// of the typed text is the owner's business (editable flags and its Label::Listener). Message thread.

#include "gui/toolkit/NXImageControl.h"
#include <juce_gui_basics/juce_gui_basics.h>

class FXLabel : public juce::Label, public NXImageControl
{
public:
    FXLabel(const char* data, int size, const juce::String& name);
    ~FXLabel() override = default;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;
    void editorShown(juce::TextEditor* editor) override;

    /** The frame a picture of `frames` frames shows (-1: no background). */
    static int frameFor(int frames, bool hovered, bool editing) noexcept;
};

class FXLabelWhite : public FXLabel
{
public:
    FXLabelWhite(juce::Label::Listener* listener, const char* data, int size);
    ~FXLabelWhite() override = default;

    void editorShown(juce::TextEditor* editor) override;
};
