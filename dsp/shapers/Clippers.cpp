/*
 * Limits signals in several ways: by a level curve read from a table (CMModel), at a ramped
 * threshold (CMHKModel) and through smooth curves (RovanModel, ANModel). The ARSmooth variants
 * take the gain from an envelope instead of the sample, and the ADAA variants output the mean of
 * the curve between the last two inputs, which needs a remembered input per channel. Tables are
 * solved outside process: shared through solvedTable at construction, or handed over by
 * setThreshold and adopted by process with atomic exchanges. reset clears the envelopes, filters
 * and remembered inputs where a class has them.
 */
#include "dsp/shapers/Clippers.h"
#include "dsp/framework/GainHelperV2.h"
#include "dsp/shapers/SolvedClipperTables.h"
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace
{
/** The table the build solved for a threshold, or null. */
std::unique_ptr<const LKTable> builtTable(float thresholdDb)
{
    const auto* built = SolvedClipperTables::find(thresholdDb);
    if (built == nullptr)
        return nullptr;
    auto table = std::make_unique<LKTable>();
    table->values.assign(built->values, built->values + built->size);
    table->firstX = built->firstX;
    table->step = built->step;
    table->invStep = built->invStep;
    return table;
}

/** A clipper's curve depends on its threshold alone, and most heads clip every band at the same
    one: each threshold's table is solved once per process (the root finding is most of what an
    instance costs to create), or when the product was built for the heads' own thresholds, and
    every model at it reads that one. It lives as long as the process. */
const LKTable& solvedTable(float thresholdDb, AmpUtilities::PivotPointCollection& curve)
{
    static std::mutex lock;
    static std::map<float, std::unique_ptr<const LKTable>> tables;
    // The lock is held through the solving, so a second instance at the same threshold waits and
    // then finds the table done; this belongs in construction, not in process. The returned
    // reference stays valid because no entry is erased or replaced once it is filled.
    const std::lock_guard<std::mutex> guard(lock);
    auto& table = tables[thresholdDb];
    if (table == nullptr)
        table = builtTable(thresholdDb);
    if (table == nullptr)
        table = curve.genLKTable();
    return *table;
}

/** L = 20 log10 |x|, floored at -100 dB (silence gives -100). */
float levelOf(double a) noexcept
{
    return a > 0.0 ? std::max(-100.0f, static_cast<float>(20.0 * std::log10(a))) : -100.0f;
}

// One channel is finished before the next begins, so a shape with state must keep it per channel
// index, and a ramp stepped inside it would run on from the first channel into the second.
template <class Shape> void shapeChannels(int numSamples, float* const* channels, int numChannels, Shape shape) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            channels[c][i] = shape(c, channels[c][i]);
}
} // namespace

// ---- CMModel ----

CMModel::CMModel(float t, float) : curve(t)
{
    if (t < 0.0f)
    {
        enabled = true;
        // The shared table is only pointed to, while own stays empty; adopting a later table
        // therefore retires null, not the shared one.
        table = &solvedTable(t, curve);
    }
    outputLevel = decibelsToGain(t);
}

CMModel::~CMModel()
{
    delete pending.exchange(nullptr);
    delete retired.exchange(nullptr);
}

// Builds the new table here and hands it to process through pending; process hands the one it
// replaces back through retired, which the next call with a negative threshold frees. Table memory
// is thus allocated and freed outside process. At 0 dB or above the clipper is only switched off.
void CMModel::setThreshold(float t) noexcept
{
    if (t >= 0.0f)
    {
        enabled = false;
        outputLevel = 1.0f;
        return;
    }
    delete retired.exchange(nullptr);
    curve.movePoint(1, { t, t }, false);
    curve.movePoint(2, { 0.0f, t }, true);
    // What exchange returns was never adopted, so nothing reads it and it can be freed.
    delete pending.exchange(curve.genLKTable().release());
    outputLevel = decibelsToGain(t);
    enabled = true;
}

void CMModel::adoptPendingTable() noexcept
{
    if (retired.load() != nullptr)
        return; // the old one has not been collected yet: take the new one next block
    if (auto* next = pending.exchange(nullptr))
    {
        // own must let go of its table first: otherwise reset(next) would free it during process.
        retired.store(own.release());
        own.reset(next);
        table = next;
    }
}

// Instantaneous clipping: the sample's own level picks the gain. At full scale and above the
// output is the ceiling itself with the sign of x; 0.5 is -6.02 dB and goes through the table;
// 0.0005 is about -66 dB and passes unchanged.
float CMModel::shape(float x, float level) const noexcept
{
    const float a = std::abs(x);
    if (a >= 1.0f)
        return std::copysign(level, x);
    const float L = levelOf(a);
    return L > -60.0f ? tableGain(L) * x : x;
}

void CMModel::process(int numSamples, float* channel) noexcept
{
    processChannels(numSamples, &channel, 1);
}

void CMModel::process(int numSamples, float* const* channels) noexcept
{
    processChannels(numSamples, channels, 2);
}

void CMModel::processChannels(int numSamples, float* const* channels, int numChannels) noexcept
{
    adoptPendingTable();
    if (!enabled.load() || numSamples <= 0 || table == nullptr)
        return;
    const float level = getOutputLevel();
    shapeChannels(numSamples, channels, numChannels, [&](int, float x) { return shape(x, level); });
}

// ---- envelopes ----

ARSmoothEnvelope::ARSmoothEnvelope(float attackSeconds, float releaseSeconds) noexcept
    : attackTime(attackSeconds), releaseTime(releaseSeconds)
{
    setSampleRate(44100.0f);
}

void ARSmoothEnvelope::setSampleRate(float rate) noexcept
{
    // For positive times each coefficient lies between 0 and 1 and shrinks as the rate grows, so
    // the envelope keeps its speed in real time: a time of 10 at 44100 gives 1 - exp(-2200 /
    // 441000), about 0.005.
    attack = 1.0 - std::exp(-2200.0 / (static_cast<double>(attackTime) * rate));
    release = 1.0 - std::exp(-2200.0 / (static_cast<double>(releaseTime) * rate));
}

// ---- CMModelARSmooth ----

CMModelARSmooth::CMModelARSmooth(float t, float attackTime, float releaseTime, float cut, bool, float)
    : CMModel(t), envelope(attackTime, releaseTime), cutoff(cut)
{
    postFilter.createLPF(44100.0f, cutoff, 0.0f, 2);
}

// The gain comes from the envelope, not from x, so the waveform is scaled rather than flattened.
// With e = 2 and level = 0.5 the factor is 0.25, which brings a peak of 2 down to 0.5. At or below
// minValue_, or without a table, x passes unchanged.
float CMModelARSmooth::shape(int channel, float x, float level) noexcept
{
    const double e = envelope.follow(channel, x);
    if (e >= 1.0)
        return static_cast<float>(x * (level / e));
    if (e > minValue_ && table != nullptr)
        return x * tableGain(levelOf(e));
    return x;
}

void CMModelARSmooth::process(int numSamples, float* channel) noexcept
{
    adoptPendingTable();
    const float level = getOutputLevel();
    shapeChannels(numSamples, &channel, 1, [&](int c, float x) { return shape(c, x, level); });
    postFilter.process(numSamples, channel);
}

void CMModelARSmooth::process(int numSamples, float* const* channels) noexcept
{
    adoptPendingTable();
    const float level = getOutputLevel();
    shapeChannels(numSamples, channels, 2, [&](int c, float x) { return shape(c, x, level); });
    postFilter.process(numSamples, channels);
}

void CMModelARSmooth::setSampleRate(float rate) noexcept
{
    AmpProcessor::setSampleRate(rate);
    postFilter.setSampleRate(rate);
    envelope.setSampleRate(rate);
}

void CMModelARSmooth::reset() noexcept
{
    AmpProcessor::reset();
    postFilter.reset();
    envelope.clear();
}

// ---- CMHKModel ----

CMHKModel::CMHKModel(float linearThreshold)
{
    threshold.setCurrentAndTargetValue(linearThreshold);
    threshold.reset(8820);
}

void CMHKModel::process(int numSamples, float* channel) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float t = threshold.getNextValue();
        channel[i] = juce::jlimit(-t, t, channel[i]);
    }
}

void CMHKModel::process(int numSamples, float* const* channels) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // One ramp step per sample pair: clipping one channel after the other would step the ramp
        // twice and give the sides different thresholds.
        const float t = threshold.getNextValue();
        channels[0][i] = juce::jlimit(-t, t, channels[0][i]);
        channels[1][i] = juce::jlimit(-t, t, channels[1][i]);
    }
}

void CMHKModel::setSampleRate(float rate) noexcept
{
    threshold.reset(static_cast<double>(rate), 0.2);
}

// ---- CMHKModelADAA ----

namespace
{
/** The integral of the clip at ±t from 0 to x, in double: the quotient below subtracts two of them. */
inline double clipIntegral(double x, double t) noexcept
{
    // The integral is even, so the magnitude is enough, and both branches meet at a = t with half
    // of t squared. For t = 0.5 and x = 1 it is 0.5 - 0.125 = 0.375.
    const double a = std::abs(x);
    return a <= t ? 0.5 * x * x : t * a - 0.5 * t * t;
}

/** Left and right side by side: every lane the sums above. */
typedef double SidePair __attribute__((vector_size(16)));
typedef long long SideMask __attribute__((vector_size(16)));

inline SidePair clipIntegral(SidePair x, SidePair t) noexcept
{
    // The magnitude as std::abs gives it: the sign bit cleared.
    constexpr long long magnitude = std::numeric_limits<long long>::max();
    const SidePair a = reinterpret_cast<SidePair>(reinterpret_cast<SideMask>(x) & SideMask { magnitude, magnitude });
    return a <= t ? 0.5 * x * x : t * a - 0.5 * t * t;
}
} // namespace

float CMHKModelADAA::clipMean(int channel, float x, float t) noexcept
{
    const float previous = last[channel];
    last[channel] = x;
    const double dx = static_cast<double>(x) - previous;
    // Between two nearly equal inputs the quotient loses its digits: the clip of their midpoint is
    // the same mean to within rounding.
    if (std::abs(dx) < 1e-7)
        return juce::jlimit(-t, t, 0.5f * (x + previous));
    // The previous integral is computed anew with the present t because t ramps: integrals of two
    // different clips would leave an error that a small dx magnifies. From 0 to 1 with t = 0.5
    // this gives 0.375, where a plain clip gives 0.5.
    return static_cast<float>((clipIntegral(x, t) - clipIntegral(previous, t)) / dx);
}

void CMHKModelADAA::process(int numSamples, float* channel) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        channel[i] = clipMean(0, channel[i], threshold.getNextValue());
}

void CMHKModelADAA::process(int numSamples, float* const* channels) noexcept
{
    // Both sides' integrals and quotients in one register each: the quotient's division is most of
    // a sample's work.
    float* left = channels[0];
    float* right = channels[1];
    for (int i = 0; i < numSamples; ++i)
    {
        const float t = threshold.getNextValue();
        const float x[2] = { left[i], right[i] };
        const SidePair in { x[0], x[1] }, previous { last[0], last[1] }, threshold2 { t, t };
        const SidePair dx = in - previous;
        // A lane whose dx is 0 yields NaN here; the loop below takes the midpoint's clip instead.
        const SidePair mean = (clipIntegral(in, threshold2) - clipIntegral(previous, threshold2)) / dx;
        float out[2];
        for (int side = 0; side < 2; ++side)
        {
            // As clipMean: between two nearly equal inputs, the clip of their midpoint.
            out[side] = std::abs(dx[side]) < 1e-7 ? juce::jlimit(-t, t, 0.5f * (x[side] + last[side]))
                                                  : static_cast<float>(mean[side]);
            last[side] = x[side];
        }
        left[i] = out[0];
        right[i] = out[1];
    }
}

void CMHKModelADAA::reset() noexcept
{
    CMHKModel::reset();
    // The next sample is then averaged from silence: 0.4, if below the threshold, comes out as
    // 0.2.
    last[0] = last[1] = 0.0f;
}

// ---- CMHKModelARSmooth ----

CMHKModelARSmooth::CMHKModelARSmooth(float thresholdDb, float attackTime, float releaseTime, bool postFilterOn,
                                     float cut)
    : CMHKModel(1.0f), envelope(attackTime, releaseTime), cutoff(cut)
{
    if (postFilterOn)
    {
        postFilter = std::make_unique<NXAmpFilter>();
        postFilter->createLPF(44100.0f, cutoff, 0.0f, 2);
    }
    setThreshold(thresholdDb);
}

float CMHKModelARSmooth::shape(int channel, float x, float t) noexcept
{
    const double e = envelope.follow(channel, x);
    // e = 0.8 and t = 0.4 halve x. With t at 0 or above, the test also keeps the divisor above 0.
    return e > t ? static_cast<float>(x * (t / e)) : x;
}

void CMHKModelARSmooth::process(int numSamples, float* channel) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        channel[i] = shape(0, channel[i], threshold.getNextValue());
    if (postFilter != nullptr)
        postFilter->process(numSamples, channel);
}

void CMHKModelARSmooth::process(int numSamples, float* const* channels) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float t = threshold.getNextValue();
        channels[0][i] = shape(0, channels[0][i], t);
        channels[1][i] = shape(1, channels[1][i], t);
    }
    if (postFilter != nullptr)
        postFilter->process(numSamples, channels);
}

void CMHKModelARSmooth::setSampleRate(float rate) noexcept
{
    CMHKModel::setSampleRate(rate);
    if (postFilter != nullptr)
        postFilter->setSampleRate(rate);
    envelope.setSampleRate(rate);
}

void CMHKModelARSmooth::reset() noexcept
{
    AmpProcessor::reset();
    if (postFilter != nullptr)
        postFilter->reset();
    envelope.clear();
}

// ---- RovanModel, ANModel ----

void RovanModel::setDist(float d) noexcept
{
    distortion = d;
    // Equal steps of d multiply the drive by equal factors: d = 0 gives 0.99, d = 1 about 182.
    drive = 0.988592f * std::pow(1.035395f, 150.0f * d);
}

void RovanModel::process(int numSamples, float* channel) noexcept
{
    juce::FloatVectorOperations::multiply(channel, drive, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const float y = channel[i];
        // Small inputs pass almost unchanged, and 1 becomes about 0.757.
        const float shaped = y / std::pow(std::pow(std::abs(y), 2.505f) + 1.0f, 0.40096232f);
        channel[i] = std::abs(shaped) > 0.9999f ? (shaped > 0.0f ? 0.9999f : -0.9999f) : shaped;
    }
}

void RovanModel::process(int numSamples, float* const* channels) noexcept
{
    process(numSamples, channels[0]);
    process(numSamples, channels[1]);
}

// ---- RovanModelADAA ----

namespace
{
double rovanCurve(double y)
{
    return y / std::pow(std::pow(std::abs(y), 2.505) + 1.0, 0.40096232);
}

/** The curve sampled where it bends, and its tail A |y|^-p beyond (p = 2.505 * 0.40096232 - 1),
    with A met at the last sample: there (1 + |y|^-2.505)^-0.40096232 is 1 to within 7e-5. */
class RovanIntegral
{
public:
    static constexpr double sampledUpTo = 32.0, tailPower = 2.505 * 0.40096232 - 1.0;

    RovanIntegral()
        : sampled(rovanCurve, -sampledUpTo, sampledUpTo, 1.0 / 256.0),
          tailScale(rovanCurve(sampledUpTo) * std::pow(sampledUpTo, tailPower)),
          tailStart(std::pow(sampledUpTo, 1.0 - tailPower)), rightEnd(sampled.integral(sampledUpTo))
    {
    }

    // Beyond 32 the curve still falls slowly instead of staying flat, so the power-law tail
    // replaces the constant ends of AntiderivativeCurve.
    double value(double y) const noexcept
    {
        const double a = std::abs(y);
        return a <= sampledUpTo ? sampled.value(y) : std::copysign(tailScale * std::pow(a, -tailPower), y);
    }
    /** From the sampled range's low end, as the sampled curve's integral runs. */
    double integral(double y) const noexcept
    {
        const double a = std::abs(y);
        if (a <= sampledUpTo)
            return sampled.integral(y);
        const double tail = tailScale / (1.0 - tailPower) * (std::pow(a, 1.0 - tailPower) - tailStart);
        // The curve is odd: going left from the low end, both the curve and the direction are
        // negative, so the tail's area is added there too. That side starts from 0, the right side
        // from the sampled total.
        return (y > 0.0 ? rightEnd : 0.0) + tail;
    }
    AntiderivativeCurve::Memory restingAt(double y) const noexcept { return { y, integral(y) }; }
    // The same steps as AntiderivativeCurve::mean, repeated because that one would use its
    // constant ends instead of the tail.
    double mean(AntiderivativeCurve::Memory& memory, double y) const noexcept
    {
        const double previous = memory.input, before = memory.integral;
        const double area = integral(y);
        memory = { y, area };
        const double dy = y - previous;
        // Between two nearly equal inputs the quotient loses its digits: the curve at their
        // midpoint is the same mean to within rounding.
        if (std::abs(dy) < 1e-6)
            return value(0.5 * (y + previous));
        return (area - before) / dy;
    }

private:
    // Declared first: rightEnd is initialised from it, and members are initialised in order of
    // declaration.
    AntiderivativeCurve sampled;
    double tailScale, tailStart, rightEnd;
};

const RovanIntegral& rovanIntegral()
{
    static const RovanIntegral curve;
    return curve;
}
} // namespace

RovanModelADAA::RovanModelADAA()
{
    // The first call in the process builds the 16385 samples; made here, it happens at
    // construction and not in the first block.
    rovanIntegral();
    reset();
}

void RovanModelADAA::processChannel(int numSamples, float* channel, AntiderivativeCurve::Memory& m) noexcept
{
    juce::FloatVectorOperations::multiply(channel, getDrive(), numSamples);
    const auto& curve = rovanIntegral();
    for (int i = 0; i < numSamples; ++i)
    {
        const float shaped = static_cast<float>(curve.mean(m, channel[i]));
        channel[i] = std::abs(shaped) > 0.9999f ? (shaped > 0.0f ? 0.9999f : -0.9999f) : shaped;
    }
}

void RovanModelADAA::process(int numSamples, float* channel) noexcept
{
    processChannel(numSamples, channel, memory[0]);
}

void RovanModelADAA::process(int numSamples, float* const* channels) noexcept
{
    processChannel(numSamples, channels[0], memory[0]);
    processChannel(numSamples, channels[1], memory[1]);
}

void RovanModelADAA::reset() noexcept
{
    RovanModel::reset();
    // The integral at 0 counts from -32 and is about -31, so a memory of zeros would throw the
    // first quotient far off.
    memory[0] = memory[1] = rovanIntegral().restingAt(0.0);
}

void ANModel::process(int numSamples, float* channel) noexcept
{
    // The divisor is at least 1, so 0 stays 0 and the output stays within -1 and 1: 1 gives 0.5, 3
    // gives 0.75.
    for (int i = 0; i < numSamples; ++i)
        channel[i] = channel[i] / (std::abs(channel[i]) + 1.0f);
}

void ANModel::process(int numSamples, float* const* channels) noexcept
{
    process(numSamples, channels[0]);
    process(numSamples, channels[1]);
}
