#include "dsp/circuits/WdfLinearForm.h"
#include "dsp/circuits/TriodeWdf.h"
#include "dsp/circuits/WaveDigitalFilter.h"
#include <algorithm>
#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

namespace
{
using Port = WdfLinearForm::Port;

void collect(WDF* node, std::vector<WDF*>& nodes)
{
    nodes.push_back(node);
    if (auto* adaptor = dynamic_cast<Adaptor*>(node))
    {
        collect(adaptor->left, nodes);
        collect(adaptor->right, nodes);
    }
}

// The kernels take the sizes as template arguments for the shapes of our circuits (Inputs,
// PaddedRows), so that their loops unroll and the sums stay in registers; 0 reads the sizes from
// the port, for any other tree. They run one tree (double) or a tree and its twin side by side
// (SidePair), each wave of the twins summed in the same order as a tree's alone.

using Waves = std::vector<double*> Port::*;

/** One tree's ports as the kernels read and write them. */
struct OneTree
{
    using Value = double;
    Port* port;
    WDFTree& tree;

    const Port& form(size_t p) const noexcept { return port[p]; }
    const double* up(size_t p) const noexcept { return port[p].up.data(); }
    const double* down(size_t p) const noexcept { return port[p].down.data(); }
    double get(size_t p, Waves waves, size_t i) const noexcept { return *(port[p].*waves)[i]; }
    void set(size_t p, Waves waves, size_t i, double v) const noexcept { *(port[p].*waves)[i] = v; }
    template <class Root, size_t Ports> void answer(const double* a, double* b) const noexcept;
    /** The node on the port reflected what the root received and took what it sent. */
    void meet(size_t p, double a, double b) const noexcept
    {
        tree.subtrees[p]->b = a;
        tree.subtrees[p]->a = b;
    }
};

/** A tree's and its twin's ports: the twin's matrices are the tree's, each weight kept twice. */
struct TwinTrees
{
    using Value = SidePair;
    Port *port, *twinPort;
    WDFTree &tree, &twin;

    const Port& form(size_t p) const noexcept { return port[p]; }
    const SidePair* up(size_t p) const noexcept { return port[p].upBoth.data(); }
    const SidePair* down(size_t p) const noexcept { return port[p].downBoth.data(); }
    SidePair get(size_t p, Waves waves, size_t i) const noexcept
    {
        return { *(port[p].*waves)[i], *(twinPort[p].*waves)[i] };
    }
    void set(size_t p, Waves waves, size_t i, SidePair v) const noexcept
    {
        v.store((port[p].*waves)[i], (twinPort[p].*waves)[i]);
    }
    template <class Root, size_t Ports> void answer(const SidePair* a, SidePair* b) const noexcept;
    void meet(size_t p, SidePair a, SidePair b) const noexcept
    {
        a.store(&tree.subtrees[p]->b, &twin.subtrees[p]->b);
        b.store(&tree.subtrees[p]->a, &twin.subtrees[p]->a);
    }
};

template <size_t Inputs, class Trees>
[[gnu::always_inline]] inline typename Trees::Value gatherKernel(const Trees& trees, size_t p,
                                                                 typename Trees::Value* in) noexcept
{
    using Value = typename Trees::Value;
    const size_t n = Inputs > 0 ? Inputs : trees.form(p).inputs;
    const auto* u = trees.up(p);
    for (size_t c = 0; c < n; ++c)
        in[c] = trees.get(p, &Port::inputWaves, c);
    // The wave going up is on the path from one sample to the next: two sums halve its chain.
    Value even = u[n], odd = Value(0.0);
    size_t c = 0;
    for (; c + 1 < n; c += 2)
    {
        even += u[c] * in[c];
        odd += u[c + 1] * in[c + 1];
    }
    if (c < n)
        even += u[c] * in[c];
    return even + odd;
}

template <size_t Inputs, size_t PaddedRows, size_t Rows, class Trees>
[[gnu::always_inline]] inline void scatterKernel(const Trees& trees, size_t p, typename Trees::Value* in,
                                                 typename Trees::Value bPort) noexcept
{
    using Value = typename Trees::Value;
    constexpr size_t width = PaddedRows == 0 ? 1 : (PaddedRows < 4 ? PaddedRows : 4);
    // A shaped port's capacitors are all its inputs (its only driven source is the grid's, a bare
    // port): its sizes are known here, and the loops below need not read them.
    const Port& form = trees.form(p);
    const size_t n = Inputs > 0 ? Inputs : form.inputs, columns = n + 1;
    const size_t padded = Inputs > 0 ? PaddedRows : form.paddedRows;
    const size_t states = Inputs > 0 ? Inputs : form.states, rows = Inputs > 0 ? Rows : form.rows;
    in[n] = bPort;
    for (size_t i = 0; i < states; ++i)
        trees.set(p, &Port::previousStates, i, in[i]);
    const auto* down = trees.down(p);
    // A few rows at a time, the even and the odd columns summed apart: each sum's chain is half
    // as long as the row.
    for (size_t r = 0; r < padded; r += width)
    {
        const auto* column = down + r;
        Value even[width], odd[width];
        for (size_t k = 0; k < width; ++k)
        {
            even[k] = column[columns * padded + k];
            odd[k] = Value(0.0);
        }
        size_t c = 0;
        for (; c + 1 < columns; c += 2)
            for (size_t k = 0; k < width; ++k)
            {
                even[k] += column[c * padded + k] * in[c];
                odd[k] += column[(c + 1) * padded + k] * in[c + 1];
            }
        if (c < columns)
            for (size_t k = 0; k < width; ++k)
                even[k] += column[c * padded + k] * in[c];
        for (size_t k = 0; k < width && r + k < rows; ++k)
            trees.set(p, &Port::outputs, r + k, even[k] + odd[k]);
    }
}

/** Up to four rows are kept as they are; more take whole runs of four. */
size_t padRows(size_t rows)
{
    return rows <= 4 ? rows : (rows + 3) / 4 * 4;
}

/** A port's sizes: its inputs, padded rows and rows; every input but a bare port's is a capacitor.
    A bare source (one input, no rows) reflects a weighted voltage and takes nothing back. */
template <size_t Inputs, size_t PaddedRows, size_t Rows = PaddedRows> struct Sizes
{
    static constexpr bool bare = Inputs == 1 && PaddedRows == 0;

    static bool fits(const Port& p) noexcept
    {
        return p.inputs == Inputs && p.paddedRows == PaddedRows && p.rows == Rows && p.states == (bare ? 0 : Inputs);
    }
    /** Room for a step's [s, u, b_port]. */
    template <class Value> using Scratch = std::array<Value, Inputs + 1>;

    template <class Trees>
    [[gnu::always_inline]] static typename Trees::Value gather(const Trees& trees, size_t p,
                                                               Scratch<typename Trees::Value>& in) noexcept
    {
        if constexpr (bare)
        {
            const auto* u = trees.up(p);
            return u[0] * trees.get(p, &Port::inputWaves, 0) + u[1];
        }
        else
            return gatherKernel<Inputs>(trees, p, in.data());
    }
    template <class Trees>
    [[gnu::always_inline]] static void scatter(const Trees& trees, size_t p, Scratch<typename Trees::Value>& in,
                                               typename Trees::Value bPort) noexcept
    {
        if constexpr (PaddedRows > 0)
            scatterKernel<Inputs, PaddedRows, Rows>(trees, p, in.data(), bPort);
    }
};

/** The step for any tree: kernels that read each port's sizes. */
void stepAnyTree(Port* port, WDFTree& tree) noexcept
{
    // Read once: the calls below could, for all the compiler knows, move any of them.
    auto& root = *tree.root;
    double* a = root.a.data();
    const double* b = root.b.data();
    const size_t count = tree.subtrees.size();
    const OneTree trees { port, tree };
    for (size_t p = 0; p < count; ++p)
        a[p] = gatherKernel<0>(trees, p, port[p].x.data());
    root.process_ascending_wave();
    for (size_t p = 0; p < count; ++p)
    {
        scatterKernel<0, 0, 0>(trees, p, port[p].x.data(), b[p]);
        trees.meet(p, a[p], b[p]);
    }
}

template <class Root, size_t Ports> void OneTree::answer(const double* a, double* b) const noexcept
{
    auto& root = *tree.root;
    std::copy(a, a + Ports, root.a.begin());
    // A triode's answer inline, any other root's through its virtual call.
    if constexpr (std::is_same_v<Root, triode_cc>)
        static_cast<triode_cc&>(root).answer();
    else
        root.process_ascending_wave();
    std::copy(root.b.begin(), root.b.begin() + Ports, b);
}

template <class Root, size_t Ports> void TwinTrees::answer(const SidePair* a, SidePair* b) const noexcept
{
    if constexpr (std::is_same_v<Root, triode_cc>)
        triode_cc::answer(static_cast<triode_cc&>(*tree.root), static_cast<triode_cc&>(*twin.root), a, b);
    else
    {
        for (size_t p = 0; p < Ports; ++p)
            a[p].store(&tree.root->a[p], &twin.root->a[p]);
        tree.root->process_ascending_wave();
        twin.root->process_ascending_wave();
        for (size_t p = 0; p < Ports; ++p)
            b[p] = { tree.root->b[p], twin.root->b[p] };
    }
}

/** The step of a tree, or of twins, whose ports have these sizes, in one function: the same sums. */
template <class Root, class... PortSizes, class Trees, size_t... P>
[[gnu::always_inline]] inline void stepTrees(const Trees& trees, std::index_sequence<P...>) noexcept
{
    using Value = typename Trees::Value;
    constexpr size_t ports = sizeof...(P);
    std::tuple<typename PortSizes::template Scratch<Value>...> in;
    Value a[ports], b[ports];
    ((a[P] = PortSizes::gather(trees, P, std::get<P>(in))), ...);
    trees.template answer<Root, ports>(a, b);
    ((PortSizes::scatter(trees, P, std::get<P>(in), b[P]), trees.meet(P, a[P], b[P])), ...);
}

template <class Root, class... PortSizes> void stepShaped(Port* port, WDFTree& tree) noexcept
{
    stepTrees<Root, PortSizes...>(OneTree { port, tree }, std::index_sequence_for<PortSizes...>());
}

template <class Root, class... PortSizes>
void stepShapedTwins(Port* port, WDFTree& tree, Port* twinPort, WDFTree& twin) noexcept
{
    stepTrees<Root, PortSizes...>(TwinTrees { port, twinPort, tree, twin }, std::index_sequence_for<PortSizes...>());
}

using TreeStep = void (*)(Port*, WDFTree&) noexcept;
using TwinStep = void (*)(Port*, WDFTree&, Port*, WDFTree&) noexcept;

struct Shape
{
    bool (*fits)(const WDFTree&, const std::vector<Port>&) noexcept;
    TreeStep step;
    TwinStep twinStep;
};

/** A tree of these port sizes whose root is a Root (WDFRoot: any root). */
template <class Root, class... PortSizes> constexpr Shape shape()
{
    return { [](const WDFTree& tree, const std::vector<Port>& ports) noexcept
             {
                 size_t p = 0;
                 return ports.size() == sizeof...(PortSizes) && dynamic_cast<const Root*>(tree.root) != nullptr &&
                        (PortSizes::fits(ports[p++]) && ...);
             },
             &stepShaped<Root, PortSizes...>, &stepShapedTwins<Root, PortSizes...> };
}

template <class... PortSizes> constexpr Shape tubeStage()
{
    return shape<triode_cc, Sizes<1, 0>, PortSizes...>();
}

template <class... PortSizes> constexpr Shape network()
{
    return shape<WDFRoot, PortSizes...>();
}

// The tube stages (grid source, cathode, plate; a triode at the root) and the passive networks of
// our amps.
constexpr Shape shapes[] = {
    tubeStage<Sizes<1, 1>, Sizes<4, 4>>(),
    tubeStage<Sizes<1, 1>, Sizes<1, 3>>(),
    tubeStage<Sizes<1, 1>, Sizes<6, 12, 10>>(),
    tubeStage<Sizes<1, 1>, Sizes<7, 12, 11>>(),
    tubeStage<Sizes<2, 2>, Sizes<3, 3>>(),
    tubeStage<Sizes<2, 2>, Sizes<4, 4>>(),
    network<Sizes<2, 2>>(),
    network<Sizes<3, 3>>(),
    network<Sizes<4, 4>>(),
    network<Sizes<2, 4>>(),
    network<Sizes<5, 8, 7>>(),
    network<Sizes<6, 8>>(),
};

/** The shape of the tree, or null for one of no shape of ours. */
const Shape* shapeOf(const WDFTree& tree, const std::vector<Port>& ports)
{
    for (const auto& s : shapes)
        if (s.fits(tree, ports))
            return &s;
    return nullptr;
}
} // namespace

WdfLinearForm::WdfLinearForm(WDFTree& tree, const std::vector<WDF*>& watched, const std::vector<WDF*>& driven)
{
    ports.reserve(tree.subtrees.size());
    for (auto* subtree : tree.subtrees)
        ports.emplace_back(subtree, watched, driven);
    const auto* shape = shapeOf(tree, ports);
    stepTree = shape != nullptr ? shape->step : &stepAnyTree;
    stepTwins = shape != nullptr ? shape->twinStep : nullptr;
}

bool WdfLinearForm::pairWith(const WDFTree& tree, const WdfLinearForm& other, const WDFTree& otherTree)
{
    auto sameForm = [](const Port& p, const Port& q)
    { return p.inputs == q.inputs && p.states == q.states && p.rows == q.rows && p.up == q.up && p.down == q.down; };
    const auto* triode = dynamic_cast<const triode_cc*>(tree.root);
    const auto* otherTriode = dynamic_cast<const triode_cc*>(otherTree.root);
    bool same = stepTwins != nullptr && other.stepTree == stepTree && other.ports.size() == ports.size() &&
                (triode == nullptr ? otherTriode == nullptr : otherTriode != nullptr && triode->twins(*otherTriode));
    for (size_t p = 0; same && p < ports.size(); ++p)
        same = sameForm(ports[p], other.ports[p]);
    twin = same ? &other : nullptr;
    // Twins step on the first tree's matrices alone, each weight held for both sides.
    auto onBothSides = [same](const std::vector<double>& weights)
    { return same ? std::vector<SidePair>(weights.begin(), weights.end()) : std::vector<SidePair>(); };
    for (auto& port : ports)
    {
        port.upBoth = onBothSides(port.up);
        port.downBoth = onBothSides(port.down);
    }
    return same;
}

Port::Port(WDF* subtree, const std::vector<WDF*>& allWatched, const std::vector<WDF*>& driven)
{
    auto named = [](const std::vector<WDF*>& list, const WDF* node)
    { return std::find(list.begin(), list.end(), node) != list.end(); };
    std::vector<WDF*> nodes, watched;
    std::vector<ResVoltageSource*> sources;
    std::vector<Fixed> fixed;
    collect(subtree, nodes);
    for (auto* node : nodes)
    {
        if (named(allWatched, node))
            watched.push_back(node);
        if (dynamic_cast<Adaptor*>(node) != nullptr)
            continue;
        auto* source = dynamic_cast<ResVoltageSource*>(node);
        if (auto* capacitor = dynamic_cast<TerminatedCapacitor*>(node))
        {
            inputWaves.push_back(&capacitor->a);
            previousStates.push_back(&capacitor->b);
            outputs.push_back(&capacitor->a);
        }
        else if (source != nullptr && named(driven, node))
            sources.push_back(source);
        else if (source != nullptr)
            fixed.push_back({ &source->Vs, source->Vs });
        else
            fixed.push_back({ &node->b, node->b });
    }
    states = inputWaves.size();
    for (auto* source : sources)
        inputWaves.push_back(&source->Vs);
    for (auto* node : watched)
    {
        outputs.push_back(&node->a);
        outputs.push_back(&node->b);
    }
    inputs = inputWaves.size();
    rows = outputs.size();
    paddedRows = padRows(rows);

    std::vector<std::pair<double, double>> waves;
    for (auto* node : nodes)
        waves.emplace_back(node->a, node->b);
    std::vector<double> voltages, results;
    for (auto* source : sources)
        voltages.push_back(source->Vs);

    up.assign(inputs + 1, 0.0);
    down.assign((inputs + 2) * paddedRows, 0.0);
    x.assign(inputs + 1, 0.0);
    for (size_t column = 0; column < inputs + 2; ++column)
    {
        probe(subtree, column, results, fixed);
        // The wave going up never depends on the one coming back.
        if (column != inputs)
            up[std::min(column, inputs)] = results.front();
        for (size_t r = 0; r < rows; ++r)
            down[column * paddedRows + r] = results[r + 1];
    }

    for (size_t n = 0; n < nodes.size(); ++n)
        std::tie(nodes[n]->a, nodes[n]->b) = waves[n];
    for (size_t j = 0; j < sources.size(); ++j)
        sources[j]->Vs = voltages[j];
    for (const auto& f : fixed)
        *f.wave = f.value;
}

/** Runs the subtree once with only that column of [s, u, b_port, 1] at 1: results gets the wave it
    reflects, then the rows. */
void Port::probe(WDF* subtree, size_t column, std::vector<double>& results, const std::vector<Fixed>& fixed)
{
    for (size_t c = 0; c < inputs; ++c)
        *inputWaves[c] = column == c ? 1.0 : 0.0;
    for (const auto& f : fixed)
        *f.wave = column == inputs + 1 ? f.value : 0.0;
    results.assign(1, subtree->reflected());
    subtree->incident(column == inputs ? 1.0 : 0.0);
    for (auto* output : outputs)
        results.push_back(*output);
}
