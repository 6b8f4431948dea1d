/*
 * Turns the voicing tables into running processors and drives them. A TrebleVoicing constructor
 * builds the EQ chains, the gain stage and, if asked for, the bass path, then connects the knobs
 * through link(). From then on a knob change only sets a control, and audio passes through the
 * main path in place while the bass path works on a saved copy of the input. TrebleChannel puts
 * its voicings behind one selector, followed by the master, and sends every knob change to all of
 * them.
 */
#include "dsp/amps/MetalTrebleStages.h"
#include "dsp/framework/GainHelperV2.h"
#include "dsp/shapers/Clippers.h"

namespace GAMP_MESATRIPLE
{
namespace
{
constexpr float buildRate = 44100.0f;

// The model stays null if no case matches and is dereferenced right after the switch, so a new
// clipper type needs a case here as well as in bandLowPass.
std::unique_ptr<NXAmpCompressorWrap> makeBand(const BandSpec& band, float thresholdDb)
{
    std::unique_ptr<NXAmpCompressorBasic> model;
    switch (band.clipper)
    {
    case BandSpec::hardClip:
        // This model takes its threshold as a linear gain, the smooth ones in dB: -18 dB becomes
        // about 0.126 here.
        model = std::make_unique<CMHKModel>(decibelsToGain(thresholdDb));
        break;
    case BandSpec::hardClipSmooth:
        model = std::make_unique<CMHKModelARSmooth>(thresholdDb, band.attack, band.release, band.lowPassHz > 0.0f,
                                                    band.lowPassHz);
        break;
    case BandSpec::softClipSmooth:
        model = std::make_unique<CMModelARSmooth>(thresholdDb, band.attack, band.release, band.lowPassHz);
        break;
    }
    // The bases are the clipper's own levels; links add their offsets to them.
    model->inputGain.baseGain = band.inputGainDb;
    model->inputGain.setTargetDecibels(band.inputGainDb);
    model->outputGain.baseGain = band.outputGainDb;
    model->outputGain.setTargetDecibels(band.outputGainDb);
    return std::make_unique<NXAmpCompressorWrap>(std::move(model));
}

// Shelves and peaks ignore the order, while low-pass and high-pass ignore q and gainDb; the helper
// functions below fill those unused fields with placeholders.
void design(NXAmpFilter& f, const FilterSpec& s)
{
    switch (s.type)
    {
    case NXAmpFilter::lowShelf:
        f.createLSF(buildRate, s.frequency, s.q, s.gainDb);
        break;
    case NXAmpFilter::peak:
        f.createPeakFilter(buildRate, s.frequency, s.q, s.gainDb);
        break;
    case NXAmpFilter::highShelf:
        f.createHSF(buildRate, s.frequency, s.q, s.gainDb);
        break;
    case NXAmpFilter::lowPass:
        f.createLPF(buildRate, s.frequency, 0.0f, s.order);
        break;
    case NXAmpFilter::highPass:
        f.createHPF(buildRate, s.frequency, 0.0f, s.order);
        break;
    case NXAmpFilter::bandPass:
        jassertfalse; // no voicing has one
        break;
    }
}
} // namespace

FilterSpec lowShelf(float frequency, float q, float gainDb)
{
    return { NXAmpFilter::lowShelf, frequency, q, gainDb, 2 };
}
FilterSpec peak(float frequency, float q, float gainDb)
{
    return { NXAmpFilter::peak, frequency, q, gainDb, 2 };
}
FilterSpec highShelf(float frequency, float q, float gainDb)
{
    return { NXAmpFilter::highShelf, frequency, q, gainDb, 2 };
}
FilterSpec lowPass(float frequency, int order)
{
    return { NXAmpFilter::lowPass, frequency, 1.0f, 0.0f, order };
}
FilterSpec highPass(float frequency, int order)
{
    return { NXAmpFilter::highPass, frequency, 1.0f, 0.0f, order };
}

// ---- FilterChain ----

FilterChain::FilterChain(const std::vector<FilterSpec>& specs)
{
    for (const auto& s : specs)
    {
        // Each filter has its own allocation, so the pointer registered below stays valid when the
        // vector grows.
        filters.push_back(std::make_unique<NXAmpFilter>());
        design(*filters.back(), s);
        addSubProcessor(filters.back().get());
    }
}

// ---- TrebleGainStage ----

TrebleGainStage::TrebleGainStage(const GainStageSpec& spec, float initialValue)
    : VolumeControl(initialValue), preGainStage(this, spec.preGain), postGainStage(this, spec.postGain)
{
    // The wrap is stored before its model is registered, because the distortion receives a pointer
    // to a model that the wrap owns. The clipper type is kept for the casts in bandLowPass.
    for (size_t k = 0; k < bands.size(); ++k)
    {
        bands[k] = makeBand(spec.bands[k], spec.thresholdDb);
        clippers[k] = spec.bands[k].clipper;
        distortion.addBandCompressor(&bands[k]->getModel(), spec.bands[k].lowHz, spec.bands[k].highHz);
    }
    wireStages(&preGainStage, &postGainStage);
}

// The casts are unchecked and rely on clippers[] recording the type makeBand built for the same
// band. Numbers must be 1 to 4; band 3 reads index 2.
NXAmpFilter* TrebleGainStage::bandLowPass(int number) noexcept
{
    auto& model = band(number).getModel();
    switch (clippers[static_cast<size_t>(number - 1)])
    {
    case BandSpec::hardClipSmooth:
        return static_cast<CMHKModelARSmooth&>(model).getPostFilter();
    case BandSpec::softClipSmooth:
        return static_cast<CMModelARSmooth&>(model).getPostFilter();
    case BandSpec::hardClip:
        break;
    }
    return nullptr;
}

// ---- BassBoost ----

BassBoost::BassBoost()
{
    highPass.createHPF(buildRate, 100.0f, 0.0f, 3);
    lowPass.createLPF(buildRate, 270.0f, 0.0f, 4);
    addSubProcessor(&core);
    addSubProcessor(&highPass);
    addSubProcessor(&lowPass);
}

// ---- TrebleVoicing ----

TrebleVoicing::TrebleVoicing(const VoicingSpec& spec)
    : preEQ(spec.preEQ), gainStage(spec.gain, spec.initialGain), postEQ(spec.postEQ)
{
    // The bass path has to exist before the links are made, since some target its clipper. Its
    // buffers get their full size here so that process never allocates.
    if (spec.hasBassPath)
    {
        bassBoost = std::make_unique<BassBoost>();
        bassBufferLeft.assign(frameSize, 0.0f);
        bassBufferRight.assign(frameSize, 0.0f);
    }
    addSubProcessor(&preEQ);
    addSubProcessor(&driveOversampling);
    if (postEQ.size() > 0)
        addSubProcessor(&postEQ);
    if (bassBoost != nullptr)
        addSubProcessor(bassBoost.get());
    for (const auto& l : spec.links)
        link(l);
}

// Gain has no entry in tone: the gain stage is itself that control, so this case falls out to the
// final return.
SingleValueControl& TrebleVoicing::control(Knob knob) noexcept
{
    switch (knob)
    {
    case Knob::bass:
        return tone.bass;
    case Knob::middle:
        return tone.middle;
    case Knob::treble:
        return tone.treble;
    case Knob::presence:
        return tone.presence;
    case Knob::gain:
        break;
    }
    return gainStage;
}

void TrebleVoicing::setKnob(Knob knob, float value) noexcept
{
    // Virtual: the gain stage's setValue re-evaluates its gain wraps around the links.
    control(knob).setValue(value);
}

// Curves are attached to this voicing's own controls. A treble link to bandOutputGain 3, for
// example, reaches bands[2] of this gain stage; bassPathOutputGain ignores the number, which the
// tables set to 0.
void TrebleVoicing::link(const LinkSpec& l)
{
    auto* knob = &control(l.knob);
    switch (l.target)
    {
    case Target::filterGain:
        preEQ.filter(l.number).addGainControl(knob, l.curve);
        break;
    case Target::filterFrequency:
        preEQ.filter(l.number).addFreqControl(knob, l.curve);
        break;
    case Target::filterQ:
        preEQ.filter(l.number).addQControl(knob, l.curve);
        break;
    case Target::bandInputGain:
        gainStage.band(l.number).addInputGainControl(knob, l.curve);
        break;
    case Target::bandOutputGain:
        gainStage.band(l.number).addOutputGainControl(knob, l.curve);
        break;
    case Target::bandLowPass:
        if (auto* f = gainStage.bandLowPass(l.number))
            f->addFreqControl(knob, l.curve);
        else
            jassertfalse; // a table links a clipper that has no low-pass
        break;
    case Target::bassPathOutputGain:
        jassert(bassBoost != nullptr);
        if (bassBoost != nullptr)
            bassBoost->core.getClipper().addOutputGainControl(knob, l.curve);
        break;
    }
}

void TrebleVoicing::processMainPath(int numSamples, float* channel) noexcept
{
    preEQ.process(numSamples, channel);
    driveOversampling.process(numSamples, channel);
    postEQ.process(numSamples, channel);
}

void TrebleVoicing::processMainPath(int numSamples, float* const* channels) noexcept
{
    preEQ.process(numSamples, channels);
    driveOversampling.process(numSamples, channels);
    postEQ.process(numSamples, channels);
}

void TrebleVoicing::process(int numSamples, float* channel) noexcept
{
    if (bassBoost == nullptr)
    {
        processMainPath(numSamples, channel);
        return;
    }
    float* channels[2] = { channel, channel };
    // The dry buffers hold 512 samples, so longer blocks are split: 1000 samples run as 512 and
    // 488. For an empty block, max(1, 0) requests one frame and the lambda cuts its length back to
    // 0.
    forEachFrame(std::max(1, numSamples), frameSize, channels, 1,
                 [this, numSamples](int n, float* const* x)
                 {
                     n = std::max(0, std::min(n, numSamples)); // an empty block still reaches every stage
                     // The dry input must be saved first, because processMainPath overwrites it in
                     // place.
                     std::copy(x[0], x[0] + std::max(0, n), bassBufferLeft.data());
                     processMainPath(n, x[0]);
                     bassBoost->process(n, bassBufferLeft.data());
                     juce::FloatVectorOperations::add(x[0], bassBufferLeft.data(), std::max(0, n));
                 });
}

void TrebleVoicing::process(int numSamples, float* const* channels) noexcept
{
    if (bassBoost == nullptr)
    {
        processMainPath(numSamples, channels);
        return;
    }
    forEachFrame(std::max(1, numSamples), frameSize, channels, 2,
                 [this, numSamples](int n, float* const* x)
                 {
                     n = std::max(0, std::min(n, numSamples));
                     const int copied = std::max(0, n);
                     std::copy(x[0], x[0] + copied, bassBufferLeft.data());
                     std::copy(x[1], x[1] + copied, bassBufferRight.data());
                     processMainPath(n, x);
                     float* side[2] = { bassBufferLeft.data(), bassBufferRight.data() };
                     bassBoost->process(n, side);
                     juce::FloatVectorOperations::add(x[0], side[0], copied);
                     juce::FloatVectorOperations::add(x[1], side[1], copied);
                 });
}

// ---- TrebleChannel ----

void TrebleChannel::build(std::vector<TrebleVoicing*> nodes, int initialMode)
{
    voicings = std::move(nodes);
    // Reads voicings rather than nodes, which the move above has emptied. setMode comes last
    // because it needs both the list's size and the selector.
    selector = std::make_unique<SwitchableNodes>(std::vector<AmpProcessor*>(voicings.begin(), voicings.end()));
    addSubProcessor(selector.get());
    addSubProcessor(&master);
    setMode(initialMode);
}

void TrebleChannel::setMode(int m) noexcept
{
    // modeIndex starts at -1, so the first valid mode always gets through. With three voicings, 0
    // to 2 are accepted and anything else leaves the selection as it was.
    if (m == modeIndex || m < 0 || m >= numModes())
        return;
    modeIndex = m;
    selector->selectNode(m);
}

void TrebleChannel::setKnob(Knob knob, float value) noexcept
{
    for (auto* v : voicings)
        v->setKnob(knob, value);
}
} // namespace GAMP_MESATRIPLE
