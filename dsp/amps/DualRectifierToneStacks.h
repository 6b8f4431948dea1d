#pragma once
// The passive networks of the Mesa Double as wave-digital subtrees: the wye arms that stand for the
// tone stack's delta of two capacitors and the bass pot, the channel-1 tone stack hung into the
// first tube's plate load, the channel-2/3 tone stacks and channel 2's master network.
//
//        Cx              delta (no series/parallel tree)      wye (a tree)
//   A ──||── B                                               A ── Za ─┐
//    \      /            Za = ZCx·ZCy / Σ                             ├── centre
//   Cy\    / R           Zb = ZCx·R  / Σ                     B ── Zb ─┤
//      \  /              Zc = ZCy·R  / Σ                     C ── Zc ─┘
//       C                Σ = ZCx + ZCy + R
//
// Every network owns its elements; element values never change after construction. Used by one
// thread at a time; nothing allocates while processing.

#include "dsp/circuits/WaveDigitalFilter.h"
#include <memory>
#include <vector>

/** Owns the elements of a network and hands out plain pointers to them. */
class WdfParts
{
public:
    template <class T, class... Args> T* make(Args&&... args)
    {
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = made.get();
        parts.push_back(std::move(made));
        return raw;
    }

private:
    std::vector<std::unique_ptr<WDF>> parts;
};

namespace ToneStack
{
/** The arm at the node where the two capacitors meet: Cx + Cy in series with a negative capacitor
    and a negative resistor in parallel. */
class Za : private WdfParts, public Serie
{
public:
    Za(double T, double R, double Cx, double Cy, const juce::String& name);
    double k;
};

/** The arm at the node of Cx and R. */
class Zb : private WdfParts, public Parallel
{
public:
    Zb(double T, double R, double Cx, double Cy, const juce::String& name);
    double factor;
};

/** The arm at the node of Cy and R. */
class Zc : private WdfParts, public Parallel
{
public:
    Zc(double T, double R, double Cx, double Cy, const juce::String& name);
    double factor;
};
} // namespace ToneStack

namespace MesaDouble3CH
{
/** The shape shared by the tone stacks: "sa" (R2, za) ∥ "s1t" (treble network, "sb" (Rt, zb)), in
    series with "sc" (zc, Rm). The treble network is a single capacitor, or a capacitor behind a
    10 MΩ resistor bridged by a second capacitor. */
struct ToneStackArms
{
    struct Treble
    {
        bool bridged;
        double C1, C2; // C2 only when bridged
    };
    ToneStackArms(WdfParts& parts, double T, double R, double Cx, double Cy, double Rm, double R2, Treble treble);

    ToneStack::Za* za;
    ToneStack::Zb* zb;
    ToneStack::Zc* zc;
    TerminatedResistor *Rm, *R2, *Rt;
    Serie *sc, *sa, *sb;
    TerminatedCapacitor* C1;
    TerminatedCapacitor* C2 = nullptr;
    Serie* s1t;
    Parallel* P2;
};

struct Ch1ToneStackParts : WdfParts
{
    Ch1ToneStackParts(double T, bool clean);
    ToneStackArms arms;
};

/** The channel-1 tone stack "ch1ts": clean bridges a 2 nF behind 10 MΩ with 250 pF, pushed has a
    single 2.25 nF. */
class Ch1ToneStack : private Ch1ToneStackParts, public Serie
{
public:
    Ch1ToneStack(double T, bool clean);
    /** The voltage at the middle of the treble pot, sign inverted. */
    double output() const noexcept { return -(arms.zb->voltage() + arms.Rt->voltage() * 0.5); }
    using Ch1ToneStackParts::arms;
};

/** The channel-2 (Modern = true: a single 680 pF) and channel-3 (false: 500 pF bridged by 180 pF
    behind 10 MΩ) tone stacks, driven by an ideal source. */
template <bool Modern> class Ch3ToneStack : public WDFTree
{
public:
    explicit Ch3ToneStack(float sampleRate);

    /** One sample with the source at x (volts); returns the output the channel reads. */
    double process(double x) noexcept
    {
        drive(x);
        step();
        return output(x);
    }
    void drive(double x) noexcept { Vsrc.Vs = 2.0 * x; }
    /** What the channel reads after a step with the source at x. */
    double output(double x) const noexcept
    {
        const double trebleTap = (1.0 - treblePosition) * arms.Rt->voltage();
        // Both networks read the wiper of the treble pot: the input less the drop across the treble
        // network ("C1" alone, or "C2" bridging "C1" and 10 MΩ) and the upper part of the pot.
        return (x - (Modern ? arms.C1 : arms.C2)->voltage()) + trebleTap;
    }
    /** Brings the stack to rest for a constant input; returns its output there. */
    double settleAt(double x, int maxSamples) noexcept
    {
        drive(x);
        settle(maxSamples);
        return process(x);
    }

    float middlePosition = 0.5f, treblePosition = 0.5f;

private:
    WdfParts parts;
    ToneStackArms arms;
    IdealVoltageSource Vsrc { "Vsrc" };
};

/** Channel 2's master network; the output is the voltage across "Pm", sign inverted. */
class Ch3MasterModern : public WDFTree
{
public:
    explicit Ch3MasterModern(float sampleRate);
    double process(double x) noexcept
    {
        drive(x);
        step();
        return output(x);
    }
    void drive(double x) noexcept { src.Vs = 2.0 * x; }
    double output(double) const noexcept { return Pm->voltage(); }
    double settleAt(double x, int maxSamples) noexcept
    {
        drive(x);
        settle(maxSamples);
        return process(x);
    }

    float masterPosition = 0.5f;
    TerminatedResistor *Rm, *Rmc;

private:
    WdfParts parts;
    Parallel* Pm;
    IdealVoltageSource src { "src" };
};
/** A block of a network (driven by drive(), read by output()) on both stereo sides, side by side
    once the two are paired (WDFTree::pairWith): each side's x is replaced by its output, sign
    inverted when Inverted. */
template <bool Inverted, class Network> void processSides(Network (&networks)[2], int n, float* const* x) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        for (int side = 0; side < 2; ++side)
            networks[side].drive(x[side][k]);
        WDFTree::step(networks[0], networks[1]);
        for (int side = 0; side < 2; ++side)
        {
            const auto y = static_cast<float>(networks[side].output(x[side][k]));
            x[side][k] = Inverted ? -y : y;
        }
    }
}
} // namespace MesaDouble3CH
