#include "gui/toolkit/NXLabel.h"
#include "gui/toolkit/NXLookAndFeel.h"

NXLabel::NXLabel(juce::String suffix, const juce::String& text, const char* imageData, int imageSize)
    : juce::Label({}, text), NXImageControl(imageData, imageSize), suffix_(std::move(suffix))
{
    setLookAndFeel(&NXLookAndFeel::getDefault());
    setEditable(false, false, false);
    setFont(juce::Font("Helvetica", 8.5f, juce::Font::plain));
    setJustificationType(juce::Justification::centred);
}

void NXLabel::setText(const juce::String& value, juce::NotificationType notification)
{
    valueText_ = value;
    juce::Label::setText(prefix_ + value + suffix_, notification);
}

void NXLabel::paint(juce::Graphics& g)
{
    if (image_.isValid())
        g.drawImage(image_, 0, 0, getWidth(), getHeight(), 0, 0, getWidth(), getHeight());
    juce::Label::paint(g);
}

void NXLabel::editorShown(juce::TextEditor* editor)
{
    editor->setLookAndFeel(&NXLookAndFeel::getDefault());
    if (image_.isValid())
    {
        editor->setColour(juce::TextEditor::textColourId, juce::Colour(0xffd2d2d2));
        editor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00ffffff));
        editor->setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00ffffff));
        editor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0x00ffffff));
    }
    else
    {
        editor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xcfffffff));
        editor->setColour(juce::TextEditor::outlineColourId, juce::Colour(0xffeb9b0f));
        editor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0xff00b0ec));
    }
    editor->setColour(juce::TextEditor::highlightColourId, juce::Colour(0xff316ac5));
    editor->setColour(juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    editor->setText(valueText_, false);
    editor->setInputRestrictions(0, "-0123456789.");
    editor->setWantsKeyboardFocus(true);
    editor->selectAll();
}

void NXLabel::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    editorValueChanged(editor);
    juce::Label::textEditorReturnKeyPressed(editor);
}

void NXLabel::textEditorFocusLost(juce::TextEditor& editor)
{
    editorValueChanged(editor);
    juce::Label::textEditorTextChanged(editor);
}
