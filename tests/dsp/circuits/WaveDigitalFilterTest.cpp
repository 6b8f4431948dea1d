// The wave digital filter kit: leaves, adaptors, re-adaptation, DC resistances, saving and
// restoring a circuit, and the wye arms that stand for the tone stack's delta.

#include "dsp/amps/DualRectifierToneStacks.h"
#include <cmath>
#include <complex>
#include <gtest/gtest.h>

namespace
{
using Complex = std::complex<double>;

/** A resistive source driving R1 in series with (C ∥ R2), rooted in an ideal source. */
struct RcCircuit : WDFTree
{
    RcCircuit() : WDFTree(1, "rc")
    {
        // The pointers are set in the body, when the members exist; the base class is constructed
        // before them and could not receive them.
        subtrees[0] = &outer;
        root = &source;
    }
    double tick(double x)
    {
        // The port voltage is half the sum of both waves and the ideal source makes that sum equal
        // to Vs, so Vs is 2x for a port voltage of x.
        source.Vs = 2.0 * x;
        step();
        return c.voltage();
    }
    // Members are built in the order they are declared. The leaves must stand before the adaptors,
    // which take their port resistance and gamma from their children on construction.
    TerminatedResistor r1 { 1000.0, "R1" };
    TerminatedCapacitor c { 1e-6, 48000.0, "C" };
    TerminatedResistor r2 { 2200.0, "R2" };
    Parallel inner { &c, &r2, "P" };
    Serie outer { &r1, &inner, "S" };
    IdealVoltageSource source { "Vsrc" };
};

/** The impedance of a node of the kit at s, from its elements' values. */
Complex impedance(const WDF& node, Complex s)
{
    // Capacitors have to be picked out first, because their R is the port resistance T / 2C and
    // not an impedance. Series and parallel nodes recurse into their children, and what falls
    // through to the end is a plain resistance.
    if (auto* cap = dynamic_cast<const TerminatedCapacitor*>(&node))
        return 1.0 / (s * cap->C);
    if (auto* serie = dynamic_cast<const Serie*>(&node))
        return impedance(*serie->left, s) + impedance(*serie->right, s);
    if (auto* parallel = dynamic_cast<const Parallel*>(&node))
    {
        const Complex l = impedance(*parallel->left, s), r = impedance(*parallel->right, s);
        return l * r / (l + r);
    }
    return node.R;
}

Complex par(Complex x, Complex y)
{
    return x * y / (x + y);
}
} // namespace

TEST(WaveDigitalFilter, LeavesReflectWhatTheirKindHolds)
{
    TerminatedCapacitor c(1e-6, 44100.0, "C");
    c.incident(1.25);
    EXPECT_EQ(c.reflected(), 1.25);
    // The port resistance is the sampling period over twice the capacitance, here about 11.34
    // ohms. With this choice the capacitor simply gives back the wave it last received.
    EXPECT_DOUBLE_EQ(c.R, 1.0 / 44100.0 / 2e-6);
    TerminatedResistor r(470.0, "R");
    r.incident(3.0);
    // A resistor matched to its port absorbs the incident wave completely, so nothing comes back
    // whatever went in.
    EXPECT_EQ(r.reflected(), 0.0);
    ResVoltageSource v(10.0, "V");
    v.Vs = 9.0;
    EXPECT_EQ(v.reflected(), 9.0);
}

TEST(WaveDigitalFilter, AdaptorsScatterAsSeriesAndParallelJunctions)
{
    ResVoltageSource x(100.0, "x"), y(300.0, "y");
    x.Vs = 1.0;
    y.Vs = 5.0;
    Serie s(&x, &y, "s");
    EXPECT_EQ(s.R, 400.0);
    // A series junction sends up the negated sum of its children's waves, here -(1 + 5).
    EXPECT_EQ(s.reflected(), -6.0);
    s.incident(2.0);
    // The waves sent down have to sum to the negated incident wave; how they share it depends on
    // the two resistances.
    EXPECT_DOUBLE_EQ(x.a + y.a, -2.0);

    ResVoltageSource p(200.0, "p"), q(200.0, "q");
    p.Vs = 2.0;
    q.Vs = 4.0;
    Parallel par(&p, &q, "par");
    EXPECT_EQ(par.gamma, 0.5);
    // With equal resistances gamma is one half and the parallel junction sends up the mean of 2
    // and 4.
    EXPECT_EQ(par.reflected(), 3.0);
}

TEST(WaveDigitalFilter, TheRcCircuitSettlesAtItsDividerVoltage)
{
    RcCircuit circuit;
    double v = 0.0;
    // The time constant is 1 uF times 1000 ohms in parallel with 2200, about 0.69 ms. One second
    // of samples is far more than it needs to settle, and the capacitor then carries no current,
    // leaving 2200 / 3200 = 0.6875.
    for (int n = 0; n < 48000; ++n)
        v = circuit.tick(1.0);
    // Children of a series adaptor see the port with the opposite orientation.
    EXPECT_NEAR(v, -2200.0 / 3200.0, 1e-9);
    EXPECT_NEAR(circuit.outer.voltage(), 1.0, 1e-12);
}

TEST(WaveDigitalFilter, ACapacitorChangeKeepsEveryPortsVoltageAndCurrent)
{
    RcCircuit circuit;
    // After 37 samples, about 0.77 ms, the capacitor is still charging. A settled circuit would
    // have no capacitor current and could not show whether that current survives the change.
    for (int n = 0; n < 37; ++n)
        circuit.tick(1.0);
    std::vector<WDF*> nodes { &circuit.r1, &circuit.c, &circuit.r2, &circuit.inner, &circuit.outer };
    auto voltages = [&]
    {
        std::vector<std::pair<double, double>> vi;
        // Voltage and current are worked out from the waves with the resistance the node has at
        // that moment. When R changes, the waves must be rescaled for both to stay the same.
        for (auto* n : nodes)
            vi.push_back({ (n->a + n->b) / 2, (n->a - n->b) / (2 * n->R) });
        return vi;
    };
    const auto before = voltages();
    // The port resistance of the capacitor drops from about 10.42 to 3.16 ohms. The adaptors above
    // still hold values for the old one until calculateUpRes has run, so no sample may be
    // processed between the two calls.
    circuit.c.update_capacitance(3.3e-6);
    circuit.outer.calculateUpRes();
    const auto after = voltages();
    for (size_t k = 0; k < nodes.size(); ++k)
    {
        EXPECT_NEAR(after[k].first, before[k].first, 1e-12) << nodes[k]->name;
        EXPECT_NEAR(after[k].second, before[k].second, 1e-15) << nodes[k]->name;
    }
    EXPECT_DOUBLE_EQ(circuit.inner.R, par(circuit.c.R, 2200.0).real());
    EXPECT_DOUBLE_EQ(circuit.outer.gamma, 1000.0 / circuit.outer.R);
}

TEST(WaveDigitalFilter, DcResistancesSaturateAtAnOpenCircuit)
{
    TerminatedResistor big(9e65, "big"), bigger(9e65, "bigger"), r(1000.0, "r");
    TerminatedCapacitor c(1e-9, 48000.0, "c");
    Serie open(&big, &bigger, "open");
    // The plain sum would be 1.8e66; the adaptor caps it at wdfOpenCircuit so that nested open
    // branches do not grow further.
    EXPECT_EQ(open.Rdc, wdfOpenCircuit);
    Parallel p(&c, &r, "p");
    // A capacitor blocks direct current, so the parallel pair shows exactly the resistor.
    EXPECT_EQ(p.Rdc, 1000.0);
}

TEST(WaveDigitalFilter, SavingAndRestoringACircuitReproducesEveryWave)
{
    RcCircuit a, b;
    for (int n = 0; n < 100; ++n)
        a.tick(std::sin(n * 0.1));
    const auto saved = a.get_xml_status();
    const auto text = saved->toString();
    // Going through text also tests the number formatting, since the waves must come back to full
    // double precision.
    b.set_xml_status(juce::parseXML(text).get());
    for (auto [x, y] :
         { std::pair<WDF*, WDF*> { &a.r1, &b.r1 }, { &a.c, &b.c }, { &a.inner, &b.inner }, { &a.outer, &b.outer } })
    {
        EXPECT_DOUBLE_EQ(x->a, y->a) << x->name;
        EXPECT_DOUBLE_EQ(x->b, y->b) << x->name;
    }
    // Running both circuits on shows that no state outside the compared waves was lost: a missing
    // value would make the outputs drift apart.
    for (int n = 0; n < 10; ++n)
        EXPECT_DOUBLE_EQ(a.tick(0.3), b.tick(0.3));
}

TEST(ToneStackArms, TheWyeEqualsTheDeltaAtEveryFrequency)
{
    struct Set
    {
        double R, Cx, Cy;
    };
    // The first set has equal capacitors, where some terms of the conversion coincide; the second
    // has unequal ones, so that swapping Cx and Cy would be noticed.
    for (const Set set : { Set { 511875.0, 2e-8, 2e-8 }, Set { 125000.0, 1e-7, 4.7e-8 } })
    {
        const double T = 1.0 / 48000.0;
        ToneStack::Za za(T, set.R, set.Cx, set.Cy, "za");
        ToneStack::Zb zb(T, set.R, set.Cx, set.Cy, "zb");
        ToneStack::Zc zc(T, set.R, set.Cx, set.Cy, "zc");
        for (double hz : { 20.0, 150.0, 1000.0, 6000.0, 20000.0 })
        {
            const Complex s(0.0, 2.0 * juce::MathConstants<double>::pi * hz);
            const Complex zcx = 1.0 / (s * set.Cx), zcy = 1.0 / (s * set.Cy);
            const Complex a = impedance(za, s), b = impedance(zb, s), c = impedance(zc, s);
            auto close = [](Complex x, Complex y) { return std::abs(x - y) <= 1e-9 * std::abs(y); };
            // Two arms in series are what is seen between two terminals with the third left open.
            // In the delta that is one element in parallel with the other two in series, and the
            // three pairs together fix all three arms.
            EXPECT_TRUE(close(a + b, par(zcx, zcy + set.R))) << hz;
            EXPECT_TRUE(close(a + c, par(zcy, zcx + set.R))) << hz;
            EXPECT_TRUE(close(b + c, par(set.R, zcx + zcy))) << hz;
        }
        EXPECT_EQ(za.Rdc, wdfOpenCircuit);
        // At direct current the resistance splits by the capacitor ratio: the first set gives
        // 255937.5 ohms, the second about 39966.
        EXPECT_DOUBLE_EQ(zb.Rdc, set.R * set.Cy / (set.Cx + set.Cy));
    }
}

TEST(ToneStackArms, TheChannel3StackHasTheDesignedValues)
{
    MesaDouble3CH::Ch3ToneStack<false> stack(48000.0f);
    // The walk down the tree relies on the order in which the stack nests its adaptors. A changed
    // layout makes a cast return null, so this test has to change along with the structure.
    auto* sall = dynamic_cast<Serie*>(stack.subtrees[0]);
    ASSERT_NE(sall, nullptr);
    auto* sc = dynamic_cast<Serie*>(sall->right);
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(sc->right->R, 11875.0);
    auto* zc = dynamic_cast<ToneStack::Zc*>(sc->left);
    ASSERT_NE(zc, nullptr);
    auto* p2 = dynamic_cast<Parallel*>(sall->left);
    auto* za = dynamic_cast<ToneStack::Za*>(dynamic_cast<Serie*>(p2->left)->right);
    ASSERT_NE(za, nullptr);
    // The arm holds the sum of both capacitors, 20 nF + 20 nF = 40 nF, which gives a port
    // resistance of about 260.4 ohms.
    EXPECT_NEAR(za->left->R, 1.0 / 48000.0 / (2 * 4e-8), 1e-9);
    // The conversion gives this arm a negative resistor. For equal capacitors its value is -R/4
    // against R/2 in the other arm, hence the factor -0.5. The sign is intended and must survive
    // any change to the resistor classes.
    EXPECT_NEAR(dynamic_cast<Parallel*>(za->right)->right->R, -0.5 * zc->right->R, 1e-9);
}

namespace
{
/** The gain at the treble pot's wiper (at its middle) of the channel-2 and channel-3 tone stacks by
    nodal analysis of the circuit as drawn, not as the wave digital tree decomposes it:
        in ─R2─ A      A ─Cx─ B      A ─Cy─ C      C ─Rm─ ground
        in ─treble network─ T ─Rt─ B ─R (bass)─ C
    with the treble network 680 pF (channel 2) or 500 pF bridged by 180 pF behind 10 MΩ (channel 3). */
Complex toneStackGain(bool modern, double hz)
{
    const Complex s(0.0, 2.0 * juce::MathConstants<double>::pi * hz);
    const Complex gR2 = 1.0 / 47000.0, gRt = 1.0 / 250000.0, gR = 1.0 / 511875.0, gRm = 1.0 / 11875.0;
    const Complex yCx = s * 2e-8, yCy = s * 2e-8;
    const Complex yTreble = modern ? s * 6.8e-10 : 1.0 / (1e7 + 1.0 / (s * 1.8e-10)) + s * 5e-10;
    // Unknowns A, T, B, C; the input node is held at 1 V.
    Complex m[4][5] = {
        { gR2 + yCx + yCy, 0.0, -yCx, -yCy, gR2 },
        { 0.0, yTreble + gRt, -gRt, 0.0, yTreble },
        { -yCx, -gRt, gRt + yCx + gR, -gR, 0.0 },
        { -yCy, 0.0, -gR, yCy + gR + gRm, 0.0 },
    };
    // Plain elimination without row swaps, so it relies on the diagonal staying nonzero; each
    // diagonal entry contains at least one resistor to a neighbour.
    for (int k = 0; k < 4; ++k)
        for (int r = k + 1; r < 4; ++r)
        {
            const Complex f = m[r][k] / m[k][k];
            for (int c = k; c < 5; ++c)
                m[r][c] -= f * m[k][c];
        }
    Complex v[4];
    for (int r = 3; r >= 0; --r)
    {
        Complex sum = m[r][4];
        for (int c = r + 1; c < 4; ++c)
            sum -= m[r][c] * v[c];
        v[r] = sum / m[r][r];
    }
    // With the wiper in the middle, the output is the mean of the two ends of the treble pot, T
    // and B.
    return 0.5 * (v[1] + v[2]);
}

template <bool Modern> double measuredGainDb(double hz)
{
    constexpr double rate = 48000.0;
    MesaDouble3CH::Ch3ToneStack<Modern> stack(static_cast<float>(rate));
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    // The first 0.3 s are thrown away as the transient. The measured part spans whole cycles, for
    // instance 10 cycles of 480 samples at 100 Hz, so that the product sum below has no leftover
    // from a broken cycle. Below 10 Hz the length would be zero.
    const int settle = static_cast<int>(0.3 * rate), length = static_cast<int>(rate / hz * std::floor(0.1 * hz));
    Complex sum = 0.0;
    for (int i = 0; i < settle + length; ++i)
    {
        const double y = stack.process(std::sin(w * i));
        if (i >= settle)
            sum += y * std::polar(1.0, -w * i);
    }
    return 20.0 * std::log10(2.0 * std::abs(sum) / length);
}
} // namespace

TEST(ToneStackArms, BothStacksReadTheTreblePotsWiperAsTheCircuitGivesIt)
{
    // Channel 2 dips its middle (about -9 dB at 500 Hz) like channel 3: a passive stack cannot lift it.
    for (const double hz : { 100.0, 500.0, 1000.0, 3000.0 })
    {
        // The tolerance of 0.5 dB is needed because sampled capacitors follow the analogue ones
        // only approximately, more loosely as the frequency rises.
        EXPECT_NEAR(measuredGainDb<true>(hz), 20.0 * std::log10(std::abs(toneStackGain(true, hz))), 0.5) << hz;
        EXPECT_NEAR(measuredGainDb<false>(hz), 20.0 * std::log10(std::abs(toneStackGain(false, hz))), 0.5) << hz;
    }
    // This pins the reference calculation itself to a number, a gain of about 0.345, so that it
    // cannot shift together with the stack unnoticed.
    EXPECT_NEAR(20.0 * std::log10(std::abs(toneStackGain(true, 500.0))), -9.24, 0.05);
}

TEST(ToneStackArms, AnIdealSourceHoldsItsPortWhateverArrives)
{
    MesaDouble3CH::Ch3MasterModern master(48000.0f);
    EXPECT_EQ(master.Rm->R, 495000.0);
    EXPECT_EQ(master.Rmc->R, 495000.0);
    for (int n = 0; n < 50; ++n)
    {
        master.process(n % 7 == 0 ? 1.0 : -0.25);
        // The input jumps between two values, so the waves coming back still carry the previous
        // level. The port must take the new voltage within the same sample all the same.
        EXPECT_DOUBLE_EQ(master.subtrees[0]->voltage(), n % 7 == 0 ? 1.0 : -0.25);
    }
}
