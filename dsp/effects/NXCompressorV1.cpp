/*
 * Compresses a stereo pair in place with one gain shared by both channels. Per sample, the larger
 * magnitude feeds a peak or RMS detector, the detected level is looked up in a gain table, and
 * attack/release smoothing plus makeup or auto gain gives the factor. The setters store parameters
 * and raise a flag; serviceCurve turns them into a table, which process picks up at the start of a
 * block. Detector and smoother state carries over between blocks, so audio must arrive in order.
 * While the display is active, the recorded samples are folded into peak and gain histories.
 */
#include "dsp/effects/NXCompressorV1.h"
#include "dsp/framework/OfflineWait.h"
#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr float historyRate = 75.0f;
constexpr float historyFloor = 0.000316227757f; // −70 dB

// Decibels through the natural logarithm and exponential: the same values to a rounding, at a
// fraction of the cost of log10 and pow, which run several times per sample.
constexpr double decibelsPerNeper = 8.6858896380650366;  // 20 / ln 10
constexpr double nepersPerDecibel = 0.11512925464970229; // ln 10 / 20

// Floors at −100 dB, so zero, negative and tiny input all give a finite value; 0.5 gives about
// −6.02.
double toDecibels(double x) noexcept
{
    return x > 0.0 ? std::max(decibelsPerNeper * std::log(x), -100.0) : -100.0;
}

// Uses the same floor in the other direction: −100 dB and below become a gain of exactly zero.
float levelOf(float dB) noexcept
{
    return dB > -100.0f ? std::pow(10.0f, dB / 20.0f) : 0.0f;
}

// The detector's and the smoother's choices between attack and release are chosen without a
// branch: on a noisy signal which one applies is a coin toss, and a mispredicted branch costs more
// than computing both sides.
#if defined(__SSE2__)
/** x > y ? a : b */
double ifGreater(double x, double y, double a, double b) noexcept
{
    // The comparison fills the low lane with all ones or all zeros, so the and/andnot pair lets
    // exactly one of a and b through. A NaN compares false and selects b, as the plain expression
    // does.
    const __m128d mask = _mm_cmpgt_sd(_mm_set_sd(x), _mm_set_sd(y));
    return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(mask, _mm_set_sd(a)), _mm_andnot_pd(mask, _mm_set_sd(b))));
}
/** x <= y ? a : b */
double ifAtMost(double x, double y, double a, double b) noexcept
{
    const __m128d mask = _mm_cmple_sd(_mm_set_sd(x), _mm_set_sd(y));
    return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(mask, _mm_set_sd(a)), _mm_andnot_pd(mask, _mm_set_sd(b))));
}
#else
double ifGreater(double x, double y, double a, double b) noexcept
{
    return x > y ? a : b;
}
double ifAtMost(double x, double y, double a, double b) noexcept
{
    return x <= y ? a : b;
}
#endif
} // namespace

CompHistory::CompHistory()
    : inputLeft(historyRate, -70.0f, historyFloor), inputRight(historyRate, -70.0f, historyFloor),
      outputLeft(historyRate, -70.0f, historyFloor), outputRight(historyRate, -70.0f, historyFloor), inputs(512),
      outputs(512), gains(512)
{
    // Room for 512 positions, the length of the sample vectors, lets the audio thread fill the
    // list without allocating.
    insertionPoints.reserve(512);
}

void CompHistory::updateHistoryStereo(int n) noexcept
{
    channelCount.store(2, std::memory_order_relaxed);
    // The left input's history alone decides where new entries fall, and all five histories insert
    // there, so they stay aligned. The loop below needs ascending positions without repeats: next
    // moves on only when its position equals i.
    inputLeft.checkAndInsert(n, insertionPoints);
    size_t next = 0;
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<size_t>(i);
        inputLeft.runningPeak = std::max(inputLeft.runningPeak, inputs[k].first);
        inputRight.runningPeak = std::max(inputRight.runningPeak, inputs[k].second);
        outputLeft.runningPeak = std::max(outputLeft.runningPeak, outputs[k].first);
        outputRight.runningPeak = std::max(outputRight.runningPeak, outputs[k].second);
        gainReduction.runningMinimum = std::min(gainReduction.runningMinimum, gains[k]);
        if (next < insertionPoints.size() && insertionPoints[next] == i)
        {
            ++next;
            for (auto* h : { &inputLeft, &inputRight, &outputLeft, &outputRight })
                h->insert();
            gainReduction.insert();
        }
    }
}

CompCore::CompCore() = default;

void CompCore::trackCrest(double x) noexcept
{
    const double k = crestDetector.getCoeff();
    // The peak jumps up at once and decays with the same coefficient that smooths the mean, so it
    // stays at or above the mean.
    crestPeak = std::max(x, crestPeak + (x - crestPeak) * k);
    crestMean = crestMean + (x - crestMean) * k;
    // The spikier the signal, the shorter the release: with a base of 2000, an attack of 1 and a
    // peak four times the mean, 2000 / 4 − 1 = 499, and 2.5 × 499 = 1247.5 is set. A result of
    // zero or less is replaced by a tiny positive time.
    const double released = releaseBase / (crestPeak / crestMean) - attack.load(std::memory_order_relaxed);
    automaticSmoother.release.setTc(released > 0.0 ? 2.5 * released : 0.0000025);
}

// Above the level, moves towards x at the attack coefficient; otherwise decays towards zero rather
// than towards x, so on a steady input the level dips just under x and is then pulled up again.
inline void CompCore::detectPeak(double x) noexcept
{
    const double a = peakDetector.attack.getCoeff();
    const double rising = a * x + (1.0 - a) * level;
    const double falling = (1.0 - peakDetector.release.getCoeff()) * level;
    level = ifGreater(x, level, rising, falling);
}

// Expects x already squared: it smooths the mean square and takes the root, so level is an
// amplitude in both detection modes and the same table serves both.
inline void CompCore::detectRms(double x) noexcept
{
    const double c = ifGreater(x, meanSquare, rmsDetector.attack.getCoeff(), rmsDetector.release.getCoeff());
    meanSquare = c * x + (1.0 - c) * meanSquare;
    level = std::sqrt(meanSquare);
}

inline double CompCore::staticGainAt(double detected) const noexcept
{
    const double L = toDecibels(detected);
    // Until a first table has been taken, and at or below the table's start, the gain is unity.
    if (curveTable == nullptr || L <= curveStart)
        return 1.0;
    const LKTable& t = *curveTable;
    // Levels above 0 dB read the table just below 0 dB, so they all get the gain found there.
    const double l = L > 0.0 ? -0.001 : L;
    // The last usable index is the second to last value, because the interpolation also reads the
    // next one.
    const int last = static_cast<int>(t.values.size()) - 2;
    const int i = std::clamp(static_cast<int>(std::floor((l - t.firstX) * t.invStep)), 0, std::max(last, 0));
    const double xi = t.firstX + i * t.step;
    // Linear interpolation: with firstX −60 and step 0.5, l = −59.2 gives i = 1 and xi = −59.5,
    // hence weights 0.2 × 2 = 0.4 on value 1 and 0.3 × 2 = 0.6 on value 2.
    return (t.values[static_cast<size_t>(i)] * (xi + t.step - l) + t.values[static_cast<size_t>(i) + 1] * (l - xi)) *
           t.invStep;
}

double CompCore::smoothAndFinish(double g, double x, const AttRelEnvelopeV1& smoother) noexcept
{
    return finish(g, x, smoother.attack.getCoeff(), smoother.release.getCoeff());
}

inline double CompCore::finish(double g, double x, double attackCoefficient, double releaseCoefficient) noexcept
{
    // A gain that rises or holds uses the release coefficient, a falling one the attack. From 0.5
    // towards 1.0 with a release coefficient of 0.1, the state becomes 0.55.
    const double k = ifAtMost(gainState, g, releaseCoefficient, attackCoefficient);
    gainState = g * k + (1.0 - k) * gainState;
    if (!autoGain.load(std::memory_order_relaxed))
        return static_cast<float>(gainState * makeup.load(std::memory_order_relaxed));
    const double in =
        x > 0.0 ? std::max(static_cast<float>(decibelsPerNeper) * std::log(static_cast<float>(x)), -100.0f) : -100.0;
    const double d = toDecibels(gainState) - autoGainOffset.load(std::memory_order_relaxed);
    double s = autoGainState + (d - autoGainState) * autoGainDetector.getCoeff();
    // Caps the auto gain so that input plus gain does not exceed 0 dB. With in = −6, d = −3 and s
    // = −12 the sum is 3, so s becomes −9 and the gain d − s is 6 dB, which lands on 0.
    if (d - s + in > 0.0)
        s = in + d;
    autoGainState = s;
    return static_cast<float>(d - s > -100.0 ? std::exp((d - s) * nepersPerDecibel) : 0.0);
}

double CompCore::processAutoRelPeak(double x) noexcept
{
    trackCrest(x);
    detectPeak(x);
    return smoothAndFinish(staticGainAt(level), x, automaticSmoother);
}

double CompCore::processAutoRelRms(double x) noexcept
{
    trackCrest(x);
    detectRms(x);
    return smoothAndFinish(staticGainAt(level), x, automaticSmoother);
}

double CompCore::processManualRelPeak(double x) noexcept
{
    detectPeak(x);
    return smoothAndFinish(staticGainAt(level), x, manualSmoother);
}

double CompCore::processManualRelRms(double x) noexcept
{
    detectRms(x);
    return smoothAndFinish(staticGainAt(level), x, manualSmoother);
}

NXCompressorV1::NXCompressorV1()
{
    // Index order matters: updateCurvePoints moves points 1 and 2. curveDue starts true, so the
    // serviceCurve call below builds the first table and leaves it pending for the first process
    // call.
    curve.addPoint({ -60.0f, -60.0f });
    curve.addPoint({ -18.0f, -18.0f });
    curve.addPoint({ 0.0f, -13.5f });
    serviceCurve();
}

NXCompressorV1::~NXCompressorV1()
{
    // The two slots hold raw pointers that nothing else frees; currentTable frees itself.
    delete pendingTable.exchange(nullptr);
    delete retiredTable.exchange(nullptr);
}

void NXCompressorV1::setAttack(float ms) noexcept
{
    attack = ms;
    manualSmoother.setAttack(ms);
    automaticSmoother.setAttack(ms);
}

// The automatic smoother is left alone because trackCrest sets its release anew for each sample.
void NXCompressorV1::setRelease(float ms) noexcept
{
    release = ms;
    manualSmoother.setRelease(ms);
}

void NXCompressorV1::setSoftKnee(bool on) noexcept
{
    // The sound takes the new knee at once, from host automation, a preset or a state as from the
    // page: the worker builds the table of the curve the page draws.
    if (softKnee.exchange(on) == on)
        return;
    knee = on ? 0.5f : 0.0f;
    publishCurve();
}

void NXCompressorV1::setThreshold(float dB) noexcept
{
    if (std::abs(dB - threshold.load()) <= 0.01f)
        return;
    threshold = dB;
    // Half the reduction the curve applies at 0 dB: −18 dB at 4:1 gives 0.5 × −18 × 0.75 = −6.75.
    // The values are stored before publishCurve raises the flag, so the worker that sees the flag
    // also sees them.
    autoGainOffset = 0.5 * dB * (1.0 - 1.0 / ratio.load());
    publishCurve();
}

void NXCompressorV1::setRatio(float value) noexcept
{
    if (std::abs(value - ratio.load()) <= 0.01f)
        return;
    ratio = value;
    autoGainOffset = 0.5 * threshold.load() * (1.0 - 1.0 / value);
    publishCurve();
}

void NXCompressorV1::setMakeupGain(float dB) noexcept
{
    makeupLevel = dB;
    makeup = levelOf(dB);
}

void NXCompressorV1::setDetectorAttack(float ms) noexcept
{
    detectorAttack = ms;
    peakDetector.setAttack(ms);
    rmsDetector.setAttack(ms);
}

void NXCompressorV1::setDetectorRelease(float ms) noexcept
{
    detectorRelease = ms;
    peakDetector.setRelease(ms);
    rmsDetector.setRelease(ms);
}

void NXCompressorV1::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    for (AttRelEnvelopeV1* e : { static_cast<AttRelEnvelopeV1*>(&manualSmoother),
                                 static_cast<AttRelEnvelopeV1*>(&automaticSmoother), &rmsDetector })
        e->setSampleRate(rate);
    peakDetector.setSampleRate(rate);
    crestDetector.setSampleRate(rate);
    autoGainDetector.setSampleRate(rate);
}

void NXCompressorV1::updateCurvePoints()
{
    const float t = threshold.load();
    const float r = ratio.load();
    curve.generator.kneeWidth = 60.0f * knee.load();
    curve.generator.cornerRadius = 30.0f * knee.load();
    // One reading of the threshold serves both points. At −20 dB and 4:1 the corner is (−20, −20)
    // and the end is (0, −15).
    curve.movePoint(1, { t, t }, false);
    curve.movePoint(2, { 0.0f, t - t / r }, true);
}

void NXCompressorV1::serviceCurve()
{
    // Emptying this slot first lets the audio thread take its next table, since it takes none
    // while the slot is full.
    delete retiredTable.exchange(nullptr);
    buildingCurve = true;
    // The flag is cleared before the parameters are read, so a change made during the build raises
    // it again and gets a build of its own.
    if (curveDue.exchange(false))
    {
        updateCurvePoints();
        // What comes back from the exchange is a table the audio thread had not taken, so it is
        // freed here.
        delete pendingTable.exchange(curve.genLKTable().release());
    }
    buildingCurve = false;
}

void NXCompressorV1::awaitCurveOffline() noexcept
{
    // The flag is read before building: a request the worker has just taken shows as building.
    OfflineWait::until([this] { return !curveDue.load() && !buildingCurve.load(); }, [] {});
}

void NXCompressorV1::takePendingTable() noexcept
{
    // The table the audio thread lets go waits in the retired slot for the worker; while that slot
    // is still full the new table waits a block.
    if (pendingTable.load() == nullptr || retiredTable.load() != nullptr)
        return;
    // Once stored, the old table may be freed by the worker at any moment, so curveTable must not
    // be read until it is reassigned below. The first time this stores null, which leaves the slot
    // empty.
    retiredTable.store(currentTable.release());
    currentTable.reset(pendingTable.exchange(nullptr));
    curveTable = currentTable.get();
    curveStart = currentTable->firstX;
}

template <bool automatic, bool rms> void CompCore::processBlock(int n, float* left, float* right) noexcept
{
    constexpr int run = 64;
    double detected[run], levels[run], gainsIn[run], releases[run];
    // Longer blocks are compressed in full, but only as many samples as the display vectors hold
    // are recorded.
    const int m = std::min(n, static_cast<int>(gains.size()));
    const AttRelEnvelopeV1& smoother = automatic ? static_cast<const AttRelEnvelopeV1&>(automaticSmoother)
                                                 : static_cast<const AttRelEnvelopeV1&>(manualSmoother);
    for (int start = 0; start < n; start += run)
    {
        const int count = std::min(run, n - start);
        float* l = left + start;
        float* r = right + start;
        for (int i = 0; i < count; ++i)
        {
            const float larger = std::max(std::abs(l[i]), std::abs(r[i]));
            // Peak detection reads the larger magnitude in both release modes; squaring it there
            // would read every level at twice its decibels.
            const double x = rms ? static_cast<double>(larger) * larger : larger;
            detected[i] = x;
            if (automatic)
            {
                trackCrest(x);
                // The release coefficient changes with each sample here, so it is kept for the
                // smoothing pass, which runs after the whole run has been detected.
                releases[i] = automaticSmoother.release.getCoeff();
            }
            rms ? detectRms(x) : detectPeak(x);
            levels[i] = level;
        }
        for (int i = 0; i < count; ++i)
            gainsIn[i] = staticGainAt(levels[i]);
        const double attackCoefficient = smoother.attack.getCoeff();
        const double releaseCoefficient = smoother.release.getCoeff();
        for (int i = 0; i < count; ++i)
        {
            const float inL = l[i], inR = r[i];
            const double g =
                finish(gainsIn[i], detected[i], attackCoefficient, automatic ? releases[i] : releaseCoefficient);
            l[i] = static_cast<float>(inL * g);
            r[i] = static_cast<float>(inR * g);
            const int at = start + i;
            if (at >= m)
                continue;
            const auto k = static_cast<size_t>(at);
            // Records the smoothed gain before makeup or auto gain, so the display shows the
            // reduction alone.
            gains[k] = static_cast<float>(gainState);
            inputs[k] = { std::abs(inL), std::abs(inR) };
            outputs[k] = { l[i], r[i] };
        }
    }
    if (displayActive.load(std::memory_order_relaxed))
        updateHistoryStereo(m);
}

void NXCompressorV1::process(int n, float* left, float* right) noexcept
{
    takePendingTable();
    // Both modes are read once, so a switch made during the block takes effect at the next one.
    const bool rms = rmsDetection.load(std::memory_order_relaxed);
    if (autoRelease.load(std::memory_order_relaxed))
        rms ? processBlock<true, true>(n, left, right) : processBlock<true, false>(n, left, right);
    else
        rms ? processBlock<false, true>(n, left, right) : processBlock<false, false>(n, left, right);
}
