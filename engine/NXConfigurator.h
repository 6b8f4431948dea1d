#pragma once
// The hooks through which the product shapes every voice and the output stage. The engine calls
// them on the audio thread (configuratorInitOrReset also from the loading or message thread while
// audio is suspended). The base implements the hooks the product may leave alone.

#include "base/NXCtrlMsg.h"
#include "engine/NXEnvelopeConfig.h"
#include "engine/NXVoice.h"
#include <string>
#include <vector>

class NXSample;
class NXFxModuleV1;
class SwitchableAmpProcessor;

class NXConfigurator
{
public:
    virtual ~NXConfigurator() = default;

    virtual void configuratorInitOrReset() = 0;
    virtual void configVoiceSamples1(float& left, float& right, NXSample* sample, NXVoice* voice) const = 0;
    virtual void configInstSamples1(float& left, float& right) const = 0;
    virtual void configInstAmp(float** channels, int numChannels, int numFrames, SwitchableAmpProcessor* amp) = 0;
    virtual void configInstFX1(float** channels, int numChannels, int numFrames, NXFxModuleV1* fx) const = 0;
    virtual void configComplementInstSamples1(float& left, float& right, int layer) {}
    virtual void configComplementInstFX1(const std::vector<float*>& channels, int numChannels, int numFrames,
                                         NXFxModuleV1* fx, int layer)
    {
    }
    virtual void configVoicePreparation(NXVoice::VoiceConfig& config, NXSample* sample, NXEnvelopeConfig& envelope,
                                        NXCtrlExt& ext, NXVoice* voice, int layer) const = 0;
    virtual void configLiveVoiceEnvelope(NXVoice* voice, NXEnvelopeConfig::EnvType type, float value) = 0;
    virtual void configSoundMode(const std::vector<std::vector<float*>>& buffers, int numFrames, NXFxModuleV1* fx,
                                 int numExtraLayers) = 0;
    virtual int getDoublingComplementIndex() { return 0; }
    virtual void onVoiceReset(NXVoice* voice) = 0;
    virtual void onVoiceStartRelease(NXVoice* voice) = 0;
    virtual void processBend(float& left, float& right, int layer) = 0;
    /** Called by the sample pool on the loading thread once a database has loaded; the result is informative. */
    virtual bool loadSampleHelper1(std::string dbName) = 0;
};
