#include "dsp/WdfLinearForm.h"
#include "dsp/WaveDigitalFilter.h"
#include <algorithm>
#include <array>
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

// The kernels take the sizes as template arguments where they can (Inputs, Chunks of four rows),
// so that their loops unroll and the sums stay in registers; 0 reads the size from the port.

template <size_t Inputs> double gatherKernel(Port& p) noexcept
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

template <size_t Inputs, size_t Chunks> void scatterKernel(Port& p, double bPort) noexcept
{
    const size_t n = Inputs > 0 ? Inputs : p.inputs, columns = n + 1;
    const size_t padded = Inputs > 0 ? Chunks * 4 : p.paddedRows;
    double* in = p.x.data();
    in[n] = bPort;
    for (size_t i = 0; i < p.states; ++i)
        *p.previousStates[i] = in[i];
    const double* down = p.down.data();
    // Four rows at a time, the even and the odd columns summed apart: each sum's chain is half
    // as long as the row.
    for (size_t r = 0; r < padded; r += 4)
    {
        const double* column = down + r;
        double even[4], odd[4] = { 0.0, 0.0, 0.0, 0.0 };
        for (size_t k = 0; k < 4; ++k)
            even[k] = column[columns * padded + k];
        size_t c = 0;
        for (; c + 1 < columns; c += 2)
            for (size_t k = 0; k < 4; ++k)
            {
                even[k] += column[c * padded + k] * in[c];
                odd[k] += column[(c + 1) * padded + k] * in[c + 1];
            }
        if (c < columns)
            for (size_t k = 0; k < 4; ++k)
                even[k] += column[c * padded + k] * in[c];
        for (size_t k = 0; k < 4 && r + k < p.rows; ++k)
            *p.outputs[r + k] = even[k] + odd[k];
    }
}

constexpr size_t maxInputs = 8, maxChunks = 3;
using Kernels = std::pair<double (*)(Port&) noexcept, void (*)(Port&, double) noexcept>;

template <size_t Inputs, size_t... Chunks>
constexpr std::array<Kernels, sizeof...(Chunks)> kernelRow(std::index_sequence<Chunks...>)
{
    return { Kernels { &gatherKernel<Inputs>, &scatterKernel<Inputs, Chunks> }... };
}

template <size_t... Inputs> constexpr auto kernelTable(std::index_sequence<Inputs...>)
{
    return std::array<std::array<Kernels, maxChunks + 1>, sizeof...(Inputs)> { kernelRow<Inputs>(
        std::make_index_sequence<maxChunks + 1>())... };
}

/** [inputs][chunks]; row 0 holds the kernels that read their sizes from the port. */
constexpr auto kernels = kernelTable(std::make_index_sequence<maxInputs + 1>());
} // namespace

WdfLinearForm::WdfLinearForm(WDFTree& tree, const std::vector<WDF*>& watched)
{
    ports.reserve(tree.subtrees.size());
    for (auto* subtree : tree.subtrees)
        ports.emplace_back(subtree, watched);
}

Port::Port(WDF* subtree, const std::vector<WDF*>& allWatched)
{
    std::vector<WDF*> nodes, watched, otherLeaves;
    std::vector<ResVoltageSource*> sources;
    collect(subtree, nodes);
    for (auto* node : nodes)
    {
        if (std::find(allWatched.begin(), allWatched.end(), node) != allWatched.end())
            watched.push_back(node);
        if (dynamic_cast<Adaptor*>(node) != nullptr)
            continue;
        if (auto* capacitor = dynamic_cast<TerminatedCapacitor*>(node))
        {
            inputWaves.push_back(&capacitor->a);
            previousStates.push_back(&capacitor->b);
            outputs.push_back(&capacitor->a);
        }
        else if (auto* source = dynamic_cast<ResVoltageSource*>(node))
            sources.push_back(source);
        else
            otherLeaves.push_back(node);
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
    paddedRows = (rows + 3) / 4 * 4;

    std::vector<std::pair<double, double>> waves;
    for (auto* node : nodes)
        waves.emplace_back(node->a, node->b);
    std::vector<double> voltages, otherLeafWaves, results;
    for (auto* source : sources)
        voltages.push_back(source->Vs);
    for (auto* leaf : otherLeaves)
        otherLeafWaves.push_back(leaf->b);

    up.assign(inputs + 1, 0.0);
    down.assign((inputs + 2) * paddedRows, 0.0);
    x.assign(inputs + 1, 0.0);
    for (size_t column = 0; column < inputs + 2; ++column)
    {
        probe(subtree, column, results, otherLeaves, otherLeafWaves);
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

    const size_t chunks = paddedRows / 4;
    const auto& chosen = inputs <= maxInputs && chunks <= maxChunks ? kernels[inputs][chunks] : kernels[0][0];
    gather = chosen.first;
    scatter = chosen.second;
}

/** Runs the subtree once with only that column of [s, u, b_port, 1] at 1: results gets the wave it
    reflects, then the rows. */
void Port::probe(WDF* subtree, size_t column, std::vector<double>& results, const std::vector<WDF*>& otherLeaves,
                 const std::vector<double>& otherLeafWaves)
{
    for (size_t c = 0; c < inputs; ++c)
        *inputWaves[c] = column == c ? 1.0 : 0.0;
    for (size_t j = 0; j < otherLeaves.size(); ++j)
        otherLeaves[j]->b = column == inputs + 1 ? otherLeafWaves[j] : 0.0;
    results.assign(1, subtree->reflected());
    subtree->incident(column == inputs ? 1.0 : 0.0);
    for (auto* output : outputs)
        results.push_back(*output);
}

void WdfLinearForm::step(WDFTree& tree) noexcept
{
    auto& root = *tree.root;
    for (size_t p = 0; p < ports.size(); ++p)
        root.a[p] = ports[p].gather(ports[p]);
    root.process_ascending_wave();
    for (size_t p = 0; p < ports.size(); ++p)
    {
        ports[p].scatter(ports[p], root.b[p]);
        // The node on the port reflected what the root received and took what it sent.
        tree.subtrees[p]->b = root.a[p];
        tree.subtrees[p]->a = root.b[p];
    }
}
