#pragma once
// The guitar logic wired as the processor wires it, without the processor: an instrument, the
// controller, the parameter list, the configurator and the control module, with a plug-in interface
// that records the parameters the audio thread sets.

#include "TestEnvironment.h"
#include "ZorvLibraryMaker.h"
#include "base/KRLocalPluginController.h"
#include "base/NXMidiKeyboardState.h"
#include "base/NXPluginExtAPI.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "guitar/ZORVConfigurator.h"
#include "params/QOMParameterList.h"
#include <array>
#include <utility>
#include <vector>

namespace zorvtest
{
struct RecordingPluginApi : NXPluginExtAPI
{
    void setParameterFromGUI(int id, float value) override { params->setParameter(id, value); }
    void setParameterFromAudio(int id, float value) override
    {
        fromAudio.emplace_back(id, value);
        params->setParameter(id, value);
    }
    NXMidiKeyboardState& getKeyboardState() override { return keyboard; }
    bool setInstDir(const juce::String&) override { return false; }
    bool saveStateToFile(const juce::String&) override { return false; }
    bool loadStateFromFile(const juce::String&) override { return false; }
    void suspendAudioIO(bool) override {}
    bool isHostNonRealtime() override { return false; }
    void updateBpm(double, int) override {}

    NXMidiKeyboardState keyboard;
    NXParameterList* params = nullptr;
    std::vector<std::pair<int, float>> fromAudio;
};

/** Generates the tagged set ZORVNk, only the given groups, into a library folder that the settings
    name as InstDir; returns whether it was written. */
inline bool makeTaggedSet(const juce::File& library, std::vector<int> groups)
{
    library.createDirectory();
    juce::StringPairArray keys;
    keys.set("InstDir", library.getFullPathName());
    writeSettings("inst", keys);
    ZorvMakeOptions options;
    options.tagged = true;
    options.sets = { "ZORVNk" };
    options.onlyGroups = std::move(groups);
    return ZorvLibraryMaker::make(library, options).at(0).ok;
}

struct GuitarRig
{
    /** With streaming off the voices play from memory, as tests need them to. */
    explicit GuitarRig(bool streaming = true) : instrument(4096, NXSamplePool::getInstance(), &api, 64, streaming)
    {
        api.params = &params;
        params.ctrlModule = &control;
    }

    /** One echoed MIDI message: status, note, velocity and frame. */
    using Echo = std::array<int, 4>;

    /** Renders frames so that running clocks tick; returns the MIDI the instrument echoed. */
    std::vector<Echo> render(int frames)
    {
        instrument.midiOutBuffer.clear();
        juce::AudioBuffer<float> buffer(2, frames);
        instrument.renderBlock(const_cast<float**>(buffer.getArrayOfWritePointers()), 2, frames);
        return echoes();
    }

    /** Plays a MIDI key through the control module (velocity 0: its note-off); returns the message. */
    NXCtrlMsg playKey(int key, int velocity = 100) { return sendKey(velocity > 0 ? 0x90 : 0x80, key, velocity); }

    /** A note-off with its release velocity. */
    NXCtrlMsg releaseKey(int key, int velocity) { return sendKey(0x80, key, velocity); }

    NXCtrlMsg sendKey(int status, int key, int velocity)
    {
        NXMidiEvent event;
        const uint8_t bytes[] = { static_cast<uint8_t>(status), static_cast<uint8_t>(key),
                                  static_cast<uint8_t>(velocity) };
        event.setFromBytes(bytes, 3, -1);
        NXCtrlMsg msg;
        control.processMidi(event, msg);
        return msg;
    }

    std::vector<Echo> echoes() const
    {
        std::vector<Echo> out;
        for (const auto metadata : instrument.midiOutBuffer)
            out.push_back({ metadata.data[0], metadata.data[1], metadata.data[2], metadata.samplePosition });
        return out;
    }

    RecordingPluginApi api;
    NXInstrument instrument;
    KRLocalPluginController controller { nullptr };
    QOMParameterList params { &api, &instrument, &controller };
    ZORVConfigurator configurator { &instrument, &params };
    QOMLocalCtrlModule control { &api, &instrument, &params, &controller };
};
} // namespace zorvtest
