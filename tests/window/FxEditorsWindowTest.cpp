// The compressor's level view and the delay's send discs drawn with OpenGL on a virtual display
// (Mesa's software rasteriser): the waves span their 331 points and stop at the area's bottom row,
// and a send at the cap draws the disc out to 200.4 pixels. Each is compared with the same
// window's picture before anything was drawn.
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "gui/pages/fx/NXFXPanel.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
struct GLFxWindow
{
    explicit GLFxWindow(Zorv3AudioProcessor& processor, const char* page)
    {
        juce::Image picture(juce::Image::RGB, 1250, 290, true);
        picture.clear(picture.getBounds(), juce::Colour(0xff181c20));
        frame = std::make_unique<FXPanelWrapped>(&processor, &processor.getParameterList(), picture, true);
        frame->setTopLeftPosition(0, 0);
        underneath = screenshot(frame->getBounds());
        frame->addToDesktop(0);
        frame->setVisible(true);
        frame->page->actionListenerCallback(page);
        frame->enableOpenGL();
        runFor(250);
    }
    /** The area once the window shows and two captures 100 ms apart agree: on a busy machine the
        page's first frames may still be arriving (or none yet, and two captures of what lay there
        before agree too), and a capture taken among them would count them as the view's drawing. */
    juce::Image settled(juce::Rectangle<int> area) const
    {
        auto last = screenshot(area);
        for (int wait = 0; wait < 100; ++wait)
        {
            runFor(100);
            auto next = screenshot(area);
            const bool shown = changed(underneath.getClippedImage(area), next).size() * 10 >=
                               static_cast<size_t>(area.getWidth() * area.getHeight());
            if (shown && changed(last, next).empty())
                return next;
            last = next;
        }
        return last;
    }
    /** The changed pixels once the render thread drew the new values (it repaints continuously, but
        a busy machine may take a few frames). */
    static std::vector<juce::Point<int>> drawnOver(const juce::Image& before, juce::Rectangle<int> area,
                                                   size_t expected)
    {
        std::vector<juce::Point<int>> points;
        screenshotWhen(area,
                       [&](const juce::Image& shot)
                       {
                           points = changed(before, shot);
                           return points.size() >= expected;
                       });
        return points;
    }
    /** The pixels the GL view changed against a capture before it drew, in editor coordinates. */
    static std::vector<juce::Point<int>> changed(const juce::Image& before, const juce::Image& after)
    {
        std::vector<juce::Point<int>> points;
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                if (!near(before.getPixelAt(x, y), after.getPixelAt(x, y), 8))
                    points.push_back({ x - 1, y - 1 }); // the frame's one-pixel border
        return points;
    }
    std::unique_ptr<FXPanelWrapped> frame;
    juce::Image underneath; // the screen where the window opens, before it did
};
} // namespace

TEST(FxEditorsWindow, CompressorWavesSpanTheirPointsAndStopAtTheAreasBottomRow)
{
    removeSettings();
    if (!OpenGLComponent::isOpenGLUsable())
        GTEST_SKIP() << "this display has no GLX";
    Zorv3AudioProcessor processor;
    processor.setParameterFromGUI(QOMParamId::fxOn, 1.0f);
    processor.setParameterFromGUI(QOMParamId::compressorOn, 1.0f);
    GLFxWindow w(processor, "EnableComp");
    auto& comp = *w.frame->page->compEditor;
    ASSERT_TRUE(w.frame->isOpenGLDrawing());
    comp.stopTimer();
    comp.clearValues();
    runFor(100);
    const juce::Rectangle<int> area(0, 0, 1024, 291);
    const auto before = w.settled(area);
    // Levels well inside the area; the gain line lies on the curve panel's side too.
    for (int k = 0; k < comp.pointCount; ++k)
        comp.pushValues(-30.0f, -6.0f, -20.0f);
    comp.requestFrame(); // as the display timer does after a push that changed the view
    const auto points = GLFxWindow::drawnOver(before, area, 660 * 50);
    ASSERT_FALSE(points.empty()) << "the level view drew nothing";
    int left = 10000, right = -1, bottom = -1;
    for (auto p : points)
    {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    EXPECT_NEAR(left, 318, 2);
    EXPECT_NEAR(right, 978, 2);
    EXPECT_LE(bottom, 235) << "nothing below the row of -60 dB";
    w.frame.reset();
}

TEST(FxEditorsWindow, ASendAtTheCapDrawsTheDelayDiscOutTo200Pixels)
{
    removeSettings();
    if (!OpenGLComponent::isOpenGLUsable())
        GTEST_SKIP() << "this display has no GLX";
    Zorv3AudioProcessor processor;
    processor.setParameterFromGUI(QOMParamId::fxOn, 1.0f);
    processor.setParameterFromGUI(QOMParamId::delayOn, 1.0f);
    GLFxWindow w(processor, "EnableDelay");
    auto& delay = *w.frame->page->delayEditor;
    ASSERT_TRUE(w.frame->isOpenGLDrawing());
    delay.stopTimer();
    delay.clearLevels();
    runFor(100);
    // The left disc only: centre (327, 26), reaching x 127 and row 226.
    const juce::Rectangle<int> area(0, 0, 612, 291);
    const auto before = w.settled(area);
    for (int k = 0; k < DelayPanel::pointCount; ++k)
        delay.pushLevels(1.6f, 1.6f, 0.0f);
    delay.requestFrame(); // as the display timer does after a push that changed the view
    const auto points = GLFxWindow::drawnOver(before, area, 30000);
    ASSERT_FALSE(points.empty()) << "the disc drew nothing";
    double outer = 0.0;
    for (auto p : points)
        if (p.x < 600)
            outer = std::max(outer, std::hypot(double(p.x) + 0.5 - 327.0, double(p.y) + 0.5 - 26.0));
    EXPECT_NEAR(outer, 200.0, 2.0) << points.size() << " changed";
    w.frame.reset();
}
