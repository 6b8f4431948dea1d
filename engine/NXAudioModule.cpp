#include "engine/NXAudioModule.h"
#include "engine/NXInstrument.h"

NXAudioModule::NXAudioModule(NXInstrument& owner, NXSamplePool* samplePool) : instrument(owner), pool(samplePool) {}

NXAudioModule::~NXAudioModule()
{
    stopAllVoices();
}

void NXAudioModule::initVoices(bool streaming)
{
    // Reserved once so that starting a note never grows the list on the audio thread.
    activeVoices.reserve(static_cast<size_t>(instrument.polyphony) * 2 + 2);
}

NXSample* NXAudioModule::configVoices(NXCtrlMsg& msg) noexcept
{
    return nullptr;
}

void NXAudioModule::stopAllVoices() noexcept
{
    activeVoices.clear();
}

void NXAudioModule::reInitVoices()
{
    stopAllVoices();
    initVoices(instrument.streaming);
}
