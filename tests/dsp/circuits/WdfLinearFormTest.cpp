// The compiled linear form of a wave-digital tree against the walk through the tree it stands for:
// every Mesa Double circuit, driven hard enough that its triode conducts grid current and clips,
// gives the same output and keeps the same state either way.

#include "dsp/amps/DualRectifierCh2Ch3.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace MesaDouble3CH;

namespace
{
// One row of drive and readers. The side-by-side tests further down fill in just the name, offset
// and swing, since signal() reads nothing but the last two; the empty make and output there must
// not be called.
struct Circuit
{
    const char* name;
    std::function<std::unique_ptr<WDFTree>()> make;
    std::function<double(WDFTree&)> output;
    // The weights of the partials in signal() sum to 1, so the drive stays within offset ± swing:
    // -33 and 120 give at most -153 to 87.
    double offset, swing; // of the drive, volts
};

// The cast is unchecked, so Stage has to be the very type that the row's make builds.
template <class Stage> std::function<double(WDFTree&)> outputOf()
{
    return [](WDFTree& tree) { return static_cast<Stage&>(tree).output(); };
}

/** Sets the tree's input: its ideal source at the root, or the resistive source on port 0. */
void drive(WDFTree& tree, double x)
{
    // The pointer cast gives null for a root of another type, which selects the second branch.
    // There the cast is to a reference, so a tree without a resistive source on port 0 throws
    // std::bad_cast instead of running undriven.
    if (auto* ideal = dynamic_cast<IdealVoltageSource*>(tree.root))
        ideal->Vs = 2.0 * x;
    else
        dynamic_cast<ResVoltageSource&>(*tree.subtrees[0]).Vs = x;
}

/** A chord-like drive: three partials and a slow swell from silence to full swing. */
double signal(const Circuit& c, int n)
{
    // Time counts at 44100 whatever rate the tree was built for, so a stage built for 176400 meets
    // the 110 Hz partial as 440 Hz. The swell is 0.5 at n = 2048 and full from n = 4096, which
    // leaves the second half of an 8192-sample run at full swing.
    const double t = n / 44100.0, swell = std::min(1.0, n / 4096.0);
    return c.offset + c.swing * swell *
                          (0.6 * std::sin(2 * M_PI * 110.0 * t) + 0.3 * std::sin(2 * M_PI * 330.7 * t) +
                           0.1 * std::sin(2 * M_PI * 2210.0 * t));
}

const float stageRate = 176400.0f, hostRate = 44100.0f;
} // namespace

TEST(WdfLinearForm, EveryMesaDoubleCircuitStepsAsItsWalkThroughTheTree)
{
    // The bare tone stacks are read through the wave at port 0 of the root. The master network is
    // read through process(0.0), which moves the tree on, so that reader may run only after the
    // loop.
    const Circuit circuits[] = {
        { "Ch3V1a", [] { return std::make_unique<Ch3V1a>(stageRate); }, outputOf<Ch3V1a>(), 0.0, 4.0 },
        { "Ch3V2a", [] { return std::make_unique<Ch3V2a>(stageRate); }, outputOf<Ch3V2a>(), 0.0, 40.0 },
        { "Ch1V1a clean", [] { return std::make_unique<Ch1V1a>(stageRate, true); }, outputOf<Ch1V1a>(), 0.0, 3.0 },
        { "Ch1V1a pushed", [] { return std::make_unique<Ch1V1a>(stageRate, false); }, outputOf<Ch1V1a>(), 0.0, 3.0 },
        { "Ch1V2a clean", [] { return std::make_unique<Ch1V2a>(stageRate, true); }, outputOf<Ch1V2a>(), 0.0, 20.0 },
        { "Ch1V2a pushed", [] { return std::make_unique<Ch1V2a>(stageRate, false); }, outputOf<Ch1V2a>(), 0.0, 20.0 },
        { "channel 3 tone stack", [] { return std::make_unique<Ch3ToneStack<false>>(hostRate); },
          [](WDFTree& t) { return t.root->a[0]; }, 180.0 - 213.0, 120.0 },
        { "channel 2 tone stack", [] { return std::make_unique<Ch3ToneStack<true>>(hostRate); },
          [](WDFTree& t) { return t.root->a[0]; }, 180.0 - 213.0, 120.0 },
        { "channel 2 master network", [] { return std::make_unique<Ch3MasterModern>(hostRate); },
          [](WDFTree& t) { return static_cast<Ch3MasterModern&>(t).process(0.0); }, 0.0, 60.0 },
    };
    for (const auto& c : circuits)
    {
        // Two trees from one make start in the same state; from there one advances only by step()
        // and the other only by walk().
        auto compiled = c.make(), walked = c.make();
        double largest = 0.0, worst = 0.0;
        for (int n = 0; n < 8192; ++n)
        {
            const double x = signal(c, n);
            drive(*compiled, x);
            compiled->step();
            drive(*walked, x);
            walked->walk();
            // Every port is compared after every sample, not just at the end, so a passing
            // deviation counts too.
            for (size_t port = 0; port < compiled->subtrees.size(); ++port)
            {
                // The scale comes from the walked tree, the reference, so a wrong compiled tree
                // cannot widen its own tolerance.
                largest = std::max(largest, std::abs(walked->root->a[port]));
                worst = std::max(worst, std::abs(compiled->root->a[port] - walked->root->a[port]));
            }
        }
        // The output readers that step once more are read last, after the comparison of every wave.
        const double y = c.output(*compiled), reference = c.output(*walked);
        // Two trees that barely move would agree without proving anything, so the reference has to
        // carry a wave above 1 somewhere in the run.
        EXPECT_GT(largest, 1.0) << c.name << ": the drive reaches the circuit";
        EXPECT_LT(worst, 1e-8 * largest) << c.name << ": the waves at the root";
        // The added 1 keeps the tolerance usable near zero: a reference of 0 allows 1e-8, one of
        // 99 allows 1e-6.
        EXPECT_NEAR(y, reference, 1e-8 * (1.0 + std::abs(reference))) << c.name << ": the output";
    }
}

TEST(WdfLinearForm, ALadderWiderThanEveryCircuitOfOursStepsAsItsWalk)
{
    // Eleven RC sections: more states than the sized kernels take.
    struct Ladder : WDFTree
    {
        Ladder() : WDFTree(1, "ladder")
        {
            input = parts.make<ResVoltageSource>(100.0, "in");
            WDF* chain = input;
            // No two sections are alike: the capacitors run from 1e-7 to 1.1e-6 and the resistors
            // from 1000 to 6000, so coefficients swapped between sections would change the result.
            for (int k = 0; k < 11; ++k)
            {
                auto* c = parts.make<TerminatedCapacitor>(1e-7 * (k + 1), 48000.0, "C");
                auto* r = parts.make<TerminatedResistor>(1000.0 + 500.0 * k, "R");
                // Each section goes in series with all that came before, so the tree nests eleven
                // deep with the input source at its innermost end.
                chain = parts.make<Serie>(chain, parts.make<Parallel>(c, r, "P"), "S");
            }
            subtrees[0] = chain;
            // The root points at a member of this same object, so a ladder has to stay where it
            // was built; both are declared in place and never copied.
            root = &source;
        }
        WdfParts parts;
        ResVoltageSource* input;
        IdealVoltageSource source { "Vsrc" };
    } compiled, walked;
    // The source inside the tree is named here because the loop changes its voltage at every
    // sample. The walked ladder is not compiled at all and stays an independent reference.
    compiled.compile({}, { compiled.input });
    double worst = 0.0;
    for (int n = 0; n < 2000; ++n)
    {
        const double x = std::sin(n * 0.07) + 0.3 * std::sin(n * 0.9);
        // Both sources move, at unrelated frequencies, so the wave at the root depends on the path
        // from each of them.
        compiled.source.Vs = walked.source.Vs = 2.0 * x;
        compiled.input->Vs = walked.input->Vs = 0.5 * std::cos(n * 0.03);
        compiled.step();
        walked.walk();
        worst = std::max(worst, std::abs(compiled.root->a[0] - walked.root->a[0]));
    }
    // The bound below is absolute, so it means something only if the wave is far larger than
    // 1e-12.
    EXPECT_GT(std::abs(walked.root->a[0]), 1e-3);
    EXPECT_LT(worst, 1e-12);
}

TEST(WdfLinearForm, ACompiledStageKeepsItsWarmStartAndItsSnapshotRestoresIt)
{
    // Compiled after its document is restored: silence in, the resting plate voltage out.
    Ch3V1a stage(stageRate);
    // Read before the first tick, so this is the value the constructor leaves behind. A stage
    // starting away from its rest would drift from it during the 4096 silent samples, about 23 ms
    // at this rate.
    const double resting = stage.output();
    for (int n = 0; n < 4096; ++n)
        stage.tick(0.0);
    EXPECT_NEAR(stage.output(), resting, 1e-6);

    // Drives the stage away from rest first; otherwise a snapshot that restored nothing would
    // still match a newly built stage.
    for (int n = 0; n < 512; ++n)
        stage.tick(2.0 * std::sin(n * 0.05));
    const auto saved = stage.get_xml_status();
    Ch3V1a restored(stageRate);
    restored.set_xml_status(saved.get());
    for (int n = 0; n < 512; ++n)
    {
        // Both stages get the same further input, so what could still part them is the state
        // carried over by the snapshot.
        stage.tick(std::sin(n * 0.02));
        restored.tick(std::sin(n * 0.02));
    }
    EXPECT_NEAR(restored.output(), stage.output(), 1e-6);
}

namespace
{
/** A coarse plate-current table of the stage's triode over the ranges, in a slot of its own. */
std::shared_ptr<TriodeTableSlot> coarseTable(const TriodeStage& stage, const TriodeRanges& ranges)
{
    // The table is solved for the port resistances of the stage passed in, so it fits only stages
    // with the same ones.
    triodecc_ip_solver solver(&params_triodek_model::array_params_triodek_struct[1], nullptr, stage.portResistances(),
                              "coarse");
    const auto file = juce::File::createTempFile("lktable");
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(solver.export_table(file, ranges));
    auto slot = std::make_shared<TriodeTableSlot>();
    // The table is loaded back from the exported file, so the file may be deleted only after this
    // line.
    slot->publish(interpolator3d_node::loadTable(file, 1 << 28));
    file.deleteFile();
    return slot;
}

/** Each wave at the root and each watched output, exactly. */
bool sameWaves(WDFTree& x, WDFTree& y, const std::function<double(WDFTree&)>& output)
{
    // No tolerance here, unlike in the tests above: a difference in the last bit of one wave
    // counts as a failure.
    return x.root->a == y.root->a && x.root->b == y.root->b && output(x) == output(y);
}
} // namespace

TEST(WdfLinearForm, TheStereoSidesOfAStageSteppedSideBySideGiveTheSamplesOfEachAlone)
{
    // The sides are driven apart, one hard into grid current while the other plays softly; the
    // coarse tables end inside the swing, so the sides also leave their table apart and solve.
    struct Twins
    {
        const char* name;
        // Told which side it builds, so that a row can give the two sides different circuits, as
        // the last one does.
        std::function<std::unique_ptr<TriodeStage>(bool left)> make;
        std::function<double(WDFTree&)> output;
        double swing;
        TriodeRanges table; // none: every sample solves
        // The answer expected from pairWith(). A row with false still runs the whole comparison,
        // so sides that cannot be paired must also match the stages run alone.
        bool paired;
    };
    const Twins rows[] = {
        { "Ch3V1a", [](bool) { return std::make_unique<Ch3V1a>(stageRate); }, outputOf<Ch3V1a>(), 4.0, {}, true },
        { "Ch3V1a, table",
          [](bool) { return std::make_unique<Ch3V1a>(stageRate); },
          outputOf<Ch3V1a>(),
          4.0,
          { { 1.5f, 2.1f, 0.05f, 210.0f, 320.0f, 2.0f, -1.0f, 1.0f, 0.05f } },
          true },
        { "Ch3V2a, table",
          [](bool) { return std::make_unique<Ch3V2a>(stageRate); },
          outputOf<Ch3V2a>(),
          40.0,
          { { 0.5f, 4.2f, 0.1f, 382.0f, 387.0f, 0.5f, -22.0f, -2.0f, 1.0f },
            { 0.5f, 4.2f, 0.1f, 382.0f, 387.0f, 0.5f, -2.0f, 2.0f, 0.1f },
            { 0.5f, 4.2f, 0.1f, 382.0f, 387.0f, 0.5f, 2.0f, 4.7f, 0.3f } },
          true },
        { "Ch1V1a pushed, table",
          [](bool) { return std::make_unique<Ch1V1a>(stageRate, false); },
          outputOf<Ch1V1a>(),
          3.0,
          { { 1.7f, 2.1f, 0.02f, 170.0f, 225.0f, 1.0f, -1.0f, 1.0f, 0.05f } },
          true },
        { "Ch1V2a clean",
          [](bool) { return std::make_unique<Ch1V2a>(stageRate, true); },
          outputOf<Ch1V2a>(),
          20.0,
          {},
          true },
        { "Ch1V2a pushed and clean: no twins",
          [](bool left) { return std::make_unique<Ch1V2a>(stageRate, !left); },
          outputOf<Ch1V2a>(),
          20.0,
          {},
          false },
    };
    for (const auto& row : rows)
    {
        // Each lone stage is made with the flag of the side it is compared with, which matters in
        // the row whose sides differ.
        auto left = row.make(true), right = row.make(false), leftAlone = row.make(true), rightAlone = row.make(false);
        std::shared_ptr<TriodeTableSlot> slot;
        if (!row.table.empty())
        {
            // One table, solved from the left stage, serves all four; the rows that have a table
            // ignore the side flag, so their stages are built alike.
            slot = coarseTable(*left, row.table);
            for (auto* stage : { left.get(), right.get(), leftAlone.get(), rightAlone.get() })
                stage->setTable(slot);
        }
        EXPECT_EQ(left->pairWith(*right), row.paired) << row.name;
        const Circuit loud { row.name, {}, {}, 0.0, row.swing }, soft { row.name, {}, {}, 0.0, 0.2 * row.swing };
        int differing = 0, inTable = 0, outside = 0;
        for (int n = 0; n < 8192; ++n)
        {
            // The soft side runs 1234 samples ahead: at n = 0 its swell is already at 0.3 while
            // the loud side is silent, so the two differ in phase as well as in level.
            const double x = signal(loud, n), y = signal(soft, n + 1234);
            TriodeStage::tick(*left, x, *right, y);
            leftAlone->tick(x);
            rightAlone->tick(y);
            // The && binds before the ?:, so a sample adds 1 when either side differs and 0 when
            // both match.
            differing += sameWaves(*left, *leftAlone, row.output) && sameWaves(*right, *rightAlone, row.output) ? 0 : 1;
            for (auto* stage : { left.get(), right.get() })
                if (slot != nullptr)
                {
                    const auto& a = stage->root->a;
                    // Looks up the waves the tick has just left at the root, in the table's own
                    // order of axes: port 1, port 2, port 0. The conditional yields the counter
                    // itself, so the increment lands on the chosen one.
                    ++(slot->get()->findGrid(a[1], a[2], a[0]) != nullptr ? inTable : outside);
                }
        }
        EXPECT_EQ(differing, 0) << row.name;
        if (slot != nullptr)
        {
            // Without both counts above zero the row would have exercised just one of the two ways
            // to a plate current.
            EXPECT_GT(inTable, 0) << row.name << ": the sides read the table";
            EXPECT_GT(outside, 0) << row.name << ": and leave it";
        }
    }
}

TEST(WdfLinearForm, TheStereoSidesOfEveryPassiveNetworkRunSideBySideAsEachAlone)
{
    // Each network's stereo run against two mono runs of networks of their own, one per side.
    struct Network
    {
        const char* name;
        std::function<std::unique_ptr<AmpProcessor>()> make;
        float offset, swing;                       // of the drive, volts
        std::function<bool(AmpProcessor&)> paired; // the sides step side by side, not in turn
    };
    // Generic because the processors hold their two sides in arrays of different tree types.
    const auto pairedSides = [](auto& sides) { return sides[0].pairWith(sides[1]); };
    const Network rows[] = {
        { "channel 3 tone stack", [] { return std::make_unique<Ch3ToneStackNonModern>(hostRate); }, 180.0f, 120.0f,
          [&](AmpProcessor& p) { return pairedSides(dynamic_cast<Ch3ToneStackNonModern&>(p).stack); } },
        { "channel 2 tone stack", [] { return std::make_unique<Ch3ToneStackModern>(hostRate); }, 180.0f, 120.0f,
          [&](AmpProcessor& p) { return pairedSides(dynamic_cast<Ch3ToneStackModern&>(p).stack); } },
        { "channel 2 master network", [] { return std::make_unique<Ch3MasterModernWrapped>(hostRate); }, 0.0f, 60.0f,
          [&](AmpProcessor& p) { return pairedSides(dynamic_cast<Ch3MasterModernWrapped&>(p).master); } },
    };
    for (const auto& row : rows)
    {
        auto stereo = row.make(), left = row.make(), right = row.make();
        EXPECT_TRUE(row.paired(*stereo)) << row.name;
        const Circuit loud { row.name, {}, {}, row.offset, row.swing },
            soft { row.name, {}, {}, row.offset, 0.1 * row.swing };
        std::vector<float> l(4096), r(4096);
        for (size_t n = 0; n < l.size(); ++n)
        {
            l[n] = static_cast<float>(signal(loud, static_cast<int>(n)));
            r[n] = static_cast<float>(signal(soft, static_cast<int>(n) + 1234));
        }
        // Copied before the loop, since process() overwrites its buffers and the lone runs need
        // the untouched drive.
        auto leftAlone = l, rightAlone = r;
        float* channels[2] = { l.data(), r.data() };
        for (int start = 0; start < 4096; start += 256)
        {
            // The array of two pointers selects the stereo process(); the single pointers below
            // select the mono one.
            float* block[2] = { channels[0] + start, channels[1] + start };
            stereo->process(256, block);
            left->process(256, leftAlone.data() + start);
            right->process(256, rightAlone.data() + start);
        }
        EXPECT_EQ(l, leftAlone) << row.name;
        EXPECT_EQ(r, rightAlone) << row.name;
        // By now l holds output. The difference of two samples cancels a constant level, so a
        // standing offset of 180 alone could not pass.
        EXPECT_GT(std::abs(l[4000] - l[3900]), 1.0f) << row.name << ": the drive reaches the output";
    }
}
