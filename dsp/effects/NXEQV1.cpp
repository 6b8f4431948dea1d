/*
 * Runs a multi-band stereo EQ whose settings can change while it plays. The setters store atomic
 * settings and call touch(); applySettings later copies them into applied and retunes, rebuilds,
 * adds or removes filters to match. processBlock then runs the working filters, or the solo filter
 * alone, and while switchingState is not 0 it crossfades between an old and a new signal path.
 * Filters come in pairs, so a replacement can be prepared while its twin is still sounding. The
 * filter lists are reserved up front and refilled in place, so that changes need no allocation.
 */
#include "dsp/effects/NXEQV1.h"
#include <algorithm>
#include <cmath>

const std::vector<int> EQParamsRange::lhpfilterGains_ = { 6, 12, 18, 24, 30, 36 };

namespace
{
// Size of each work buffer and so the longest block processBlock can take: copyToWork copies n
// samples without checking n against it.
constexpr int workLength = 512;

/** The other of a pair, or the first when neither is the one in use. */
template <class F> F* other(std::array<F, 2>& pair, const RBJFilter* inUse) noexcept
{
    // The one in use must stay untouched, because it may be the old side of the coming crossfade.
    return &pair[0] == inUse ? &pair[1] : &pair[0];
}

void setBandPass(BandPassFilter& f, float rate, double centre, float width, int order) noexcept
{
    auto* object = f.getObject();
    auto p = object->getDefaultParams();
    p[object->findParamId(Dsp::idOrder)] = order;
    p[object->findParamId(Dsp::idSampleRate)] = rate;
    p[object->findParamId(Dsp::idFrequency)] = centre;
    p[object->findParamId(Dsp::idBandwidthHz)] = width;
    object->setParams(p);
}

/** The solo band's edges: below (type 0, 1), above (3, 4) or around (2, l·h = f²) its frequency. */
std::pair<float, float> soloEdges(float f, float q) noexcept
{
    // Solves h - l = f / q together with l * h = f * f. For f = 1000 and q = 1, c = 1000, l =
    // (2236 - 1000) / 2 = 618 and h = 1618. q must be above zero; once h is capped at 20000 the
    // two relations no longer hold.
    const float c = f / q;
    const float l = (std::sqrt(4.0f * f * f + c * c) - c) * 0.5f;
    return { l, std::min(20000.0f, f * f / l) };
}
} // namespace

NXEQV1::NXEQV1()
{
    for (auto* list : { &working, &retired, &fadeCopy, &soloList })
        list->reserve(numBands + 1);
    workingIndices.reserve(numBands);
    workingBiquads.reserve(numBands);
    for (auto& w : work)
        w.assign(workLength, 0.0f);
    settings[0].frequency = 1000.0f;
    settings[0].activated = true;
    settings[0].enabled = true;
    // The fields run frequency, gain, q, order, type, enabled, activated, and only band 0 starts
    // switched on. This has to be filled before setSampleRate, whose init() builds the filters
    // from applied.
    for (int b = 0; b < numBands; ++b)
        applied[static_cast<size_t>(b)] = {
            settings[static_cast<size_t>(b)].frequency.load(), 0.0f, 1.0f, 2, rbjPeak, b == 0, b == 0
        };
    setSampleRate(44100.0f);
}

void NXEQV1::setSampleRate(float rate)
{
    if (rate == sampleRate)
        return;
    // The new rate must be stored before init(), because createFilter prepares the filters with
    // it.
    sampleRate = rate;
    setAnalyserSampleRate(rate);
    crossfade.setSampleRate(rate);
    init();
}

// Ignores an unknown band and a NaN or infinite value. It only stores the setting; the filters
// follow when applySettings next runs, and touch() is skipped when nothing changed.
void NXEQV1::setParam(int band, NXEQParamType kind, float value) noexcept
{
    if (band < 0 || band >= numBands || !std::isfinite(value))
        return;
    auto& s = settings[static_cast<size_t>(band)];
    // A step within the threshold is not stored, so slow drift still adds up against the last
    // stored value: from q = 1.0, 1.006 is dropped but 1.012 is taken.
    const auto changeFloat = [](std::atomic<float>& field, float v, float threshold)
    {
        if (std::abs(field.load() - v) <= threshold)
            return false;
        field = v;
        return true;
    };
    bool changed = false;
    switch (kind)
    {
    case eqType:
        changed =
            s.type.exchange(std::clamp(static_cast<int>(value), 0, 4)) != std::clamp(static_cast<int>(value), 0, 4);
        break;
    case eqQ:
        changed = changeFloat(s.q, value, 0.01f);
        break;
    case eqGain:
        changed = changeFloat(s.gain, value, 0.01f);
        break;
    case eqOrder:
        changed = s.order.exchange(static_cast<int>(value)) != static_cast<int>(value);
        break;
    case eqFrequency:
        changed = changeFloat(s.frequency, std::clamp(value, 20.0f, 20000.0f), 0.1f);
        break;
    case eqActivated:
        changed = s.activated.exchange(value > 0.5f) != (value > 0.5f);
        break;
    case eqEnabled:
        changed = s.enabled.exchange(value > 0.5f) != (value > 0.5f);
        break;
    }
    if (changed)
        touch();
}

void NXEQV1::setEnabled(bool enable) noexcept
{
    if (on.exchange(enable) != enable)
        touch();
}

void NXEQV1::setOutputGain(float dB) noexcept
{
    outputGainDb = dB;
    // At -100 dB or below the gain is exactly 0 rather than a tiny factor; -6 dB gives about 0.5.
    outputGain = dB > -100.0f ? std::pow(10.0f, dB / 20.0f) : 0.0f;
}

// Makes applySettings take all bands at once with a single init() instead of switching band by
// band. The request is counted before touch(), so it is already in place when the change is
// noticed. Until initialised is set, applySettings takes no settings at all.
void NXEQV1::endBatch() noexcept
{
    ++initRequests;
    initialised = true;
    touch();
}

void NXEQV1::calculateAngularFreqsInLog10(int n, std::vector<float>& out) const
{
    out.clear();
    if (n <= 0)
        return;
    out.resize(static_cast<size_t>(n));
    // The result is in radians per sample, 2 * pi * f / sampleRate: 1000 Hz at 44100 Hz gives
    // 0.1425. A single point falls on the lowest frequency and avoids dividing by n - 1 = 0.
    const float s =
        n > 1 ? (EQParamsRange::maxFreqInLog10 - EQParamsRange::minFreqInLog10) / static_cast<float>(n - 1) : 0.0f;
    float e = EQParamsRange::minFreqInLog10;
    for (int i = 0; i < n; ++i, e += s)
        out[static_cast<size_t>(i)] = std::pow(10.0f, e) * (1.0f / sampleRate) * 6.2831855f;
}

// Prepares the idle twin of the band's filter from applied and returns it. It does not touch
// current, so the caller must install the result.
RBJFilter* NXEQV1::createFilter(int b) noexcept
{
    const auto& a = applied[static_cast<size_t>(b)];
    auto& f = filters[static_cast<size_t>(b)];
    const RBJFilter* old = current[static_cast<size_t>(b)];
    if (isLowHigh(a.type))
    {
        LHPassFilter* n = a.type == rbjHighPass ? static_cast<LHPassFilter*>(other(f.highPass, old))
                                                : static_cast<LHPassFilter*>(other(f.lowPass, old));
        n->reset();
        n->prepare(sampleRate, a.frequency, a.order, a.q);
        // This pair member last ran on older settings (the band before it was switched off, say).
        n->settle();
        return n;
    }
    BiquadFilter* n = other(f.biquad, old);
    n->reset();
    n->prepare(static_cast<RBJFilterType>(a.type), sampleRate, a.frequency, a.q, a.gain);
    return n;
}

RBJFilter* NXEQV1::createSoloFilter(int b) noexcept
{
    const auto& a = applied[static_cast<size_t>(b)];
    if (a.type == rbjHighPass || a.type == rbjLowShelf || a.type == rbjHighShelf || a.type == rbjLowPass)
    {
        // Solo plays the region the band acts on: a high-pass or low shelf is heard through a
        // low-pass, a low-pass or high shelf through a high-pass.
        const bool below = a.type == rbjHighPass || a.type == rbjLowShelf;
        LHPassFilter* n = below ? static_cast<LHPassFilter*>(other(soloFilters.lowPass, soloFilter))
                                : static_cast<LHPassFilter*>(other(soloFilters.highPass, soloFilter));
        n->reset();
        n->prepare(sampleRate, a.frequency, 4, 1.0f);
        n->settle();
        return n;
    }
    const auto [l, h] = soloEdges(a.frequency, a.q);
    BandPassFilter* n = other(soloFilters.bandPass, soloFilter);
    n->reset();
    // The centre is the arithmetic middle of the edges, not the band's frequency: for 1000 Hz and
    // q = 1 it is 1118 Hz with a width of 1000 Hz.
    setBandPass(*n, sampleRate, (static_cast<double>(l) + h) * 0.5, h - l, 4);
    n->settle();
    return n;
}

// Retunes the sounding filter without a crossfade. Type and order must be unchanged, since current
// has to be of the right class already and the Butterworth branch leaves the order alone.
void NXEQV1::prepareInPlace(int b) noexcept
{
    const auto& a = applied[static_cast<size_t>(b)];
    RBJFilter* f = current[static_cast<size_t>(b)];
    if (auto* biquad = dynamic_cast<BiquadFilter*>(f))
    {
        biquad->prepare(static_cast<RBJFilterType>(a.type), sampleRate, a.frequency, a.q, a.gain);
        return;
    }
    // A Butterworth band glides to its new frequency and Q.
    auto* object = static_cast<MITFilter*>(f)->getObject();
    auto p = object->getParams();
    p[object->findParamId(Dsp::idFrequency)] = a.frequency;
    p[object->findParamId(Dsp::idQ)] = a.q;
    object->setParams(p);
}

// Keeps three parallel lists in band order, where entry k refers to the same band in each. A null
// in workingBiquads marks a filter that processWorking must run by itself.
void NXEQV1::doUpdateWorkingFiltersList_() noexcept
{
    working.clear();
    workingIndices.clear();
    workingBiquads.clear();
    for (int b = 0; b < numBands; ++b)
        if (applied[static_cast<size_t>(b)].activated && applied[static_cast<size_t>(b)].enabled)
        {
            working.push_back(current[static_cast<size_t>(b)]);
            workingIndices.push_back(b);
            auto* biquad = dynamic_cast<BiquadFilter*>(current[static_cast<size_t>(b)]);
            workingBiquads.push_back(biquad != nullptr && biquad->numChannels == 2 ? biquad : nullptr);
        }
}

// Replaces any switch in progress. States: 0 none, 1 one band's filter, 2 into solo, 3 out of
// solo, 4 solo filter to solo filter, 5 whole chain, 6 a band fading out, 7 fading in from the
// unfiltered signal. Wait counter and fade both restart at 0.
void NXEQV1::startSwitch(int state, int band, SwitchableFilter* newSide, SwitchableFilter* oldSide) noexcept
{
    activeSwitch = { band, newSide, oldSide, 0 };
    crossfade.position = 0;
    switchingState = state;
}

// Afterwards working still holds the old pointer, so the caller must rebuild the lists.
void NXEQV1::updateFilter(int b) noexcept
{
    RBJFilter* n = createFilter(b);
    RBJFilter* old = current[static_cast<size_t>(b)];
    current[static_cast<size_t>(b)] = n;
    // A band that is not heard (soloed away, or not in the chain) takes its new filter at once.
    const auto& a = applied[static_cast<size_t>(b)];
    if (soloIndex >= 0 || !(a.activated && a.enabled) || old == nullptr)
        return;
    startSwitch(1, b, n, old);
}

void NXEQV1::updateSoloFilter(int b) noexcept
{
    if (b != soloIndex)
        return;
    RBJFilter* n = createSoloFilter(b);
    RBJFilter* old = soloFilter;
    soloFilter = n;
    if (old != nullptr)
        startSwitch(4, -1, n, old);
}

void NXEQV1::updateSoloFilterParameters(int b) noexcept
{
    if (b != soloIndex || soloFilter == nullptr)
        return;
    const auto& a = applied[static_cast<size_t>(b)];
    if (auto* bandPass = dynamic_cast<BandPassFilter*>(soloFilter))
    {
        const auto [l, h] = soloEdges(a.frequency, a.q);
        setBandPass(*bandPass, sampleRate, (static_cast<double>(l) + h) * 0.5, h - l, 6);
        return;
    }
    // createSoloFilter makes only band-pass or low/high-pass filters, so a failed cast above
    // leaves just this class.
    static_cast<LHPassFilter*>(soloFilter)->prepare(sampleRate, a.frequency, 6, 1.0f);
}

void NXEQV1::applySolo(int band) noexcept
{
    if (band == soloIndex || band >= numBands)
        return;
    if (band >= 0)
    {
        // soloFilter can still be set after solo has ended, so soloIndex decides whether it is the
        // one being heard.
        RBJFilter* previous = soloIndex >= 0 ? soloFilter : nullptr;
        soloIndex = band;
        soloFilter = createSoloFilter(band);
        if (previous != nullptr)
            startSwitch(4, -1, soloFilter, previous);
        else
            startSwitch(2, -1, soloFilter, &workingChain);
        return;
    }
    // soloFilter is kept because it still sounds as the old side of this fade; createSoloFilter
    // will then pick its twin next time.
    soloIndex = -1;
    if (soloFilter != nullptr)
        startSwitch(3, -1, &workingChain, soloFilter);
}

void NXEQV1::fadeOutWorkingInstance(int b) noexcept
{
    const auto at = std::find(workingIndices.begin(), workingIndices.end(), b);
    // A band that was not in the chain is not heard: nothing to fade.
    if (at == workingIndices.end())
    {
        doUpdateWorkingFiltersList_();
        return;
    }
    // The copy must be taken before the rebuild, which drops band b. With bands 0, 2 and 5
    // working, removing band 2 gives fadePosition 1.
    fadeCopy.assign(working.begin(), working.end());
    fadePosition = static_cast<int>(at - workingIndices.begin());
    doUpdateWorkingFiltersList_();
    crossfade.position = 0;
    switchingState = 6;
}

void NXEQV1::deactivate(int b) noexcept
{
    if (b == soloIndex)
    {
        // The chain is rebuilt without the band first, because applySolo(-1) fades back to that
        // chain.
        doUpdateWorkingFiltersList_();
        applySolo(-1);
        return;
    }
    fadeOutWorkingInstance(b);
}

// The old side is whatever is being heard, the solo filter or the working chain.
void NXEQV1::doStartFadeOut() noexcept
{
    if (soloIndex < 0)
        startSwitch(5, -1, &emptyChain, &workingChain);
    else
        startSwitch(3, -1, &emptyChain, soloFilter);
    turningOff = true;
}

void NXEQV1::doFadeIn() noexcept
{
    // Clears state left over from before the EQ was switched off, which would otherwise ring into
    // the fade.
    for (auto* f : working)
        f->reset();
    fadeInSolo = soloIndex >= 0 && soloFilter != nullptr;
    if (fadeInSolo)
        soloFilter->reset();
    crossfade.position = 0;
    switchingState = 7;
}

// Rebuilds every band while the filters heard so far fade out. They must be saved in retired
// before the lists are rebuilt; createFilter picks the twins of current, so the saved chain stays
// intact. Solo is dropped here, and applySettings enters it again through applySolo if it is still
// requested.
void NXEQV1::init() noexcept
{
    // The lists keep their reserved room: assign, never replace (this runs on the audio thread).
    retired.clear();
    if (soloIndex >= 0 && soloFilter != nullptr)
        retired.push_back(soloFilter);
    else
        retired.assign(working.begin(), working.end());
    for (int b = 0; b < numBands; ++b)
        current[static_cast<size_t>(b)] = createFilter(b);
    const bool wasSoloed = soloIndex >= 0;
    soloIndex = -1;
    soloFilter = nullptr;
    doUpdateWorkingFiltersList_();
    startSwitch(wasSoloed ? 3 : 5, -1, &workingChain, &retiredChain);
}

void NXEQV1::applyBand(int b, const Band& w) noexcept
{
    auto& a = applied[static_cast<size_t>(b)];
    const Band before = a;
    // Stored before anything else, because the methods called below read the new values from
    // applied.
    a = w;
    // At most one of these three branches runs: a rebuild already takes in the new frequency, q
    // and gain. Order does not matter to a biquad, nor gain to a low-pass or high-pass.
    if (w.type != before.type)
    {
        updateFilter(b);
        updateSoloFilter(b);
        doUpdateWorkingFiltersList_();
    }
    else if (w.order != before.order && isLowHigh(w.type))
    {
        updateFilter(b);
        doUpdateWorkingFiltersList_();
    }
    else if (w.q != before.q || w.frequency != before.frequency || (w.gain != before.gain && !isLowHigh(w.type)))
    {
        prepareInPlace(b);
        // q reaches the solo filter only for a peak, where it sets the width; the other types solo
        // with a fixed q of 1.
        if (w.frequency != before.frequency || (w.q != before.q && w.type == rbjPeak))
            updateSoloFilterParameters(b);
    }
    // Requiring w.enabled keeps the fade single: when both flags go off together, only the enabled
    // branch below calls deactivate.
    if (w.activated != before.activated && w.enabled)
    {
        if (w.activated)
        {
            current[static_cast<size_t>(b)] = createFilter(b);
            updateSoloFilter(b);
            doUpdateWorkingFiltersList_();
        }
        else
            deactivate(b);
    }
    if (w.enabled != before.enabled)
    {
        if (w.enabled)
        {
            current[static_cast<size_t>(b)]->reset();
            doUpdateWorkingFiltersList_();
        }
        else
            deactivate(b);
    }
}

void NXEQV1::applySettings() noexcept
{
    // Read before the settings, so a change that lands during the copy leaves a newer generation
    // and is picked up by the next call.
    const unsigned g = generation.load();
    if (g != appliedGeneration && initialised.load())
    {
        appliedGeneration = g;
        const unsigned inits = initRequests.load();
        for (int b = 0; b < numBands; ++b)
        {
            const auto& s = settings[static_cast<size_t>(b)];
            const Band w { s.frequency, s.gain, s.q, s.order, s.type, s.enabled, s.activated };
            // With an init pending the values are only stored; init() then builds all bands in one
            // go and starts one fade.
            if (inits != appliedInits)
                applied[static_cast<size_t>(b)] = w;
            else
                applyBand(b, w);
        }
        if (inits != appliedInits)
        {
            appliedInits = inits;
            init();
        }
        if (on.load() != appliedOn)
        {
            appliedOn = on.load();
            appliedOn ? doFadeIn() : doStartFadeOut();
        }
    }
    // exchange(0) consumes the request, even when the EQ is off and it has no effect.
    if (const int request = masterRequest.exchange(0); request != 0 && appliedOn)
        request == 1 ? doFadeIn() : doStartFadeOut();
    // Runs on every call, since a solo request does not depend on generation; an unchanged band
    // returns at once.
    applySolo(soloRequest.load());
}

void NXEQV1::copyToWork(int n, float* const* x) noexcept
{
    for (size_t c = 0; c < 2; ++c)
        std::copy(x[c], x[c] + n, work[c].begin());
}

// With the filters biquad, biquad, Butterworth, biquad, this makes one pass over two, a single
// call, then a pass over one.
void NXEQV1::processWorking(int n, float* const* x) noexcept
{
    // Neighbouring biquads run in series in one pass; a Butterworth band runs on its own.
    for (size_t k = 0; k < working.size();)
    {
        size_t end = k;
        while (end < working.size() && workingBiquads[end] != nullptr)
            ++end;
        if (end > k)
        {
            BiquadFilter::processSeries(workingBiquads.data() + k, static_cast<int>(end - k), n, x);
            k = end;
        }
        else
            working[k++]->process(n, x);
    }
}

void NXEQV1::finishSwitch() noexcept
{
    activeSwitch = {};
    switchingState = 0;
    turningOff = false;
}

// The new side runs in the work buffers and the old side in place. For the first switchWait
// samples only the old side is heard while the new one builds up its state.
void NXEQV1::processFilterSwitchingStereo(int n, float* const* x) noexcept
{
    copyToWork(n, x);
    float* w[2] = { work[0].data(), work[1].data() };
    activeSwitch.newSide->process(n, w);
    activeSwitch.oldSide->process(n, x);
    int e = n;
    if (activeSwitch.waitCounter >= 0)
    {
        // r is the wait still left and e the part of the block that belongs to the fade. If
        // switchWait were 700, the first block of 512 would give e = 0 and the next r = 188 and e
        // = 324.
        const int r = switchWait - activeSwitch.waitCounter;
        if (r > n)
        {
            activeSwitch.waitCounter += n;
            e = 0;
        }
        else
        {
            activeSwitch.waitCounter = -1;
            e = n - r;
        }
        crossfade.position = 0;
    }
    if (e > 0 && crossfade.position >= 0)
    {
        float* in[2] = { w[0] + (n - e), w[1] + (n - e) };
        float* io[2] = { x[0] + (n - e), x[1] + (n - e) };
        crossfade.process(e, in, io);
        if (crossfade.position < 0)
            finishSwitch();
    }
}

void NXEQV1::processBlock(float* const* x, int n) noexcept
{
    // Taken before any filter writes to x, which is processed in place.
    if (displayActive.load(std::memory_order_relaxed))
        updateHistory(x, 2, 0, n, true);
    float* w[2] = { work[0].data(), work[1].data() };
    switch (switchingState)
    {
    case 0:
        if (soloIndex >= 0 && soloFilter != nullptr)
            soloFilter->process(n, x);
        else
            processWorking(n, x);
        break;
    case 1:
        // The other bands run first and the switching one last, so a single crossfade covers only
        // its two filters. The band is skipped by index because working may already hold its new
        // filter.
        for (size_t k = 0; k < working.size(); ++k)
            if (workingIndices[k] != activeSwitch.band)
                working[k]->process(n, x);
        processFilterSwitchingStereo(n, x);
        break;
    case 6:
        for (size_t k = 0; k < fadeCopy.size(); ++k)
            if (static_cast<int>(k) != fadePosition)
                fadeCopy[k]->process(n, x);
        // The work copy is the signal without the departing band, the target of the fade; x goes
        // through that band once more as the old side.
        copyToWork(n, x);
        fadeCopy[static_cast<size_t>(fadePosition)]->process(n, x);
        crossfade.process(n, w, x);
        if (crossfade.position < 0)
            finishSwitch();
        break;
    case 7:
        // Here the unfiltered input in x is the old side and the filtered copy the new one.
        copyToWork(n, x);
        if (fadeInSolo)
            soloFilter->process(n, w);
        else
            for (auto* f : working)
                f->process(n, w);
        crossfade.process(n, w, x);
        if (crossfade.position < 0)
            finishSwitch();
        break;
    default:
        processFilterSwitchingStereo(n, x);
        break;
    }
    // Applied before the second updateHistory call, so the output spectrum and the meter include
    // it.
    const float gain = outputGain.load(std::memory_order_relaxed);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::multiply(x[c], gain, n);
    if (displayActive.load(std::memory_order_relaxed))
        updateHistory(x, 2, 0, n, false);
}
