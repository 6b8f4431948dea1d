/*
 * Shows text put together from three parts and lets only the middle one be edited. setText keeps
 * the bare value in valueText_, and editorShown loads that value into the editor. Return and loss
 * of focus both call editorValueChanged before the base label takes the editor's text.
 */
#include "gui/toolkit/NXLabel.h"
#include "gui/toolkit/NXLookAndFeel.h"
#include "gui/toolkit/NXPalette.h"

NXLabel::NXLabel(juce::String suffix, const juce::String& text, const char* imageData, int imageSize)
    : juce::Label({}, text), NXImageControl(imageData, imageSize), suffix_(std::move(suffix))
{
    setLookAndFeel(&NXLookAndFeel::getDefault());
    // Clicks do not open the editor, so it takes an explicit showEditor call. The last false keeps
    // an edit when focus is lost.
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
        editor->setColour(juce::TextEditor::textColourId, juce::Colour(NXPalette::Dark::pictureEditorText));
        editor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(NXPalette::transparentWhite));
        editor->setColour(juce::TextEditor::outlineColourId, juce::Colour(NXPalette::transparentWhite));
        editor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(NXPalette::transparentWhite));
    }
    else
    {
        editor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(NXPalette::Dark::editorGround));
        editor->setColour(juce::TextEditor::outlineColourId, juce::Colour(NXPalette::accentOrange));
        editor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(NXPalette::accentBlue));
    }
    editor->setColour(juce::TextEditor::highlightColourId, juce::Colour(NXPalette::selectionBlue));
    editor->setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(NXPalette::Dark::text));
    // This follows the colours because a TextEditor colours text as it is inserted.
    editor->setText(valueText_, false);
    // Limits the characters but not their order or number, so "1-2." can still be entered.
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
    // The base handler can commit through the virtual return-key handler, so editorValueChanged
    // may run twice for one edit.
    juce::Label::textEditorTextChanged(editor);
}
