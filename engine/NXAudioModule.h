#pragma once
// The voice module: owns the voices and acts on control messages. configVoices runs on the audio
// thread without locks; rebuilding the voices happens only while audio is suspended.

#include "engine/NXCtrlMsg.h"
#include "engine/NXVoice.h"
#include <memory>
#include <vector>

class NXInstrument;
class NXSamplePool;
class NXSample;

class NXAudioModule
{
public:
    NXAudioModule(NXInstrument& instrument, NXSamplePool* pool);
    ~NXAudioModule();

    void initVoices(bool streaming);
    NXSample* configVoices(NXCtrlMsg& msg) noexcept;
    void stopAllVoices() noexcept;
    /** Stops every voice and rebuilds the pool (audio suspended by the caller). */
    void reInitVoices();

    std::vector<NXVoice*> activeVoices;

private:
    NXInstrument& instrument;
    NXSamplePool* pool;
    std::vector<std::unique_ptr<NXVoice>> voices;
};
