#pragma once
// The value label that pages lay over their backgrounds: prefix, value and unit run together,
// optionally on a small picture, editable in place with a numeric editor in the dark skin.
// Message thread only.

#include "gui/toolkit/NXImageControl.h"
#include <juce_gui_basics/juce_gui_basics.h>

class NXLabel : public juce::Label, public NXImageControl
{
public:
    NXLabel(juce::String suffix, const juce::String& text, const char* imageData, int imageSize);

    /** Shows prefix_ + value + suffix_ and remembers the bare value for the editor. Hides
        juce::Label::setText: call it through an NXLabel. */
    void setText(const juce::String& value, juce::NotificationType notification);

    void paint(juce::Graphics& g) override;
    void editorShown(juce::TextEditor* editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    /** Decides what an edit commits: it may set the editor's text before the label takes it. */
    virtual void editorValueChanged(juce::TextEditor&) {}

    juce::String prefix_;
    juce::String suffix_;
    juce::String valueText_;
};
