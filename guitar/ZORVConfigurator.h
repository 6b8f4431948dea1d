#pragma once
// The product's configurator: shapes every voice of this instrument (start position, envelope,
// pick-attack level, group gains), caps the number of voices releasing at once, applies pan and
// master volume to the output, and reads the attack tables of the sample library.
//
// Threads: every hook runs on the audio thread without locks; loadSampleHelper1 runs on the loading
// thread while audio is suspended. The releasing-voice list and the voices' envelope fields are not
// locked, so the parameter list's hold-pedal and doubling changes (configLiveVoiceEnvelope, releases)
// must reach them on the audio thread or while audio is suspended. The list is reserved at
// construction, so listing a release does not allocate in normal use.
// Owns: the releasing-voice list (not the voices). The instrument and the parameter list are not owned.

#include "engine/NXConfigurator.h"
#include <functional>
#include <juce_core/juce_core.h>

class NXInstrument;
class NXParameterList;
class NXParamFloat;
class QOMParameterList;

class ZORVConfigurator : public NXConfigurator
{
public:
    ZORVConfigurator(NXInstrument* instrument, NXParameterList* params);
    /** Uninstalls itself: the instrument outlives it and its voices report to the configurator. */
    ~ZORVConfigurator() override;

    void configuratorInitOrReset() override;
    void configVoiceSamples1(float& left, float& right, NXSample* sample, NXVoice* voice) const override;
    void configInstSamples1(float& left, float& right) const override;
    void configInstAmp(float** channels, int numChannels, int numFrames, SwitchableAmpProcessor* amp) override;
    void configInstFX1(float** channels, int numChannels, int numFrames, NXFxModuleV1* fx) const override;
    void configVoicePreparation(NXVoice::VoiceConfig& config, NXSample* sample, NXEnvelopeConfig& envelope,
                                NXCtrlExt& ext, NXVoice* voice, int layer) const override;
    void configLiveVoiceEnvelope(NXVoice* voice, NXEnvelopeConfig::EnvType type, float value) override;
    /** Shapes layer 0 into the chosen sound: DI (and doubling) scale both sides by "M-Mic 1 Vol";
        Stereo adds and subtracts a filtered, delayed side signal scaled by "M-Mic 2 Vol". */
    void configSoundMode(const std::vector<std::vector<float*>>& buffers, int numFrames, NXFxModuleV1* fx,
                         int numExtraLayers) override;
    void onVoiceReset(NXVoice* voice) override;
    void onVoiceStartRelease(NXVoice* voice) override;
    void processBend(float& left, float& right, int layer) override {}
    bool loadSampleHelper1(std::string dbName) override;

    /** Finds the sample that an attack-table line names: group name, note, layer and cycle (0-based). */
    using SampleFinder = std::function<NXSample*(const std::string& group, int note, int layer, int cycle)>;

    /** Sets the attack ends that a table's lines name, in order. Stops with false at the first line
        that is malformed or names no sample; what earlier lines set stays set. */
    static bool applyAttackTable(const juce::String& text, const SampleFinder& findSample);

    /** The voices whose release has begun, oldest first. */
    const std::vector<NXVoice*>& getReleasingVoices() const noexcept { return releasingVoices; }

    /** From this many releasing voices on, each new release hurries the oldest one. */
    static constexpr size_t releasingVoiceCap = 50;

private:
    QOMParameterList& list() const noexcept;
    NXParamFloat& floatParam(int id) const noexcept;
    double startPosition(int group) const noexcept;
    void fillEnvelope(int group, NXEnvelopeConfig& envelope) const noexcept;
    void applyStrumEnvelope(NXEnvelopeConfig& envelope) const noexcept;
    float pickAttackRatio(int noteGroup) const noexcept;
    float attackGlideCoefficient() const noexcept;
    void hurryOldestRelease() noexcept;

    NXInstrument* instrument;
    NXParameterList* params;
    std::vector<NXVoice*> releasingVoices;
    mutable float glideRate = 0.0f;
    mutable float glideCoefficient = 0.0f;
};
