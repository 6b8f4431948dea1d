// The settings window on a virtual display: a real click on the window's settings button opens it
// at its size, centred on the window, showing its page; with animations on it fades in over 250 ms,
// with them off it is there at once.
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "gui/toolkit/NXStateButton.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <array>
#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
void clickOnScreen(juce::Point<int> at)
{
    juce::ChildProcess xdotool;
    ASSERT_TRUE(xdotool.start(
        juce::StringArray { ZORV_XDOTOOL, "mousemove", juce::String(at.x), juce::String(at.y), "click", "1" }));
    xdotool.waitForProcessToFinish(5000);
}
} // namespace

TEST(SettingsWindowOnScreen, TheSettingsButtonOpensIt620By540AndItFadesOnlyWithAnimationsOn)
{
    removeSettings();
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    for (bool animationsOff : { false, true })
    {
        processor.getParameterList().animationOff = animationsOff;
        std::unique_ptr<Zorv3AudioProcessorEditor> editor(
            static_cast<Zorv3AudioProcessorEditor*>(processor.createEditorIfNeeded()));
        auto& e = *editor;
        e.setTopLeftPosition(0, 0);
        e.addToDesktop(0);
        e.setVisible(true);
        screenshotOnceDrawn(e); // mapped where it stands, for the click to land on its button

        clickOnScreen(e.getScreenPosition() + juce::Point<int>(308, 24));
        runUntil([&] { return e.settingsWindow != nullptr; });
        ASSERT_NE(e.settingsWindow, nullptr) << animationsOff;
        // The fade is the window's alpha: Xvfb has no compositor to show it, so it is read, not seen.
        std::array<float, 3> alphas {};
        for (size_t shot = 0; shot < alphas.size(); ++shot)
        {
            alphas[shot] = e.settingsWindow->getAlpha();
            runFor(125);
        }
        runUntil([&] { return e.settingsWindow->getAlpha() >= 1.0f; });
        const auto area = e.settingsWindow->getScreenBounds();
        const auto open = screenshotOnceDrawn(*e.settingsWindow);

        EXPECT_EQ(area.getWidth(), 620);
        EXPECT_EQ(area.getHeight(), 540);
        EXPECT_LE(area.getCentre().getDistanceFrom(e.getScreenBounds().getCentre()), 2);
        EXPECT_TRUE(e.settingsButton->getToggleState());
        // The System page's ground below its boxes, where the window's own pixels show on screen.
        ASSERT_TRUE(open.isValid());
        EXPECT_TRUE(near(open.getPixelAt(300, 480), juce::Colour(0xfffafafa))) << open.getPixelAt(300, 480).toString();
        EXPECT_FLOAT_EQ(e.settingsWindow->getAlpha(), 1.0f);
        if (animationsOff)
            for (float alpha : alphas)
                EXPECT_FLOAT_EQ(alpha, 1.0f) << "no fade with animations off";
        else
        {
            // Read at once, then 125 ms later: a busy machine may read the first a little late.
            EXPECT_LT(alphas[0], 0.5f) << "a fade over 250 ms";
            EXPECT_GT(alphas[1], alphas[0]);
        }

        e.settingsButton->triggerClick();
        runUntil([&] { return e.settingsWindow == nullptr; }); // after its fade-out
        EXPECT_EQ(e.settingsWindow, nullptr);
        editor.reset();
        runFor(50);
    }
}
