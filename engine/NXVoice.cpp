#include "engine/NXVoice.h"
#include "engine/NXConfigurator.h"
#include "engine/NXInstrument.h"
#include "engine/NXSample.h"
#include "music/NXConstants.h"
#include "music/NXUtility.h"
#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// The envelope aims beyond its end points, so that the attack reaches full level and the release
// reaches silence in finite time, about one time constant after they start.
constexpr float attackTarget = 1.5873016f; // 1 / 0.63
constexpr float releaseTarget = -0.5873016f;
constexpr float silentSustainDb = -97.0f;
constexpr float longReleaseSeconds = 90.0f;
constexpr float stealFadeSeconds = 0.001f;
// A decay towards a zero sustain only reaches 0 through denormal flushing, which not every caller
// has switched on: at -140 dB the note counts as silent.
constexpr float silentLevel = 1.0e-7f;

float coefficient(float seconds, float sampleRate) noexcept
{
    return 1.0f - std::exp(-1.0f / (seconds * sampleRate));
}

/** The master tune's detune in cents as a ratio; 1 at 440 Hz and outside 430..450 Hz. */
float masterTuneRatio(int masterTune) noexcept
{
    if (masterTune == 440 || masterTune < 430 || masterTune > 450)
        return 1.0f;
    return pitchRatio(static_cast<float>(MasterDetuneCents[static_cast<size_t>(masterTune - MASTER_DETUNE_LOWEST_HZ)]) /
                      100.0f);
}
} // namespace

NXVoice::NXVoice(NXInstrument& owner, Listener* voiceListener) noexcept : instrument(owner), listener(voiceListener) {}

uint64_t NXVoice::nextStamp() noexcept
{
    // Only orders starts and steals; shared by every instance's audio thread.
    static std::atomic<uint64_t> counter { 0 };
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool NXVoice::prepare(NXSample* newSample, const VoiceConfig& newConfig, const NXEnvelopeConfig& newEnvelope,
                      int newKind, int newLayer) noexcept
{
    if (newSample == nullptr || active)
        return false;
    sample = newSample;
    position = newConfig.startPosition;
    const float sr = instrument.sampleRate;
    rateRatio = static_cast<double>(sample->reader.getSampleRate()) / static_cast<double>(sr);
    const float tuneRatio =
        ::pitchRatio(static_cast<float>(sample->tune) / 100.0f) * masterTuneRatio(instrument.masterTune);

    config = newConfig;
    envelope = newEnvelope;
    level = 0.0f;
    releasing = false;
    attacking = true;

    envelope.attackCoef = coefficient(envelope.attackTime, sr);
    envelope.decayCoef = coefficient(envelope.decayTime, sr);
    envelope.sustainLevel = envelope.sustain < silentSustainDb ? 0.0f : std::pow(10.0f, envelope.sustain / 20.0f);
    envelope.releaseCoef = coefficient(envelope.longRelease ? longReleaseSeconds : envelope.releaseTime, sr);
    envelope.fastReleaseCoef = coefficient(envelope.fastReleaseTime, sr);
    envelope.holdFrames = static_cast<uint64_t>(envelope.holdTime * sr);

    const float velocity = std::clamp(config.velocity, 0.0f, 127.0f);
    config.velocity = instrument.velocityGain[static_cast<int>(velocity)];
    pitchRatio = ::pitchRatio(static_cast<float>(config.transpose)) * tuneRatio;
    updateStep();

    kind = newKind;
    layer = newLayer;
    fastRelease = false;
    active = true;
    stamp = nextStamp();
    return true;
}

void NXVoice::updateStep() noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    const float bend = config.followsBend ? instrument.bendFactor.load(relaxed) : 1.0f;
    const float factor = instrument.modWheelFactor.load(relaxed) * instrument.octaverFactor.load(relaxed) * bend;
    step = static_cast<double>(factor) * (static_cast<double>(pitchRatio) * rateRatio);
}

bool NXVoice::advanceEnvelope() noexcept
{
    if (releasing)
        level += (releaseTarget - level) * envelope.releaseCoef;
    else if (attacking)
    {
        level += (attackTarget - level) * envelope.attackCoef;
        if (level > 1.0f)
        {
            level = 1.0f;
            attacking = false;
        }
    }
    else if (envelope.holdCounter < envelope.holdFrames)
        ++envelope.holdCounter;
    else
        level += (envelope.sustainLevel - level) * envelope.decayCoef;
    return level > silentLevel;
}

bool NXVoice::processFrame(float& left, float& right) noexcept
{
    if (!active)
        return false;
    left = right = 0.0f;
    if (position < 0.0)
    {
        // Start delay: silent until the position reaches the sample's first frame.
        updateVoicePos();
        updateStep();
        return true;
    }
    float l = 0.0f, r = 0.0f;
    processFrameHelper(position, l, r);
    if (instrument.configurator != nullptr)
        instrument.configurator->configVoiceSamples1(l, r, sample, this);
    if (!advanceEnvelope())
    {
        reset();
        return false;
    }
    const float gain = level * config.velocity * sample->gain;
    left = l * gain;
    right = r * gain;
    updateVoicePos();
    updateStep();
    if (position >= static_cast<double>(sample->end) && sample->useLoop == 0)
        reset();
    return active;
}

void NXVoice::reset() noexcept
{
    if (sample != nullptr)
        releaseSample();
    active = false;
    position = 0.0;
    step = 0.0;
    if (listener != nullptr)
        listener->onVoiceReset(this);
    if (parked)
    {
        prepare(parkedNoteSample, parkedNoteConfig, parkedNoteEnvelope, parkedNoteKind, parkedNoteLayer);
        clearParked();
    }
}

bool NXVoice::startFastRelease() noexcept
{
    envelope.releaseCoef = std::max(envelope.releaseCoef, envelope.fastReleaseCoef);
    fastRelease = true;
    if (releasing)
        return false;
    releasing = true;
    return true;
}

void NXVoice::prepareForSteal(float sampleRate) noexcept
{
    parked = true;
    stamp = nextStamp();
    envelope.fastReleaseTime = stealFadeSeconds;
    envelope.releaseCoef = envelope.fastReleaseCoef = coefficient(stealFadeSeconds, sampleRate);
}

void NXVoice::park(NXSample* newSample, const VoiceConfig& newConfig, const NXEnvelopeConfig& newEnvelope, int newKind,
                   int newLayer) noexcept
{
    parked = true;
    parkedNoteSample = newSample;
    parkedNoteConfig = newConfig;
    parkedNoteEnvelope = newEnvelope;
    parkedNoteKind = newKind;
    parkedNoteLayer = newLayer;
}

bool NXVoice::isOfGroup(int group, int voiceKind, int voiceLayer) const noexcept
{
    return sample != nullptr && sample->groupID == group && kind == voiceKind && layer == voiceLayer;
}

bool NXVoice::matches(int group, int note, int transpose, int voiceKind, int voiceLayer) const noexcept
{
    return isOfGroup(group, voiceKind, voiceLayer) && config.note == note && config.transpose == transpose;
}
