#pragma once
// The product's configurator: shapes every voice and runs the output stage. (Least form: voices
// and the master stage pass unchanged; the amp and effects run in place.)

#include "engine/NXConfigurator.h"

class NXInstrument;
class NXParameterList;

class ZORVConfigurator : public NXConfigurator
{
public:
    ZORVConfigurator(NXInstrument* instrument, NXParameterList* params);

    void configuratorInitOrReset() override {}
    void configVoiceSamples1(float& left, float& right, NXSample* sample, NXVoice* voice) const override {}
    void configInstSamples1(float& left, float& right) const override {}
    void configInstAmp(float** channels, int numChannels, int numFrames, SwitchableAmpProcessor* amp) override;
    void configInstFX1(float** channels, int numChannels, int numFrames, NXFxModuleV1* fx) const override;
    void configVoicePreparation(NXVoice::VoiceConfig& config, NXSample* sample, NXEnvelopeConfig& envelope,
                                NXCtrlExt& ext, NXVoice* voice, int layer) const override
    {
    }
    void configLiveVoiceEnvelope(NXVoice* voice, NXEnvelopeConfig::EnvType type, float value) override {}
    void configSoundMode(const std::vector<std::vector<float*>>& buffers, int numFrames, NXFxModuleV1* fx,
                         int numExtraLayers) override
    {
    }
    void onVoiceReset(NXVoice* voice) override {}
    void onVoiceStartRelease(NXVoice* voice) override {}
    void processBend(float& left, float& right, int layer) override {}
    void loadSampleHelper1(std::string dbName) override {}

private:
    NXInstrument* instrument;
    NXParameterList* params;
};
