#include "dsp/effects/NXDelayV1.h"
#include "dsp/filters/DesignLimit.h"
#include "dsp/framework/OfflineWait.h"
#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float pi = 3.14159274f;
constexpr float preDelaySeconds = 0.007f;

float levelOf(float dB) noexcept
{
    return dB > -100.0f ? std::pow(10.0f, dB / 20.0f) : 0.0f;
}

/** Writes b0, b1, b2, a1, a2 (a0 = 1) into the set the two channels share; their states stay. */
void store(DelayCutFilter& f, float b0, float b1, float b2, float a1, float a2) noexcept
{
    f.b0 = b0;
    f.b1 = b1;
    f.b2 = b2;
    f.a1 = a1;
    f.a2 = a2;
}

/** The switched-on cut filters, then pan and volume, on one sample of a tap's two outputs. */
inline void finishSample(bool low, bool high, DelayCutFilter& lowCut, DelayCutFilter& highCut, float leftGain,
                         float rightGain, float volume, float& left, float& right) noexcept
{
    float yL = left, yR = right;
    if (low)
    {
        yL = lowCut.processSample(0, yL);
        yR = lowCut.processSample(1, yR);
    }
    if (high)
    {
        yL = highCut.processSample(0, yL);
        yR = highCut.processSample(1, yR);
    }
    left = yL * leftGain * volume;
    right = yR * rightGain * volume;
}

/** The same over a block: both channels and both filters in one pass, so that their four
    recurrences run side by side. */
template <bool low, bool high>
void finishTap(DelayCutFilter& lowCut, DelayCutFilter& highCut, float leftGain, float rightGain, float volume, int n,
               float* left, float* right) noexcept
{
    DelayCutFilter l = lowCut, h = highCut;
    for (int i = 0; i < n; ++i)
        finishSample(low, high, l, h, leftGain, rightGain, volume, left[i], right[i]);
    std::copy(&l.state[0][0], &l.state[0][0] + 4, &lowCut.state[0][0]);
    std::copy(&h.state[0][0], &h.state[0][0] + 4, &highCut.state[0][0]);
}

/** Whether both lines hold length samples, backed when the tap that writes them is heard. */
bool holds(const DelayLine& left, const DelayLine& right, int length, bool heard) noexcept
{
    const int backed = std::min(left.backedLength(), right.backedLength());
    return left.size() >= length && right.size() >= length && (!heard || backed >= length);
}
} // namespace

const std::array<double, 18> NXDelayCore::vecCoeffDelay_ = { 1.0,        0.5,        0.25,      0.125,     0.0625,
                                                             0.03125,    2.0 / 3.0,  1.0 / 3.0, 1.0 / 6.0, 1.0 / 12.0,
                                                             1.0 / 24.0, 1.0 / 48.0, 1.5,       0.75,      0.375,
                                                             0.1875,     0.09375,    0.046875 };
const std::array<const char*, 18> NXDelayCore::slapNames_ = {
    "1", "2", "4", "8", "16", "32", "1T", "2T", "4T", "8T", "16T", "32T", "1D", "2D", "4D", "8D", "16D", "32D"
};

NXDelayCore::NXDelayCore()
{
    setSampleRate(44100.0);
}

void NXDelayCore::setSampleRate(double rate)
{
    if (static_cast<float>(rate) == sampleRate)
        return;
    sampleRate = static_cast<float>(rate);
    // Lines waiting for a retime were made for the old rate.
    nextLeft = nextRight = nullptr;
    const int needed = lengthFor(units, grid, tempo, denominator);
    DelayLine(needed).swap(leftLine);
    DelayLine(needed).swap(rightLine);
    reached = 0;
    initLowCutFilter();
    initHighCutFilter();
    retime();
}

int NXDelayCore::longestLength(float rate) noexcept
{
    return static_cast<int>(maxDelaySeconds * static_cast<double>(rate));
}

int NXDelayCore::lengthFor(int u, int g, double bpm, int beatUnit) const noexcept
{
    const double fraction = vecCoeffDelay_[static_cast<size_t>(std::clamp(g, 0, 17))];
    const double samples = u * (beatUnit * fraction) * 60.0 / std::clamp(bpm, 1.0, 300.0) * sampleRate;
    // A zero length would never wrap: one sample is the shortest echo.
    const int longest = longestLength(sampleRate);
    return std::max(samples >= static_cast<double>(longest) ? longest : static_cast<int>(samples), 1);
}

void NXDelayCore::swapLines(DelayLine& left, DelayLine& right) noexcept
{
    leftLine.swap(left);
    rightLine.swap(right);
    reached = 0;
}

void NXDelayCore::swapLinesAtRetime(DelayLine& left, DelayLine& right) noexcept
{
    nextLeft = &left;
    nextRight = &right;
}

void NXDelayCore::initLowCutFilter() noexcept
{
    if (lowCutFrequency <= 0.0f)
        return;
    const float n = std::tan(pi * Dsp::designableFrequency(lowCutFrequency, sampleRate) / sampleRate);
    const float q = 1.41422713f;
    const float c = 1.0f / (1.0f + q * n + n * n);
    store(lowCut, c, -2.0f * c, c, 2.0f * c * (n * n - 1.0f), c * (1.0f - q * n + n * n));
}

void NXDelayCore::initHighCutFilter() noexcept
{
    if (highCutFrequency <= 0.0f)
        return;
    const float n = 1.0f / std::tan(pi * Dsp::designableFrequency(highCutFrequency, sampleRate) / sampleRate);
    const float q = 1.0f / 0.7071f;
    const float c = 1.0f / (1.0f + q * n + n * n);
    store(highCut, c, 2.0f * c, c, 2.0f * c * (1.0f - n * n), c * (1.0f - q * n + n * n));
}

void NXDelayCore::setBPM(double bpm, int beatUnit) noexcept
{
    // The host's tempo as it is: a MIDI tempo of 90 bpm arrives as 89.99997, and 127.5 is a tempo.
    tempo = std::clamp(bpm, 1.0, 300.0);
    denominator = beatUnit;
    retime();
}

void NXDelayCore::retime() noexcept
{
    if (nextLeft != nullptr)
    {
        swapLines(*nextLeft, *nextRight);
        nextLeft = nextRight = nullptr;
    }
    const double fraction = vecCoeffDelay_[static_cast<size_t>(std::clamp(grid, 0, 17))];
    const double wanted = units * (denominator * fraction) * 60.0 / tempo;
    // An echo past the longest is cut to it, and so is one past lines that were not made longer
    // (a tap used on its own); the time reported is the one heard.
    const int heard = lengthFor(units, grid, tempo, denominator);
    length = std::min(heard, std::max(capacity(), 1));
    const bool cut = wanted * sampleRate >= static_cast<double>(longestLength(sampleRate)) || length < heard;
    time = cut ? static_cast<float>(length / static_cast<double>(sampleRate)) : static_cast<float>(wanted);
    if (reached > 0)
    {
        const int cleared = std::min(reached, length);
        std::fill_n(leftLine.data(), cleared, 0.0f);
        std::fill_n(rightLine.data(), cleared, 0.0f);
        // What lies past the new echo stays until a longer one clears it.
        reached = reached > length ? reached : 0;
    }
    position = 0;
    fadeLeft = 0;
}

void NXDelayCore::retimeAfterFade(double bpm, int beatUnit) noexcept
{
    tempo = std::clamp(bpm, 1.0, 300.0);
    denominator = beatUnit;
    // A fade under way goes on: the retime at its end takes the newest settings.
    if (fadeLeft == 0)
        fadeLeft = fadeLength();
}

int NXDelayCore::fadeLength() const noexcept
{
    return std::max(1, static_cast<int>(fadeSeconds * sampleRate));
}

bool NXDelayCore::fadeSample(float& left, float& right) noexcept
{
    const float gain = static_cast<float>(--fadeLeft) / static_cast<float>(fadeLength());
    left *= gain;
    right *= gain;
    return fadeLeft == 0;
}

void NXDelayCore::setPan(float p) noexcept
{
    pan = p;
    const float k = 0.01f * p;
    leftGain = p > 0.0f ? std::abs(1.0f - k) : 1.0f;
    rightGain = p > 0.0f ? 1.0f : std::abs(1.0f + k);
}

void NXDelayCore::process(float& left, float& right) noexcept
{
    const auto p = static_cast<size_t>(position);
    reached = std::max(reached, position + 1);
    float yL = leftLine[p], yR = rightLine[p];
    leftLine[p] = feedback * yL + left;
    rightLine[p] = feedback * yR + right;
    ++position;
    // The fade works on the line's output, so that the filters ring out of it smoothly.
    const bool faded = fadeLeft > 0 && fadeSample(yL, yR);
    finishSample(lowCutOn, highCutOn, lowCut, highCut, leftGain, rightGain, volume, yL, yR);
    left = yL;
    right = yR;
    if (position >= length)
        position = 0;
    if (faded)
        retime();
}

void NXDelayCore::processBlock(int n, const float* left, const float* right, float* outLeft, float* outRight) noexcept
{
    int done = 0;
    if (fadeLeft > 0)
    {
        done = std::min(n, fadeLeft);
        readLines(done, left, right, outLeft, outRight);
        bool faded = false;
        for (int i = 0; i < done; ++i)
            faded = fadeSample(outLeft[i], outRight[i]);
        if (faded)
            retime();
    }
    readLines(n - done, left + done, right + done, outLeft + done, outRight + done);
    const auto heard = [n](const float* x)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax(x, n);
        return range.getStart() != 0.0f || range.getEnd() != 0.0f;
    };
    sounded = heard(outLeft) || heard(outRight);
    if (lowCutOn)
        highCutOn ? finishTap<true, true>(lowCut, highCut, leftGain, rightGain, volume, n, outLeft, outRight)
                  : finishTap<true, false>(lowCut, highCut, leftGain, rightGain, volume, n, outLeft, outRight);
    else
        highCutOn ? finishTap<false, true>(lowCut, highCut, leftGain, rightGain, volume, n, outLeft, outRight)
                  : finishTap<false, false>(lowCut, highCut, leftGain, rightGain, volume, n, outLeft, outRight);
}

void NXDelayCore::readLines(int n, const float* left, const float* right, float* outLeft, float* outRight) noexcept
{
    // The line's work runs in stretches between wraps, each a plain loop over contiguous samples.
    float* __restrict lineL = leftLine.data();
    float* __restrict lineR = rightLine.data();
    for (int i = 0; i < n;)
    {
        const int m = std::min(n - i, length - position);
        float* __restrict yL = outLeft + i;
        float* __restrict yR = outRight + i;
        const float* __restrict xL = left + i;
        const float* __restrict xR = right + i;
        float* __restrict l = lineL + position;
        float* __restrict r = lineR + position;
        for (int j = 0; j < m; ++j)
        {
            yL[j] = l[j];
            yR[j] = r[j];
            l[j] = feedback * yL[j] + xL[j];
            r[j] = feedback * yR[j] + xR[j];
        }
        i += m;
        position += m;
        reached = std::max(reached, position);
        if (position >= length)
            position = 0;
    }
}

NXDelayHistory::NXDelayHistory()
    : inputLeft(50.0f, -200.0f, 0.0f), inputRight(50.0f, -200.0f, 0.0f), sendLeft(50.0f, -200.0f, 0.0f),
      sendRight(50.0f, -200.0f, 0.0f)
{
}

void NXDelayHistory::updateHistoryStereo(float inL, float inR, float wetL, float wetR, float sendL, float sendR,
                                         float wetLevel) noexcept
{
    inputLeft.runningPeak = std::max(inputLeft.runningPeak, inL);
    inputRight.runningPeak = std::max(inputRight.runningPeak, inR);
    for (auto [h, v] : { std::pair { &wetLeft, wetL }, std::pair { &wetRight, wetR } })
        if (v > h->runningPeak)
        {
            h->runningPeak = v;
            h->gainAtPeak = wetLevel;
        }
    sendLeft.runningPeak = std::max(sendLeft.runningPeak, sendL);
    sendRight.runningPeak = std::max(sendRight.runningPeak, sendR);
    // The input-left history counts for all six.
    if (++counter < inputLeft.getSamplesPerValue())
        return;
    counter = 0;
    inputLeft.insert();
    inputRight.insert();
    wetLeft.insert();
    wetRight.insert();
    sendLeft.insert();
    sendRight.insert();
}

NXDelayV1::NXDelayV1() : preDelay(192000.0f, preDelaySeconds), delayedRight(chunk), tapLeft(chunk), tapRight(chunk)
{
    preDelay.changeSampleRate(44100.0f);
    preDelay.resize();
    for (size_t t = 0; t < taps.size(); ++t)
        publishLines(t);
}

NXDelayV1::LineExchange::~LineExchange()
{
    delete offered.load();
    delete retired.load();
    delete incoming;
}

void NXDelayV1::reInit(float rate)
{
    if (rate == sampleRate)
        return;
    const std::lock_guard<std::mutex> guard(linesLock);
    sampleRate = rate;
    for (size_t t = 0; t < taps.size(); ++t)
    {
        taps[t].setSampleRate(rate);
        // Lines offered for the old rate would be the wrong length at the new one.
        delete exchanges[t].offered.exchange(nullptr);
        exchanges[t].offeredLength = 0;
        exchanges[t].offeredBacked = 0;
        // Lines a tap still fading at this rate waits for stay; any others go.
        if (!taps[t].awaitsLines())
            delete std::exchange(exchanges[t].incoming, nullptr);
        publishLines(t);
    }
    preDelay.changeSampleRate(rate);
    preDelay.reset();
    preDelay.resize();
}

int NXDelayV1::storedLength(size_t t) const noexcept
{
    return taps[t].lengthFor(settings[t].units, grid, tempo, denominator);
}

void NXDelayV1::publishLines(size_t t) noexcept
{
    // The pages before the capacity: a worker that reads the new capacity finds the new lines.
    auto& exchange = exchanges[t];
    exchange.ownLeft = taps[t].leftLine.pages();
    exchange.ownRight = taps[t].rightLine.pages();
    exchange.capacity = taps[t].capacity();
}

void NXDelayV1::service(bool heard)
{
    const std::lock_guard<std::mutex> guard(linesLock);
    const unsigned seen = generation.load();
    for (size_t t = 0; t < taps.size(); ++t)
        serviceTap(t, heard && switchedOn(t));
    servedGeneration = seen;
    servedHeard = heard;
}

bool NXDelayV1::needsService(bool heard) const noexcept
{
    if (generation.load() != servedGeneration.load() || heard != servedHeard.load())
        return true;
    return std::any_of(exchanges.begin(), exchanges.end(),
                       [](const auto& exchange) { return exchange.retired.load() != nullptr; });
}

void NXDelayV1::serviceTap(size_t t, bool sounds)
{
    auto& exchange = exchanges[t];
    delete exchange.retired.exchange(nullptr);
    const int needed = storedLength(t);
    const int backing = sounds ? needed : 0;
    if (needed <= exchange.capacity)
    {
        // Whole, so that a retime within them needs no more. The audio thread may swap them for
        // an offer meanwhile: the worker alone frees the old ones, after this pass.
        const auto whole = sounds ? static_cast<size_t>(exchange.capacity.load()) : 0;
        exchange.ownLeft.load()->prefault(whole);
        exchange.ownRight.load()->prefault(whole);
        return;
    }
    if (needed <= exchange.offeredLength && backing <= exchange.offeredBacked)
        return;
    auto* lines = new Lines { DelayLine(needed), DelayLine(needed) };
    lines->left.pages()->prefault(static_cast<size_t>(backing));
    lines->right.pages()->prefault(static_cast<size_t>(backing));
    // Lines not taken yet are replaced: the audio thread takes whichever it finds.
    delete exchange.offered.exchange(lines);
    exchange.offeredLength = needed;
    exchange.offeredBacked = backing;
}

bool NXDelayV1::linesReady(size_t t, bool heard) const noexcept
{
    const auto& exchange = exchanges[t];
    const int needed = storedLength(t);
    const int backing = heard && switchedOn(t) ? needed : 0;
    if (needed <= taps[t].capacity())
        return taps[t].backedFor(backing);
    // The offer must come from a pass that saw the settings as they are now.
    return servedGeneration.load() == generation.load() && exchange.retired.load() == nullptr &&
           needed <= exchange.offeredLength && backing <= exchange.offeredBacked;
}

void NXDelayV1::awaitLinesOffline(bool heard) noexcept
{
    const auto ready = [this, heard]
    {
        for (size_t t = 0; t < taps.size(); ++t)
            if (!linesReady(t, heard))
                return false;
        return true;
    };
    OfflineWait::until(ready, [] {});
}

bool NXDelayV1::fitLines(size_t t, int length, bool heard) noexcept
{
    auto& tap = taps[t];
    auto& exchange = exchanges[t];
    // A retime while the tap fades to take longer lines has them, or waits for the fade's end.
    if (exchange.incoming != nullptr)
        return holds(exchange.incoming->left, exchange.incoming->right, length, heard);
    if (length <= tap.capacity())
        return !heard || tap.backedFor(length);
    // The worker frees what it was given back before the audio thread gives back more.
    if (exchange.retired.load() != nullptr)
        return false;
    Lines* lines = exchange.offered.exchange(nullptr);
    if (lines == nullptr)
        return false;
    if (!holds(lines->left, lines->right, length, heard))
    {
        returnOffer(exchange, lines); // an older offer, or one not backed yet: the worker replaces it
        return false;
    }
    if (heard)
    {
        // Its echoes fade out of the lines it has, not out of these empty ones: that would cut
        // them at once, a click.
        exchange.incoming = lines;
        tap.swapLinesAtRetime(lines->left, lines->right);
        return true;
    }
    tap.swapLines(lines->left, lines->right);
    publishLines(t);
    exchange.retired = lines;
    return true;
}

void NXDelayV1::settleLines(size_t t) noexcept
{
    auto& exchange = exchanges[t];
    if (exchange.incoming == nullptr || taps[t].awaitsLines())
        return;
    // Nothing was given back since the worker had freed the last before these were taken: the
    // slot is free.
    publishLines(t);
    exchange.retired = std::exchange(exchange.incoming, nullptr);
}

void NXDelayV1::returnOffer(LineExchange& exchange, Lines* lines) noexcept
{
    // Newer lines the worker offered meanwhile stay; these go back to be freed.
    Lines* none = nullptr;
    if (!exchange.offered.compare_exchange_strong(none, lines))
        exchange.retired = lines;
}

void NXDelayV1::updateBPM(double bpm, int beatUnit) noexcept
{
    // A host without a tempo reports 0; any other tempo is limited by the taps.
    if (!(bpm > 0.0) || !std::isfinite(bpm) || beatUnit < 1)
        return;
    tempo = bpm;
    denominator = beatUnit;
    touch();
}

void NXDelayV1::setGrid(int index) noexcept
{
    grid = std::clamp(index, 0, 17);
    ++gridChanges;
    touch();
}

void NXDelayV1::setWetLevel(float dB) noexcept
{
    wetLevelDb = dB;
    touch();
}

void NXDelayV1::setReverbSend(float dB) noexcept
{
    sendLevelDb = dB;
    touch();
}

void NXDelayV1::setTapActivated(int t, bool on) noexcept
{
    setTapField(t, &TapSettings::activated, on);
}

void NXDelayV1::setTapEnabled(int t, bool on) noexcept
{
    setTapField(t, &TapSettings::enabled, on);
}

void NXDelayV1::setTapTime(int t, int units) noexcept
{
    setTapField(t, &TapSettings::units, std::max(1, units));
}

void NXDelayV1::setTapFeedback(int t, float percent) noexcept
{
    setTapField(t, &TapSettings::feedbackPercent, percent);
}

void NXDelayV1::setTapPan(int t, float pan) noexcept
{
    setTapField(t, &TapSettings::pan, pan);
}

void NXDelayV1::setTapVolume(int t, float dB) noexcept
{
    setTapField(t, &TapSettings::volumeLevel, dB);
}

void NXDelayV1::setTapHighCutEnabled(int t, bool on) noexcept
{
    setTapField(t, &TapSettings::highCutOn, on);
}

void NXDelayV1::setTapLowCutEnabled(int t, bool on) noexcept
{
    setTapField(t, &TapSettings::lowCutOn, on);
}

void NXDelayV1::setTapHighCutFrequency(int t, float hz) noexcept
{
    setTapField(t, &TapSettings::highCutFrequency, hz);
}

void NXDelayV1::setTapLowCutFrequency(int t, float hz) noexcept
{
    setTapField(t, &TapSettings::lowCutFrequency, hz);
}

bool NXDelayV1::hasEnabledTap() const noexcept
{
    return std::any_of(settings.begin(), settings.end(), [](const TapSettings& s) { return s.activated && s.enabled; });
}

void NXDelayV1::applyTap(size_t t, bool retimeAll) noexcept
{
    auto& tap = taps[t];
    const auto& s = settings[t];
    tap.feedbackPercent = s.feedbackPercent;
    tap.feedback = tap.feedbackPercent * 0.01f;
    tap.setPan(s.pan);
    tap.volumeLevel = s.volumeLevel;
    tap.volume = levelOf(tap.volumeLevel);
    tap.highCutOn = s.highCutOn;
    tap.lowCutOn = s.lowCutOn;
    if (tap.highCutFrequency != s.highCutFrequency)
    {
        tap.highCutFrequency = s.highCutFrequency;
        tap.initHighCutFilter();
    }
    if (tap.lowCutFrequency != s.lowCutFrequency)
    {
        tap.lowCutFrequency = s.lowCutFrequency;
        tap.initLowCutFilter();
    }
    tap.activated = s.activated;
    tap.enabled = s.enabled;
    const int units = s.units;
    if (retimeAll || units != tap.units || retimeOwed[t])
    {
        // Echoes that are heard fade out before the lines are cleared; silent ones go at once.
        const bool heard = tap.activated && tap.enabled && tap.sounded;
        // Until its longer lines arrive (backed, for a tap that goes on sounding) the tap keeps
        // the echo it has.
        retimeOwed[t] = !fitLines(t, tap.lengthFor(units, appliedGrid, appliedTempo, appliedDenominator), heard);
        if (retimeOwed[t])
            return;
        tap.units = units;
        tap.grid = appliedGrid;
        if (heard)
            tap.retimeAfterFade(appliedTempo, appliedDenominator);
        else
            tap.setBPM(appliedTempo, appliedDenominator);
    }
}

void NXDelayV1::applySettings() noexcept
{
    for (size_t t = 0; t < taps.size(); ++t)
        settleLines(t);
    const unsigned g = generation.load();
    const bool owed = std::find(retimeOwed.begin(), retimeOwed.end(), true) != retimeOwed.end();
    if (g == appliedGeneration && !owed)
        return;
    appliedGeneration = g;
    const int changes = gridChanges.load();
    // Every grid setting, tempo change or rate change retimes all taps (their echoes stop).
    const bool retimeAll =
        changes != appliedGridChanges || tempo.load() != appliedTempo || denominator.load() != appliedDenominator;
    appliedGridChanges = changes;
    appliedGrid = grid;
    appliedTempo = tempo;
    appliedDenominator = denominator;
    for (size_t t = 0; t < taps.size(); ++t)
        applyTap(t, retimeAll);
    updateInstanceNumber_();
}

void NXDelayV1::updateInstanceNumber_() noexcept
{
    const int previous = enabledCount;
    activatedCount = 0;
    enabledCount = 0;
    for (const auto& tap : taps)
    {
        activatedCount += tap.activated ? 1 : 0;
        enabledCount += tap.activated && tap.enabled ? 1 : 0;
    }
    if (enabledCount > 0)
        normaliser = 1.0f / static_cast<float>(enabledCount);
    wetLevel = levelOf(wetLevelDb) * normaliser;
    sendLevel = levelOf(sendLevelDb) * normaliser;
    if (enabledCount >= 2 && previous <= 1)
        preDelay.reset();
}

void NXDelayV1::process(int n, const float* left, const float* right, float* const* wet, float* const* send) noexcept
{
    activeCount = 0;
    // A tap just switched on is silent, as if still off, until the worker has backed its lines.
    for (auto& tap : taps)
        if (tap.activated && tap.enabled && tap.backedFor(tap.length))
            activeList[static_cast<size_t>(activeCount++)] = &tap;
    for (int done = 0; done < n; done += chunk)
    {
        float* const w[2] = { wet[0] + done, wet[1] + done };
        float* const s[2] = { send[0] + done, send[1] + done };
        processChunk(std::min(chunk, n - done), left + done, right + done, w, s);
    }
    if (!history.displayActive.load(std::memory_order_relaxed))
        return;
    for (int i = 0; i < n; ++i)
        history.updateHistoryStereo(left[i], right[i], wet[0][i], wet[1][i], send[0][i], send[1][i], wetLevel);
}

void NXDelayV1::processChunk(int n, const float* left, const float* right, float* const* wet,
                             float* const* send) noexcept
{
    const float* r = right;
    if (enabledCount >= 2)
    {
        for (int i = 0; i < n; ++i)
            delayedRight[static_cast<size_t>(i)] = preDelay.process(right[i]);
        r = delayedRight.data();
    }
    // Tap by tap over the chunk, summed in the taps' order as a sample-by-sample sum would be.
    std::fill_n(wet[0], n, 0.0f);
    std::fill_n(wet[1], n, 0.0f);
    for (int k = 0; k < activeCount; ++k)
    {
        activeList[static_cast<size_t>(k)]->processBlock(n, left, r, tapLeft.data(), tapRight.data());
        juce::FloatVectorOperations::add(wet[0], tapLeft.data(), n);
        juce::FloatVectorOperations::add(wet[1], tapRight.data(), n);
    }
    for (int c = 0; c < 2; ++c)
    {
        juce::FloatVectorOperations::multiply(send[c], wet[c], sendLevel, n);
        juce::FloatVectorOperations::multiply(wet[c], wetLevel, n);
    }
}
