// A knob bound to a parameter of the product's processor, in a real window: host automation written
// from another thread shows in the window after the controller's timer, as the screen shows it.
#include "WindowTestSupport.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "shell/Zorv3AudioProcessor.h"

#include <gtest/gtest.h>
#include <thread>

using namespace zorvtest;

namespace
{
constexpr int masterVolume = 2;
constexpr int frames = 61;
constexpr int knobSize = 48;

class Page : public juce::Component
{
public:
    Page(NXParameterList& list, const juce::MemoryBlock& strip)
        : knob(nullptr, 0.01, static_cast<const char*>(strip.getData()), static_cast<int>(strip.getSize()), &list,
               masterVolume)
    {
        setLookAndFeel(&NXLookAndFeelV1::getDefault());
        addAndMakeVisible(knob);
        knob.setBounds(20, 20, knobSize, knobSize);
    }
    ~Page() override { setLookAndFeel(nullptr); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff202020)); }

    NXKnob knob;
};
} // namespace

TEST(KnobWindow, FollowsHostAutomationOnScreen)
{
    Zorv3AudioProcessor processor;
    const auto strip = syntheticStripPng(knobSize, knobSize, frames);
    Page page(processor.getParameterList(), strip);
    page.setOpaque(true);
    page.setBounds(100, 100, 200, 120);
    page.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    page.setVisible(true);

    const auto centre = page.knob.getScreenBounds().getCentre();
    // The frame on the screen once it is the one expected, or what it still is after a generous while.
    auto shownFrame = [&](int expected)
    {
        int shown = -2;
        runUntil(
            [&]
            {
                const auto shot = screenshot();
                shown = shot.isValid() ? frameOfColour(shot.getPixelAt(centre.x, centre.y), frames) : -2;
                return shown == expected;
            });
        return shown;
    };
    const auto& record = *processor.getParameterList().params[masterVolume];
    const int before = shownFrame(page.knob.frameIndex(frames));
    EXPECT_EQ(before, page.knob.frameIndex(frames)) << "the default value's frame is on screen";
    EXPECT_NE(before, frames - 1);

    // The host writes from its own thread; no widget is touched there.
    std::thread([&] { processor.getParameters()[masterVolume]->setValue(1.0f); }).join();
    // The controller's 100 ms timer, then the repaint.
    EXPECT_TRUE(runUntil([&] { return std::abs(page.knob.getValue() - record.maxValue) <= 1e-6; }))
        << page.knob.getValue();
    EXPECT_EQ(shownFrame(frames - 1), frames - 1) << "the maximum's frame is on screen";

    std::thread([&] { processor.getParameters()[masterVolume]->setValue(0.0f); }).join();
    EXPECT_TRUE(runUntil([&] { return std::abs(page.knob.getValue() - record.minValue) <= 1e-6; }))
        << page.knob.getValue();
    EXPECT_EQ(shownFrame(0), 0);
    page.removeFromDesktop();
}
