/*
 * Scales both channels by one gain, computed per sample from the louder of the two. A detector
 * turns the sample into a level, the curve table turns the level into a gain, and a smoother with
 * makeup finishes it; process picks one of four such chains for each block. Tables are built in
 * serviceCurve and reach process through the pendingTable slot, and the replaced ones return
 * through retiredTable, so process neither builds nor frees them. While the display is active,
 * each block also feeds the history.
 */
#include "dsp/NXCompressorV1.h"
#include <algorithm>
#include <cmath>

namespace
{
constexpr float historyRate = 75.0f;
constexpr float historyFloor = 0.000316227757f; // −70 dB

// Decibels through the natural logarithm and exponential: the same values to a rounding, at a
// fraction of the cost of log10 and pow, which run several times per sample.
constexpr double decibelsPerNeper = 8.6858896380650366; // 20 / ln 10
constexpr double nepersPerDecibel = 0.11512925464970229; // ln 10 / 20

// Zero and anything quieter than -100 dB give -100, so log never sees zero. An x of 0.5 gives
// 8.686 * -0.693 = -6.02.
double toDecibels(double x) noexcept
{
    return x > 0.0 ? std::max(decibelsPerNeper * std::log(x), -100.0) : -100.0;
}

// -100 dB and below count as silence and give exactly 0; -20 dB gives 0.1.
float levelOf(float dB) noexcept
{
    return dB > -100.0f ? std::pow(10.0f, dB / 20.0f) : 0.0f;
}
} // namespace

CompHistory::CompHistory()
    : inputLeft(historyRate, -70.0f, historyFloor), inputRight(historyRate, -70.0f, historyFloor),
      outputLeft(historyRate, -70.0f, historyFloor), outputRight(historyRate, -70.0f, historyFloor), inputs(512),
      outputs(512), gains(512)
{
    // Room for one insertion point per recorded frame, reserved before any audio runs.
    insertionPoints.reserve(512);
}

void CompHistory::updateHistoryStereo(int n) noexcept
{
    channelCount.store(2, std::memory_order_relaxed);
    // Only the left input decides where points fall. The other histories insert at the same
    // frames, which keeps all the curves aligned in time.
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
        // The cursor moves on only when it meets its frame, so the insertion points must be in
        // ascending order. Frame i is already counted in the peaks that are inserted here.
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

// Sets the automatic release from the crest factor. The peak jumps up to x and sinks with k, while
// the mean follows x both ways; a peak 4 times the mean gives 2.5 * (releaseBase / 4 - attack).
// Spiky material therefore releases faster than steady material. If the result is not above 0, or
// is NaN from 0 / 0, the comparison fails and the tiny time constant is used.
void CompCore::trackCrest(double x) noexcept
{
    const double k = crestDetector.getCoeff();
    crestPeak = std::max(x, crestPeak + (x - crestPeak) * k);
    crestMean = crestMean + (x - crestMean) * k;
    const double released = releaseBase / (crestPeak / crestMean) - attack.load(std::memory_order_relaxed);
    automaticSmoother.release.setTc(released > 0.0 ? 2.5 * released : 0.0000025);
}

// Rises towards x with the attack coefficient but falls towards zero, not towards x: from level 1
// with a release coefficient of 0.01 the next level is 0.99, whatever the smaller x is.
void CompCore::detectPeak(double x) noexcept
{
    if (x > level)
    {
        const double a = peakDetector.attack.getCoeff();
        level = a * x + (1.0 - a) * level;
    }
    else
        level = (1.0 - peakDetector.release.getCoeff()) * level;
}

// x arrives already squared from process. The root brings the level back to a magnitude, so
// staticGain reads the same decibels in both detection modes.
void CompCore::detectRms(double x) noexcept
{
    const double c = x > meanSquare ? rmsDetector.attack.getCoeff() : rmsDetector.release.getCoeff();
    meanSquare = c * x + (1.0 - c) * meanSquare;
    level = std::sqrt(meanSquare);
}

double CompCore::staticGain() const noexcept
{
    const double L = toDecibels(level);
    // Unity gain until a first table has been taken, and for levels at or below the table's start.
    if (curveTable == nullptr || L <= curveStart)
        return 1.0;
    const LKTable& t = *curveTable;
    // Levels above 0 dB are read just below 0, so they all get the gain at the table's upper end.
    const double l = L > 0.0 ? -0.001 : L;
    const int last = static_cast<int>(t.values.size()) - 2;
    // The index stops at the second to last value because i + 1 is read below; the table needs at
    // least two values. With firstX -18 and step 0.5, l = -17.75 gives i = 0 and weights of 0.25
    // each, which times invStep 2 is the midpoint of the two values.
    const int i = std::clamp(static_cast<int>(std::floor((l - t.firstX) * t.invStep)), 0, std::max(last, 0));
    const double xi = t.firstX + i * t.step;
    return (t.values[static_cast<size_t>(i)] * (xi + t.step - l) + t.values[static_cast<size_t>(i) + 1] * (l - xi)) *
           t.invStep;
}

double CompCore::smoothAndFinish(double g, double x, const AttRelEnvelopeV1& smoother) noexcept
{
    // A rising gain means the compressor is letting go, so it takes the release coefficient; a
    // falling gain takes the attack.
    const double k = gainState <= g ? smoother.release.getCoeff() : smoother.attack.getCoeff();
    gainState = g * k + (1.0 - k) * gainState;
    if (!autoGain.load(std::memory_order_relaxed))
        return static_cast<float>(gainState * makeup.load(std::memory_order_relaxed));
    const double in =
        x > 0.0 ? std::max(static_cast<float>(decibelsPerNeper) * std::log(static_cast<float>(x)), -100.0f) : -100.0;
    const double d = toDecibels(gainState) - autoGainOffset.load(std::memory_order_relaxed);
    // s follows d slowly, and subtracting it cancels the average reduction. The manual makeup is
    // not applied on this path.
    double s = autoGainState + (d - autoGainState) * autoGainDetector.getCoeff();
    // Caps the automatic makeup so that input plus gain stays at or below 0 dB. With in = -6, d =
    // -2 and s = -12 the sum is 4, so s becomes -8 and the gain d - s is 6. The capped s is kept
    // as the state for the next sample.
    if (d - s + in > 0.0)
        s = in + d;
    autoGainState = s;
    return static_cast<float>(d - s > -100.0 ? std::exp((d - s) * nepersPerDecibel) : 0.0);
}

double CompCore::processAutoRelPeak(double x) noexcept
{
    // Runs before the smoothing, which reads the release time set here. staticGain likewise needs
    // the level that the detector has just updated.
    trackCrest(x);
    detectPeak(x);
    return smoothAndFinish(staticGain(), x, automaticSmoother);
}

double CompCore::processAutoRelRms(double x) noexcept
{
    trackCrest(x);
    detectRms(x);
    return smoothAndFinish(staticGain(), x, automaticSmoother);
}

double CompCore::processManualRelPeak(double x) noexcept
{
    detectPeak(x);
    return smoothAndFinish(staticGain(), x, manualSmoother);
}

double CompCore::processManualRelRms(double x) noexcept
{
    detectRms(x);
    return smoothAndFinish(staticGain(), x, manualSmoother);
}

NXCompressorV1::NXCompressorV1()
{
    // Point 0 stays put; updateCurvePoints moves points 1 and 2 by index, so all three must exist
    // before serviceCurve runs. The starting points describe -18 dB at 4:1, since -18 + 18 / 4 =
    // -13.5.
    curve.addPoint({ -60.0f, -60.0f });
    curve.addPoint({ -18.0f, -18.0f });
    curve.addPoint({ 0.0f, -13.5f });
    serviceCurve();
}

NXCompressorV1::~NXCompressorV1()
{
    // The slots are raw pointers that own their tables, so whatever still waits in them is freed
    // here.
    delete pendingTable.exchange(nullptr);
    delete retiredTable.exchange(nullptr);
}

void NXCompressorV1::setAttack(float ms) noexcept
{
    attack = ms;
    manualSmoother.setAttack(ms);
    automaticSmoother.setAttack(ms);
}

void NXCompressorV1::setRelease(float ms) noexcept
{
    // The automatic smoother is left out because trackCrest sets its release on every sample.
    release = ms;
    manualSmoother.setRelease(ms);
}

void NXCompressorV1::setSoftKnee(bool on) noexcept
{
    // The sound takes the new knee with the next table (threshold, ratio or the page's request).
    if (softKnee.exchange(on) != on)
        knee = on ? 0.5f : 0.0f;
}

void NXCompressorV1::setThreshold(float dB) noexcept
{
    if (std::abs(dB - threshold.load()) <= 0.01f)
        return;
    // Stored before publishCurve, as the table is built from the stored values.
    threshold = dB;
    // Half of the reduction at 0 dB: -18 dB at 4:1 gives 0.5 * -18 * 0.75 = -6.75.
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
    for (AttRelEnvelopeV1* e : { static_cast<AttRelEnvelopeV1*>(&manualSmoother), static_cast<AttRelEnvelopeV1*>(&automaticSmoother), &rmsDetector })
        e->setSampleRate(rate);
    peakDetector.setSampleRate(rate);
    crestDetector.setSampleRate(rate);
    autoGainDetector.setSampleRate(rate);
}

void NXCompressorV1::updateCurvePoints()
{
    const float t = threshold.load();
    const float r = ratio.load();
    // A knee of 0.5 gives a width of 30 and a corner radius of 15; 0 leaves a hard corner.
    curve.generator.kneeWidth = 60.0f * knee.load();
    curve.generator.cornerRadius = 30.0f * knee.load();
    curve.movePoint(1, { t, t }, false);
    curve.movePoint(2, { 0.0f, t - t / r }, true);
}

void NXCompressorV1::serviceCurve()
{
    // Emptying the retired slot first lets process take the next table. This function allocates,
    // frees and changes curve without a lock, so it belongs on one thread outside the audio
    // callback.
    delete retiredTable.exchange(nullptr);
    // The flag is cleared before threshold and ratio are read, so a change that arrives during the
    // build can mark the curve due again.
    if (!curveDue.exchange(false))
        return;
    updateCurvePoints();
    // A table that process has not taken yet is replaced and freed, so the newest one wins.
    delete pendingTable.exchange(curve.genLKTable().release());
}

void NXCompressorV1::takePendingTable() noexcept
{
    // The table the audio thread lets go waits in the retired slot for the worker; while that slot
    // is still full the new table waits a block.
    if (pendingTable.load() == nullptr || retiredTable.load() != nullptr)
        return;
    // The slot was seen empty above and is filled only here, so no table is lost. On the first
    // take there is no current table and the slot stays empty.
    retiredTable.store(currentTable.release());
    currentTable.reset(pendingTable.exchange(nullptr));
    curveTable = currentTable.get();
    curveStart = currentTable->firstX;
}

void NXCompressorV1::process(int n, float* left, float* right) noexcept
{
    takePendingTable();
    const bool rms = rmsDetection.load(std::memory_order_relaxed);
    const bool automatic = autoRelease.load(std::memory_order_relaxed);
    // Chosen once per block, so a mode switch takes effect at a block boundary.
    double (CompCore::*computer)(double) noexcept =
        automatic ? (rms ? &CompCore::processAutoRelRms : &CompCore::processAutoRelPeak)
                  : (rms ? &CompCore::processManualRelRms : &CompCore::processManualRelPeak);
    // Longer blocks are compressed in full, but only the first m frames are recorded for the
    // display.
    const int m = std::min(n, static_cast<int>(gains.size()));
    for (int i = 0; i < n; ++i)
    {
        const float l = left[i], r = right[i];
        const float larger = std::max(std::abs(l), std::abs(r));
        // Peak detection reads the larger magnitude in both release modes; squaring it there would
        // read every level at twice its decibels.
        const double x = rms ? static_cast<double>(larger) * larger : larger;
        const double g = (this->*computer)(x);
        left[i] = static_cast<float>(l * g);
        right[i] = static_cast<float>(r * g);
        if (i >= m)
            continue;
        const auto k = static_cast<size_t>(i);
        // gainState is the reduction before any makeup, unlike g, which includes it.
        gains[k] = static_cast<float>(gainState);
        inputs[k] = { std::abs(l), std::abs(r) };
        outputs[k] = { left[i], right[i] };
    }
    if (displayActive.load(std::memory_order_relaxed))
        updateHistoryStereo(m);
}
