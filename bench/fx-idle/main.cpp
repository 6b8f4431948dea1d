// zorv-bench-fx-idle: what the plug-in's window costs while a musician only looks at it: the share
// of one core the whole process takes with the effects page shown (OpenGL on, then off), with the
// main page shown, and with the window hidden, each with no audio thread and with one rendering
// silence as a host does. Also counts the OpenGL frames drawn per second. The bench's own message loop is part of every
// figure: the main page's row with no audio is the floor.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" zorv-bench-fx-idle [seconds per case, default 5]
//
// Works with an empty settings folder of its own; the user's settings are not touched.
#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"
#include "gui/pages/fx/NXFXPanel.h"
#include "gui/toolkit/NXStateButton.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <X11/Xlib.h>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
int ignoreXError(Display*, XErrorEvent*)
{
    return 0; // no window manager on Xvfb: some requests are refused, none matters here
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runFor(double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        juce::dispatchNextMessageOnSystemQueue(true);
        juce::Thread::sleep(10);
    }
}

/** Blocks of silence at the host's pace, as a DAW's audio thread renders them. */
class BlockHost
{
public:
    explicit BlockHost(juce::AudioProcessor& p) : processor(p) {}
    ~BlockHost() { stop(); }
    void start()
    {
        running = true;
        thread = std::thread(
            [this]
            {
                juce::AudioBuffer<float> buffer(2, 512);
                juce::MidiBuffer midi;
                while (running)
                {
                    buffer.clear();
                    processor.processBlock(buffer, midi);
                    std::this_thread::sleep_for(std::chrono::microseconds(11610)); // 512 frames at 44.1 kHz
                }
            });
    }
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

private:
    juce::AudioProcessor& processor;
    std::atomic<bool> running { false };
    std::thread thread;
};

struct Measurement
{
    double coreShare;
    double framesPerSecond;
};

Measurement measure(Zorv3AudioProcessorEditor& editor, double seconds)
{
    runFor(1.0); // the page's 300 ms before OpenGL, its first frames, the slides
    const auto framesBefore = editor.fxPage->page->getFramesRendered();
    const double cpu = cpuSeconds(), wall = juce::Time::getMillisecondCounterHiRes();
    runFor(seconds);
    const double used = cpuSeconds() - cpu, elapsed = (juce::Time::getMillisecondCounterHiRes() - wall) / 1000.0;
    return { 100.0 * used / elapsed, (editor.fxPage->page->getFramesRendered() - framesBefore) / elapsed };
}

void setOpenGL(bool on)
{
    const juce::String app = LocalAppInfo::getInstance().getAppName();
    // Keys are only ever written into an existing settings file.
    const auto file = NXProperty::getSettingsFile("info", app);
    if (!file.existsAsFile())
    {
        file.getParentDirectory().createDirectory();
        juce::XmlElement plist("plist");
        plist.setAttribute("version", "1.0");
        plist.createNewChildElement("dict");
        plist.writeTo(file, {});
    }
    NXProperty::setKey("info", app, "GLEnabled", on ? "true" : "false");
}
} // namespace

int main(int argc, char** argv)
{
    XSetErrorHandler(ignoreXError);
    const double seconds = argc > 1 ? juce::jmax(1.0, juce::String(argv[1]).getDoubleValue()) : 5.0;
    const auto home = juce::File::createTempFile("zorv-bench-home");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI gui;

    std::printf("%-34s %10s %10s %9s\n", "case", "audio", "% of core", "frames/s");
    for (bool gl : { true, false })
    {
        setOpenGL(gl);
        Zorv3AudioProcessor processor;
        processor.prepareToPlay(44100.0, 512);
        for (const int id : { QOMParamId::fxOn, QOMParamId::eqOn })
            processor.getParameterList().setParameter(id, 1.0f);
        std::unique_ptr<Zorv3AudioProcessorEditor> editor(
            static_cast<Zorv3AudioProcessorEditor*>(processor.createEditorIfNeeded()));
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
        BlockHost host(processor);
        const auto report = [&](const char* name, bool audio)
        {
            if (audio)
                host.start();
            const auto m = measure(*editor, seconds);
            host.stop();
            std::printf("%-34s %10s %10.1f %9.1f\n", name, audio ? "silence" : "none", m.coreShare, m.framesPerSecond);
        };
        const auto show = [&](int page)
        { editor->pageButtons[static_cast<size_t>(page)]->setToggleState(true, juce::sendNotificationSync); };

        const juce::String mode = gl ? "OpenGL" : "software";
        for (bool audio : { false, true })
        {
            show(Zorv3AudioProcessorEditor::mainIndex);
            report(("main page, " + mode).toRawUTF8(), audio);
            show(Zorv3AudioProcessorEditor::fxIndex);
            report(("effects page, " + mode).toRawUTF8(), audio);
            editor->setVisible(false);
            report(("effects page hidden, " + mode).toRawUTF8(), audio);
            editor->setVisible(true);
        }
        editor.reset();
        runFor(0.2);
    }
    home.deleteRecursively();
    return 0;
}
