/*
 * Builds the passive networks as trees of wave-digital elements. The wye arms come first,
 * ToneStackArms joins them with the treble network and the resistors, and the channel constructors
 * supply the values. The channel-1 stack stays a bare subtree for a tube's plate load, while the
 * other networks add their own source as root and call compile().
 */
#include "dsp/amps/DualRectifierToneStacks.h"

namespace ToneStack
{
// Partial fractions of ZCx·ZCy / Σ leave one positive capacitor and a negative pair. With Cx = 100
// nF, Cy = 47 nF and R = 125 kΩ, k is about -0.2175 and MinusRes about -27.2 kΩ. WdfParts must
// stay the first base, because make() stores into it before Serie is constructed.
Za::Za(double T, double R, double Cx, double Cy, const juce::String& name)
    : Serie(make<TerminatedCapacitor>(Cx + Cy, 1.0 / T, "Cap"),
            make<Parallel>(make<TerminatedCapacitor>(-(Cx + Cy), 1.0 / T, "MinusCap"),
                           make<TerminatedResistor>(-Cx * Cy / ((Cx + Cy) * (Cx + Cy)) * R, "MinusRes"),
                           "Parallel_of_Negative_Res_and_Cap"),
            name),
      k(-Cx * Cy / ((Cx + Cy) * (Cx + Cy)))
{
}

// With the same values the resistor is 125 kΩ · 47 / 147, about 40 kΩ; Zc gets the other 85 kΩ, so
// the two always add up to R.
Zb::Zb(double T, double R, double Cx, double Cy, const juce::String& name)
    : Parallel(make<TerminatedCapacitor>(Cx, 1.0 / T, "Cap"), make<TerminatedResistor>(R * Cy / (Cx + Cy), "Res"),
               name),
      factor(Cy / (Cx + Cy))
{
}

Zc::Zc(double T, double R, double Cx, double Cy, const juce::String& name)
    : Parallel(make<TerminatedCapacitor>(Cy, 1.0 / T, "Cap"), make<TerminatedResistor>(R * Cx / (Cx + Cy), "Res"),
               name),
      factor(Cx / (Cx + Cy))
{
}
} // namespace ToneStack

namespace MesaDouble3CH
{
ToneStackArms::ToneStackArms(WdfParts& parts, double T, double R, double Cx, double Cy, double rm, double r2,
                             Treble treble)
{
    za = parts.make<ToneStack::Za>(T, R, Cx, Cy, "za");
    zb = parts.make<ToneStack::Zb>(T, R, Cx, Cy, "zb");
    zc = parts.make<ToneStack::Zc>(T, R, Cx, Cy, "zc");
    Rm = parts.make<TerminatedResistor>(rm, "Rm");
    R2 = parts.make<TerminatedResistor>(r2, "R2");
    Rt = parts.make<TerminatedResistor>(250000.0, "Rt");
    sc = parts.make<Serie>(zc, Rm, "sc");
    sa = parts.make<Serie>(R2, za, "sa");
    sb = parts.make<Serie>(Rt, zb, "sb");
    WDF* network;
    if (treble.bridged)
    {
        auto* R1 = parts.make<TerminatedResistor>(10000000.0, "R1");
        C1 = parts.make<TerminatedCapacitor>(treble.C1, 1.0 / T, "C1");
        auto* serie1 = parts.make<Serie>(R1, C1, "Serie1");
        // C2 spans the whole bridged network, so its voltage is the network's full drop. Without
        // the bridge C2 stays null and C1 alone carries that drop.
        C2 = parts.make<TerminatedCapacitor>(treble.C2, 1.0 / T, "C2");
        network = parts.make<Parallel>(serie1, C2, "P1");
    }
    else
    {
        C1 = parts.make<TerminatedCapacitor>(treble.C1, 1.0 / T, "C1");
        network = C1;
    }
    s1t = parts.make<Serie>(network, sb, "s1t");
    P2 = parts.make<Parallel>(sa, s1t, "P2");
}

Ch1ToneStackParts::Ch1ToneStackParts(double T, bool clean)
    : arms(*this, T, 125000.0, 1e-7, 4.7e-8, 12500.0, 150000.0,
           clean ? ToneStackArms::Treble { true, 2e-9, 2.5e-10 } : ToneStackArms::Treble { false, 2.25e-9, 0.0 })
{
}

Ch1ToneStack::Ch1ToneStack(double T, bool clean) : Ch1ToneStackParts(T, clean), Serie(arms.P2, arms.sc, "ch1ts") {}

// The initializer of arms reads middlePosition, so that member must stay declared before it: 23750
// · 0.5 makes Rm 11875 Ω. The choice of bridged or single capacitor must agree with the one in
// output(), which reads C2 only for the bridged network.
template <bool Modern>
Ch3ToneStack<Modern>::Ch3ToneStack(float sampleRate)
    : WDFTree(1, "ch3ts"),
      arms(parts, 1.0 / sampleRate, 511875.0, 2e-8, 2e-8, static_cast<double>(23750.0f * middlePosition), 47000.0,
           Modern ? ToneStackArms::Treble { false, 6.8e-10, 0.0 } : ToneStackArms::Treble { true, 1.8e-10, 5e-10 })
{
    subtrees[0] = parts.make<Serie>(arms.P2, arms.sc, "Sall");
    root = &Vsrc;
    // Rt is listed because output() reads its voltage and it is not a capacitor.
    compile({ arms.Rt });
}

// The constructor's body is visible only here, so both variants are instantiated here for other
// files to link against.
template class Ch3ToneStack<true>;
template class Ch3ToneStack<false>;

Ch3MasterModern::Ch3MasterModern(float sampleRate) : WDFTree(1, "ch3MasterModern")
{
    const double rate = sampleRate;
    auto* Rp = parts.make<TerminatedResistor>(72000.0, "Rp");
    auto* Cp = parts.make<TerminatedCapacitor>(3e-9, rate, "Cp");
    auto* Sp = parts.make<Serie>(Rp, Cp, "Sp");
    // The two parts of the pot add up to 990 kΩ, 495 kΩ each at 0.5. The position is read once, so
    // changing masterPosition later moves neither resistor.
    Rm = parts.make<TerminatedResistor>(static_cast<double>(990000.0f * masterPosition), "Rm");
    Rmc = parts.make<TerminatedResistor>(static_cast<double>(990000.0f * (1.0f - masterPosition)), "Rmc");
    auto* Cm = parts.make<TerminatedCapacitor>(1e-11, rate, "Cm");
    Pm = parts.make<Parallel>(Cm, Rm, "Pm");
    auto* Sm = parts.make<Serie>(Pm, Rmc, "Sm");
    subtrees[0] = parts.make<Parallel>(Sp, Sm, "P");
    root = &src;
    compile({ Pm });
}
} // namespace MesaDouble3CH
