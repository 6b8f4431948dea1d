#pragma once
// The effect editors built alone on a whole processor: the processor as an editor sees it (every
// value sent is recorded, gestures logged, the VST3 wrapper switchable) and mouse events with a
// press position, so a test can drive a drag step by step. Headless: no window, no GL context attached.

#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "base/NXPluginExtAPI.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "params/QOMParameterList.h"
#include "shell/NXHostKind.h"
#include "shell/Zorv3AudioProcessor.h"
#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>
#include <memory>

namespace zorvtest
{
struct FxEditorApi : NXPluginExtAPI
{
    explicit FxEditorApi(Zorv3AudioProcessor& p) : processor(p) {}
    void setParameterFromGUI(int id, float value) override
    {
        sent.emplace_back(id, value);
        processor.setParameterFromGUI(id, value);
    }
    void setParameterFromAudio(int id, float value) override { processor.setParameterFromAudio(id, value); }
    NXMidiKeyboardState& getKeyboardState() override { return processor.getKeyboardState(); }
    bool setInstDir(const juce::String& folder) override { return processor.setInstDir(folder); }
    bool saveStateToFile(const juce::String& path) override { return processor.saveStateToFile(path); }
    bool loadStateFromFile(const juce::String& path) override { return processor.loadStateFromFile(path); }
    void suspendAudioIO(bool s) override { processor.suspendAudioIO(s); }
    bool isHostNonRealtime() override { return processor.isHostNonRealtime(); }
    void updateBpm(double tempo, int denominator) override { processor.updateBpm(tempo, denominator); }
    bool isVst3Host() const override { return vst3; }
    void beginParameterGesture(int id) override { gestures.add("begin " + juce::String(id)); }
    void endParameterGesture(int id) override { gestures.add("end " + juce::String(id)); }

    /** How many values went out for an id. */
    int countFor(int id) const
    {
        int n = 0;
        for (auto& s : sent)
            n += s.first == id ? 1 : 0;
        return n;
    }

    Zorv3AudioProcessor& processor;
    std::vector<std::pair<int, float>> sent;
    juce::StringArray gestures;
    bool vst3 = false;
};

class FxEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        api = std::make_unique<FxEditorApi>(*processor);
    }
    void TearDown() override
    {
        api.reset();
        processor.reset();
        removeSettings();
    }

    QOMParameterList& list() { return processor->getParameterList(); }
    NXFxModuleV1& fx() { return *list().fxModule; }
    static juce::Image blankPage() { return juce::Image(juce::Image::ARGB, 1250, 290, true); }

    /** The processor and the editors' wrapper both VST3: values go out only inside gestures. */
    void useVst3()
    {
        api->vst3 = true;
        NXHostKind kind;
        kind.format = juce::AudioProcessor::wrapperType_VST3;
        processor->setHostKind(kind);
    }
    /** An event at (x, y) of c whose press was at down (or at the same point). */
    static juce::MouseEvent at(juce::Component& c, int x, int y, juce::Point<int> down = { -1, -1 }, int clicks = 1)
    {
        const juce::Point<float> p { float(x), float(y) };
        const auto d = down.x < 0 ? p : down.toFloat();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {},
                                juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c,
                                juce::Time::getCurrentTime(), d, juce::Time::getCurrentTime(), clicks, false);
    }
    /** A value set elsewhere (host, preset): stored, flagged, served by the controller's refresh. */
    void changeElsewhere(int id, float value)
    {
        list().setParameter(id, value);
        list().markEcho(id);
        list().serveControlUpdates();
        pumpMessages();
    }

    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<FxEditorApi> api;
    juce::OpenGLContext context;
};
} // namespace zorvtest
