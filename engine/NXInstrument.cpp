#include "engine/NXInstrument.h"
#include "engine/NXConfigurator.h"
#include "engine/NXControlModule.h"
#include "music/NXClock.h"
#include "shell/LocalAppInfo.h"
#include "shell/NXProperty.h"
#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>

NXRecursiveMutex NXInstrument::instrumentCreateFinishCS_;

namespace
{
/** Room reserved for MIDI out per frame of the largest block: a 3-byte event takes 9 bytes. */
constexpr size_t midiOutBytesPerFrame = 32;

float meterCoefficient(float seconds, float sampleRate)
{
    return 1.0f - std::exp(-2.2f / (seconds * sampleRate));
}
} // namespace

void NXLevelMeter::setSampleRate(float rate) noexcept
{
    attack = meterCoefficient(0.01f, rate);
    release = meterCoefficient(0.3f, rate);
    peakDecay = meterCoefficient(0.8f, rate);
    state = 0;
}

void NXLevelMeter::process(float value) noexcept
{
    const float a = std::abs(value);
    if (a >= level)
    {
        state = 0;
        current = 0.0f;
        level = attack * a + (1.0f - attack) * level;
        peak = std::max(level, peak * (1.0f - peakDecay));
        return;
    }
    if (state == 0)
    {
        state = 1;
        peak = std::max(peak, level);
    }
    current = release;
    level *= 1.0f - release;
    peak *= 1.0f - peakDecay;
}

NXInstrument::NXInstrument(int bufferSize, NXSamplePool* pool, NXPluginExtAPI* api, int numVoices, bool shouldStream)
    : numChannels(LocalAppInfo::getInstance().getInstNumChnls()), streaming(shouldStream), streamBufferSize(bufferSize),
      polyphony(numVoices), voiceModule(*this, pool), extAPI(api)
{
    voiceModule.initVoices(streaming);
    midiEvents.reserve(1024);
    // Every clock object appears at most once, so this bounds the list: adding never allocates.
    clocks.reserve(maxClocks);
    midiOutBuffer.ensureSize(4096);

    std::lock_guard<NXRecursiveMutex> finishing(instrumentCreateFinishCS_);
    for (int v = 0; v < 128; ++v)
        velocityGain[v] = static_cast<float>(v) / 127.0f;
    NXProperty::setKey("info", LocalAppInfo::getInstance().getAppName(), "Version", "3.2.0");
    setSamplesPerBlock(256);
}

NXInstrument::~NXInstrument()
{
    freeBlockBuffers();
    // Clocks made on the fly (a delayed note) belong to the list: deleting the list must not leak them.
    for (NXClock* clock : clocks)
        if (clock->autoDelete)
            delete clock;
    clocks.clear();
    std::cout << "~NXInstrument out" << std::endl;
}

void NXInstrument::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    for (auto& meter : meters)
        meter.setSampleRate(rate);
}

void NXInstrument::freeBlockBuffers()
{
    for (auto& pair : blockBuffers)
        for (float* channel : pair)
            delete[] channel;
    blockBuffers.clear();
}

void NXInstrument::setSamplesPerBlock(int numFrames)
{
    const auto layerSlots = static_cast<size_t>(2 * extraLayers);
    if (scratchA.size() != layerSlots)
    {
        scratchA.assign(layerSlots, 0.0f);
        scratchB.assign(layerSlots + 2, 0.0f);
    }
    blockSize = numFrames;
    // Hosts vary the block length below the prepared size: the buffers only ever grow.
    if (numFrames <= blockCapacity && blockBuffers.size() == static_cast<size_t>(extraLayers + 1))
        return;
    blockCapacity = std::max(numFrames, blockCapacity);
    // MIDI out grows with the block: generators can send a chord's notes and releases on any step.
    midiOutBuffer.ensureSize(static_cast<size_t>(blockCapacity) * midiOutBytesPerFrame);
    freeBlockBuffers();
    const auto frames = static_cast<size_t>(blockCapacity);
    for (int pair = 0; pair <= extraLayers; ++pair)
        blockBuffers.push_back({ new float[frames](), new float[frames]() });
}

void NXInstrument::processMidiEvent(NXMidiEvent& event) noexcept
{
    NXCtrlMsg msg;
    if (controlModule != nullptr)
        controlModule->processMidi(event, msg);
    convertMessageToMidi(msg);
    voiceModule.configVoices(msg);
}

void NXInstrument::dispatchCtrlMsg(NXCtrlMsg& msg) noexcept
{
    if (!msg.processed && controlModule != nullptr)
        controlModule->processCtrlMsg(msg);
    convertMessageToMidi(msg);
    voiceModule.configVoices(msg);
}

void NXInstrument::convertMessageToMidi(NXCtrlMsg& msg) noexcept
{
    if (!(msg.ext.uiNote || msg.ext.midiEcho) || !msg.isEchoedType())
        return;

    int channel = 1;
    if (midiChannelMap != nullptr && msg.ext.playedString >= 0 && msg.ext.playedString <= 5)
        channel = midiChannelMap[msg.ext.playedString] + 1;
    const int channelBits = channel >= 16 ? 15 : (channel >= 1 ? channel - 1 : 0);

    const int status = (msg.type == NXCtrlMsg::NoteOn ? 0x90 : 0x80) | channelBits;
    const int note = (msg.ext.note + msg.ext.transpose) & 0x7F;
    const int velocity =
        std::min((msg.ext.midiOutVelocity >= 0 ? msg.ext.midiOutVelocity : msg.ext.velocity) & 0xFF, 127);

    const juce::uint8 bytes[3] = { static_cast<juce::uint8>(status), static_cast<juce::uint8>(note),
                                   static_cast<juce::uint8>(velocity) };
    midiOutBuffer.addEvent(bytes, 3, frameIndex);
}

void NXInstrument::addClock(NXClock* clock, double interval, double multiplier, double* step, double start,
                            bool immediate, bool autoDelete, bool followHost)
{
    jassert(clocks.size() < maxClocks);
    clock->turnOn(interval, multiplier, step, start, immediate, autoDelete, followHost);
    clocks.push_back(clock);
}

void NXInstrument::retireClock(NXClock* clock) noexcept
{
    clock->turnOff();
    if (clock->autoDelete)
        delete clock;
}

void NXInstrument::removeClock(NXClock* clock)
{
    auto entry = std::find(clocks.begin(), clocks.end(), clock);
    if (entry == clocks.end())
        return;
    clocks.erase(entry);
    retireClock(clock);
}

void NXInstrument::tickClocks() noexcept
{
    // Indexed walk: an onHit may append clocks (or remove others) while the list is being walked.
    for (size_t i = 0; i < clocks.size();)
    {
        NXClock* clock = clocks[i];
        const bool finished = clock->tick();
        if (finished || !clock->on)
        {
            auto entry = std::find(clocks.begin(), clocks.end(), clock);
            if (entry != clocks.end())
            {
                i = static_cast<size_t>(entry - clocks.begin());
                clocks.erase(entry);
            }
            retireClock(clock);
            continue;
        }
        ++i;
    }
}

void NXInstrument::mixVoices(float* busA, float* busB, float* layersA, float* layersB) noexcept
{
    for (NXVoice* voice : voiceModule.activeVoices)
    {
        float left = 0.0f, right = 0.0f;
        if (!voice->processFrame(left, right))
            continue;

        const int layer = voice->getLayer();
        float* target = nullptr;
        if (layer == 0)
            target = voice->onBusB() ? busB : busA;
        else
            target = (voice->onBusB() ? layersB : layersA) + 2 * layer - 2;

        if (doubling)
            target[voice->getKind() == 0 ? 0 : 1] += left;
        else
        {
            target[0] += left;
            target[1] += right;
        }
    }
}

void NXInstrument::mixExtraLayers(float* busA, float* busB, float* layersA, float* layersB, int frame) noexcept
{
    configurator->configComplementInstSamples1(busA[0], busA[1], 0);
    configurator->configComplementInstSamples1(busB[0], busB[1], 0);
    configurator->processBend(busB[0], busB[1], 0);
    blockBuffers[0][0][frame] = busA[0] + busB[0];
    blockBuffers[0][1][frame] = busA[1] + busB[1];
    for (int k = 1; k <= extraLayers; ++k)
    {
        float* pairA = layersA + 2 * k - 2;
        float* pairB = layersB + 2 * k - 2;
        configurator->configComplementInstSamples1(pairA[0], pairA[1], k);
        configurator->configComplementInstSamples1(pairB[0], pairB[1], k);
        configurator->processBend(pairB[0], pairB[1], k);
        blockBuffers[static_cast<size_t>(k)][0][frame] = pairA[0] + pairB[0];
        blockBuffers[static_cast<size_t>(k)][1][frame] = pairA[1] + pairB[1];
    }
}

void NXInstrument::renderBlock(float** outputs, int numOutputs, int numFrames) noexcept
{
    for (int c = 0; c < numOutputs; ++c)
        std::fill(outputs[c], outputs[c] + numFrames, 0.0f);
    setSamplesPerBlock(numFrames);
    applyVoiceRequests();

    auto& voices = voiceModule.activeVoices;
    bool sounded = !voices.empty();
    for (int f = 0; f < numFrames; ++f)
    {
        frameIndex = f;
        frameCounter = frameCounter >= 1000000 ? 0 : frameCounter + 1;

        for (auto& event : midiEvents)
            if (event.position == f)
                processMidiEvent(event);

        tickClocks();

        float busA[2] = { 0.0f, 0.0f }, busB[2] = { 0.0f, 0.0f };
        std::fill(scratchA.begin(), scratchA.end(), 0.0f);
        std::fill(scratchB.begin(), scratchB.end(), 0.0f);
        mixVoices(busA, busB, scratchA.data(), scratchB.data());

        if (extraLayers > 0)
            mixExtraLayers(busA, busB, scratchA.data(), scratchB.data(), f);
        else
        {
            if (configurator != nullptr)
                configurator->processBend(busB[0], busB[1], 0);
            const float left = busA[0] + busB[0];
            const float right = busA[1] + busB[1];
            if (numOutputs > 0)
                outputs[0][f] = left;
            if (numOutputs > 1)
                outputs[1][f] = right;
            blockBuffers[0][0][f] = left;
            blockBuffers[0][1][f] = right;
        }

        voices.erase(std::remove_if(voices.begin(), voices.end(), [](NXVoice* v) { return !v->isActive(); }),
                     voices.end());
        sounded = sounded || !voices.empty();
    }
    voicesSounded = sounded;
}

void NXInstrument::applyVoiceRequests() noexcept
{
    if (stopAllVoicesRequested.exchange(false))
        voiceModule.stopAllVoices();
    if (holdPedalRefreshRequested.exchange(false) && configurator != nullptr)
        for (NXVoice* voice : voiceModule.activeVoices)
            if (voice->isActive())
                configurator->configLiveVoiceEnvelope(voice, NXEnvelopeConfig::EnvType {}, -1.0f);
}

void NXInstrument::reset() noexcept
{
    for (NXClock* clock : clocks)
        retireClock(clock);
    clocks.clear();
    NXCtrlMsg releaseAll;
    releaseAll.type = NXCtrlMsg::ReleaseAll;
    if (controlModule != nullptr)
        controlModule->processCtrlMsg(releaseAll);
    convertMessageToMidi(releaseAll);
    voiceModule.configVoices(releaseAll);
}
