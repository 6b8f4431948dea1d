// The effects page on a virtual display with OpenGL (Mesa's software rasteriser): the GL background
// matches the software one, disabling and enabling draws the same pixels, a 1 kHz sine puts the
// analyser's peak on the 1 kHz line, and the page survives being opened and closed; on a display
// without GLX the page comes up in software mode.
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "gui/pages/fx/NXFXPanel.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zorvtest;

namespace
{
/** Share of pixels of a and b (same size) whose channels differ by more than 8. */
double differingShare(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getWidth() * a.getHeight() == 0)
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (!near(a.getPixelAt(x, y), b.getPixelAt(x, y), 8))
                ++differing;
    return double(differing) / double(a.getWidth() * a.getHeight());
}

/** A page picture with some structure, so a flipped or shifted texture would show. */
juce::Image pagePicture()
{
    juce::Image image(juce::Image::RGB, 1250, 290, true);
    juce::Graphics g(image);
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xff303844), 0.0f, juce::Colour(0xff101418), 290.0f));
    g.fillAll();
    g.setColour(juce::Colour(0xff5a6470));
    g.fillRect(0, 0, 1250, 20);
    return image;
}

/** The process's resident memory in megabytes. */
double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, residentPages = 0;
    if (!(statm >> pages >> residentPages))
        return 0.0;
    return double(residentPages) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct FxWindow
{
    explicit FxWindow(Zorv3AudioProcessor& processor, int settleMs = 150)
    {
        frame = std::make_unique<FXPanelWrapped>(&processor, &processor.getParameterList(), pagePicture(), true);
        frame->setTopLeftPosition(0, 0);
        frame->addToDesktop(0);
        frame->setVisible(true);
        runFor(settleMs);
    }
    std::unique_ptr<FXPanelWrapped> frame;
};
} // namespace

TEST(FxPageWindow, TheGLPageMatchesItsSoftwareLookAndTheAnalyserPeakSitsOn1kHz)
{
    removeSettings();
    if (!OpenGLComponent::isOpenGLUsable())
        GTEST_SKIP() << "this display has no GLX";
    Zorv3AudioProcessor processor;
    auto& list = processor.getParameterList();
    processor.setParameterFromGUI(QOMParamId::fxOn, 1.0f);
    processor.setParameterFromGUI(QOMParamId::eqOn, 1.0f);
    FxWindow w(processor);
    auto& page = *w.frame->page;
    auto& eq = *page.eqEditor;
    ASSERT_TRUE(page.glMode);
    // The analyser's area only (the visible part of the screen), in screen pixels.
    const juce::Rectangle<int> area(1 + 129, 1 + 48, 1024 - 130, 188);

    // The area once the render thread has drawn a frame after what `change` did and the screen shows it.
    const auto afterFrame = [&](const std::function<void()>& change)
    {
        const int before = page.getFramesRendered();
        change();
        runUntil([&] { return page.getFramesRendered() > before; });
        return stillScreenshot(area);
    };

    eq.resetDisplay();
    const auto software = screenshotOnceDrawn(*w.frame, area);
    const auto gl = afterFrame([&] { w.frame->enableOpenGL(); });
    ASSERT_TRUE(w.frame->isOpenGLDrawing());
    EXPECT_LE(differingShare(software, gl), 0.005) << "GL background = software background";

    w.frame->disableOpenGL();
    runFor(50);
    EXPECT_LE(differingShare(gl, afterFrame([&] { w.frame->enableOpenGL(); })), 0.005)
        << "disable and enable draw the same";

    // An EQ that is off looks off: its curve and its grid dim.
    const auto off = afterFrame([&] { eq.eqOnButton->triggerClick(); });
    EXPECT_GT(differingShare(gl, off), 0.005) << "the EQ looks the same off as on";
    EXPECT_LE(differingShare(gl, afterFrame([&] { eq.eqOnButton->triggerClick(); })), 0.005)
        << "on again, it looks as before";

    // 1 kHz at -6 dBFS before and after the EQ, as the audio thread would feed it.
    auto& history = list.fxModule->eq;
    ASSERT_TRUE(eq.isTimerRunning());
    std::vector<float> sine(512);
    double phase = 0.0;
    // The analyser's rings hold four frames: fed at about the pace the audio thread would.
    for (int block = 0; block < 40; ++block)
    {
        for (auto& s : sine)
        {
            s = 0.5f * float(std::sin(phase));
            phase += juce::MathConstants<double>::twoPi * 1000.0 / 44100.0;
        }
        const float* channels[2] = { sine.data(), sine.data() };
        history.updateHistory(channels, 2, 0, 512, true);
        history.updateHistory(channels, 2, 0, 512, false);
        runFor(10);
    }
    ASSERT_FALSE(eq.noData.load());
    // The analyser draws at its timer's next frames.
    const auto drawn = screenshotWhen(area, [&](const juce::Image& shot) { return differingShare(gl, shot) > 0.0; });
    // The highest pixel the analyser changed is its peak.
    int peakX = -1, peakY = area.getHeight();
    for (int y = 0; y < drawn.getHeight() && peakX < 0; ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            if (!near(drawn.getPixelAt(x, y), gl.getPixelAt(x, y), 8))
            {
                peakX = x;
                peakY = y;
                break;
            }
    ASSERT_GE(peakX, 0) << "the analyser drew nothing";
    const double expected = 129.0 + 1002.0 * (3.0 - std::log10(20.0)) / 3.0; // 695.8, editor coordinates
    EXPECT_NEAR(peakX + 129, expected, 3.0) << "peak at y " << peakY;

    // Switching the EQ off empties the analyser again.
    eq.eqOnButton->triggerClick();
    runFor(30);
    EXPECT_TRUE(eq.noData.load());
    const auto emptied =
        screenshotWhen(area, [&](const juce::Image& shot) { return differingShare(off, shot) <= 0.005; });
    EXPECT_LE(differingShare(off, emptied), 0.005);
    w.frame.reset();
}

TEST(FxPageWindow, TwentyOpenCloseCyclesWithOpenGL)
{
    removeSettings();
    if (!OpenGLComponent::isOpenGLUsable())
        GTEST_SKIP() << "this display has no GLX";
    Zorv3AudioProcessor processor;
    // A context closed before its first frame was once kept by the driver with its window's
    // multisampled buffers: about 6 MB more in every cycle. The allocator and the driver also take
    // a step of 10-20 MB now and then (a new arena, a pool), once or twice a run on a busy machine,
    // so the check counts the cycles that grew rather than the total.
    int growingCycles = 0;
    double before = residentMegabytes();
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        FxWindow w(processor, 10);
        w.frame->enableOpenGL();
        runFor(30);
        EXPECT_TRUE(w.frame->isOpenGLDrawing());
        w.frame.reset();
        const double after = residentMegabytes();
        if (cycle >= 5 && after - before > 2.0)
            ++growingCycles;
        before = after;
    }
    // The sanitizer build runs these cycles for the threads' meeting; its quarantine of freed blocks
    // grows the resident set in most cycles, so the figure is the release build's.
#if !defined(ZORV_SANITIZED)
    EXPECT_LE(growingCycles, 4) << "resident memory grew by more than 2 MB in most of 15 open/close cycles";
#endif
}

TEST(FxPageWindow, WithoutGlxTheEditorOpensTheEffectsPageInSoftware)
{
    removeSettings();
    if (OpenGLComponent::isOpenGLUsable())
        GTEST_SKIP() << "this display has GLX (the run without it checks this)";
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    processor.getParameterList().pageName = "fx";
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        std::unique_ptr<Zorv3AudioProcessorEditor> editor(
            static_cast<Zorv3AudioProcessorEditor*>(processor.createEditorIfNeeded()));
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
        runFor(cycle == 0 ? 200 : 20);
        EXPECT_FALSE(editor->fxPage->isBuiltWithOpenGL());
        EXPECT_FALSE(editor->fxPage->isOpenGLDrawing());
        EXPECT_TRUE(editor->fxPage->page->eqEditor->GLSubComponent::isVisible());
        editor.reset();
    }
}
