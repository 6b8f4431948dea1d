/*
 * Runs channel 1 as two complete voicings: setMode picks one, and run sends each block through it
 * in place, then through the shared EQ and master. Within a voicing, each stage finishes the whole
 * block before the next one starts. The network stages set a source voltage, step the circuit and
 * read a capacitor's voltage for each sample. Both voicings follow the same gain knob, and the
 * soft-clip tables are built once and shared. attachTables gives the left and right triode stages
 * a common table slot.
 */
#include "dsp/amps/DualRectifierCh1.h"
#include "dsp/circuits/TriodeTableCache.h"
#include <cmath>

namespace MesaDouble3CH
{
// Passes the rate on to each gain inside the master as well, so that they start at their knobs'
// levels instead of ramping there, as Ch1Gain does with its own gain.
void snapMaster(MasterControl& master, float rate) noexcept
{
    master.setSampleRate(rate);
    for (auto* gain : master.getSubProcessors())
        gain->setSampleRate(rate);
}

// Builds a curve through (0, 0), (mid, mid) and (range, end): unity slope at first, then a flatter
// line, with the corner rounded by the knee. For range 15, mid 3.5 and end 10 the second line has
// the slope 6.5 / 11.5, about 0.57. Inputs are magnitudes, so each polarity needs its own table.
std::unique_ptr<LKTable> makeOverdriveTable(float range, float knee, float mid, float end)
{
    // The knee reaches trunc(range × knee / 2) to each side of the middle point.
    AmpUtilities::PivotPointCollection curve(0.0f, range, 0.0f, range, 0.05f, range * knee);
    for (const auto& point : { std::pair<float, float> { 0.0f, 0.0f }, { mid, mid }, { range, end } })
        curve.addPoint(point);
    curve.generator.updatePivotPoints(curve.points);
    return curve.genLKTableV1();
}

// Built on the first call and shared by every instance afterwards. The entries are positional and
// must keep the order of the members of OverdriveTables.
const OverdriveTables& overdriveTables()
{
    static const OverdriveTables tables {
        makeOverdriveTable(4.0f, 1.0f, 2.4f, 2.4f),     makeOverdriveTable(15.0f, 1.0f, 3.5f, 10.0f),
        makeOverdriveTable(30.0f, 1.0f, 3.0f, 4.0f),    makeOverdriveTable(30.0f, 1.0f, 15.0f, 21.0f),
        makeOverdriveTable(100.0f, 1.0f, 80.0f, 88.0f), makeOverdriveTable(150.0f, 0.5f, 100.0f, 112.0f),
        makeOverdriveTable(65.0f, 1.0f, 1.5f, 3.1f),    makeOverdriveTable(165.0f, 1.0f, 80.0f, 140.0f)
    };
    return tables;
}

const juce::StringArray DualRectifierCh1::modeNames_ { "Push", "Clean" };

// Cubic coefficients, highest power first, one row for each 5 V of grid voltage from -10 to 25.
// The last entry is the plate voltage at the row's left knot. Neighbouring rows meet: the row
// starting at 0 reaches 101.23 at t = 5, where the next one begins.
const float Ch1V1b::ppTable_[7][4] = {
    { -0.15128f, 0.0f, -1.8036f, 394.91f },       { 0.063762f, -2.2692f, -13.15f, 366.98f },
    { 0.29501f, -1.3128f, -31.059f, 252.47f },    { -0.1798f, 3.1124f, -22.061f, 101.23f },
    { -0.018443f, 0.41543f, -4.4214f, 46.266f },  { -0.0057902f, 0.13878f, -1.6504f, 32.239f },
    { 0.0010328f, 0.051929f, -0.6968f, 26.733f },
};

Ch1Gain::Ch1Gain(float sampleRate, SingleValueControl* gainKnob, const GainHelperV2& curve)
    : WDFTree(1, "Ch1Gain"), gain(gainKnob, curve)
{
    // Forces the shared tables to be built here; otherwise the first call of shape would build
    // them during processing.
    overdriveTables();
    const double rate = sampleRate;
    // The pot is split into about 247.5 kOhm below the tap and 2.5 kOhm above it; the two always
    // add up to 250 kOhm.
    const double rg1 = 250000.0 * static_cast<double>(0.99f);
    auto* Rg0 = parts.make<TerminatedResistor>(250000.0 - rg1, "Rg0");
    auto* Rg1 = parts.make<TerminatedResistor>(rg1, "Rg1");
    auto* c0 = parts.make<TerminatedCapacitor>(120e-12, rate, "c0");
    auto* Rnext = parts.make<TerminatedResistor>(475000.0, "Rnext");
    Cnext = parts.make<TerminatedCapacitor>(20e-12, rate, "Cnext");
    auto* serialNext = parts.make<Serie>(Rnext, Cnext, "SerialNext");
    auto* pg = parts.make<Parallel>(c0, Rg0, "pg");
    auto* p = parts.make<Parallel>(serialNext, Rg1, "p");
    subtrees[0] = parts.make<Serie>(pg, p, "s");
    root = &vsrc;
    compile();
    gain.getGain().setSampleRate(sampleRate); // starts at the knob's level, not ramping from 1.0
}

// Each polarity has its own curve, looked up by magnitude. Beyond the table ranges the output
// holds the end values, 2.4 above 4 and -10 below -15, so the clipping is asymmetric.
float Ch1Gain::shape(float v) noexcept
{
    if (!std::signbit(v))
        return v > 4.0f ? 2.4f : static_cast<float>(shapingLookup(*overdriveTables().ch1GainPos, v));
    return v < -15.0f ? -10.0f : -static_cast<float>(shapingLookup(*overdriveTables().ch1GainNeg, -v));
}

// The output is the voltage across Cnext alone, not across its series resistor. The knob gain must
// come before shape, because it sets how hard the curve is driven.
void Ch1Gain::process(int n, float* x) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        vsrc.Vs = 2.0 * x[k];
        step();
        x[k] = static_cast<float>(Cnext->voltage());
    }
    gain.process(n, x);
    for (int k = 0; k < n; ++k)
        x[k] = shape(x[k]);
}

// Builds the coupling network from the load backwards to the source. A twin must have the same
// rate and variant, since its waves are copied into this tree, and must already be settled.
Ch1V1b::Ch1V1b(float sampleRate, bool isClean, const Ch1V1b* settledTwin) : WDFTree(1, "Ch1V1b"), clean(isClean)
{
    for (int k = 0; k < 7; ++k)
        knots[k] = firstKnot + curveStep * static_cast<float>(k);
    const double rate = sampleRate;
    auto* rpNext = parts.make<TerminatedResistor>(1000000.0, "rpNext");
    cpNext = parts.make<TerminatedCapacitor>(250e-12, rate, "cpNext");
    auto* ppNext = parts.make<Parallel>(cpNext, rpNext, "ppNext");
    auto* cp0 = parts.make<TerminatedCapacitor>(2e-9, rate, "cp0");
    auto* rp0 = parts.make<TerminatedResistor>(125000.0, "rp0");
    auto* sp0 = parts.make<Serie>(cp0, rp0, "sp0");
    auto* pp0 = parts.make<Parallel>(sp0, ppNext, "pp0");
    auto* cp1 = parts.make<TerminatedCapacitor>(47e-9, rate, "cp1");
    auto* rp1 = parts.make<TerminatedResistor>(220000.0, "rp1");
    auto* sp1 = parts.make<Serie>(cp1, rp1, "sp1");
    WDF* port = parts.make<Serie>(sp1, pp0, "sp2");
    // The pushed voicing puts one more section in series with the port: 1.5 MOhm bypassed by 330
    // kOhm and 47 pF.
    if (!clean)
    {
        auto* rp2 = parts.make<TerminatedResistor>(330000.0, "rp2");
        auto* cp2 = parts.make<TerminatedCapacitor>(47e-12, rate, "cp2");
        auto* sp2p = parts.make<Serie>(cp2, rp2, "sp2p");
        auto* rp2p = parts.make<TerminatedResistor>(1500000.0, "rp2p");
        auto* pp2 = parts.make<Parallel>(rp2p, sp2p, "pp2");
        port = parts.make<Serie>(pp2, port, "sp3");
    }
    subtrees[0] = port;
    root = &Vsrc;
    compile();
    // The pushed curve gives 252.47 V at rest: start with the coupling capacitor charged to it
    // rather than letting the first second thump.
    Vsrc.Vs = 2.0 * curve(0.0f);
    // The clean curve gives 0 V at rest and needs no settling. The pushed one runs four seconds'
    // worth of samples, 768000 at a circuit rate of 192 kHz, which is why the second channel
    // copies the first.
    if (settledTwin != nullptr)
        copyWavesFrom(*settledTwin);
    else if (Vsrc.Vs != 0.0)
        settle(static_cast<int>(sampleRate) * 4);
}

float Ch1V1b::curve(float x) const noexcept
{
    // A NaN passes every comparison below and would index the table far outside it.
    if (std::isnan(x))
        x = 0.0f;
    // The clean stage is a line of slope -30 whose limits meet it: -30 * 4.52 = -135.6 and -30 *
    // -5 = 150.
    if (clean)
    {
        if (x > 4.52f)
            return -135.6f;
        return x < -5.0f ? 150.0f : -30.0f * x;
    }
    if (x < -10.0f)
        return 394.0f;
    // Continues the last cubic without a jump: both give about 24.68 at x = 25.
    if (x >= 25.0f)
        return 0.30736f * x + 16.992f;
    // For x = 0 this is (0 + 10) * 0.2 = 2, so t = 0 and the result is 252.47. The limit of 6
    // keeps an x just below 25 inside the table should the product round up to 7.
    const int m = std::min(static_cast<int>((x - firstKnot) * invCurveStep), 6);
    const float t = x - knots[m];
    const float* c = ppTable_[m];
    return c[0] * t * t * t + c[1] * t * t + c[2] * t + c[3];
}

void Ch1V1b::process(int n, float* x) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        Vsrc.Vs = 2.0 * curve(x[k]);
        step();
        x[k] = static_cast<float>(cpNext->voltage());
    }
}

// Array elements are built in order, so v1b[0] is complete and settled when v1b[1] copies its
// waves.
DualRectifierCh1Voicing::DualRectifierCh1Voicing(float rate, bool clean, SingleValueControl* gainKnob)
    : v1a { { rate, clean }, { rate, clean } }, gain { { rate, gainKnob, GainHelperV2(0, 5, 10, -60, -30, 0) },
                                                       { rate, gainKnob, GainHelperV2(0, 5, 10, -60, -30, 0) } },
      v2a { { rate, clean }, { rate, clean } }, v1b { { rate, clean }, { rate, clean, &v1b[0] } }
{
    v1a[0].pairWith(v1a[1]);
    v2a[0].pairWith(v2a[1]);
}

namespace
{
/** The stage of each of the first sides, side by side. */
template <int Sides, class Stage> void runStage(Stage (&stages)[2], int n, float* const* x) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        // One tick advances all the sides by a sample, so the outputs are read only after it.
        TriodeStage::tick<Sides>(stages, x, k);
        for (int side = 0; side < Sides; ++side)
            x[side][k] = static_cast<float>(stages[side].output());
    }
}
} // namespace

// Mono uses the first stage of each pair; the second ones keep their state meanwhile.
void DualRectifierCh1Voicing::process(int n, float* x) noexcept
{
    runStage<1>(v1a, n, &x);
    gain[0].process(n, x);
    runStage<1>(v2a, n, &x);
    v1b[0].process(n, x);
}

void DualRectifierCh1Voicing::process(int n, float* const* x) noexcept
{
    runStage<2>(v1a, n, x);
    gain[0].process(n, x[0]);
    gain[1].process(n, x[1]);
    runStage<2>(v2a, n, x);
    v1b[0].process(n, x[0]);
    v1b[1].process(n, x[1]);
}

// The four tone filters follow their knobs, while the bright shelf has no gain control. The shelf
// is registered with its switch rather than with the EQ, so that setMode can take it in and out.
Ch1PostEQ::Ch1PostEQ(float rate, SingleValueControl* bass, SingleValueControl* middle, SingleValueControl* treble,
                     SingleValueControl* presence)
{
    const GainHelperV2 toneCurve(0, 5, 10, -6, 0, 6);
    bassFilter.createPeakFilter(rate, 150.0f, 0.5f, 0.0f);
    middleFilter.createPeakFilter(rate, 1000.0f, 0.5f, 0.0f);
    trebleFilter.createPeakFilter(rate, 4200.0f, 0.75f, 0.0f);
    presenceFilter.createHSF(rate, 4500.0f, 1.0f, 0.0f);
    brightShelf.createHSF(rate, 2000.0f, 1.0f, 3.0f);
    bassFilter.addGainControl(bass, toneCurve);
    middleFilter.addGainControl(middle, toneCurve);
    trebleFilter.addGainControl(treble, toneCurve);
    presenceFilter.addGainControl(presence, toneCurve);
    bright.addSubProcessor(&brightShelf);
    for (auto* p :
         std::initializer_list<AmpProcessor*> { &bassFilter, &middleFilter, &trebleFilter, &presenceFilter, &bright })
        addSubProcessor(p);
    bright.setSampleRate(rate);
}

// Members are built in declaration order: the knobs and gain come before the paths and the EQ that
// take their addresses, and the paths before the oversampled circuits that refer to them. The
// paths are built at the circuit rate; the wrappers, EQ and master get the host rate.
DualRectifierCh1::DualRectifierCh1(float rate, int)
    : master(GainHelperV2(0, 5, 10, -61.5f, -43.5f, -21.0f), 5.0f), cleanPath(circuitRate(rate), &gain),
      pushedPath(circuitRate(rate), &gain), oversampledClean(cleanPath, 0.0f), oversampledPushed(pushedPath, 0.0f),
      postEQ(rate, &bass, &middle, &treble, &presence)
{
    // Both voicings end in a coupling capacitor, so they rest at 0 V.
    for (auto* p : std::initializer_list<AmpProcessor*> { &oversampledClean, &oversampledPushed, &postEQ, &master })
        addSubProcessor(p);
    oversampledClean.setSampleRate(rate);
    oversampledPushed.setSampleRate(rate);
    snapMaster(master, rate);
}

void DualRectifierCh1::attachTables(bool wanted, std::vector<TriodeTableSlot*>& slots)
{
    auto& cache = TriodeTableCache::instance();
    // Both channels have the same circuit, so the port resistances of the first one stand for the
    // pair. The pointer added to slots does not keep the slot alive.
    auto attach = [&](auto& pair, const char* file, const TriodeRanges& ranges)
    {
        auto slot = cache.acquire(file, ranges, pair[0].portResistances(), wanted);
        slots.push_back(slot.get());
        pair[0].setTable(slot);
        pair[1].setTable(slot);
    };
    attach(cleanPath.v1a, "dualRectifier.ch1.v1a.cln.lktable.dat", Ch1V1a::wvrsForClnMode_);
    attach(pushedPath.v1a, "dualRectifier.ch1.v1a.psh.lktable.dat", Ch1V1a::wvrsForPshMode_);
    attach(cleanPath.v2a, "dualRectifier.ch1.v2a.cln.lktable.dat", Ch1V2a::wvrsForClnMode_);
    attach(pushedPath.v2a, "dualRectifier.ch1.v2a.psh.lktable.dat", Ch1V2a::wvrsForPshMode_);
}

// Path, extra gain and shelf must change together. Any mode other than 1 selects the pushed
// voicing.
void DualRectifierCh1::setMode(int mode) noexcept
{
    clean = mode == 1;
    master.setExtraGain(clean ? 0.0f : 1.0f);
    postEQ.bright.setEnabled(!clean);
}

// Buffers is float* or float* const*, so one body serves mono and stereo and overload resolution
// picks the matching process.
template <class Buffers> void DualRectifierCh1::run(int n, Buffers buffers) noexcept
{
    if (clean)
        oversampledClean.process(n, buffers);
    else
        oversampledPushed.process(n, buffers);
    postEQ.process(n, buffers);
    master.process(n, buffers);
}

void DualRectifierCh1::process(int n, float* channel) noexcept
{
    run(n, channel);
}

void DualRectifierCh1::process(int n, float* const* channels) noexcept
{
    run(n, channels);
}
} // namespace MesaDouble3CH
