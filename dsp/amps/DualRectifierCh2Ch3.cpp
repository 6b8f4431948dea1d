/*
 * Carries a signal through two triode stages to plate volts, then through a tone stack and, in one
 * core, a master network. Each preamp step takes the whole block before the next; stereo steps
 * both sides together, mono only side 0. Everything past the second triode is read from one
 * sampled curve. The cores' constructors depend on order: rates are set first, then each linear
 * circuit is settled at the rest output of what feeds it, starting from the plate voltage for a
 * zero input.
 */
#include "dsp/amps/DualRectifierCh2Ch3.h"
#include "dsp/circuits/TriodeTableCache.h"

namespace MesaDouble3CH
{
namespace
{
// Plate voltage of the third stage over its grid voltage, −6.5 V to +4 V in steps of 0.25 V.
const double thirdStagePlate[43] = {
    359.6,  359.4,  359.09, 358.64, 357.98, 357.08, 355.87, 354.24, 352.19, 349.71, 346.71,
    343.41, 339.59, 335.32, 330.61, 325.33, 318.91, 310.55, 300.6,  290.14, 279.47, 268.6,
    257.59, 246.42, 235.03, 223.57, 211.87, 200.01, 188.05, 175.82, 163.6,  151.4,  139.24,
    127.2,  115.45, 104.12, 93.383, 83.458, 74.483, 66.985, 61.489, 57.458, 54.12,
};
// Takes off nearly all of the plate's rest voltage: plate(0) is entry 26 of the table, 211.87 V,
// so the stacks rest at an input of -1.13 V. settleAt() and process() must use the same offset, or
// a new channel would start with a jump.
constexpr float toneStackOffset = -213.0f;

std::unique_ptr<LKTable> makePlateTable()
{
    auto table = std::make_unique<LKTable>();
    table->values.assign(std::begin(thirdStagePlate), std::end(thirdStagePlate));
    table->firstX = -6.5;
    table->step = 0.25;
    table->invStep = 4.0;
    return table;
}

/** The second triode's output as the soft clip after it takes it. */
float secondTriodeOutput(const Ch3V2a& stage) noexcept
{
    return static_cast<float>(stage.output()) * -1000.0f / 1475.0f;
}
} // namespace

const std::unique_ptr<LKTable> DualRectifierCh2Ch3Common::plateTable_ = makePlateTable();

const AntiderivativeCurve& DualRectifierCh2Ch3Common::toPlate()
{
    // Flat below -112 V (the plate's 54.12 V end) and above 4 V (its 359.6 V end); sampled at a
    // fifth of the 0.147 V that the plate table's corners lie apart at its input.
    static const AntiderivativeCurve curve([](double y) { return secondTriodeToPlate(static_cast<float>(y)); }, -112.0,
                                           4.0, 1.0 / 32.0);
    return curve;
}

// The shapers pick their half's table by the sign without a branch: a played signal crosses zero
// too often for one to be predicted, and both halves cost one lookup.

float Ch3V2b::shape(float x) noexcept
{
    const auto& tables = overdriveTables();
    const bool positive = x >= 0.0f;
    const float y = x * -1.7f;
    const float r =
        static_cast<float>(shapingLookup(positive ? *tables.ch3V2bNeg : *tables.ch3V2bPos, positive ? -y : -x));
    if (!positive)
        return r;
    // Only a positive x gets here. Down to -60 the result is the straight line and the looked-up r
    // is dropped: x = 20 gives -34, while x = 40 gives y = -68 and so the negated table value at
    // 68.
    return y < -60.0f ? -r : y;
}

DualRectifierCh2Ch3Common::DualRectifierCh2Ch3Common(float rate, SingleValueControl* gainKnob,
                                                     const GainHelperV2& curve)
    : v1a { { rate, false }, { rate, false } }, gain(gainKnob, curve), v2a { Ch3V2a(rate), Ch3V2a(rate) }
{
    // The first call of toPlate() builds the curve, so no block has to. The memory starts at the
    // triode's rest output because the first sample has no earlier input to work from.
    for (int side = 0; side < 2; ++side)
        toPlateMemory[side] = toPlate().restingAt(secondTriodeOutput(v2a[side]));
    v1a[0].pairWith(v1a[1]);
    v2a[0].pairWith(v2a[1]);
    gain.setSampleRate(rate);
    gain.getGain().setSampleRate(rate); // starts at the knob's level, not ramping from 1.0
}

void DualRectifierCh2Ch3Common::attachTables(bool wanted, std::vector<TriodeTableSlot*>& slots)
{
    auto& cache = TriodeTableCache::instance();
    const auto first = cache.acquire("dualRectifier.ch3.v1a.nonraw.lktable.dat", Ch3V1a::wvrsForNonRawMode_,
                                     v1a[0].portResistances(), wanted);
    const auto second =
        cache.acquire("dualRectifier.ch3.v2a.lktable.dat", Ch3V2a::wvrs_, v2a[0].portResistances(), wanted);
    // These pointers own nothing: they stay good only while a shared pointer to the slot is held
    // elsewhere. One slot serves both sides, since both are built for the same rate.
    slots.push_back(first.get());
    slots.push_back(second.get());
    setTables(first, second);
}

void DualRectifierCh2Ch3Common::setTables(const std::shared_ptr<TriodeTableSlot>& first,
                                          const std::shared_ptr<TriodeTableSlot>& second)
{
    for (auto& stage : v1a)
        stage.setTable(first);
    for (auto& stage : v2a)
        stage.setTable(second);
}

float DualRectifierCh2Ch3Common::firstStageShape(float v) noexcept
{
    const auto& tables = overdriveTables();
    return firstStageShape(v, { tables.ch3V1aPos.get(), tables.ch3V1aNeg.get() });
}

inline float DualRectifierCh2Ch3Common::firstStageShape(float v, const Halves& halves) noexcept
{
    // Large negative input is held at -21, so -40 gives -21. Large positive input has no such stop
    // and follows the last segment of its table.
    if (v < -30.0f)
        return -21.0f;
    const bool negative = std::signbit(v);
    const float r = static_cast<float>(shapingLookup(negative ? *halves[1] : *halves[0], std::abs(v)));
    return negative ? -r : r;
}

float DualRectifierCh2Ch3Common::secondStageShape(float y) noexcept
{
    const auto& tables = overdriveTables();
    const bool low = y < -70.0f;
    const float r = static_cast<float>(shapingLookup(low ? *tables.ch3V2aNeg : *tables.ch3V2aPos, std::abs(y)));
    // From -70 to 20 the input passes unchanged and the lookup is dropped: -50 stays -50, 30 takes
    // the positive table's value at 30, and -80 the negated value of the other table at 80.
    return low ? -r : (y > 20.0f ? r : y);
}

float DualRectifierCh2Ch3Common::plate(float x) noexcept
{
    // The ends need their own cases because shapingLookup() runs straight on past them: the last
    // segment falls 3.338 V per step, so x = 9, 20 steps further, would give -12.64 V instead of
    // 54.12 V.
    if (x <= -6.5f)
        return static_cast<float>(plateTable_->values.front());
    if (x >= 4.0f)
        return static_cast<float>(plateTable_->values.back());
    return static_cast<float>(shapingLookup(*plateTable_, x));
}

float DualRectifierCh2Ch3Common::secondTriodeToPlate(float y) noexcept
{
    // For y = 1 the clip passes 1, the third stage gives -1.7, and the plate, at position 19.2 of
    // its table, gives 290.14 - 0.2 * 10.67 = 288.0 V.
    return plate(Ch3V2b::shape(secondStageShape(y)));
}

// Each sample of a stage waits on the one before: the sides' stages step side by side.
template <int Sides> void DualRectifierCh2Ch3Common::runFirst(int n, float* const* x) noexcept
{
    const auto& tables = overdriveTables();
    const Halves halves { tables.ch3V1aPos.get(), tables.ch3V1aNeg.get() };
    for (int k = 0; k < n; ++k)
    {
        TriodeStage::tick<Sides>(v1a, x, k);
        for (int side = 0; side < Sides; ++side)
            x[side][k] = firstStageShape(static_cast<float>(v1a[side].output()), halves);
    }
}

template <int Sides> void DualRectifierCh2Ch3Common::runSecond(int n, float* const* x) noexcept
{
    const auto& curve = toPlate();
    for (int k = 0; k < n; ++k)
    {
        TriodeStage::tick<Sides>(v2a, x, k);
        // The third stage and the plate have no state: only their curves, in the same pass.
        for (int side = 0; side < Sides; ++side)
            x[side][k] = static_cast<float>(curve.mean(toPlateMemory[side], secondTriodeOutput(v2a[side])));
    }
}

void DualRectifierCh2Ch3Common::process(int n, float* x) noexcept
{
    // Running each step over the whole block works because no later step feeds back into an
    // earlier one. Side 1's triodes and curve memory keep their state meanwhile.
    runFirst<1>(n, &x);
    gain.process(n, x);
    runSecond<1>(n, &x);
}

void DualRectifierCh2Ch3Common::process(int n, float* const* x) noexcept
{
    runFirst<2>(n, x);
    gain.process(n, x);
    runSecond<2>(n, x);
}

template <bool Modern>
Ch3ToneStackPair<Modern>::Ch3ToneStackPair(float rate)
    : stack { Ch3ToneStack<Modern>(rate), Ch3ToneStack<Modern>(rate) }
{
    stack[0].pairWith(stack[1]);
}

template <bool Modern> double Ch3ToneStackPair<Modern>::settleAt(double plateVolts)
{
    double out = 0.0;
    // Both stacks get the same volts, so the last one's output stands for the two. sampleRate is
    // read here, so setSampleRate() has to come first.
    for (auto& s : stack)
        out = s.settleAt(plateVolts + toneStackOffset, static_cast<int>(sampleRate) * 4);
    return out;
}

template <bool Modern> void Ch3ToneStackPair<Modern>::process(int n, float* x) noexcept
{
    juce::FloatVectorOperations::add(x, toneStackOffset, n);
    for (int k = 0; k < n; ++k)
        x[k] = static_cast<float>(stack[0].process(x[k]));
}

template <bool Modern> void Ch3ToneStackPair<Modern>::process(int n, float* const* x) noexcept
{
    for (int side = 0; side < 2; ++side)
        juce::FloatVectorOperations::add(x[side], toneStackOffset, n);
    processSides<false>(stack, n, x);
}

template class Ch3ToneStackPair<true>;
template class Ch3ToneStackPair<false>;

Ch3MasterModernWrapped::Ch3MasterModernWrapped(float rate) : master { Ch3MasterModern(rate), Ch3MasterModern(rate) }
{
    master[0].pairWith(master[1]);
}

void Ch3MasterModernWrapped::settleAt(double volts)
{
    for (auto& m : master)
        m.settleAt(volts, static_cast<int>(sampleRate) * 4);
}

void Ch3MasterModernWrapped::process(int n, float* x) noexcept
{
    // The sign turns over here; the stereo overload passes true to processSides() for this, where
    // the tone stacks, which keep the sign, pass false.
    for (int k = 0; k < n; ++k)
        x[k] = -static_cast<float>(master[0].process(x[k]));
}

void Ch3MasterModernWrapped::process(int n, float* const* x) noexcept
{
    processSides<true>(master, n, x);
}

namespace
{
// The first two points coincide at 0, so the knob's travel is a single piece from -60 at 0 to 0 at
// 10.
const GainHelperV2 preampGainCurve(0, 0, 10, -60, -60, 0);
}

DualRectifierCh3Core::DualRectifierCh3Core(float rate, SingleValueControl* gainKnob)
    : common(circuitRate(rate), gainKnob, preampGainCurve), preamp(common, common.plate(0.0f)), toneStack(rate)
{
    preamp.setSampleRate(rate);
    toneStack.setSampleRate(rate);
    toneStack.settleAt(common.plate(0.0f));
    // common is not added itself, because preamp already runs it; adding it would step its triodes
    // a second time, at the wrong rate.
    addSubProcessor(&preamp);
    addSubProcessor(&toneStack);
}

DualRectifierCh2Core::DualRectifierCh2Core(float rate, SingleValueControl* gainKnob)
    : common(circuitRate(rate), gainKnob, preampGainCurve), preamp(common, common.plate(0.0f)), toneStack(rate),
      masterNetwork(rate)
{
    preamp.setSampleRate(rate);
    toneStack.setSampleRate(rate);
    masterNetwork.setSampleRate(rate);
    // The inner call runs first: the stacks settle at 211.87 V less the offset, and the output
    // they come to rest at is the constant input the master network settles on.
    masterNetwork.settleAt(toneStack.settleAt(common.plate(0.0f)));
    addSubProcessor(&preamp);
    addSubProcessor(&toneStack);
    addSubProcessor(&masterNetwork);
}
} // namespace MesaDouble3CH
