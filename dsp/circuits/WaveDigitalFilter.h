#pragma once
// Wave digital filter kit: one-port leaves, two-child adaptors and the roots that close a tree.
//
//            root (triode, ideal source)
//           /     |      \          a: waves travelling up (reflected() of each subtree)
//      port 0  port 1  port 2       b: waves travelling down (incident() into each subtree)
//        |       |       |
//     adaptor  leaf    adaptor      every node is adapted at the port facing its parent, so a
//      /  \             /  \        tree computes without delay-free loops
//
// Each circuit is used by one thread at a time (the audio thread once built); nothing here locks
// or allocates while processing. The owner of a tree owns its nodes; adaptors and roots only point
// at their children. The XML status saves and restores waves by position, not by name.

#include "dsp/circuits/WdfLinearForm.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

/** The value that stands for an open circuit in DC resistances. */
constexpr double wdfOpenCircuit = 1e66;

class WDF
{
public:
    WDF(double R, double Rdc, const juce::String& name);
    virtual ~WDF() = default;
    WDF(const WDF&) = delete;
    WDF& operator=(const WDF&) = delete;

    /** A new element tagged with the name, holding "a" and "b" (and what subclasses add). */
    virtual std::unique_ptr<juce::XmlElement> get_xml_status() const;
    /** Reads "a" and "b" (any decimal notation); other attributes and the tag are ignored. */
    virtual void set_xml_status(const juce::XmlElement* e);
    virtual double reflected() noexcept = 0;
    virtual void incident(double wave) noexcept = 0;
    /** Re-adapts port resistances bottom-up after a leaf changed; leaves keep theirs. */
    virtual void calculateUpRes() noexcept {}
    virtual void calculateDCRes() noexcept {}

    double voltage() const noexcept { return (a + b) * half; }
    double current() const noexcept { return (a - b) * halfG; }

    double R, Rdc, G;
    double a = 0.0, b = 0.0;
    juce::String name;
    double halfG, half = 0.5;
    bool keepHelpers = false;

protected:
    /** Moves to port resistance Rnew keeping the port's voltage and current. */
    void rebalance(double Rnew) noexcept;
    void readWaves(const juce::XmlElement* e);
};

class Adaptor : public WDF
{
public:
    Adaptor(WDF* left, WDF* right, double R, double Rdc, const juce::String& name);
    std::unique_ptr<juce::XmlElement> get_xml_status() const override;
    /** Children are matched by position: first child element to left, its next sibling to right. */
    void set_xml_status(const juce::XmlElement* e) override;

    WDF* left;
    WDF* right;
    double gamma = 0.0;
};

class Serie : public Adaptor
{
public:
    Serie(WDF* left, WDF* right, const juce::String& name);
    double reflected() noexcept override
    {
        b = -(left->reflected() + right->reflected());
        return b;
    }
    void incident(double wave) noexcept override
    {
        a = wave;
        const double al = left->b - (left->b + wave + right->b) * gamma;
        left->incident(al);
        right->incident(-al - wave);
    }
    void calculateUpRes() noexcept override;
    void calculateDCRes() noexcept override;
};

class Parallel : public Adaptor
{
public:
    Parallel(WDF* left, WDF* right, const juce::String& name);
    double reflected() noexcept override
    {
        const double bl = left->reflected();
        const double br = right->reflected();
        b = bl + gamma * (br - bl);
        return b;
    }
    void incident(double wave) noexcept override
    {
        a = wave;
        const double d = right->b - left->b;
        const double al = wave + gamma * d;
        left->incident(al);
        right->incident(al - d);
    }
    void calculateUpRes() noexcept override;
    void calculateDCRes() noexcept override;

    static double combineDC(double l, double r) noexcept;
};

class TerminatedResistor : public WDF
{
public:
    TerminatedResistor(double resistance, const juce::String& name) : WDF(resistance, resistance, name) {}
    double reflected() noexcept override { return b; }
    void incident(double wave) noexcept override { a = wave; }
};

class TerminatedCapacitor : public WDF
{
public:
    TerminatedCapacitor(double capacitance, double sampleRate, const juce::String& name);
    double reflected() noexcept override
    {
        b = a;
        return b;
    }
    void incident(double wave) noexcept override { a = wave; }
    /** A new value re-balances the waves so that voltage and current stay; then re-adapt above. */
    void update_capacitance(double C) noexcept;

    double T, C;
};

class ResVoltageSource : public WDF
{
public:
    ResVoltageSource(double resistance, const juce::String& name) : WDF(resistance, resistance, name) {}
    std::unique_ptr<juce::XmlElement> get_xml_status() const override;
    void set_xml_status(const juce::XmlElement* e) override;
    double reflected() noexcept override
    {
        b = Vs;
        return b;
    }
    void incident(double wave) noexcept override { a = wave; }

    double Vs = 0.0;
};

class WDFRoot
{
public:
    explicit WDFRoot(const juce::String& name) : a(1, 0.0), b(1, 0.0), R(1, 0.0), Rdc(1, 0.0), name(name) {}
    virtual ~WDFRoot() = default;
    virtual std::unique_ptr<juce::XmlElement> get_xml_status() const = 0;
    virtual void set_xml_status(const juce::XmlElement* e) = 0;
    virtual void process_ascending_wave() noexcept = 0;

    std::vector<double> a, b, R, Rdc;
    juce::String name;
};

/** The root of a one-port tree: holds its port at Vs/2 whatever wave arrives (b = Vs − a). */
class IdealVoltageSource : public WDFRoot
{
public:
    explicit IdealVoltageSource(const juce::String& name) : WDFRoot(name) {}
    std::unique_ptr<juce::XmlElement> get_xml_status() const override;
    void set_xml_status(const juce::XmlElement*) override {}
    void process_ascending_wave() noexcept override { b[0] = Vs - a[0]; }

    /** Twice the port voltage to impose. */
    double Vs = 0.0;
};

class WDFTree
{
public:
    WDFTree(int ports, const juce::String& name);
    virtual ~WDFTree();
    WDFTree(const WDFTree&) = delete;
    WDFTree& operator=(const WDFTree&) = delete;

    /** One sample: the compiled linear form when the tree has one, else a walk. */
    void step() noexcept
    {
        if (linear != nullptr)
            linear->step(*this);
        else
            walk();
    }
    /** One sample of each tree, as step() of each would compute it: side by side when the trees
        are twins (pairWith). */
    static void step(WDFTree& tree, WDFTree& other) noexcept
    {
        if (tree.linear != nullptr && other.linear != nullptr)
            tree.linear->step(tree, *other.linear, other);
        else
        {
            tree.step();
            other.step();
        }
    }
    /** One sample through every node: waves up from every port, the root scatters, waves down
        into every port. Afterwards every wave of the tree is current, not only the state. */
    void walk() noexcept
    {
        const size_t n = subtrees.size();
        for (size_t j = 0; j < n; ++j)
            root->a[j] = subtrees[j]->reflected();
        root->process_ascending_wave();
        for (size_t j = 0; j < n; ++j)
            subtrees[j]->incident(root->b[j]);
    }
    /** Makes step() run the tree's linear part as matrices (WdfLinearForm): once the tree is built,
        its root and subtrees set; watched are the other nodes below the ports whose voltage or
        current is read after a step (capacitors stay current), driven the resistive sources whose
        voltage may change afterwards (the others keep theirs). Compiling a tree of a pair again
        ends the pairing: pair the two again after. Not on the audio thread. */
    void compile(const std::vector<WDF*>& watched = {}, const std::vector<WDF*>& driven = {});
    /** Lets step(*this, other) run both compiled trees side by side, when other is the same
        circuit (the other stereo side of a stage): its matrices and its root's constants are this
        tree's. False when they differ, or a tree has no compiled form of a shape of ours; then
        they step one after the other. Not on the audio thread. */
    bool pairWith(const WDFTree& other);

    /** Steps with the sources as they are until no wave at the root moves by more than tolerance
        for 16 samples in a row (or maxSamples pass): the circuit at rest for its present inputs.
        Returns the samples run. */
    int settle(int maxSamples, double tolerance = 1e-12) noexcept;

    /** The whole circuit: a root element named after the tree, the root's element, then "subtrees".
        After compiled steps the state (capacitors, sources, root, the nodes on its ports, watched
        nodes) is current and the other adaptors' waves are those of the last walk: walk once
        first for a complete snapshot. */
    std::unique_ptr<juce::XmlElement> get_xml_status() const;
    /** Restores the root from the first child element and the ports from "subtrees" (any case). */
    void set_xml_status(const juce::XmlElement* e);
    /** The largest change of any wave in the circuit between two snapshots (for settling). */
    static double largestWaveChange(const juce::XmlElement& before, const juce::XmlElement& after);
    /** Takes every wave of a tree of the same shape, exactly: a twin settled for the same inputs
        costs one settle instead of two. */
    void copyWavesFrom(const WDFTree& twin) noexcept;

    WDFRoot* root = nullptr;
    std::vector<WDF*> subtrees;
    juce::String name;

private:
    std::unique_ptr<WdfLinearForm> linear;
};
