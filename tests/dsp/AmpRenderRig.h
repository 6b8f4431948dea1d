#pragma once
// Renders audio through any amp processor tree the way a host would (AmpChain, host-sized blocks),
// with parameter changes "id=value" landing at exact sample offsets, and writes WAV files: the one
// way DSP tests show a sound.
//
//   AmpRenderRig rig(root, 44100.0, 256);
//   rig.addParameter<&SingleValueControl::setValue>("gain", gainKnob);
//   auto out = rig.render(sine(...), AmpRenderRig::parseChanges("4410:gain=7.5 8820:gain=2"));
//   AmpRenderRig::writeWav(file, out, 44100.0);

#include "dsp/framework/AmpChain.h"
#include <functional>
#include <juce_audio_formats/juce_audio_formats.h>
#include <map>

struct ParameterChange
{
    int offset;
    juce::String id;
    float value;
};

class AmpRenderRig
{
public:
    AmpRenderRig(AmpProcessor& root, double sampleRate, int blockSize);

    template <auto Setter, class Target> void addParameter(const juce::String& id, Target& target)
    {
        setters[id] = [this, &target](float v) { chain.template post<Setter>(target, v); };
    }

    /** Stereo in, stereo out; changes sorted by offset are posted right before their sample. */
    juce::AudioBuffer<float> render(const juce::AudioBuffer<float>& input, std::vector<ParameterChange> changes);

    /** "offset:id=value" items separated by spaces. */
    static std::vector<ParameterChange> parseChanges(const juce::String& text);
    static bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
    /** A stereo sine of the given level. */
    static juce::AudioBuffer<float> sine(double sampleRate, double frequency, int numSamples, float level = 0.5f);

    AmpChain chain;

private:
    int blockSize;
    std::map<juce::String, std::function<void(float)>> setters;
};
