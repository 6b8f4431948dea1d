#include "engine/NXVoice.h"
#include "engine/NXConfigurator.h"
#include "engine/NXInstrument.h"
#include "engine/NXSample.h"
#include "music/NXConstants.h"
#include "music/NXUtility.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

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
constexpr uint64_t prefetchFrames = 64;
constexpr uint64_t floatsPerLine = 16;
// The range of a voice's step, in sample frames per output frame: six octaves either way of a sample
// at the host's rate, far beyond what any bend, transpose or rate ratio asks. A voice then always
// moves on and reaches its sample's end, and a streaming one crosses no more than a window a frame.
constexpr double maxStep = 64.0;
constexpr double minStep = 1.0 / maxStep;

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
    return instrument.nextVoiceStamp();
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
        ::pitchRatio(static_cast<float>(sample->tune.load()) / 100.0f) * masterTuneRatio(instrument.masterTune);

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
    step = currentStep();
}

double NXVoice::currentStep() const noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    const float bend = config.followsBend ? instrument.bendFactor.load(relaxed) : 1.0f;
    const float factor = instrument.modWheelFactor.load(relaxed) * instrument.octaverFactor.load(relaxed) * bend;
    // A factor that is no number (a damaged bend curve, a host's NaN) leaves the note unbent.
    const double bent = std::isnan(factor) ? 1.0 : static_cast<double>(factor);
    const double wanted = bent * (static_cast<double>(pitchRatio) * rateRatio);
    return std::isnan(wanted) ? 1.0 : std::clamp(wanted, minStep, maxStep);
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

int NXVoice::render(float* left, float* right, int numFrames, uint64_t firstFrame) noexcept
{
    int done = 0;
    bool ended = false;
    while (done < numFrames && active && !ended)
    {
        if (position < 0.0)
        {
            // Start delay: silent until the position reaches the sample's first frame.
            updateVoicePos();
            updateStep();
            ++done;
            continue;
        }
        done += renderRun(left + done, right != nullptr ? right + done : nullptr, std::min(numFrames - done, maxRun),
                          firstFrame + static_cast<uint64_t>(done), ended);
    }
    return done;
}

double NXVoice::readableEnd() const noexcept
{
    return std::numeric_limits<double>::infinity();
}

int NXVoice::renderRun(float* left, float* right, int numFrames, uint64_t firstFrame, bool& ended) noexcept
{
    // Positions first: the frame after the last one of the run is where the sample ends or the
    // reads move on (the step used after the first frame is the one the current factors give).
    const double nextStep = currentStep();
    const double stop =
        std::min(sample->useLoop == 0 ? static_cast<double>(sample->end) : std::numeric_limits<double>::infinity(),
                 readableEnd());
    double p[maxRun + 1];
    p[0] = position;
    int n = 0;
    double s = step;
    do
    {
        p[n + 1] = p[n] + s;
        s = nextStep;
        ++n;
    } while (n < numFrames && p[n] < stop);

    // The envelope does not depend on the frames: it decides how many of them sound.
    float gains[maxRun];
    int sounding = n;
    for (int k = 0; k < n; ++k)
    {
        if (!advanceEnvelope())
        {
            sounding = k;
            break;
        }
        gains[k] = level * config.velocity * sample->gain.load();
    }
    const bool silent = sounding < n;
    const int read = silent ? sounding + 1 : n; // the hook still sees the frame that fell silent
    // The frame that reaches the sample's end resets the voice, and a voice that has reset adds
    // nothing, not even that frame.
    const bool reachesEnd = !silent && sample->useLoop == 0 && p[n] >= static_cast<double>(sample->end);
    if (reachesEnd)
        sounding = n - 1;

    float l[maxRun], r[maxRun];
    readFrames(p, l, r, read);
    const bool hooked = instrument.configurator != nullptr;
    if (hooked)
        for (int k = 0; k < read; ++k)
        {
            position = p[k]; // the hook reads the frame's position
            instrument.configurator->configVoiceSamples1(l[k], r[k], sample, this);
        }
    const float* rightFrames = hooked || sample->getNumChannels() == 2 ? r : l;
    for (int k = 0; k < sounding; ++k)
        left[k] += l[k] * gains[k];
    if (right != nullptr)
        for (int k = 0; k < sounding; ++k)
            right[k] += rightFrames[k] * gains[k];

    if (silent)
    {
        ended = true;
        instrument.stampFrame = firstFrame + static_cast<uint64_t>(sounding);
        reset();
        return sounding + 1;
    }
    // The last frame's advance as a frame-by-frame voice makes it: a streaming voice moves to its
    // next window there.
    position = p[n - 1];
    step = n == 1 ? step : nextStep;
    updateVoicePos();
    step = nextStep;
    if (reachesEnd)
    {
        ended = true;
        instrument.stampFrame = firstFrame + static_cast<uint64_t>(n - 1);
        reset();
    }
    return n;
}

void NXVoice::readFrames(const double* p, float* l, float* r, int n) noexcept
{
    const Readable memory = readable();
    const auto inside = [&](double at)
    {
        const auto column = static_cast<int64_t>(static_cast<uint64_t>(at) - memory.offset);
        return memory.data != nullptr && column >= 1 && static_cast<uint64_t>(column) + 2 < memory.frames;
    };
    const auto readOne = [&](int k)
    {
        l[k] = r[k] = 0.0f;
        processFrameHelper(p[k], l[k], r[k]);
    };
    // Positions only grow: the frames outside the memory are the first and the last few.
    int from = 0, to = n;
    while (from < n && !inside(p[from]))
        readOne(from++);
    while (to > from && !inside(p[to - 1]))
        readOne(--to);
    if (from == to)
        return;
    if (memory.channels == 2)
        interpolateStereo(memory, p, l, r, from, to);
    else
        interpolateMono(memory, p, l, r, from, to);
    // Many voices read at once, more streams than the processor's prefetcher follows: each voice asks
    // for the lines its next runs read.
    const auto channels = static_cast<uint64_t>(memory.channels);
    const uint64_t first = static_cast<uint64_t>(p[from]) - memory.offset + prefetchFrames;
    const uint64_t last = std::min(static_cast<uint64_t>(p[to - 1]) - memory.offset + prefetchFrames, memory.frames);
    for (uint64_t frame = first; frame < last; frame += floatsPerLine / channels)
        __builtin_prefetch(memory.data + frame * channels);
}

void NXVoice::interpolateMono(const Readable& memory, const double* p, float* l, float* r, int from, int to) noexcept
{
    int k = from;
#if defined(__SSE2__)
    // Four frames at a time: one unaligned load per frame holds its four neighbours, a transpose
    // lines them up per neighbour, and the interpolator runs on four lanes with the very operations
    // of the scalar loop below (the results are the same to the bit). Frame numbers fit 32 bits
    // here, so the positions split into frame and fraction two at a time.
    if (memory.offset + memory.frames <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    {
        const float* base = memory.data - 1 - static_cast<int64_t>(memory.offset);
        const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
        for (; k + 4 <= to; k += 4)
        {
            const __m128d p01 = _mm_loadu_pd(p + k), p23 = _mm_loadu_pd(p + k + 2);
            const __m128i i01 = _mm_cvttpd_epi32(p01), i23 = _mm_cvttpd_epi32(p23);
            const __m128 fraction = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(p01, _mm_cvtepi32_pd(i01))),
                                                  _mm_cvtpd_ps(_mm_sub_pd(p23, _mm_cvtepi32_pd(i23))));
            __m128 ym1 = _mm_loadu_ps(base + _mm_cvtsi128_si32(i01));
            __m128 y0 = _mm_loadu_ps(base + _mm_cvtsi128_si32(_mm_shuffle_epi32(i01, 1)));
            __m128 y1 = _mm_loadu_ps(base + _mm_cvtsi128_si32(i23));
            __m128 y2 = _mm_loadu_ps(base + _mm_cvtsi128_si32(_mm_shuffle_epi32(i23, 1)));
            _MM_TRANSPOSE4_PS(ym1, y0, y1, y2);
            const __m128 z = _mm_sub_ps(fraction, half);
            const __m128 even1 = _mm_add_ps(y1, y0), odd1 = _mm_sub_ps(y1, y0);
            const __m128 even2 = _mm_add_ps(y2, ym1), odd2 = _mm_sub_ps(y2, ym1);
            const auto weigh = [](__m128 a, float wa, __m128 b, float wb)
            { return _mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(wa)), _mm_mul_ps(b, _mm_set1_ps(wb))); };
            const __m128 c0 = weigh(even1, interpolatorWeights[0], even2, interpolatorWeights[1]);
            const __m128 c1 = weigh(odd1, interpolatorWeights[2], odd2, interpolatorWeights[3]);
            const __m128 c2 = weigh(even1, interpolatorWeights[4], even2, interpolatorWeights[5]);
            const __m128 c3 = weigh(odd1, interpolatorWeights[6], odd2, interpolatorWeights[7]);
            const __m128 value =
                _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(c3, z), c2), z), c1), z), c0);
            // Positions on a frame read it as it is (frame 0, where a tiny fraction could be nonzero
            // in float yet below 2^-52 in double, is never inside the memory).
            const __m128 onFrame = _mm_cmpeq_ps(fraction, zero);
            const __m128 out = _mm_or_ps(_mm_and_ps(onFrame, y0), _mm_andnot_ps(onFrame, value));
            _mm_storeu_ps(l + k, out);
            _mm_storeu_ps(r + k, out);
        }
    }
#endif
    for (; k < to; ++k)
    {
        const auto frame = static_cast<uint64_t>(p[k]);
        const double fraction = p[k] - static_cast<double>(frame);
        const float* y = memory.data + (frame - memory.offset - 1); // from the frame before
        // A position on a frame reads the frame itself: the interpolator does not pass through it.
        const float value =
            fraction < 0x1p-52 ? y[1] : interpolate(y[0], y[1], y[2], y[3], static_cast<float>(fraction));
        l[k] = value;
        r[k] = value;
    }
}

void NXVoice::interpolateStereo(const Readable& memory, const double* p, float* l, float* r, int from, int to) noexcept
{
    for (int k = from; k < to; ++k)
    {
        const auto frame = static_cast<uint64_t>(p[k]);
        const double fraction = p[k] - static_cast<double>(frame);
        const float* y = memory.data + 2 * (frame - memory.offset - 1);
        const auto f = static_cast<float>(fraction);
        const bool onFrame = fraction < 0x1p-52;
        l[k] = onFrame ? y[2] : interpolate(y[0], y[2], y[4], y[6], f);
        r[k] = onFrame ? y[3] : interpolate(y[1], y[3], y[5], y[7], f);
    }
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
