/*
 * Draws an editable label over a picture whose frame follows the hover and editing state, and
 * styles the text editor that opens inside it. paint() counts the frames from the heights,
 * frameFor() picks one, and the look-and-feel then draws the text on top. The white variant reuses
 * that painting and replaces the look, the font and the editor styling.
 */
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPalette.h"
#include "gui/toolkit/NXPointer.h"

FXLabel::FXLabel(const char* data, int size, const juce::String& name)
    : juce::Label(name, {}), NXImageControl(data, size)
{
    setLookAndFeel(&NXLookAndFeelV1::getDefault());
    // Full scale keeps JUCE from squeezing long text horizontally.
    setMinimumHorizontalScale(1.0f);
}

void FXLabel::mouseEnter(const juce::MouseEvent&)
{
    // The hovered frame is picked in paint(), so entering and leaving must each ask for a repaint.
    repaint();
}

void FXLabel::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

int FXLabel::frameFor(int frames, bool hovered, bool editing) noexcept
{
    // Editing wins over hover. Two frames, or more than three, give -1 and no background.
    if (frames == 3)
        return editing ? 2 : hovered ? 1 : 0;
    return frames == 1 ? 0 : -1;
}

void FXLabel::paint(juce::Graphics& g)
{
    const int h = getHeight();
    // A picture 60 high on a label 20 high has 3 frames; resizing the label changes the count.
    const int frames = image_.isValid() && h > 0 ? image_.getHeight() / h : 0;
    // The hover test reads the pointer only for a three-frame picture: the others do not show it.
    const bool hovered = frames == 3 && NXPointer::isInside(*this);
    if (const int frame = frameFor(frames, hovered, isBeingEdited()); frame == 0 && frames == 1)
        g.drawImageAt(image_, 0, 0);
    else if (frame >= 0)
        g.drawImage(image_, 0, 0, getWidth(), h, 0, frame * h, getWidth(), h);
    getLookAndFeel().drawLabel(g, *this);
}

void FXLabel::editorShown(juce::TextEditor* editor)
{
    // The text goes in first, since the applyToAll calls below restyle text already present; false
    // suppresses the editor's change message.
    editor->setText(getText(), false);
    editor->setWantsKeyboardFocus(true);
    editor->setJustification(juce::Justification::centred);
    editor->applyColourToAllText(juce::Colour(NXPalette::Image::ink));
    editor->applyFontToAllText(NXLookAndFeelV1::widgetFontInfo().getFont());
    editor->setBorder(juce::BorderSize<int>(0));
    editor->resized();
    editor->setIndents(0, 4);
    juce::Label::editorShown(editor); // the owner's listener hears of the editor as with any label
}

FXLabelWhite::FXLabelWhite(juce::Label::Listener* listener, const char* data, int size) : FXLabel(data, size, {})
{
    // The base constructor has already installed the image skin's look; from here on it is
    // replaced.
    if (listener != nullptr)
        addListener(listener);
    setLookAndFeel(nullptr);
    setColour(juce::Label::textColourId, juce::Colour(NXLookAndFeelWhite::textColour_));
    setFont(NXLookAndFeelWhite::textENFontInfo().getFont());
    setLookAndFeel(&NXLookAndFeelWhite::getDefault());
}

void FXLabelWhite::editorShown(juce::TextEditor* editor)
{
    editor->setWantsKeyboardFocus(true);
    editor->setJustification(juce::Justification::centredLeft);
    const auto font = getLookAndFeel().getLabelFont(*this);
    editor->applyColourToAllText(juce::Colour(NXLookAndFeelWhite::textColour_));
    editor->applyFontToAllText(font);
    editor->setBorder(juce::BorderSize<int>(0));
    editor->resized();
    const int fontHeight = static_cast<int>(font.getHeight());
    // Centres the line vertically: an editor 24 high with a font height of 14 gets indents of 7
    // from the left and 5 from the top.
    editor->setIndents(fontHeight / 2, (editor->getHeight() - fontHeight) / 2);
    juce::Label::editorShown(editor);
}
