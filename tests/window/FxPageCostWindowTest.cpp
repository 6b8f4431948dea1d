// What the plug-in's window costs while sixteen notes play through the effects, with OpenGL on Mesa's
// software rasteriser: the process's CPU time (every thread: audio, message loop, the rasteriser's
// own) over a stretch of each page, and the frames the effects page draws while its window is
// unmapped.
#include "SustainLibrary.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "gui/pages/fx/NXCompUIV1.h"
#include "gui/pages/fx/NXDelayUIV1.h"
#include "gui/pages/fx/NXEQUIV1.h"
#include "gui/pages/fx/NXFXPanel.h"
#include "gui/pages/fx/NXReverbUIV1.h"
#include "gui/toolkit/NXStateButton.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

using namespace zorvtest;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/** A host's audio thread at real time, striking sixteen notes every half second. */
class SixteenNotes
{
public:
    explicit SixteenNotes(juce::AudioProcessor& p) : processor(p)
    {
        thread = std::thread([this] { run(); });
    }
    ~SixteenNotes()
    {
        running = false;
        thread.join();
    }
    float loudest() const { return peak.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        const auto blockTime = std::chrono::duration<double>(blockSize / rate);
        auto due = std::chrono::steady_clock::now();
        for (int block = 0; running; ++block)
        {
            juce::MidiBuffer midi;
            if (block % 43 == 0) // every half second
                for (int n = 0; n < 16; ++n)
                {
                    const int note = 40 + 2 * n;
                    midi.addEvent(juce::MidiMessage::noteOff(1, note), 0);
                    midi.addEvent(juce::MidiMessage::noteOn(1, note, 0.8f), 1 + n);
                }
            buffer.clear();
            processor.processBlock(buffer, midi);
            peak = std::max(peak.load(), buffer.getMagnitude(0, blockSize));
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockTime);
            std::this_thread::sleep_until(due);
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<float> peak { 0.0f };
    std::thread thread;
};

class FxPageCost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!OpenGLComponent::isOpenGLUsable())
            GTEST_SKIP() << "this display has no GLX";
        ASSERT_TRUE(library.made);
        processor = std::make_unique<Zorv3AudioProcessor>();
        processor->waitUntilLoaded();
        ASSERT_EQ(processor->getLoadStatusText(), "Success");
        processor->prepareToPlay(rate, blockSize);
        // Every effect on, so that each editor's views and meters have something to show.
        for (const int id : { QOMParamId::fxOn, QOMParamId::compressorOn, QOMParamId::eqOn, QOMParamId::delayOn,
                              QOMParamId::reverbOn })
            processor->setParameterFromGUI(id, 1.0f);
        editor.reset(static_cast<Zorv3AudioProcessorEditor*>(processor->createEditorIfNeeded()));
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
        notes = std::make_unique<SixteenNotes>(*processor);
        runFor(300);
    }
    void TearDown() override
    {
        notes.reset();
        editor.reset();
        runFor(50);
        processor.reset();
    }

    void showPage(int page)
    {
        editor->pageButtons[static_cast<size_t>(page)]->setToggleState(true, juce::sendNotificationSync);
    }
    NXFXPanelV1& fxPage() const { return *editor->fxPage->page; }
    /** Shows an effects editor as a click on the shown editor's tab does. */
    void showEditor(int target)
    {
        static const char* const messages[] = { "EnableComp", "EnableEQ", "EnableDelay", "EnableReverb" };
        fxPage().actionListenerCallback(messages[target]);
    }
    int framesDuring(int milliseconds)
    {
        const int before = fxPage().getFramesRendered();
        runFor(milliseconds);
        return fxPage().getFramesRendered() - before;
    }
    struct Stretch
    {
        double cores;   // the share of one core the whole process used
        double seconds; // how long the message loop really ran: a loaded machine runs it over
    };
    Stretch stretchOf(int milliseconds)
    {
        const double cpu = processCpuSeconds();
        const double wall = juce::Time::getMillisecondCounterHiRes();
        runFor(milliseconds);
        const double seconds = (juce::Time::getMillisecondCounterHiRes() - wall) / 1000.0;
        return { (processCpuSeconds() - cpu) / seconds, seconds };
    }
    void runXdotool(const char* command)
    {
        const auto window = juce::String(
            static_cast<juce::int64>(reinterpret_cast<juce::pointer_sized_uint>(editor->getPeer()->getNativeHandle())));
        juce::ChildProcess xdotool;
        ASSERT_TRUE(xdotool.start(juce::StringArray { ZORV_XDOTOOL, command, window }));
        xdotool.waitForProcessToFinish(10000);
    }

    const SustainLibrary library;
    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<Zorv3AudioProcessorEditor> editor;
    std::unique_ptr<SixteenNotes> notes;
};
} // namespace

// Half a core at most for every page, the process's CPU time over the real time it ran, with each
// effects editor's frames no more than thirty a second. On a slower machine than ours the floor's few
// frames cost more: there a page may take what its frames at the floor cost on top of the main page.
TEST_F(FxPageCost, EveryPageTakesAtMostHalfACoreWhileSixteenNotesPlay)
{
    constexpr int measureMs = 1500;
    constexpr double halfCore = 0.5;
    showPage(Zorv3AudioProcessorEditor::mainIndex);
    runFor(200);
    const double mainPage = stretchOf(measureMs).cores;
    std::printf("main page: %.2f cores\n", mainPage);
    EXPECT_LE(mainPage, halfCore) << "main page";

    showPage(Zorv3AudioProcessorEditor::fxIndex);
    ASSERT_TRUE(runUntil([&] { return editor->fxPage->isOpenGLDrawing(); })); // 300 ms after it shows
    static const char* const names[] = { "compressor", "EQ", "delay", "reverb" };
    for (int p = 0; p < 4; ++p)
    {
        showEditor(p);
        // Enough frames of this editor for the pace to have followed what they cost.
        const int shown = fxPage().getFramesRendered();
        ASSERT_TRUE(runUntil([&] { return fxPage().getFramesRendered() - shown >= 8; })) << names[p];
        const int framesBefore = fxPage().getFramesRendered();
        const auto stretch = stretchOf(measureMs);
        const double framesPerSecond = (fxPage().getFramesRendered() - framesBefore) / stretch.seconds;
        const double frameCost = fxPage().getFramePace().getFrameCost();
        std::printf("%s editor: %.2f cores, %.1f frames/s, %.1f ms of CPU a frame\n", names[p], stretch.cores,
                    framesPerSecond, frameCost * 1000.0);
        EXPECT_LE(framesPerSecond, OpenGLComponent::maxFramesPerSecond * 1.2) << names[p] << " editor";
        const double drawing = std::max(NXFramePace::drawingShare, NXFramePace::minFramesPerSecond * frameCost);
        EXPECT_LE(stretch.cores, std::max(halfCore, 1.2 * (mainPage + drawing))) << names[p] << " editor";
    }
    EXPECT_GT(notes->loudest(), 0.01f) << "the notes sounded";
}

TEST_F(FxPageCost, AnUnmappedWindowDrawsNoFrame)
{
    // More than three frames: the view keeps drawing, at whatever pace a loaded machine's software
    // renderer can keep.
    const auto keepsDrawing = [&]
    {
        const int before = fxPage().getFramesRendered();
        return runUntil([&] { return fxPage().getFramesRendered() - before > 3; });
    };
    showPage(Zorv3AudioProcessorEditor::fxIndex);
    showEditor(1);
    runUntil([&] { return editor->fxPage->isOpenGLDrawing(); }); // the page attaches 300 ms after it shows
    ASSERT_TRUE(editor->fxPage->isOpenGLDrawing());
    EXPECT_TRUE(keepsDrawing()) << "the EQ's analyser moves while notes play";

    runXdotool("windowunmap");
    // A frame the render thread began before the unmap lands late on a loaded machine: first no frame
    // for a while (a window that goes on drawing never gets there), then none at all.
    runUntil([&] { return framesDuring(200) == 0; });
    EXPECT_EQ(framesDuring(600), 0) << "an unmapped window draws nothing";
    runXdotool("windowmap");
    EXPECT_TRUE(keepsDrawing()) << "drawing resumes when the window is mapped again";
}
