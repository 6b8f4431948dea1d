// The main page's captions on the screen: each one stands where its control is, above it, and is
// drawn there: the screen differs from the page's own background pictures (drawn in this run) at
// every caption's place, and matches them where no caption and no control is.
#include "WindowTestSupport.h"
#include "gui/pages/main/QOMFretBoard.h"
#include "gui/pages/main/QOMMainPanel.h"
#include "gui/toolkit/NXBender.h"
#include "gui/toolkit/NXCaptions.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "shell/Zorv3AudioProcessor.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
struct NoFretBoard : QOMFretBoardOwner
{
    QOMFretBoard* getFretBoard() override { return nullptr; }
};

/** The share of an area's pixels that differ by more than 40 in some channel. */
double differingShare(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (!near(a.getPixelAt(x, y), b.getPixelAt(x, y), 40))
                ++differing;
    return double(differing) / double(juce::jmax(1, area.getWidth() * area.getHeight()));
}
} // namespace

TEST(CaptionsWindow, TheMainPagesCaptionsStandAboveTheirKnobsAndFaders)
{
    Zorv3AudioProcessor processor;
    NoFretBoard owner;
    QOMMainPanel page(&processor, &processor.getParameterList(), &owner, &processor.getInstrument());
    page.setLookAndFeel(&NXLookAndFeelV1::getDefault());
    page.setOpaque(true);
    page.setTopLeftPosition(0, 0);
    page.addToDesktop(0);
    page.setVisible(true);
    runFor(600);
    const auto shot = screenshot({ 0, 0, 1024, 290 });
    ASSERT_TRUE(shot.isValid());

    // The page's pictures without anything drawn on them.
    juce::Image background(juce::Image::RGB, 1024, 290, true, juce::SoftwareImageType());
    {
        juce::Graphics g(background);
        g.drawImage(page.backgroundImage, 0, 0, 1250, 290, 0, 0, page.backgroundImage.getWidth(), page.backgroundImage.getHeight());
        g.drawImageAt(page.overlayImage, 370, 26);
    }
    const NXCaptions::Caption captioned[] = {
        { page.mic1Knob.get(), "Mic 1" }, { page.masterKnob.get(), "Master" }, { page.panKnob.get(), "Pan" },
        { page.capoKnob.get(), "Capo" },  { page.gainKnobs[1].get(), "FX" },   { page.bender.get(), "Bend" },
    };
    for (const auto& caption : captioned)
    {
        const auto area = NXCaptions::areaOf(caption, 11.0f);
        EXPECT_LE(area.getBottom(), caption.control->getY()) << caption.text << ": above its control";
        EXPECT_GT(differingShare(shot, background, area), 0.04) << caption.text << " is not drawn at " << area.toString();
    }
    // Beside the captions the screen shows the background as it is.
    EXPECT_LT(differingShare(shot, background, { 240, 10, 100, 20 }), 0.005);
    page.removeFromDesktop();
    page.setLookAndFeel(nullptr);
}
