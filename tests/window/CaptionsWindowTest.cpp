// Captions on the screen (the main page's, the strum page's, the cabinet mixer's): each one stands where its control
// is, above or below it, and is drawn there: the screen differs from the page's own background
// pictures (drawn in this run) at every caption's place, and matches them where no caption and no
// control is.
#include "WindowTestSupport.h"
#include "gui/pages/amp/NXAmpPanel.h"
#include "gui/pages/main/QOMFretBoard.h"
#include "gui/pages/main/QOMMainPanel.h"
#include "gui/pages/strum/KRStrumPanelV1.h"
#include "gui/toolkit/NXBender.h"
#include "gui/toolkit/NXCaptions.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "shell/Zorv3AudioProcessor.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <vector>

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

/** Each caption is drawn at its place on the screen (which shows the page from its origin), against
    the page's background drawn in the same run; `above` captions stand wholly above their controls,
    the others wholly below. */
void expectCaptionsDrawn(const juce::Image& shot, const juce::Image& background, juce::Point<int> origin,
                         const std::vector<NXCaptions::Caption>& captions)
{
    for (const auto& caption : captions)
    {
        const auto area = NXCaptions::areaOf(caption, 11.0f);
        if (caption.place == NXCaptions::Place::above)
            EXPECT_LE(area.getBottom(), caption.control->getY()) << caption.text << ": above its control";
        else
            EXPECT_GE(area.getY(), caption.control->getBottom()) << caption.text << ": below its control";
        EXPECT_GT(differingShare(shot, background, area + origin), 0.04)
            << caption.text << " is not drawn at " << area.toString();
    }
}
/** A page on the screen as a window of its own, in the dark look, for as long as it lives. */
struct OnScreen
{
    explicit OnScreen(juce::Component& shown) : page(shown)
    {
        page.setLookAndFeel(&NXLookAndFeelV1::getDefault());
        page.setOpaque(true);
        page.addToDesktop(0);
        page.setVisible(true);
    }
    ~OnScreen()
    {
        page.removeFromDesktop();
        page.setLookAndFeel(nullptr);
    }
    juce::Component& page;
};
} // namespace

TEST(CaptionsWindow, TheMainPagesCaptionsStandAtTheirKnobsFadersAndSwitches)
{
    Zorv3AudioProcessor processor;
    NoFretBoard owner;
    QOMMainPanel page(&processor, &processor.getParameterList(), &owner, &processor.getInstrument());
    const OnScreen shown(page);
    // The screen is 1024 pixels wide: the page's left part first, then its right part.
    for (const int left : { 0, -226 })
    {
        page.setTopLeftPosition(left, 0);
        const auto shot = screenshotOnceDrawn(page, { 0, 0, 1024, 290 });
        ASSERT_TRUE(shot.isValid());

        // The page's pictures without anything drawn on them.
        juce::Image background(juce::Image::RGB, 1024, 290, true, juce::SoftwareImageType());
        {
            juce::Graphics g(background);
            g.drawImage(page.backgroundImage, left, 0, 1250, 290, 0, 0, page.backgroundImage.getWidth(),
                        page.backgroundImage.getHeight());
            g.drawImageAt(page.overlayImage, 370 + left, 26);
        }
        using NXCaptions::Place;
        if (left == 0)
            expectCaptionsDrawn(shot, background, {},
                                { { page.mic1Knob.get(), "Mic 1" },
                                  { page.masterKnob.get(), "Master" },
                                  { page.panKnob.get(), "Pan" },
                                  { page.capoKnob.get(), "Capo" },
                                  { page.gainKnobs[1].get(), "FX" },
                                  { page.bender.get(), "Bend" } });
        else
            expectCaptionsDrawn(shot, background, { left, 0 },
                                { { page.playModeSwitch.get(), "Mode" },
                                  { page.openStringFirstSwitch.get(), "Open 1st" },
                                  { page.autoLegatoSwitch.get(), "Legato", Place::below },
                                  { page.strokeNoiseSwitch.get(), "Noise", Place::below },
                                  { page.holdPedalSwitch.get(), "Pedal" } });
        // Beside the captions the screen shows the background as it is.
        EXPECT_LT(differingShare(shot, background, { 240, 10, 100, 20 }), 0.005) << left;
    }
}

TEST(CaptionsWindow, TheStrumPagesSwitchesAreCaptionedAboveThem)
{
    Zorv3AudioProcessor processor;
    auto& control = processor.getControlModule();
    KRStrumPanelV1 page(&processor, &processor.getParameterList(), &processor.getController(), {}, control.sequencer,
                        control.openStringNotes);
    page.setBounds(0, 0, 1250, 290);
    const OnScreen shown(page);
    const auto shot = screenshotOnceDrawn(page, { 0, 0, 1024, 290 });
    ASSERT_TRUE(shot.isValid());
    juce::Image background(juce::Image::RGB, 1024, 290, true, juce::SoftwareImageType());
    {
        juce::Graphics g(background);
        g.drawImage(page.backgroundImage, 0, 0, 1250, 290, 0, 0, page.backgroundImage.getWidth(),
                    page.backgroundImage.getHeight());
    }
    expectCaptionsDrawn(shot, background, {},
                        { { page.strumModeSwitch.get(), "Strum" },
                          { page.strumTimeModeSwitch.get(), "Each" },
                          { page.adsrSwitch.get(), "Mute" },
                          { page.chordModeSwitch.get(), "Detect" } });
    // Beside them the screen shows the page's picture as it is: right of the strum switch.
    EXPECT_LT(differingShare(shot, background, { 70, 243, 200, 12 }), 0.005);
}

TEST(CaptionsWindow, TheCabinetMixersKnobsAndFadersAreCaptionedOnItsOwnPicture)
{
    Zorv3AudioProcessor processor;
    auto& list = processor.getParameterList();
    list.animationOff = true;
    list.ampPageIndex = 1;
    NXAmpPanel page(BinaryData::AmpPageBackground_png, BinaryData::AmpPageBackground_pngSize, &processor, &list);
    // The mixer stands at the page's right: the page's left part lies off the 1024 pixels of the screen.
    const int left = -240;
    page.setBounds(left, 0, 1250, 580);
    const OnScreen shown(page);
    const auto shot = screenshotOnceDrawn(page, { 0, 0, 1024, 580 });
    auto& cab = *page.cabPanel;
    ASSERT_TRUE(cab.isShowing());
    ASSERT_TRUE(shot.isValid());

    // The page's picture and the mixer's, as the screen shows them, without anything drawn on them.
    const auto mixer = cab.mixerBackground->getBounds();
    juce::Image background(juce::Image::RGB, 1024, 580, true, juce::SoftwareImageType());
    {
        juce::Graphics g(background);
        g.drawImageAt(page.background, left, 0);
        g.drawImageAt(cab.mixerBackground->getImage(), mixer.getX() + left, mixer.getY());
    }
    expectCaptionsDrawn(shot, background, { left, 0 }, cab.captions());
    // Below the last row of switches the screen shows the mixer's picture as it is.
    EXPECT_LT(
        differingShare(shot, background, { mixer.getX() + left + 12, cab.linkButtons[0]->getBottom() + 2, 300, 6 }),
        0.005);
}
