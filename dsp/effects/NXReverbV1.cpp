/*
 * Settings, loading and audio meet here only through atomics and flags, so that the thread calling
 * process does no loading. Setters store a value and, where it shapes the response, raise
 * reloadDue; level changes only recompute inputGain. service() takes the flags, reads a user file
 * if one is due, reshapes the chosen response and loads it into whichever of two engines is not
 * playing, then switches playingEngine. process() claims the playing engine, convolves the
 * gain-scaled input and applies any fade-out. Setters cause no reload until setSampleRate or
 * setPrepared has marked the reverb prepared. responseLock guards the responses and userPathLock
 * the user path and its status.
 */
#include "dsp/effects/NXReverbV1.h"
#include "dsp/framework/OfflineWait.h"
#include <ZorvImpulseResponses.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr float lowShelfHz = 160.0f, highShelfHz = 5000.0f, shelfQ = 0.5f;
constexpr juce::int64 maxUserFileBytes = 64 * 1024 * 1024;

// Decibels to a linear factor: -20 gives 0.1. At -100 and below the result is exactly zero, so the
// bottom of the range is true silence.
float levelOf(float dB) noexcept
{
    return dB > -100.0f ? std::pow(10.0f, dB / 20.0f) : 0.0f;
}

juce::uint32 readLE32(const juce::uint8* p) noexcept
{
    return juce::ByteOrder::littleEndianInt(p);
}

/** The file rebuilt from its "fmt " and "data" chunks only: every other chunk (loops, cues, lists)
    is dropped before the WAV reader sees it. Empty when the file is not a RIFF WAVE with both. */
juce::MemoryBlock cleanWave(const juce::MemoryBlock& file)
{
    const auto* bytes = static_cast<const juce::uint8*>(file.getData());
    const size_t size = file.getSize();
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return {};
    juce::MemoryBlock fmt, data;
    // Needs eight bytes for a chunk header, which also keeps size - at - 8 below from wrapping
    // around.
    for (size_t at = 12; at + 8 <= size;)
    {
        const size_t length = readLE32(bytes + at + 4);
        const size_t available = std::min(length, size - at - 8);
        // The first chunk of each kind wins; a later duplicate is dropped like any other chunk.
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && fmt.isEmpty())
            fmt.append(bytes + at, 8 + available);
        else if (std::memcmp(bytes + at, "data", 4) == 0 && data.isEmpty())
        {
            data.append(bytes + at, 8 + available);
            const auto n = juce::ByteOrder::swapIfBigEndian(static_cast<juce::uint32>(available));
            data.copyFrom(&n, 4, 4); // a data chunk cut short by the file's end says so
        }
        // RIFF pads chunks of odd length to an even offset: a length of 5 advances by 8 + 5 + 1 =
        // 14. The declared length is used, so a truncated chunk moves past the end and stops the
        // loop.
        at += 8 + length + (length & 1);
    }
    // Eight header bytes plus the 16 bytes of the basic PCM format fields are the least a reader
    // can work with.
    if (fmt.getSize() < 8 + 16 || data.isEmpty())
        return {};
    juce::MemoryOutputStream out;
    out.write("RIFF", 4);
    // The RIFF size counts the "WAVE" tag and both chunks with their headers: a 16-byte format and
    // 1000 bytes of data give 4 + 24 + 1008 = 1036.
    out.writeInt(static_cast<int>(4 + fmt.getSize() + data.getSize()));
    out.write("WAVE", 4);
    out.write(fmt.getData(), fmt.getSize());
    out.write(data.getData(), data.getSize());
    return out.getMemoryBlock();
}

} // namespace

// Linear make-up factors indexed by type, equal to 6, 12, 11, 10 and 0 dB.
const std::array<float, 5> NXReverbV1::typeGains = { 1.9952623f, 3.9810717f, 3.5481339f, 3.1622777f, 1.0f };
const std::array<const char*, 5> NXReverbV1::typeLabels = { "Room", "Small Hall", "Hall", "Large Hall", "3rd Party" };

NXReverbV1::NXReverbV1()
    : histories { NXWaveHistory { 20.0f, -60.0f, 0.001f }, NXWaveHistory { 20.0f, -60.0f, 0.001f },
                  NXWaveHistory { 20.0f, -60.0f, 0.001f }, NXWaveHistory { 20.0f, -60.0f, 0.001f } }
{
    // The position in this list is the index that type selects. The four entries fill 0 to 3, so
    // the first user file appended lands at index 4.
    const std::pair<const char*, int> embedded[] = {
        { ZorvIR::SmallHall01SMS_wav, ZorvIR::SmallHall01SMS_wavSize },
        { ZorvIR::Room01F_wav, ZorvIR::Room01F_wavSize },
        { ZorvIR::Hall01NXS_wav, ZorvIR::Hall01NXS_wavSize },
        { ZorvIR::LargeHall01L_wav, ZorvIR::LargeHall01L_wavSize },
    };
    for (const auto& [data, size] : embedded)
        responses.push_back(std::make_unique<NXIRData>(data, size, area));
    setSend(-9.0f);
    // The engines are loaded when the owner prepares the reverb: a host that only scans the plug-in
    // never pays for the transforms, and one that plays prepares it at its own rate anyway. Until
    // then the reverb adds nothing.
    fadeOut.setSampleRate(44100.0f);
    scratch.setSize(2, static_cast<int>(spec.maximumBlockSize));
}

void NXReverbV1::prepareToPlay(float rate, int blockSize)
{
    // A repeated prepare at the same rate with a block no larger than before keeps the loaded
    // engine and its tail.
    if (static_cast<double>(rate) == spec.sampleRate && static_cast<juce::uint32>(blockSize) <= spec.maximumBlockSize)
        return;
    // The block size only grows: 512 followed by 256 stays at 512. convolve cuts its work to this
    // size, so scratch must be at least as long.
    spec.maximumBlockSize = static_cast<juce::uint32>(std::max(blockSize, static_cast<int>(spec.maximumBlockSize)));
    scratch.setSize(2, static_cast<int>(spec.maximumBlockSize), true, false, false);
    setSampleRate(rate);
}

void NXReverbV1::setSampleRate(float rate)
{
    // reloadResponse takes the same lock again, which works because a JUCE CriticalSection is
    // re-entrant. Holding it across both steps keeps a reload on another thread from using the new
    // rate halfway through.
    const juce::ScopedLock guard(responseLock);
    fadeOut.setSampleRate(rate);
    spec.sampleRate = rate;
    reloadResponse();
    prepared = true;
}

// Decibels add before the conversion: a send of -9 and a volume of 0 give 0.355, and type 0 raises
// that to about 0.708. The clamp keeps the table index valid, as setIRType stores whatever number
// it is given. The factor is applied to the engine's input, so a level change needs no reload.
void NXReverbV1::recomputeInputGain() noexcept
{
    const int t = type.load();
    inputGain = levelOf(send.load() + volume.load()) * typeGains[static_cast<size_t>(std::clamp(t, 0, 4))];
}

// A request before the first prepare is dropped without loss: the setters have already stored
// their values, and setSampleRate builds the response from them.
void NXReverbV1::requestReload() noexcept
{
    if (prepared.load())
        reloadDue = true;
}

void NXReverbV1::setReverbOn(bool on) noexcept
{
    // Only a real change raises a flag, so repeated automation values neither reset the engine nor
    // restart the fade. Switching on clears the old tail; switching off lets process fade it.
    if (reverbOn.exchange(on) == on)
        return;
    if (on)
        resetRequested = true;
    else
        fadeRequested = true;
}

void NXReverbV1::setLowShelfOn(bool on) noexcept
{
    if (lowShelfOn.exchange(on) != on)
        requestReload();
}

void NXReverbV1::setHighShelfOn(bool on) noexcept
{
    if (highShelfOn.exchange(on) != on)
        requestReload();
}

void NXReverbV1::setIRType(int t) noexcept
{
    if (type.exchange(t) == t)
        return;
    recomputeInputGain();
    requestReload();
}

void NXReverbV1::setReverbSize(int size) noexcept
{
    if (roomSize.exchange(size) != size)
        requestReload();
}

void NXReverbV1::setPreDelay(int ms) noexcept
{
    if (preDelayMs.exchange(ms) != ms)
        requestReload();
}

void NXReverbV1::setLowShelfGain(float dB) noexcept
{
    // The new gain is stored in every case. While the shelf is off it has no audible effect, so
    // the reload is left to setLowShelfOn, which picks up the stored value.
    if (std::abs(lowShelfGain.exchange(dB) - dB) >= 0.001f && lowShelfOn.load())
        requestReload();
}

void NXReverbV1::setHighShelfGain(float dB) noexcept
{
    if (std::abs(highShelfGain.exchange(dB) - dB) >= 0.001f && highShelfOn.load())
        requestReload();
}

void NXReverbV1::setVolumeGain(float dB) noexcept
{
    volume = dB;
    recomputeInputGain();
}

void NXReverbV1::setSend(float dB) noexcept
{
    // While locked the value is discarded, not kept for later.
    if (sendLocked.load())
        return;
    send = dB;
    recomputeInputGain();
}

// Switching on always queues a reload, because service throws away requests it takes while the
// reverb is not prepared.
void NXReverbV1::setPrepared(bool on) noexcept
{
    prepared = on;
    if (on)
        reloadDue = true;
}

void NXReverbV1::loadUserIR(const juce::String& path)
{
    // The path is written before the flag is raised, so whoever takes the flag finds the new path.
    // Several calls before the next service leave only the last path to be read.
    const juce::ScopedLock guard(userPathLock);
    userPath = path;
    userFileDue = true;
}

juce::String NXReverbV1::getUserIRStatus() const
{
    const juce::ScopedLock guard(userPathLock);
    return userStatus;
}

void NXReverbV1::service()
{
    // Raised before any flag is taken and lowered after the work, so awaitServiceOffline cannot
    // mistake a request in progress for a finished one.
    serving = true;
    // The user file comes first because readUserFile raises reloadDue, which the same pass then
    // serves. The flag is cleared before the path is copied: a path stored in between raises it
    // again and is read next time.
    if (userFileDue.exchange(false))
    {
        juce::String path;
        {
            // Held only for the copy, so setting a path or asking for the status does not wait for
            // file reading.
            const juce::ScopedLock guard(userPathLock);
            path = userPath;
        }
        readUserFile(path);
    }
    if (reloadDue.exchange(false) && prepared.load())
        reloadResponse();
    serving = false;
}

void NXReverbV1::awaitServiceOffline() noexcept
{
    // The flags are read before serving: a flag the worker has just taken shows as serving.
    OfflineWait::until([this] { return !userFileDue.load() && !reloadDue.load() && !serving.load(); }, [] {});
}

void NXReverbV1::readUserFile(const juce::String& path)
{
    // A user file is outside input: a regular WAV file of bounded size, rebuilt from its format and
    // data chunks, with a plausible format. Anything else keeps the previous response and says why.
    const auto fail = [this](const juce::String& why)
    {
        const juce::ScopedLock guard(userPathLock);
        userStatus = why;
    };
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return;
    const juce::File file(path);
    if (!file.existsAsFile())
        return;
    // The file already held is not read again, even if its contents on disk have changed since.
    if (responses.size() > static_cast<size_t>(userType) &&
        responses[userType]->name.equalsIgnoreCase(file.getFullPathName()))
        return;
    // The size is checked before loading, so an oversized file never reaches memory.
    if (!file.hasFileExtension("wav") || file.getSize() > maxUserFileBytes)
        return fail("not a WAV file of at most 64 MB: " + file.getFullPathName());
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return fail("cannot read " + file.getFullPathName());
    const auto clean = cleanWave(bytes);
    // The reader's stream refers to the bytes of the rebuilt file without copying them, so that
    // block must outlive the reader; the order of declaration ensures it.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        clean.isEmpty() ? nullptr : wav.createReaderFor(new juce::MemoryInputStream(clean, false), true));
    if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > 2 || reader->sampleRate < 8000.0 ||
        reader->sampleRate > 384000.0 || reader->lengthInSamples < 1 ||
        reader->lengthInSamples > static_cast<juce::int64>(maxUserSeconds * reader->sampleRate))
        return fail("not a usable impulse response (mono or stereo, at most 20 s): " + file.getFullPathName());
    // Decoding happens before responseLock is taken, so a reload or the display waits only for the
    // pointer swap.
    auto response = std::make_unique<NXIRData>(area);
    response->name = file.getFullPathName();
    response->init(reader.get());
    const juce::ScopedLock guard(responseLock);
    if (responses.size() > static_cast<size_t>(userType))
        responses[userType] = std::move(response);
    else
        responses.push_back(std::move(response));
    // An empty reason clears an earlier error. This takes userPathLock while responseLock is held;
    // taking the two in the opposite order elsewhere could deadlock.
    fail({});
    reloadDue = true;
}

void NXReverbV1::reloadResponse()
{
    const juce::ScopedLock guard(responseLock);
    const int t = type.load();
    // A type without a response, such as the user type before any file is loaded, leaves the
    // current engine playing.
    if (t < 0 || t >= static_cast<int>(responses.size()))
        return;
    auto& response = *responses[static_cast<size_t>(t)];
    response.decodeEmbedded();
    // The pre-delay is counted at the response's own rate, so that it lasts its milliseconds at
    // every processing rate (the engine resamples the response).
    preDelaySamples =
        std::max(0, static_cast<int>(static_cast<float>(preDelayMs.load() * 0.001) * response.sampleRate));
    // The cap keeps the start that loadIRToConvolver computes, area - preDelay, from going below
    // zero. For example, 10 ms at 48000 Hz is 480 samples, so the view starts 480 samples ahead of
    // the response proper.
    response.preDelay = std::min(preDelaySamples.load(), area);
    lowShelf.prepare(rbjLowShelf, response.sampleRate, lowShelfHz, shelfQ, lowShelfGain.load());
    highShelf.prepare(rbjHighShelf, response.sampleRate, highShelfHz, shelfQ, highShelfGain.load());
    response.reshape(roomSize.load(), &lowShelf, lowShelfOn.load(), &highShelf, highShelfOn.load());
    // Must run before the processed buffer is emptied, as the engine is loaded from it.
    loadIRToConvolver(t);
    // The engine holds its own transforms of it: the next reload reshapes the base again.
    response.processed.setSize(0, 0);
}

// Shapes a separate copy with its own filters, so drawing disturbs neither the stored response nor
// the members a reload uses. The result is the first channel without its lead-in of area samples,
// hence without pre-delay. On false, out and rate are untouched.
bool NXReverbV1::responseForDisplay(int t, juce::AudioBuffer<float>& out, float& rate)
{
    const juce::ScopedLock guard(responseLock);
    if (t < 0 || t >= static_cast<int>(responses.size()))
        return false;
    responses[static_cast<size_t>(t)]->decodeEmbedded();
    if (!responses[static_cast<size_t>(t)]->hasAudio())
        return false;
    const auto& source = *responses[static_cast<size_t>(t)];
    NXIRData copy(source.area);
    copy.sampleRate = source.sampleRate;
    copy.base.makeCopyOf(source.base);
    BiquadFilter low, high;
    low.prepare(rbjLowShelf, source.sampleRate, lowShelfHz, shelfQ, lowShelfGain.load());
    high.prepare(rbjHighShelf, source.sampleRate, highShelfHz, shelfQ, highShelfGain.load());
    copy.reshape(roomSize.load(), &low, lowShelfOn.load(), &high, highShelfOn.load());
    const int n = copy.processed.getNumSamples() - copy.area;
    out.setSize(1, n);
    out.copyFrom(0, 0, copy.processed, 0, copy.area, n);
    rate = source.sampleRate;
    return true;
}

// Expects responseLock to be held, so that two loads cannot pick the same idle engine. With engine
// 0 playing, 1 is loaded while 0 goes on sounding, and storing playingEngine makes the switch.
void NXReverbV1::loadIRToConvolver(int t)
{
    auto& response = *responses[static_cast<size_t>(t)];
    if (!response.hasAudio())
        return;
    const int idle = playingEngine.load() != 0 ? 0 : 1;
    waitUntilLeft(idle);
    juce::AudioBuffer<float> view;
    response.getProcessedAudioBuffer(view, area - response.preDelay);
    // Loading clears the engine: the new response plays from silence, as after a prepare.
    engine(idle).load(PartitionedConvolution::playableResponse(view, response.sampleRate, spec.sampleRate));
    playingEngine = idle;
    // The engine played before holds the transforms of a response no longer heard: megabytes that
    // the next reload allocates anew anyway.
    waitUntilLeft(1 - idle);
    engine(1 - idle).load({});
}

// Polls until process has released engine e, which it does after convolving; between blocks
// engineInUse is -1 and this returns at once. It sleeps, so it must stay off the audio thread.
void NXReverbV1::waitUntilLeft(int e) const
{
    // The audio thread may still be finishing a block on the engine it played before the switch.
    while (engineInUse.load() == e)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void NXReverbV1::convolve(int e, const float* const* input, float* const* output, int numChannels, int n) noexcept
{
    // Read once, so one call uses a single gain throughout. Scaling goes into scratch and leaves
    // the caller's input as it was. With a maximum block of 512, 1200 samples run as 512, 512 and
    // 176.
    const float gain = inputGain.load(std::memory_order_relaxed);
    const int block = static_cast<int>(spec.maximumBlockSize);
    for (int done = 0; done < n; done += block)
    {
        const int m = std::min(block, n - done);
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply(scratch.getWritePointer(c), input[c] + done, gain, m);
        float* out[2] = { output[0] + done, numChannels > 1 ? output[1] + done : nullptr };
        engine(e).process(scratch.getArrayOfReadPointers(), out, numChannels, m);
    }
}

void NXReverbV1::process(const float* const* input, float* const* output, int numChannels, int n) noexcept
{
    // Claims the engine, then checks that it is still the playing one. Without the second look, a
    // switch between the read and the claim could let the loader see the engine as free and empty
    // it while this block uses it.
    int e;
    do
    {
        e = playingEngine.load();
        engineInUse = e;
    } while (playingEngine.load() != e);
    if (resetRequested.exchange(false))
        engine(e).reset();
    if (fadeRequested.exchange(false))
        fadeOut.start();
    convolve(e, input, output, numChannels, n);
    // Released only after the convolution; the fade below works on the output alone, so the loader
    // need not wait for it.
    engineInUse = -1;
    if (fadeOut.isRunning())
    {
        juce::dsp::AudioBlock<float> wet(const_cast<float**>(output), static_cast<size_t>(numChannels),
                                         static_cast<size_t>(n));
        if (numChannels == 2)
            fadeOut.processStereo(wet, n);
        else
        {
            // The mono fade may end inside the block. With a length of 1000, a position of 900 and
            // 256 samples, 100 are faded, the other 156 cleared, and the position becomes -1.
            const int m = std::min(n, fadeOut.length - fadeOut.position);
            juce::FloatVectorOperations::multiply(output[0], fadeOut.falling.data() + fadeOut.position, m);
            juce::FloatVectorOperations::clear(output[0] + m, n - m);
            fadeOut.position = fadeOut.position + m >= fadeOut.length ? -1 : fadeOut.position + m;
        }
    }
    if (historiesOn.load(std::memory_order_relaxed))
        updateHistories(input, output, numChannels, n);
}

void NXReverbV1::updateHistories(const float* const* input, float* const* output, int numChannels, int n) noexcept
{
    auto& [inL, inR, outL, outR] = histories;
    for (int i = 0; i < n; ++i)
    {
        inL.runningPeak = std::max(inL.runningPeak, input[0][i]);
        outL.runningPeak = std::max(outL.runningPeak, output[0][i]);
        if (numChannels > 1)
        {
            inR.runningPeak = std::max(inR.runningPeak, input[1][i]);
            outR.runningPeak = std::max(outR.runningPeak, output[1][i]);
        }
        // The counter carries over between blocks, so a value can span several. The first
        // history's interval paces all four, which keeps them aligned; in mono the right-hand pair
        // is still inserted, without new peaks.
        if (++historyCounter < inL.getSamplesPerValue())
            continue;
        historyCounter = 0;
        for (auto& h : histories)
            h.insert();
    }
}
