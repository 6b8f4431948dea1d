#include "engine/NXInstrument.h"
#include "base/LocalAppInfo.h"
#include "base/NXPluginExtAPI.h"
#include "base/NXProperty.h"
#include "engine/NXConfigurator.h"
#include "engine/NXControlModule.h"
#include "music/NXClock.h"
#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>

NXRecursiveMutex NXInstrument::instrumentCreateFinishCS_;

namespace
{
/** Room reserved for MIDI out per frame of the largest block: a 3-byte event takes 9 bytes. */
constexpr size_t midiOutBytesPerFrame = 32;
/** However short the block, a chord change releases and starts every string, a strum with its key
    switches and a release of every voice fit many times over. */
constexpr size_t midiOutMinimumBytes = 16384;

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
    midiOutCapacity = midiOutBytesFor(0);
    midiOutBuffer.ensureSize(midiOutCapacity);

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
    blockSize = numFrames;
    // Hosts vary the block length below the prepared size: the buffers only ever grow.
    if (numFrames <= blockCapacity && blockBuffers.size() == static_cast<size_t>(extraLayers + 1))
        return;
    blockCapacity = std::max(numFrames, blockCapacity);
    // MIDI out grows with the block: generators can send a chord's notes and releases on any step.
    midiOutCapacity = std::max(midiOutCapacity, midiOutBytesFor(blockCapacity));
    midiOutBuffer.ensureSize(midiOutCapacity);
    freeBlockBuffers();
    const auto frames = static_cast<size_t>(blockCapacity);
    for (int pair = 0; pair <= extraLayers; ++pair)
        blockBuffers.push_back({ new float[frames](), new float[frames]() });
    busMemory.assign(4 * frames * blockBuffers.size(), 0.0f);
}

size_t NXInstrument::midiOutBytesFor(int frames) noexcept
{
    return std::max(midiOutMinimumBytes, static_cast<size_t>(std::max(frames, 0)) * midiOutBytesPerFrame);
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
    // Growing the buffer here would allocate on the audio thread.
    if (static_cast<size_t>(midiOutBuffer.data.size()) + midiOutEventBytes > midiOutCapacity)
    {
        midiOutDropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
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
    if (forgetClock(clock))
        retireClock(clock);
}

bool NXInstrument::forgetClock(NXClock* clock) noexcept
{
    auto entry = std::find(clocks.begin(), clocks.end(), clock);
    if (entry == clocks.end())
        return false;
    clocks.erase(entry);
    return true;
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

bool NXInstrument::clockFiresNext() const noexcept
{
    return std::any_of(clocks.begin(), clocks.end(), [](const NXClock* clock) { return clock->firesOnNextTick(); });
}

void NXInstrument::advanceFrameCounter(int frames) noexcept
{
    // Frame by frame the counter runs 0 .. 1,000,000 and over to 0.
    constexpr int cycle = 1000001;
    if (frames <= 0)
        return;
    if (frameCounter >= cycle - 1)
    {
        frameCounter = 0;
        --frames;
    }
    frameCounter = static_cast<int>((static_cast<int64_t>(frameCounter) + frames) % cycle);
}

int NXInstrument::nextEventFrame(int from, int numFrames) const noexcept
{
    int next = numFrames;
    for (const auto& event : midiEvents)
        if (event.position >= from && event.position < next)
            next = event.position;
    return next;
}

uint64_t NXInstrument::nextVoiceStamp() noexcept
{
    constexpr int sequenceBits = 20;
    constexpr uint64_t sequenceMask = (uint64_t { 1 } << sequenceBits) - 1;
    return (stampFrame << sequenceBits) | (stampSequence++ & sequenceMask);
}

int NXInstrument::beginStretch(int start, int numFrames) noexcept
{
    frameIndex = start;
    stampFrame = blockStart + static_cast<uint64_t>(start);
    advanceFrameCounter(1);
    for (auto& event : midiEvents)
        if (event.position == start)
            processMidiEvent(event);
    tickClocks();

    const int nextEvent = nextEventFrame(start + 1, numFrames);
    if (clocks.empty())
    {
        advanceFrameCounter(nextEvent - start - 1);
        frameIndex = nextEvent - 1;
        return nextEvent;
    }
    // Ticks that call no onHit only move the clocks on: the voices need not stop for them.
    int end = start + 1;
    for (; end < nextEvent && !clockFiresNext(); ++end)
    {
        frameIndex = end;
        advanceFrameCounter(1);
        tickClocks();
    }
    return end;
}

NXInstrument::LayerBuses NXInstrument::buses(int layer) noexcept
{
    float* base = busMemory.data() + static_cast<size_t>(4 * layer) * static_cast<size_t>(blockCapacity);
    const auto stride = static_cast<size_t>(blockCapacity);
    return { base, base + stride, base + 2 * stride, base + 3 * stride };
}

void NXInstrument::mixVoices(int start, int numFrames) noexcept
{
    const bool doubled = doubling;
    const uint64_t frame = blockStart + static_cast<uint64_t>(start);
    for (NXVoice* voice : voiceModule.activeVoices)
    {
        // A voice that resets part-way may start its parked note, which can take another bus.
        for (int done = 0; done < numFrames && voice->isActive();)
        {
            const LayerBuses target = buses(voice->getLayer());
            float* left = (voice->onBusB() ? target.bLeft : target.aLeft) + start + done;
            float* right = (voice->onBusB() ? target.bRight : target.aRight) + start + done;
            // Doubled, a main voice is heard on the left, its companion on the right, each by its left.
            if (doubled)
                done += voice->render(voice->getKind() == 0 ? left : right, nullptr, numFrames - done, frame + done);
            else
                done += voice->render(left, right, numFrames - done, frame + done);
        }
    }
}

void NXInstrument::writeStretch(float** outputs, int numOutputs, int start, int end) noexcept
{
    for (int layer = 0; layer <= extraLayers; ++layer)
    {
        const LayerBuses bus = buses(layer);
        float* left = blockBuffers[static_cast<size_t>(layer)][0];
        float* right = blockBuffers[static_cast<size_t>(layer)][1];
        for (int f = start; f < end; ++f)
        {
            if (extraLayers > 0 && configurator != nullptr)
            {
                configurator->configComplementInstSamples1(bus.aLeft[f], bus.aRight[f], layer);
                configurator->configComplementInstSamples1(bus.bLeft[f], bus.bRight[f], layer);
            }
            if (configurator != nullptr)
                configurator->processBend(bus.bLeft[f], bus.bRight[f], layer);
            left[f] = bus.aLeft[f] + bus.bLeft[f];
            right[f] = bus.aRight[f] + bus.bRight[f];
        }
    }
    // With extra layers the audio callback writes the outputs from the block buffers.
    if (extraLayers > 0)
        return;
    for (int c = 0; c < std::min(numOutputs, 2); ++c)
        std::copy(blockBuffers[0][static_cast<size_t>(c)] + start, blockBuffers[0][static_cast<size_t>(c)] + end,
                  outputs[c] + start);
}

// A block renders in stretches. A stretch starts at a frame where MIDI events are due or a clock
// calls onHit (either may start, release, steal or retune voices) and runs up to the next such frame.
// Each voice renders the whole stretch into its layer's bus sums, in list order, so every frame's sums
// add the voices in the order a frame-by-frame mix adds them; the bus hooks and the block buffers
// follow frame by frame. Pitch factors that another thread writes take effect at a voice's next run
// (at most 64 frames) rather than at its next frame.
void NXInstrument::renderBlock(float** outputs, int numOutputs, int numFrames) noexcept
{
    for (int c = 0; c < numOutputs; ++c)
        std::fill(outputs[c], outputs[c] + numFrames, 0.0f);
    setSamplesPerBlock(numFrames);
    applyVoiceRequests();
    if (numFrames <= 0)
        return;

    auto& voices = voiceModule.activeVoices;
    bool sounded = !voices.empty();
    const auto silence = [numFrames](float* channel) { std::fill(channel, channel + numFrames, 0.0f); };
    for (auto& pair : blockBuffers)
        std::for_each(pair.begin(), pair.end(), silence);
    if (voices.empty() && clocks.empty() && nextEventFrame(0, numFrames) == numFrames)
    {
        // Nothing can start or sound in this block.
        frameIndex = numFrames - 1;
        advanceFrameCounter(numFrames);
        blockStart += static_cast<uint64_t>(numFrames);
        stampFrame = blockStart; // starts between blocks happen at the next block's first frame
        voicesSounded = false;
        return;
    }

    for (int layer = 0; layer <= extraLayers; ++layer)
    {
        const LayerBuses bus = buses(layer);
        for (float* channel : { bus.aLeft, bus.aRight, bus.bLeft, bus.bRight })
            silence(channel);
    }
    for (int start = 0; start < numFrames;)
    {
        const int end = beginStretch(start, numFrames);
        sounded = sounded || !voices.empty();
        mixVoices(start, end - start);
        writeStretch(outputs, numOutputs, start, end);
        // The voice module counts and reuses the voices of the list: it sees only sounding ones.
        voices.erase(std::remove_if(voices.begin(), voices.end(), [](NXVoice* v) { return !v->isActive(); }),
                     voices.end());
        start = end;
    }
    blockStart += static_cast<uint64_t>(numFrames);
    stampFrame = blockStart;
    voicesSounded = sounded;
}

void NXInstrument::applyVoiceRequests() noexcept
{
    if (stopAllVoicesRequested.exchange(false))
        voiceModule.stopAllVoices();
    if (cycleResetRequested.exchange(false))
        voiceModule.restartCycles();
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

bool NXInstrument::rendersOffline() const noexcept
{
    return extAPI != nullptr && extAPI->isHostNonRealtime();
}
