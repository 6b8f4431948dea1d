// The triode root and its plate-current tables: the Newton solve, the table file format, lookups,
// damaged files, and the cache that computes missing tables in the background.

#include "dsp/amps/DualRectifierTubeStages.h"
#include "dsp/circuits/TriodeTableCache.h"
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
// Entry 1 of the model array supplies the constants (mu, ex, kg1, kp, kvb) for the solvers built
// in these tests, and the first test reads the same entry to work out its expected current.
const params_TriodeK_struct* tube = &params_triodek_model::array_params_triodek_struct[1];

/** A cache folder of its own for one test; the previous folder is restored afterwards. */
struct TemporaryCache
{
    // The old path has to be copied here in the initialiser list, because the body overwrites the
    // static path that the destructor later puts back.
    TemporaryCache() : previous(TriodeTableCache::cacheDirPath)
    {
        // createTempFile only picks an unused name, so after this line no folder exists. A test
        // that writes files itself must call createDirectory first; the others leave that to the
        // cache.
        folder.deleteRecursively();
        TriodeTableCache::cacheDirPath = folder.getFullPathName();
        TriodeTableCache::computeMissingTables = true;
    }
    ~TemporaryCache()
    {
        // The worker may still be writing into the folder, so it has to be idle before the path
        // changes and the folder goes. The cache instance is shared by the tests, so leftover
        // errors are drained as well, or the next test would find them in its own takeErrors.
        TriodeTableCache::instance().waitUntilIdle(600000);
        TriodeTableCache::instance().takeErrors();
        TriodeTableCache::cacheDirPath = previous;
        // This ends at false whatever the value was before, so a test that needs tables computed
        // has to hold a TemporaryCache of its own.
        TriodeTableCache::computeMissingTables = false;
        folder.deleteRecursively();
    }
    juce::File folder = juce::File::createTempFile("triode-tables");
    juce::String previous;
};

juce::MemoryBlock fileBytes(const juce::File& f)
{
    juce::MemoryBlock m;
    // The success flag is dropped: a file that cannot be read gives an empty block, which then
    // fails the comparison or the size check at the caller.
    f.loadFileAsData(m);
    return m;
}

bool startsLikeATable(const juce::File& f)
{
    juce::FileInputStream in(f);
    unsigned char head[8] = {};
    // A table opens with four zero bytes, followed by the four 0xFE bytes that mark the first grid
    // block. A file shorter than eight bytes fails on the read count before its bytes are
    // compared.
    return in.read(head, 8) == 8 && head[0] == 0 && head[1] == 0 && head[2] == 0 && head[3] == 0 && head[4] == 0xFE &&
           head[5] == 0xFE && head[6] == 0xFE && head[7] == 0xFE;
}

// Each grid lists lowest value, highest value and step for three axes: the cathode, plate and grid
// waves. The first has 5 x 5 x 9 points, as (1.7 - 1.5) / 0.05 + 1 = 5 and (1 + 1) / 0.25 + 1 = 9;
// the second has 5 x 5 x 5. With 40 header bytes per grid and 4 in front, the file takes 4 + 940 +
// 540 = 1484 bytes, small enough to compute in many tests.
const TriodeRanges smallRanges { { 1.5f, 1.7f, 0.05f, 210.0f, 212.0f, 0.5f, -1.0f, 1.0f, 0.25f },
                                 { 1.5f, 1.7f, 0.05f, 210.0f, 212.0f, 0.5f, 1.0f, 2.0f, 0.25f } };
// Port resistances in the order grid, cathode, plate, the same order as the waves in a and b. The
// table axes run cathode, plate, grid instead, so the two must not be mixed up.
const std::vector<double> ch3Ports { 10000.0, 104.035, 99106.76 };
} // namespace

TEST(TriodeSolver, FindsThePlateCurrentOfKorensEquations)
{
    // The null slot means there is no table, so the currents come from the Newton solve alone.
    triodecc_ip_solver solver(tube, nullptr, ch3Ports, "solver");
    const double a[3] = { 0.0, 1.85, 230.0 };
    ASSERT_TRUE(solver.solve_ip_without_grid_current(a));
    const double Vgk = solver.Vg - solver.Vk, Vpk = solver.Vp - solver.Vk;
    // The expected current is rebuilt from the voltages that the solver ended on, so the check
    // covers the tube equation at the solution and needs no reference value from elsewhere.
    const double E1 =
        Vpk / tube->kp * std::log1p(std::exp(tube->kp * (1.0 / tube->mu + Vgk / std::sqrt(tube->kvb + Vpk * Vpk))));
    // The factor 2 is Koren's 1 + sgn(E1) for a positive E1. The solver counts the plate current
    // as negative, hence the minus sign here and the check below that i is less than zero.
    EXPECT_NEAR(-solver.i, 2.0 * std::pow(E1, tube->ex) / tube->kg1, 1e-9);
    EXPECT_LT(solver.i, 0.0);
    // W is the grid-to-cathode voltage at which grid current sets in. Staying below it shows that
    // solving without grid current was the right branch for these waves.
    EXPECT_GT(solver.W, Vgk);
}

TEST(TriodeSolver, ThePositiveGridConductsAboveItsThreshold)
{
    // The second stage of channels 2 and 3 in its grid-current grid.
    triodecc_ip_solver solver(tube, nullptr, { 10.0, 104.035, 93652.89 }, "solver");
    // Raise the grid until it would sit more than W above the cathode without grid current.
    double a[3] = { 2.0, 2.5, 385.0 };
    // Each pass solves as if the grid drew nothing. The loop stops at the first wave where that
    // answer contradicts itself, with Vg - Vk above W, and also if the solve fails. The assertion
    // below then makes sure that the wave found is still a realistic one.
    while (solver.solve_ip_without_grid_current(a) && solver.W >= solver.Vg - solver.Vk)
        a[0] += 0.05;
    ASSERT_LT(a[0], 4.7) << "inside the table's grid-current grid";
    ASSERT_TRUE(solver.solve_ip_with_grid_current(a));
    // The grid draws current from its source (gridTerm < 0) through 2000 Ω above the threshold.
    EXPECT_LT(solver.gridTerm, 0.0);
    // Above the threshold the grid behaves like 2000 ohms in series with W. With a gridTerm of
    // -0.0001, for example, Vg - Vk would lie 0.2 V above W.
    EXPECT_NEAR(solver.Vg - solver.Vk, solver.W - 2000.0 * solver.gridTerm, 1e-9);
}

TEST(TriodeRoot, ReflectsItsIncidentWavesWhenNeitherBranchSolves)
{
    TerminatedResistor g(10.0, "g"), k(100.0, "k"), p(1000.0, "p");
    triodecc_ip_solver solver(tube, nullptr, { 10.0, 100.0, 1000.0 }, "solver");
    triode_cc triode(&solver, { &g, &k, &p }, "triode");
    // A strongly negative plate wave with no drive at grid or cathode leaves both branches without
    // a solution.
    triode.a = { 0.0, 0.0, -100.0 };
    triode.process_ascending_wave();
    // Equal waves mean zero current at a port, since the current is (a - b) / 2R. The failed
    // sample therefore treats the tube as an open circuit and passes no unconverged value into the
    // rest of the stage.
    EXPECT_EQ(triode.b, triode.a);
}

TEST(TriodeRoot, SavesAndRestoresItsWavesAndSeedsTheSolver)
{
    // Two stages of the same kind and rate: one gets a history of 200 samples, the other stays
    // new, so that matching waves afterwards can only come from the restored state.
    MesaDouble3CH::Ch3V2a running(48000.0f), fresh(48000.0f);
    for (int n = 0; n < 200; ++n)
        running.tick(0.5 * std::sin(0.05 * n));
    const auto saved = running.getTriode().get_xml_status();
    EXPECT_TRUE(saved->hasAttribute("Vp"));
    // The state goes through text, so digits lost in writing a number would show in the
    // comparisons below. The parsed element dies at the end of this statement and the triode has
    // to take what it needs during the call.
    fresh.getTriode().set_xml_status(juce::parseXML(saved->toString()).get());
    for (size_t port = 0; port < 3; ++port)
    {
        EXPECT_DOUBLE_EQ(fresh.getTriode().a[port], running.getTriode().a[port]);
        EXPECT_DOUBLE_EQ(fresh.getTriode().b[port], running.getTriode().b[port]);
    }
    // The solver's current is not one of the port waves, yet it has to come back too, or the next
    // solve would start from another point than in the running stage.
    EXPECT_NEAR(fresh.getSolver().i, running.getSolver().i, 1e-12);
}

TEST(TriodeTables, AnExportedGridHasTheDesignedLayoutAndInterpolates)
{
    TemporaryCache cache;
    cache.folder.createDirectory();
    const auto file = cache.folder.getChildFile("one.lktable.dat");
    // The point counts follow from the ranges: 0.6 / 0.02 + 1 = 31, 65 / 0.5 + 1 = 131 and 2 /
    // 0.01 + 1 = 201.
    const TriodeRanges ranges { { 1.5f, 2.1f, 0.02f, 210.0f, 275.0f, 0.5f, -1.0f, 1.0f, 0.01f } };
    triodecc_ip_solver solver(tube, nullptr, ch3Ports, "solver");
    ASSERT_TRUE(solver.export_table(file, ranges));
    // Four leading bytes, one 40-byte grid header and one 4-byte float per point give 3265088
    // bytes. expectedSize must reach the same number from the ranges alone, without opening a
    // file.
    EXPECT_EQ(file.getSize(), 4 + 40 + 4 * 31 * 131 * 201);
    EXPECT_EQ(file.getSize(), TriodeTableCache::expectedSize(ranges));
    EXPECT_TRUE(startsLikeATable(file));

    auto tree = interpolator3d_node::loadTable(file, 1 << 28);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->countGrids(), 1);
    // The arguments follow the table axes, so 1.8 is the cathode wave, 240 the plate wave and 0
    // the grid wave.
    const auto* grid = tree->findGrid(1.8, 240.0, 0.0);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->nX, 31);
    EXPECT_EQ(grid->nY, 131);
    EXPECT_EQ(grid->nZ, 201);
    triodecc_d3_interpolator::Cell cell;
    const int ix = 10, iy = 60, iz = 100;
    // The coordinates are read back from the grid and not worked out as 1.5 + 10 * 0.02, because
    // rounding could put such a point just beside the node and the exact comparison would fail.
    const double x = grid->X[ix], y = grid->Y[iy], z = grid->Z[iz];
    EXPECT_DOUBLE_EQ(grid->interpolate(x, y, z, cell), grid->valueAt(ix, iy, iz));
    // One float is widened before the addition so that the midpoint is formed in double precision.
    // With x and y on nodes, only the two z neighbours count, and linear interpolation must give
    // their mean.
    const double halfway = 0.5 * (grid->Z[iz] + static_cast<double>(grid->Z[iz + 1]));
    EXPECT_NEAR(grid->interpolate(x, y, halfway, cell),
                0.5 * (grid->valueAt(ix, iy, iz) + static_cast<double>(grid->valueAt(ix, iy, iz + 1))), 1e-12);
    // The upper end of an axis is outside the grid, although it is a stored node: 2.1 finds
    // nothing while 1.8 does.
    EXPECT_EQ(tree->findGrid(2.1, 240.0, 0.0), nullptr) << "the outer bound falls back to Newton";

    // A table lookup agrees with the Newton solve inside the grid.
    TerminatedResistor g(ch3Ports[0], "g"), k(ch3Ports[1], "k"), p(ch3Ports[2], "p");
    triodecc_ip_solver exact(tube, nullptr, ch3Ports, "exact");
    auto slot = std::make_shared<TriodeTableSlot>();
    // The slot takes over the tree here, so the checks that go through tree have to stand above
    // this line.
    slot->publish(std::move(tree));
    triodecc_ip_solver tabled(tube, slot, ch3Ports, "tabled");
    triode_cc viaNewton(&exact, { &g, &k, &p }, "n"), viaTable(&tabled, { &g, &k, &p }, "t");
    // These waves lie between nodes on all three axes: the cathode wave between 1.76 and 1.78, the
    // plate wave between 243.0 and 243.5, the grid wave between -0.13 and -0.12. The comparison
    // thus includes the interpolation error, which a point on a node would hide.
    viaNewton.a = viaTable.a = { -0.123, 1.777, 243.21 };
    viaNewton.process_ascending_wave();
    viaTable.process_ascending_wave();
    // At a plate port of 99106.76 ohms, 0.05 V of reflected wave stands for about 0.25
    // microamperes of plate current, because the wave changes by 2R times the current.
    EXPECT_NEAR(viaTable.b[2], viaNewton.b[2], 0.05);
}

TEST(TriodeTables, ADamagedOrShortFileKeepsTheBlocksBeforeTheDamage)
{
    TemporaryCache cache;
    cache.folder.createDirectory();
    const auto file = cache.folder.getChildFile("two.lktable.dat");
    triodecc_ip_solver solver(tube, nullptr, ch3Ports, "solver");
    ASSERT_TRUE(solver.export_table(file, smallRanges));
    auto bytes = fileBytes(file);
    // The first block takes 40 + 900 = 940 bytes. After the 4 leading bytes the second block
    // starts at byte 944.
    const size_t firstBlock = 40 + 4 * 5 * 5 * 9;
    ASSERT_EQ(interpolator3d_node::loadTable(bytes)->countGrids(), 2);

    auto damaged = bytes;
    // This is byte 945, the second byte of the second block's 0xFE marker. The loader has to stop
    // there and still hand out the first grid.
    static_cast<unsigned char*>(damaged.getData())[4 + firstBlock + 1] = 0x00;
    EXPECT_EQ(interpolator3d_node::loadTable(damaged)->countGrids(), 1);
    // Three missing bytes cut into the last float of the second grid. The block is then dropped as
    // a whole, not loaded with a gap.
    juce::MemoryBlock shortened(bytes.getData(), bytes.getSize() - 3);
    EXPECT_EQ(interpolator3d_node::loadTable(shortened)->countGrids(), 1);
    // Thirty bytes do not even hold the first header, which ends at byte 44. With no usable grid
    // the loader returns null and not an empty tree, so callers have a single case to test.
    juce::MemoryBlock headerOnly(bytes.getData(), 30);
    EXPECT_EQ(interpolator3d_node::loadTable(headerOnly), nullptr);
    auto hugeCount = bytes;
    const juce::int32 huge = 0x7fffffff;
    // Byte 8 is where the first grid's first point count begins, right after the marker. A count
    // that the file cannot hold has to be refused, and as the damage is in the first block nothing
    // remains to return.
    std::memcpy(static_cast<char*>(hugeCount.getData()) + 8, &huge, 4);
    EXPECT_EQ(interpolator3d_node::loadTable(hugeCount), nullptr);
    auto wrappingCounts = bytes; // 2^22 * 2^21 * 2^21 is 0 in 64 bits
    // The three counts sit at bytes 8, 12 and 16. A size worked out by plain multiplication would
    // come to 0 and seem to fit in the file, so the loader has to catch the overflow itself.
    for (const auto& [offset, count] : { std::pair<int, juce::int32> { 8, 1 << 22 }, { 12, 1 << 21 }, { 16, 1 << 21 } })
        std::memcpy(static_cast<char*>(wrappingCounts.getData()) + offset, &count, 4);
    EXPECT_EQ(interpolator3d_node::loadTable(wrappingCounts), nullptr);
}

TEST(TriodeTables, AFailedGridPointIsSolvedOnLookup)
{
    std::vector<float> values(8, -0.001f);
    // NaN marks a point whose solve failed. A 2 x 2 x 2 grid has a single cell, so a lookup inside
    // the bounds works with this corner.
    values[3] = std::numeric_limits<float>::quiet_NaN();
    const float bounds[6] = { 1.0f, 3.0f, 200.0f, 260.0f, -1.0f, 1.0f };
    auto tree = std::make_unique<interpolator3d_node>();
    tree->addInterpolator(std::make_unique<triodecc_d3_interpolator>(2, 2, 2, bounds, values));
    auto slot = std::make_shared<TriodeTableSlot>();
    slot->publish(std::move(tree));
    TerminatedResistor g(ch3Ports[0], "g"), k(ch3Ports[1], "k"), p(ch3Ports[2], "p");
    triodecc_ip_solver tabled(tube, slot, ch3Ports, "tabled"), exact(tube, nullptr, ch3Ports, "exact");
    triode_cc viaTable(&tabled, { &g, &k, &p }, "t"), viaNewton(&exact, { &g, &k, &p }, "n");
    // The waves lie at 0.4 of the cathode axis and at the middle of the other two. All eight
    // corners carry weight, the NaN one included, and the interpolated current cannot be a number.
    viaTable.a = viaNewton.a = { 0.0, 1.8, 230.0 };
    viaTable.process_ascending_wave();
    viaNewton.process_ascending_wave();
    // Exact equality is meant: the lookup must fall through to the same Newton solve, not to an
    // approximation from the seven good corners.
    EXPECT_DOUBLE_EQ(viaTable.b[2], viaNewton.b[2]);
    EXPECT_NE(tabled.i, 1.0);
}

TEST(TriodeTables, ATableThatArrivesWhileTheStagePlaysFadesInWithoutAStep)
{
    // A flat table far off the solved plate current, so that a switch at one sample would show.
    const float bounds[6] = { 1.0f, 3.0f, 200.0f, 260.0f, -1.0f, 1.0f };
    const auto flatTable = [&bounds]
    {
        auto tree = std::make_unique<interpolator3d_node>();
        tree->addInterpolator(
            std::make_unique<triodecc_d3_interpolator>(2, 2, 2, bounds, std::vector<float>(8, -0.001f)));
        return tree;
    };
    TerminatedResistor g(ch3Ports[0], "g"), k(ch3Ports[1], "k"), p(ch3Ports[2], "p");
    auto arriving = std::make_shared<TriodeTableSlot>(), present = std::make_shared<TriodeTableSlot>();
    present->publish(flatTable());
    // One solver starts with an empty slot that is filled later, the other with a slot that
    // already holds the table. The fade must depend on this difference alone.
    triodecc_ip_solver late(tube, arriving, ch3Ports, "late"), early(tube, present, ch3Ports, "early");
    triode_cc playing(&late, { &g, &k, &p }, "playing"), tabled(&early, { &g, &k, &p }, "tabled");
    const auto answer = [](triode_cc& triode)
    {
        // The same waves go in at each call, so a change in the answer can only come from the move
        // between solver and table.
        triode.a = { 0.0, 1.8, 230.0 };
        triode.process_ascending_wave();
        return triode.b[2];
    };
    const double solved = answer(playing), table = answer(tabled);
    // This is a precondition of the test: if the two answers lay close together, the step limit in
    // the loop below would prove nothing.
    ASSERT_GT(std::abs(table - solved), 1.0) << "the table must answer otherwise than the solver";
    EXPECT_NEAR(answer(playing), solved, 1e-9) << "no table yet: the stage solves";
    // Publishing fills the slot that the playing stage already holds; neither the solver nor the
    // triode is told about it.
    arriving->publish(flatTable());
    double last = solved;
    for (int n = 0; n < triode_cc::tableFadeSamples; ++n)
    {
        const double b = answer(playing);
        // A straight fade moves by one part in tableFadeSamples of the distance per sample, and
        // the factor 1.01 leaves room for rounding. A sudden switch would cover the whole distance
        // in one sample and fail at once.
        EXPECT_LE(std::abs(b - last), 1.01 * std::abs(table - solved) / triode_cc::tableFadeSamples) << "sample " << n;
        last = b;
    }
    // The loop has used up exactly tableFadeSamples samples, so this next one must be free of any
    // remainder of the solved value. Hence the exact comparison.
    EXPECT_EQ(answer(playing), table) << "after the fade the table answers alone";
    EXPECT_EQ(answer(tabled), table) << "a stage that had its table from the start never fades";
}

TEST(TriodeTables, AStagePointedAtAnotherTableReadsOnlyThatOne)
{
    // Two flat tables over the same ranges: a stage that kept the cell of the first after a switch
    // would go on reading it (and the first may be freed with its slot).
    const auto flatTable = [](float current)
    {
        // The bounds are wide so that the waves of a silent stage fall inside them; outside, the
        // stage would solve and not read the flat value.
        const float bounds[6] = { 0.0f, 5.0f, 200.0f, 400.0f, -30.0f, 30.0f };
        auto tree = std::make_unique<interpolator3d_node>();
        tree->addInterpolator(
            std::make_unique<triodecc_d3_interpolator>(2, 2, 2, bounds, std::vector<float>(8, current)));
        auto slot = std::make_shared<TriodeTableSlot>();
        slot->publish(std::move(tree));
        return slot;
    };
    MesaDouble3CH::Ch3V2a stage(176400.0f);
    // Both slots live until the end of the test, so a stage that still read the old cell would
    // report -0.001 and fail cleanly, not touch freed memory.
    const auto first = flatTable(-0.001f), second = flatTable(-0.002f);
    stage.setTable(first);
    stage.tick(0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(stage.getSolver().i), -0.001f);
    stage.setTable(second);
    stage.tick(0.0);
    // The new value has to be there in full on the first sample after setTable: a change of slot
    // is not faded, unlike a table that arrives in the slot in use.
    EXPECT_FLOAT_EQ(static_cast<float>(stage.getSolver().i), -0.002f);
}

TEST(TriodeTableCache, ComputesAMissingTableInTheBackgroundAndSharesIt)
{
    TemporaryCache cache;
    auto& tables = TriodeTableCache::instance();
    // The cache folder does not exist yet at this point, so the cache has to create it before it
    // can write the table.
    auto slot = tables.acquire("small.lktable.dat", smallRanges, ch3Ports);
    ASSERT_TRUE(tables.waitUntilIdle(60000));
    EXPECT_TRUE(tables.takeErrors().isEmpty());
    ASSERT_NE(slot->get(), nullptr);
    // The first slot is still held here, and a second request for the same name and resistances
    // must return that very object and not load a copy.
    EXPECT_EQ(tables.acquire("small.lktable.dat", smallRanges, ch3Ports), slot);

    const auto file = cache.folder.getChildFile(TriodeTableCache::rateFileName("small.lktable.dat", ch3Ports));
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_TRUE(file.getFileName().startsWith("small.r"));
    EXPECT_NE(TriodeTableCache::rateFileName("small.lktable.dat", { 10000.0, 104.852, 99725.09 }), file.getFileName())
        << "another rate has other port resistances, so another file";
    EXPECT_EQ(cache.folder.findChildFiles(juce::File::findFiles, false).size(), 1) << "no temporary file left";
}

TEST(TriodeTableCache, ATableNobodyWantsIsNeitherComputedNorReadUntilAStageAsks)
{
    // A head that is built but not chosen holds its slots unwanted; asking is lock-free, as the
    // audio thread asks when the head is chosen, and an offline render then waits for the load.
    TemporaryCache cache;
    auto& tables = TriodeTableCache::instance();
    const auto file = cache.folder.getChildFile(TriodeTableCache::rateFileName("small.lktable.dat", ch3Ports));
    auto slot = tables.acquire("small.lktable.dat", smallRanges, ch3Ports, false);
    // The wait is short on purpose: with nothing queued the cache is idle straight away, whereas a
    // table being computed would show up in the file check that follows.
    ASSERT_TRUE(tables.waitUntilIdle(1000)) << "an unwanted table is no work";
    EXPECT_FALSE(file.existsAsFile());
    EXPECT_EQ(slot->get(), nullptr);
    slot->want();
    ASSERT_TRUE(tables.waitUntilIdle(60000));
    ASSERT_NE(slot->get(), nullptr);
    EXPECT_TRUE(file.existsAsFile());

    // Read from the file once asked for, and counted as a load until then.
    slot.reset();
    // Letting go of the only holder also let go of the table, so this request gets a new, empty
    // slot even though the file is now on disk.
    auto reread = tables.acquire("small.lktable.dat", smallRanges, ch3Ports, false);
    ASSERT_TRUE(tables.waitUntilIdle(1000));
    EXPECT_FALSE(tables.loadsPending());
    EXPECT_EQ(reread->get(), nullptr);
    reread->want();
    // The load may already be finished here, so either state is right. The pending flag is asked
    // first: in the other order a load that completes between the two questions could make both
    // answers false.
    EXPECT_TRUE(tables.loadsPending() || reread->get() != nullptr);
    tables.awaitLoadsOffline();
    EXPECT_FALSE(tables.loadsPending());
    EXPECT_NE(reread->get(), nullptr);
}

TEST(TriodeTableCache, AShortOrDamagedFileIsRecomputedNeverKept)
{
    TemporaryCache cache;
    cache.folder.createDirectory();
    const auto file = cache.folder.getChildFile(TriodeTableCache::rateFileName("small.lktable.dat", ch3Ports));
    // computeTable works in the calling thread and returns an error text, which is empty on
    // success.
    ASSERT_TRUE(TriodeTableCache::computeTable(file, smallRanges, ch3Ports).isEmpty());
    const auto good = fileBytes(file);
    for (auto damage : { 0, 1, 2 })
    {
        // Each round starts from the good bytes, so the three kinds of damage are tested one by
        // one and do not add up.
        auto bytes = good;
        // Case 0 changes the file size. Case 1 breaks the first marker and case 2 turns the first
        // count from 5 into 7, both at the right size, so a check of the size alone would let them
        // pass.
        if (damage == 0)
            bytes.setSize(bytes.getSize() - 100);
        else if (damage == 1)
            static_cast<unsigned char*>(bytes.getData())[5] = 0x11;
        else
            static_cast<unsigned char*>(bytes.getData())[8] = 7; // a grid of other dimensions
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        EXPECT_FALSE(TriodeTableCache::isValidTable(file, smallRanges)) << damage;
        ASSERT_TRUE(TriodeTableCache::computeTable(file, smallRanges, ch3Ports).isEmpty());
        // The comparison is byte for byte: computing the same ranges and resistances again must
        // give an identical file.
        EXPECT_EQ(fileBytes(file), good) << damage;
    }
}

TEST(TriodeTableCache, AnUnwritableFolderIsReportedAndTheStageKeepsSolving)
{
    TemporaryCache cache;
    cache.folder.createDirectory();
    const auto blocker = cache.folder.getChildFile(TriodeTableCache::rateFileName("small.lktable.dat", ch3Ports));
    // A folder (not empty) where the file belongs: it counts as missing, and the write fails.
    ASSERT_TRUE(blocker.getChildFile("keep").create());
    auto& tables = TriodeTableCache::instance();
    auto slot = tables.acquire("small.lktable.dat", smallRanges, ch3Ports);
    ASSERT_TRUE(tables.waitUntilIdle(60000));
    EXPECT_EQ(slot->get(), nullptr);
    const auto errors = tables.takeErrors();
    // One failed table makes one message, and the message names the file so that a user can find
    // the place. The errors are fetched here, before the destructor of TemporaryCache drains them.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("small.r"));

    MesaDouble3CH::Ch3V2a stage(48000.0f);
    // The slot stays empty after the failure, and a stage has to accept such a slot and go on with
    // the Newton solve.
    stage.setTable(slot);
    stage.tick(0.1);
    EXPECT_TRUE(std::isfinite(stage.output()));
}

TEST(TriodeTableCache, PartialFilesThatKilledWritersLeftAreSweptAndALiveWritersFileIsKept)
{
    TemporaryCache cache;
    cache.folder.createDirectory();
    const auto partial = [&](const char* name, int minutesOld)
    {
        const auto file = cache.folder.getChildFile(name);
        EXPECT_TRUE(file.replaceWithData("partial", 7));
        // The time is set after the data, because writing the file would make it new again.
        file.setLastModificationTime(juce::Time::getCurrentTime() - juce::RelativeTime::minutes(minutesOld));
        return file;
    };
    const auto killed = partial("a.r00.lktable.dat.part", 10);
    // The ending may carry something after .part, and such files have to be swept like the plain
    // ones.
    const auto killedAgain = partial("a.r00.lktable.dat.part2", 10);
    const auto justCreated = partial("b.r00.lktable.dat.part", 0);
    const auto beingWritten = partial("c.r00.lktable.dat.part", 10);
    const auto notOurs = partial("notes.part", 10);
    // Another process writing a table holds its lock (as the cache's own writer does) and has stalled.
    const int writer = ::open(beingWritten.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    auto& tables = TriodeTableCache::instance();
    auto slot = tables.acquire("small.lktable.dat", smallRanges, ch3Ports);
    // The descriptor must stay open until the worker is idle, because closing it releases the lock
    // and the file would then look abandoned.
    ASSERT_TRUE(tables.waitUntilIdle(60000));
    ::close(writer);
    EXPECT_FALSE(killed.exists());
    EXPECT_FALSE(killedAgain.exists());
    EXPECT_TRUE(justCreated.exists()) << "its writer may not have locked it yet";
    EXPECT_TRUE(beingWritten.exists()) << "a live writer's file is kept";
    EXPECT_TRUE(notOurs.exists());
    EXPECT_NE(slot->get(), nullptr) << "the table is computed as before";
}

TEST(TriodeTableCache, TheFullTableSetHasTheDesignedFilesAndIsComputedOnce)
{
    TemporaryCache cache;
    using namespace MesaDouble3CH;
    const float rate = 48000.0f;
    Ch1V1a clean1(rate, true), pushed1(rate, false);
    Ch1V2a clean2(rate, true), pushed2(rate, false);
    Ch3V1a first(rate);
    Ch3V2a second(rate);
    // A row refers to its ranges and its stage without copying them, so the stages declared above
    // have to outlive the table of rows.
    struct Row
    {
        const char* name;
        const TriodeRanges& ranges;
        TriodeStage& stage;
        juce::int64 size;
    };
    const Row rows[] = {
        { "dualRectifier.ch1.v1a.cln.lktable.dat", Ch1V1a::wvrsForClnMode_, clean1, 911468 },
        { "dualRectifier.ch1.v1a.psh.lktable.dat", Ch1V1a::wvrsForPshMode_, pushed1, 18163208 },
        { "dualRectifier.ch1.v2a.cln.lktable.dat", Ch1V2a::wvrsForClnMode_, clean2, 1945988 },
        { "dualRectifier.ch1.v2a.psh.lktable.dat", Ch1V2a::wvrsForPshMode_, pushed2, 25081140 },
        { "dualRectifier.ch3.v1a.nonraw.lktable.dat", Ch3V1a::wvrsForNonRawMode_, first, 5508248 },
        { "dualRectifier.ch3.v2a.lktable.dat", Ch3V2a::wvrs_, second, 9614092 },
    };
    auto& tables = TriodeTableCache::instance();
    for (const auto& row : rows)
        row.stage.setTable(tables.acquire(row.name, row.ranges, row.stage.portResistances()));
    ASSERT_TRUE(tables.waitUntilIdle(1800000));
    EXPECT_TRUE(tables.takeErrors().isEmpty());
    std::vector<juce::Time> written;
    for (const auto& row : rows)
    {
        const auto file =
            cache.folder.getChildFile(TriodeTableCache::rateFileName(row.name, row.stage.portResistances()));
        EXPECT_EQ(file.getSize(), row.size) << row.name;
        EXPECT_TRUE(startsLikeATable(file)) << row.name;
        EXPECT_NE(row.stage.getTable()->get(), nullptr) << row.name;
        // These times are the evidence for the second half of the test: a table written again
        // would carry a later one.
        written.push_back(file.getLastModificationTime());
    }
    // A second model at the same rate finds every file valid and writes nothing.
    Ch3V2a again(rate);
    auto reused = tables.acquire(rows[5].name, rows[5].ranges, again.portResistances());
    EXPECT_EQ(reused, second.getTable());
    // A separate cache object knows none of the slots above, so it has to find the tables through
    // the files on disk.
    TriodeTableCache fresh;
    // The slots are collected so that they stay held until the loads are done.
    std::vector<std::shared_ptr<TriodeTableSlot>> slots;
    for (const auto& row : rows)
        slots.push_back(fresh.acquire(row.name, row.ranges, row.stage.portResistances()));
    ASSERT_TRUE(fresh.waitUntilIdle(60000));
    for (size_t k = 0; k < std::size(rows); ++k)
    {
        EXPECT_NE(slots[k]->get(), nullptr) << "loaded from the valid file";
        const auto file =
            cache.folder.getChildFile(TriodeTableCache::rateFileName(rows[k].name, rows[k].stage.portResistances()));
        EXPECT_EQ(file.getLastModificationTime(), written[k]) << rows[k].name;
    }
    EXPECT_TRUE(fresh.takeErrors().isEmpty());
}

TEST(TriodeTableCache, AValidFileIsReadOffTheCallingThreadAndAnAbandonedLoadIsSkipped)
{
    TemporaryCache cache;
    cache.folder.createDirectory();
    const auto file = cache.folder.getChildFile(TriodeTableCache::rateFileName("small.lktable.dat", ch3Ports));
    ASSERT_TRUE(TriodeTableCache::computeTable(file, smallRanges, ch3Ports).isEmpty());
    const auto written = file.getLastModificationTime();

    // Kept: the worker publishes the table. Let go at once: whether or not the worker got to it
    // first, nothing is left pending and nothing is rewritten.
    for (bool keep : { true, false })
    {
        // Each round gets its own cache, so the second cannot be served from a slot of the first.
        // The file was computed beforehand, which leaves reading as the only work.
        TriodeTableCache tables;
        auto slot = tables.acquire("small.lktable.dat", smallRanges, ch3Ports);
        // As the worker may be quicker than this line, a filled slot counts as well; asking for
        // pending loads first avoids missing a load that ends in between.
        EXPECT_TRUE(tables.loadsPending() || slot->get() != nullptr);
        if (!keep)
            slot.reset(); // the instance that asked is destroyed before the worker reads the file
        ASSERT_TRUE(tables.waitUntilIdle(10000)) << keep;
        // An abandoned request must be taken off the count too, or a render that waits for the
        // loads would hang on a table that nobody will use.
        EXPECT_FALSE(tables.loadsPending()) << keep;
        if (keep)
            EXPECT_NE(slot->get(), nullptr);
        EXPECT_TRUE(tables.takeErrors().isEmpty()) << keep;
    }
    EXPECT_EQ(file.getLastModificationTime(), written) << "a valid file is only read";
}
