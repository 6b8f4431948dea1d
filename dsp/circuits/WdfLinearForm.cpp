#include "dsp/circuits/WdfLinearForm.h"
#include "dsp/circuits/TriodeWdf.h"
#include "dsp/circuits/WaveDigitalFilter.h"
#include <algorithm>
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
// the port, for any other tree.

template <size_t Inputs> [[gnu::always_inline]] inline double gatherKernel(Port& p) noexcept
{
    const size_t n = Inputs > 0 ? Inputs : p.inputs;
    double* in = p.x.data();
    const double* u = p.up.data();
    for (size_t c = 0; c < n; ++c)
        in[c] = *p.inputWaves[c];
    // The wave going up is on the path from one sample to the next: two sums halve its chain.
    double even = u[n], odd = 0.0;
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

template <size_t Inputs, size_t PaddedRows, size_t Rows>
[[gnu::always_inline]] inline void scatterKernel(Port& p, double bPort) noexcept
{
    constexpr size_t width = PaddedRows == 0 ? 1 : (PaddedRows < 4 ? PaddedRows : 4);
    // A shaped port's capacitors are all its inputs (its only driven source is the grid's, a bare
    // port): its sizes are known here, and the loops below need not read them.
    const size_t n = Inputs > 0 ? Inputs : p.inputs, columns = n + 1;
    const size_t padded = Inputs > 0 ? PaddedRows : p.paddedRows;
    const size_t states = Inputs > 0 ? Inputs : p.states, rows = Inputs > 0 ? Rows : p.rows;
    double* in = p.x.data();
    in[n] = bPort;
    for (size_t i = 0; i < states; ++i)
        *p.previousStates[i] = in[i];
    const double* down = p.down.data();
    // A few rows at a time, the even and the odd columns summed apart: each sum's chain is half
    // as long as the row.
    for (size_t r = 0; r < padded; r += width)
    {
        const double* column = down + r;
        double even[width], odd[width] = {};
        for (size_t k = 0; k < width; ++k)
            even[k] = column[columns * padded + k];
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
            *p.outputs[r + k] = even[k] + odd[k];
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
    [[gnu::always_inline]] static double gather(Port& p) noexcept
    {
        if constexpr (bare)
            return p.up[0] * *p.inputWaves[0] + p.up[1];
        else
            return gatherKernel<Inputs>(p);
    }
    [[gnu::always_inline]] static void scatter(Port& p, double bPort) noexcept
    {
        if constexpr (PaddedRows > 0)
            scatterKernel<Inputs, PaddedRows, Rows>(p, bPort);
    }
};

/** The step for any tree: kernels that read each port's sizes. */
void stepAnyTree(Port* port, WDFTree& tree) noexcept
{
    // Read once: the calls below could, for all the compiler knows, move any of them.
    auto& root = *tree.root;
    WDF* const* nodes = tree.subtrees.data();
    double* a = root.a.data();
    const double* b = root.b.data();
    const size_t count = tree.subtrees.size();
    for (size_t p = 0; p < count; ++p)
        a[p] = gatherKernel<0>(port[p]);
    root.process_ascending_wave();
    for (size_t p = 0; p < count; ++p)
    {
        scatterKernel<0, 0, 0>(port[p], b[p]);
        // The node on the port reflected what the root received and took what it sent.
        nodes[p]->b = a[p];
        nodes[p]->a = b[p];
    }
}

/** The root's answer to the waves it received: a triode's inline, any other root's through its
    virtual call. */
template <class Root> [[gnu::always_inline]] inline void answer(WDFRoot& root) noexcept
{
    if constexpr (std::is_same_v<Root, triode_cc>)
        static_cast<triode_cc&>(root).answer();
    else
        root.process_ascending_wave();
}

/** The same for a tree whose ports have these sizes, in one function: the same sums. */
template <class Root, class... PortSizes, size_t... P>
void stepShaped(Port* port, WDFTree& tree, std::index_sequence<P...>) noexcept
{
    auto& root = *tree.root;
    WDF* const* nodes = tree.subtrees.data();
    double* a = root.a.data();
    const double* b = root.b.data();
    ((a[P] = PortSizes::gather(port[P])), ...);
    answer<Root>(root);
    ((PortSizes::scatter(port[P], b[P]), nodes[P]->b = a[P], nodes[P]->a = b[P]), ...);
}

template <class Root, class... PortSizes> void stepShaped(Port* port, WDFTree& tree) noexcept
{
    stepShaped<Root, PortSizes...>(port, tree, std::index_sequence_for<PortSizes...>());
}

using TreeStep = void (*)(Port*, WDFTree&) noexcept;

struct Shape
{
    bool (*fits)(const WDFTree&, const std::vector<Port>&) noexcept;
    TreeStep step;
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
             &stepShaped<Root, PortSizes...> };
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

TreeStep treeStepFor(const WDFTree& tree, const std::vector<Port>& ports)
{
    for (const auto& s : shapes)
        if (s.fits(tree, ports))
            return s.step;
    return &stepAnyTree;
}
} // namespace

WdfLinearForm::WdfLinearForm(WDFTree& tree, const std::vector<WDF*>& watched, const std::vector<WDF*>& driven)
{
    ports.reserve(tree.subtrees.size());
    for (auto* subtree : tree.subtrees)
        ports.emplace_back(subtree, watched, driven);
    stepTree = treeStepFor(tree, ports);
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
