#pragma once
// The four triode stages of the Mesa Double as wave-digital circuits with a triode root, and the
// warm-start states they begin from.
//
// A stage's capacitors hold up to a few hundred volts at rest; started from zero it would first
// charge them (a loud thump). Each stage therefore restores, at the end of its constructor, a
// snapshot of itself at rest for its sample rate and variant: an XML document compiled into the
// product (tools/zorv-ampstates makes them). Documents are picked by name; a missing or
// unparsable document cold-starts the stage.
//
// Threads: built off the audio thread; processed by one thread. The table slot is set by the
// owner before processing starts (it may be published later, lock-free).

#include "dsp/amps/DualRectifierToneStacks.h"
#include "dsp/circuits/TriodeWdf.h"

struct LKTable;

namespace MesaDouble3CH
{
/** The text of the compiled-in state document of that resource name, or "" when there is none
    (DualRectifierStates.cpp; the state generator links a version without documents). */
juce::String findStateDocument(const juce::String& resourceName);

/** The tube stages run at this many times the host rate (DualRectifierOversampling.h). */
constexpr int circuitOversampling = 4;
inline float circuitRate(float hostRate)
{
    return hostRate * static_cast<float>(circuitOversampling);
}

/** The rate tag of the documents, from a stage's own rate: "176400", "192000", "352800" or
    "384000" (every other rate), the circuit rates of hosts at 44.1, 48, 88.2 and 96 kHz. */
juce::String stateRateTag(float sampleRate);

/** A WDF tree with three ports and a triode root. */
class TriodeStage : public WDFTree
{
public:
    TriodeStage(const juce::String& name) : WDFTree(3, name) {}

    /** One sample with the grid source at x (volts). */
    void tick(double x) noexcept
    {
        input->Vs = x;
        step();
    }
    /** One sample of the stages of both stereo sides, each with its grid source at its x: side by
        side once the stages are paired (WDFTree::pairWith). */
    static void tick(TriodeStage& left, double x, TriodeStage& right, double y) noexcept
    {
        left.input->Vs = x;
        right.input->Vs = y;
        step(left, right);
    }
    /** One sample of the first sides stages (one or both stereo sides), stage s fed with x[s][k]. */
    template <int Sides, class Stage> static void tick(Stage (&stages)[2], const float* const* x, int k) noexcept
    {
        if constexpr (Sides == 2)
            tick(stages[0], x[0][k], stages[1], x[1][k]);
        else
            stages[0].tick(x[0][k]);
    }
    /** Points the solver at a shared table (off the audio thread); the cell of the old one is
        forgotten, as that table may go with its slot. */
    void setTable(std::shared_ptr<TriodeTableSlot> slot)
    {
        solver->table = std::move(slot);
        solver->cell = {};
    }
    const std::shared_ptr<TriodeTableSlot>& getTable() const noexcept { return solver->table; }
    std::vector<double> portResistances() const { return solver->R; }
    triodecc_ip_solver& getSolver() noexcept { return *solver; }
    triode_cc& getTriode() noexcept { return *triode; }
    /** The resource name of the state document this stage restored (or tried to). */
    const juce::String& getStateName() const noexcept { return stateName; }

protected:
    WDF* selfBiasedCathode(double rate, const char* resistor, const char* series, const char* capacitor);
    /** Sets the ports, builds solver and triode, restores the named document, then compiles the
        tree (watched: the nodes other than capacitors that output() reads). The grid source is
        the one tick() drives; the supplies keep the voltage they have here. */
    void finish(ResVoltageSource* grid, WDF* cathode, WDF* plate, const juce::String& solverName,
                const juce::String& triodeName, const juce::String& documentName,
                const std::vector<WDF*>& watched = {});

    WdfParts parts;
    ResVoltageSource* input = nullptr;

private:
    std::unique_ptr<triodecc_ip_solver> solver;
    std::unique_ptr<triode_cc> triode;
    juce::String stateName;
};

/** Channel 1, first triode; its plate load holds the tone stack. true builds the clean variant. */
class Ch1V1a : public TriodeStage
{
public:
    Ch1V1a(float sampleRate, bool clean);
    double output() const noexcept { return toneStack->output(); }

    static const TriodeRanges wvrsForClnMode_, wvrsForPshMode_;
    const bool clean;

private:
    Ch1ToneStack* toneStack;
};

/** Channel 1, second triode. */
class Ch1V2a : public TriodeStage
{
public:
    Ch1V2a(float sampleRate, bool clean);
    double output() const noexcept { return cpNext->voltage(); }

    static const TriodeRanges wvrsForClnMode_, wvrsForPshMode_;
    const bool clean;

private:
    TerminatedCapacitor* cpNext;
};

/** Channels 2 and 3, first triode. The flag is accepted and ignored: one circuit, one document per
    rate (the "raw" documents alias the others). */
class Ch3V1a : public TriodeStage
{
public:
    Ch3V1a(float sampleRate, bool unused = false);
    double output() const noexcept { return cpNext->voltage(); }

    static const TriodeRanges wvrsForNonRawMode_;
    bool raw = false;
    float outputPot = 250000.0f;
    TerminatedResistor *Ro, *Roc;

private:
    TerminatedCapacitor* cpNext;
};

/** Channels 2 and 3, second triode; the output is the voltage across the plate resistor. */
class Ch3V2a : public TriodeStage
{
public:
    explicit Ch3V2a(float sampleRate);
    double output() const noexcept { return rp->voltage(); }

    static const TriodeRanges wvrs_;

private:
    TerminatedResistor* rp;
};
/** One plate-current table file of the model: its name, grids and the port resistances of the
    stages that read it. */
struct TriodeTableFile
{
    juce::String name;
    const TriodeRanges* ranges;
    std::vector<double> portResistances;
};

/** The six table files the model reads at a host rate (its stages run at circuitRate of it). */
std::vector<TriodeTableFile> tableFiles(float hostRate);
} // namespace MesaDouble3CH
