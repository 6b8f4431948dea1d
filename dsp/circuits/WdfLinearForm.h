#pragma once
// A wave-digital tree's linear part as small matrices. Every node below the root is linear and
// keeps its element values once built, so the wave each port of the root receives, and every
// capacitor's next state, are weighted sums of the capacitors' stored waves, the sources' voltages
// and the waves the root sends back. A step then costs a few dozen multiply-adds instead of two
// virtual calls per node of the tree.
//
// The subtrees on the root's ports share no node, so each port has a form of its own:
//
//   up:    a_port            = U · [s, u, 1]
//   down:  [s', watched a b] = D · [s, u, b_port, 1]
//
//   s  the wave each capacitor of the subtree holds (its state)   u  each driven source's voltage
//   1  what the other leaves reflect: resistors (usually nothing), the sources nobody drives
//   b_port  what the root sends back into the subtree
//
// The matrices come from probing the subtree itself with one unit state or input at a time (every
// wave is put back afterwards), so the form is the tree's own arithmetic, regrouped. After a step
// the capacitors, the root, the nodes on its ports and the watched nodes hold the waves a walk
// through the tree would have left; the other nodes keep those of the last walk.
//
// Two trees of the same circuit (the stereo sides of a stage) share their matrices: paired, they
// step side by side, each wave of both in one SidePair, with the sums of a tree alone.
//
// Threads: made and paired off the audio thread, after the tree is built and before it runs; a
// tree whose element values change must be compiled (and paired) again. The steps allocate
// nothing.

#include "dsp/circuits/SidePair.h"
#include <cstddef>
#include <vector>

class WDF;
class WDFTree;

class WdfLinearForm
{
public:
    /** The tree must have its root and subtrees in place; watched are nodes whose voltage or
        current is read after a step (capacitors and the nodes on the root's ports stay current
        without being named); driven are the resistive sources whose voltage may change later.
        Every other source's voltage is taken as it is now, into the constant. */
    WdfLinearForm(WDFTree& tree, const std::vector<WDF*>& watched, const std::vector<WDF*>& driven);

    /** One sample of the tree, as WDFTree::walk would compute it. */
    void step(WDFTree& tree) noexcept { stepTree(ports.data(), tree); }
    /** One sample of the tree and of the other's, as a step of each would compute them: side by
        side when the other is this form's twin (pairWith), else one after the other. */
    void step(WDFTree& tree, WdfLinearForm& other, WDFTree& otherTree) noexcept
    {
        if (twin == &other)
            stepTwins(ports.data(), tree, other.ports.data(), otherTree);
        else
        {
            step(tree);
            other.step(otherTree);
        }
    }
    /** Makes other this form's twin when its tree has the same matrices and an equal root, and
        the shape has a step for twins; false when it cannot. */
    bool pairWith(const WDFTree& tree, const WdfLinearForm& other, const WDFTree& otherTree);

    /** The form of the subtree on one port of the root. The down matrix is kept column by
        column, a column of more than four rows padded with zeros to whole runs of four, so that
        a run's sums advance side by side. */
    struct Port
    {
        Port(WDF* subtree, const std::vector<WDF*>& watched, const std::vector<WDF*>& driven);

        std::size_t states = 0, inputs = 0, rows = 0, paddedRows = 0; // inputs: [s, u]
        std::vector<double*> inputWaves;        // each capacitor's a, then each driven source's voltage
        std::vector<double*> previousStates;    // each capacitor's b: its state before the step
        std::vector<double*> outputs;           // per row: each capacitor's a, each watched a and b
        std::vector<double> up;                 // [s, u], then the constant
        std::vector<double> down;               // columns [s, u, b_port, 1] of paddedRows each
        std::vector<double> x;                  // one step's [s, u, b_port]
        std::vector<SidePair> upBoth, downBoth; // up and down, each weight on both sides, once paired

    private:
        /** A wave the constant is made of: a resistor's b, an undriven source's voltage. */
        struct Fixed
        {
            double* wave;
            double value;
        };
        void probe(WDF* subtree, std::size_t column, std::vector<double>& results, const std::vector<Fixed>& fixed);
    };

private:
    std::vector<Port> ports;
    /** The whole step in one function for the shapes our circuits have (every port's kernel
        inlined, the sizes known), else one that calls each port's kernels. */
    void (*stepTree)(Port* ports, WDFTree& tree) noexcept = nullptr;
    /** The same for twins; null for a tree of no shape of ours. */
    void (*stepTwins)(Port* ports, WDFTree& tree, Port* twinPorts, WDFTree& twinTree) noexcept = nullptr;
    const WdfLinearForm* twin = nullptr;
};
