#pragma once
// An instrument over small sample sets loaded into the pool, driven message by message and frame by
// frame, for the voice and voice-module tests: memory voices, or streaming voices whose half size
// equals the sets' head length.

#include "SampleSetFixture.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include <string>
#include <vector>

namespace zorvtest
{
class VoiceTestRig
{
public:
    explicit VoiceTestRig(int polyphony = 16, bool streaming = false, int headLength = 4096);
    ~VoiceTestRig();

    /** Loads a set into the pool for the life of the rig. */
    void load(const SampleSetSpec& spec);

    NXSample* noteOn(int group, int note, int velocity = 100, int transpose = 0, bool cuttable = true);
    void send(NXCtrlMsg::Type type, int group = 6, int note = 40, int transpose = 0);
    /** Renders frames through the instrument; returns the left channel. */
    std::vector<float> render(int frames);
    /** Renders frames on one voice slot alone; returns the left channel. */
    std::vector<float> playVoice(int index, int frames);

    NXVoice* activeVoice(size_t index) const { return instrument.voiceModule.activeVoices.at(index); }
    size_t activeCount() const { return instrument.voiceModule.activeVoices.size(); }

    SampleSetFixture library;
    NXInstrument instrument;

private:
    int headLength;
    std::vector<std::string> loaded;
};
} // namespace zorvtest
