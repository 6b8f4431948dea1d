#include "gui/pages/NXStandInPage.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPrompter.h"

NXStandInPage::NXStandInPage(const juce::String& name, int width, int height, bool builtWithOpenGL)
    : builtWithOpenGL_(builtWithOpenGL)
{
    setName(name);
    setSize(width, height);
    // Opaque: a slide shows the page's own picture, not whatever lay below it.
    setOpaque(true);
}

void NXStandInPage::paint(juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();
    g.setGradientFill(
        juce::ColourGradient::vertical(juce::Colour(0xff2a2e33), 0.0f, juce::Colour(0xff17191c), area.getBottom()));
    g.fillRect(area);
    g.setColour(juce::Colour(0xff3a3f45));
    g.drawHorizontalLine(0, 0.0f, area.getRight());
    g.setColour(juce::Colour(0x66d0d4da));
    g.setFont(juce::Font(18.0f));
    g.drawText(juce::translate(getName()), getLocalBounds(), juce::Justification::centred, false);
}

NXStandInSampleEditorWindow::NXStandInSampleEditorWindow(bool& editsSaved)
    : juce::DocumentWindow("Edit", juce::Colour(0xfff4f5f6), juce::DocumentWindow::closeButton, false),
      editsSaved_(editsSaved)
{
    setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    setUsingNativeTitleBar(false);
    setSize(550, 300);
}

NXStandInSampleEditorWindow::~NXStandInSampleEditorWindow()
{
    setLookAndFeel(nullptr);
}

void NXStandInSampleEditorWindow::requestClose(std::function<void(bool)> done)
{
    auto close = [this, done]
    {
        setVisible(false);
        if (done)
            done(true);
        sendChangeMessage();
    };
    if (editsSaved_)
    {
        close();
        return;
    }
    NXPrompter::get().ask({}, juce::translate("EditUnsavedWarning"), { "Yes", "No" },
                          NXPrompter::whileAlive(this,
                                                 [this, close, done](int answer)
                                                 {
                                                     if (answer != 0)
                                                     {
                                                         if (done)
                                                             done(false);
                                                         return;
                                                     }
                                                     editsSaved_ = true; // discarded
                                                     close();
                                                 }));
}
