#pragma once
// The triode root of the wave-digital tube stages and its plate-current tables.
//
// A stage's root has three ports (0 grid, 1 cathode, 2 plate). Given the incident waves it finds
// the plate-current variable i (V_p = a_p + R_p i, V_k = a_k − R_k i; i < 0 while conducting) from
// Koren's equations by Newton's method, or reads it from precomputed 3-D tables interpolated
// trilinearly. A table file ("*.lktable.dat") holds one or more grids; a table tree files them by
// cathode, plate and grid wave range.
//
// Threads: a loaded table tree is immutable and shared by every stage that uses it; each solver
// keeps its own interpolation cell, so the audio thread reads tables without locks. A table slot
// is published once (atomically) by whoever loads or computes it; until then the stage solves
// every sample. Computing and writing tables runs off the audio thread (TriodeTableCache).

#include "dsp/circuits/SidePair.h"
#include "dsp/circuits/WaveDigitalFilter.h"
#include "platform/NXBoundedSemaphore.h"
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

struct params_TriodeK_struct
{
    double mu, ex, kg1, kp, kvb, gridResistance, unused, invMu, invKg1, invKp;
};

namespace params_triodek_model
{
extern const params_TriodeK_struct array_params_triodek_struct[2];
}

/** One grid: (min, max, step) of the cathode wave (outer axis), plate wave, grid wave (inner). */
struct wdf_variables_ranges_of_triodecc
{
    float kMin, kMax, kStep, pMin, pMax, pStep, gMin, gMax, gStep;
};
using TriodeRanges = std::vector<wdf_variables_ranges_of_triodecc>;

/** One grid of plate-current values: x the cathode wave, y the plate wave, z the grid wave. */
class triodecc_d3_interpolator
{
public:
    /** One cell's extent on one axis, in double (the float grid's values, exactly): its bounds and
        1 / their distance. */
    struct Span
    {
        double lo = 0.0, hi = 0.0, scale = 0.0;
    };
    /** The interpolation cell a reader last used; each reader keeps its own. Its spans are the
        grid's own, pointed at rather than copied: a step that moves the cell stores three
        pointers, not nine values to read back at once. */
    struct Cell
    {
        const triodecc_d3_interpolator* grid = nullptr;
        int ix = 0, iy = 0, iz = 0;
        const Span *x = nullptr, *y = nullptr, *z = nullptr;
    };

    triodecc_d3_interpolator(int nX, int nY, int nZ, const float bounds[6], std::vector<float> values);

    /** True when (x, y, z) lies strictly inside the grid's ranges, tested as the table tree tests
        its nodes: a point the tree files under this grid. */
    bool contains(double x, double y, double z) const noexcept
    {
        return strictlyInside(x0, x1, x) && strictlyInside(y0, y1, y) && strictlyInside(z0, z1, z);
    }
    /** The tree's test of a node's range (lo, hi) against a value, in float with a relative epsilon. */
    static bool strictlyInside(float lo, float hi, double value) noexcept
    {
        const float x = static_cast<float>(value);
        constexpr float eps = 1.1920928955078125e-07f; // FLT_EPSILON
        return x - lo > eps * std::max(std::abs(lo), std::abs(x)) && hi - x > eps * std::max(std::abs(hi), std::abs(x));
    }
    /** Trilinear interpolation; NaN when a corner holds a point that failed to solve. */
    double interpolate(double x, double y, double z, Cell& cell) const noexcept
    {
        locate(x, y, z, cell);
        return interpolateInCell(x, y, z, cell);
    }
    /** Points the cell at the one of this grid holding (x, y, z) (the nearest, outside the grid),
        moving only the axes it left. */
    void locate(double x, double y, double z, Cell& cell) const noexcept;
    /** The same without a branch on the way, for a reader whose cell is in this grid: true when
        no face of the new cell lies on a face of the grid. The point then lies well inside the
        grid, where the tree would file it too, so the reader need not ask the tree. */
    bool locateInside(double x, double y, double z, Cell& cell) const noexcept;
    /** The same for the points of both stereo sides, each reader's cell in this grid, side by
        side: bit 0 set when the left point lies well inside, bit 1 the right. */
    int locateInside(SidePair x, SidePair y, SidePair z, Cell& left, Cell& right) const noexcept;
    /** Both stereo sides' cells, for an interpolation of twin stages side by side. */
    struct CellPair
    {
        const Cell &left, &right;
    };
    /** The interpolation in the cell the reader holds, which must hold the point; with a
        CellPair, each side's in its own cell at once (SidePair values), with the same rounding.
        Here, so that the triode's every sample inlines it. */
    template <class Value, class Cells>
    static Value interpolateInCell(Value x, Value y, Value z, const Cells& cells) noexcept
    {
        // Weighted by the cell's own extent, so that a grid point returns its stored value.
        const auto sx = extent(cells, &Cell::x), sy = extent(cells, &Cell::y), sz = extent(cells, &Cell::z);
        const Value wx[2] = { (sx.hi - x) * sx.scale, (x - sx.lo) * sx.scale };
        const Value wy[2] = { (sy.hi - y) * sy.scale, (y - sy.lo) * sy.scale };
        const Value wz[2] = { (sz.hi - z) * sz.scale, (z - sz.lo) * sz.scale };
        const auto values = corners(cells);
        Value sum = Value(0.0);
        for (size_t i = 0; i < 2; ++i)
            for (size_t j = 0; j < 2; ++j)
                sum += wx[i] * wy[j] * (wz[0] * corner(values, i, j, 0) + wz[1] * corner(values, i, j, 1));
        return sum;
    }
    float valueAt(int ix, int iy, int iz) const noexcept
    {
        return values[(static_cast<size_t>(ix) * static_cast<size_t>(nY) + static_cast<size_t>(iy)) *
                          static_cast<size_t>(nZ) +
                      static_cast<size_t>(iz)];
    }

    float x0, x1, dx, y0, y1, dy, z0, z1, dz;
    double normalisation;
    float invDx, invDy, invDz;
    int nX, nY, nZ;
    std::vector<float> X, Y, Z;
    std::vector<float> values;

private:
    /** A span's values on one side (double) or both (SidePair). */
    template <class Value> struct Extent
    {
        Value lo, hi, scale;
    };
    static Extent<double> extent(const Cell& cell, const Span* Cell::*axis) noexcept
    {
        const Span& s = *(cell.*axis);
        return { s.lo, s.hi, s.scale };
    }
    static Extent<SidePair> extent(const CellPair& cells, const Span* Cell::*axis) noexcept
    {
        const Span &l = *(cells.left.*axis), &r = *(cells.right.*axis);
        return { { l.lo, r.lo }, { l.hi, r.hi }, { l.scale, r.scale } };
    }
    /** A cell's values: its lowest corner's, and the steps to the next plane and row. */
    struct Corners
    {
        const float* lowest;
        size_t plane, row;
    };
    static Corners corners(const Cell& cell) noexcept
    {
        const auto& g = *cell.grid;
        const size_t row = static_cast<size_t>(g.nZ), plane = static_cast<size_t>(g.nY) * row;
        return { &g.values[static_cast<size_t>(cell.ix) * plane + static_cast<size_t>(cell.iy) * row +
                           static_cast<size_t>(cell.iz)],
                 plane, row };
    }
    static std::array<Corners, 2> corners(const CellPair& cells) noexcept
    {
        return { corners(cells.left), corners(cells.right) };
    }
    /** The value at corner (i, j, k) of the cell, counted from its lowest. */
    static double corner(const Corners& c, size_t i, size_t j, size_t k) noexcept
    {
        return static_cast<double>(c.lowest[i * c.plane + j * c.row + k]);
    }
    static SidePair corner(const std::array<Corners, 2>& c, size_t i, size_t j, size_t k) noexcept
    {
        return { corner(c[0], i, j, k), corner(c[1], i, j, k) };
    }

    /** One axis as a reader's step reads it, in double: its start, cells per unit and each cell's span. */
    struct Axis
    {
        Axis() = default;
        Axis(float start, float inverse, const std::vector<float>& grid);
        double start = 0.0, inverse = 0.0;
        std::vector<Span> spans;
    };
    /** One axis: the cell index and its span. */
    static void locate(double c, const Axis& axis, int& index, const Span*& span) noexcept;
    /** The cell index on one axis: the floor of the position clamped to the cells (a NaN to 0). */
    static int cellIndex(double c, const Axis& axis, int cells) noexcept
    {
        return static_cast<int>(
            std::min(std::max(0.0, (c - axis.start) * axis.inverse), static_cast<double>(cells - 1)));
    }
    /** The same on both sides at once. */
    static void cellIndices(SidePair c, const Axis& axis, int cells, int& left, int& right) noexcept
    {
        clampAndTruncate((c - SidePair(axis.start)) * SidePair(axis.inverse), static_cast<double>(cells - 1), left,
                         right);
    }
    /** Whether an index lies off both faces: 0 < index < cells - 1. */
    static bool offTheFaces(int index, int cells) noexcept
    {
        return static_cast<unsigned>(index - 1) < static_cast<unsigned>(cells - 2);
    }
    /** Points the cell at the spans of its indices; true when no face of it lies on a face of
        the grid. */
    bool spanCell(Cell& cell) const noexcept
    {
        cell.x = &xAxis.spans[static_cast<size_t>(cell.ix)];
        cell.y = &yAxis.spans[static_cast<size_t>(cell.iy)];
        cell.z = &zAxis.spans[static_cast<size_t>(cell.iz)];
        return offTheFaces(cell.ix, nX - 1) & offTheFaces(cell.iy, nY - 1) & offTheFaces(cell.iz, nZ - 1);
    }

    Axis xAxis, yAxis, zAxis;
};

// Here, so that the triode's every sample inlines it.
inline bool triodecc_d3_interpolator::locateInside(double x, double y, double z, Cell& cell) const noexcept
{
    cell.ix = cellIndex(x, xAxis, nX - 1);
    cell.iy = cellIndex(y, yAxis, nY - 1);
    cell.iz = cellIndex(z, zAxis, nZ - 1);
    return spanCell(cell);
}

inline int triodecc_d3_interpolator::locateInside(SidePair x, SidePair y, SidePair z, Cell& left,
                                                  Cell& right) const noexcept
{
    cellIndices(x, xAxis, nX - 1, left.ix, right.ix);
    cellIndices(y, yAxis, nY - 1, left.iy, right.iy);
    cellIndices(z, zAxis, nZ - 1, left.iz, right.iz);
    return (spanCell(left) ? 1 : 0) | (spanCell(right) ? 2 : 0);
}

/** The table tree: axis 0 splits on the cathode wave, 1 on the plate wave, 2 on the grid wave; a
    node of axis 3 holds one grid. */
class interpolator3d_node
{
public:
    interpolator3d_node(float lo = 0.0f, float hi = 0.0f, float step = 0.0f, int axis = 0)
        : lo(lo), hi(hi), step(step), axis(axis)
    {
    }

    /** Files t under its ranges (takes ownership); a grid with the same ranges is replaced. */
    void addInterpolator(std::unique_ptr<triodecc_d3_interpolator> t);
    /** The child strictly containing x (float comparison with a relative epsilon), or null. */
    const interpolator3d_node* findNode(double x) const noexcept;
    /** The grid holding (a_k, a_p, a_g), or null outside every grid. */
    const triodecc_d3_interpolator* findGrid(double ak, double ap, double ag) const noexcept;
    bool empty() const noexcept { return children.empty() && interpolator == nullptr; }
    int countGrids() const noexcept;

    /** Reads every complete block of a table file into a new tree; null when nothing was read. A
        truncated or damaged block ends the reading; the blocks before it are kept. */
    static std::unique_ptr<interpolator3d_node> loadTable(const juce::File& file, juce::int64 maxBytes);
    static std::unique_ptr<interpolator3d_node> loadTable(const juce::MemoryBlock& data);

    float lo, hi, step;
    std::vector<std::unique_ptr<interpolator3d_node>> children;
    std::unique_ptr<triodecc_d3_interpolator> interpolator;
    int axis;
};

/** Where a stage finds its table: empty until someone publishes a loaded tree (once). */
class TriodeTableSlot
{
public:
    TriodeTableSlot() = default;
    ~TriodeTableSlot() { abandoned->store(true, std::memory_order_release); }
    TriodeTableSlot(const TriodeTableSlot&) = delete;
    TriodeTableSlot& operator=(const TriodeTableSlot&) = delete;

    const interpolator3d_node* get() const noexcept { return tree.load(std::memory_order_acquire); }
    /** Keeps the first tree published; later ones are dropped. */
    void publish(std::unique_ptr<interpolator3d_node> t);
    /** Turns true when the last stage lets go of the slot: work for it can stop. */
    std::shared_ptr<std::atomic<bool>> abandonedFlag() const { return abandoned; }
    /** Turns true once a stage that plays asks for the table: only then is it read or computed. */
    std::shared_ptr<std::atomic<bool>> wantedFlag() const { return wanted; }

    /** Asks for the table. Lock-free and without allocation: the audio thread may ask when a head
        is chosen. A load an offline render waits for is counted in pendingLoads before the cache
        can see the wish (and finish the load). */
    void want() noexcept;
    /** Set by the cache before it hands the slot out: the count of loads to raise when the table
        is asked for, or null when asking starts no load an offline render waits for. */
    void countLoadsIn(std::atomic<int>* loads) noexcept { pendingLoads = loads; }
    /** Set by the cache before it hands the slot out: what a wish wakes. */
    void wakeOnWish(NXBoundedSemaphore* worker) noexcept { wishWake = worker; }

private:
    std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> wanted = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int>* pendingLoads = nullptr;
    NXBoundedSemaphore* wishWake = nullptr;
    std::atomic<const interpolator3d_node*> tree { nullptr };
    std::unique_ptr<interpolator3d_node> owned;
};

class triodecc_ip_solver
{
public:
    triodecc_ip_solver(const params_TriodeK_struct* parameters, std::shared_ptr<TriodeTableSlot> table,
                       const std::vector<double>& portResistances, const juce::String& name);

    /** a = (a_g, a_k, a_p). True when Newton converged within 20 steps. */
    bool solve_ip_without_grid_current(const double* a) noexcept;
    bool solve_ip_with_grid_current(const double* a) noexcept;

    /** Computes a table over the ranges and writes it to path. A point that fails to solve is
        stored as NaN (read back as "solve here"). Stops early, returning false, when cancel turns
        true or a write fails. */
    bool export_table(const juce::File& path, const TriodeRanges& ranges, const std::atomic<bool>* cancel = nullptr);
    /** The plate-current variable at one grid point, NaN when both branches fail. */
    float tablePoint(double ag, double ak, double ap) noexcept;

    juce::String name;
    const params_TriodeK_struct* parameters;
    std::vector<double> R; // grid, cathode, plate
    std::shared_ptr<TriodeTableSlot> table;
    triodecc_d3_interpolator::Cell cell;
    double W = 0.3856237167599589;
    double exOverKg1;
    double invRg, c, Rk, Rp, RkPlusRp, gridSlope, RkEffPlusRp, Rgc, Rk2000c, minusRgcRk;
    double F = 0.0, dF = 0.0;
    double Vg = 0.0, gridTerm = 0.0, Vk = 0.0, cathodeTerm = 0.0, Vp = 0.0, i = 0.0;
    int maxSteps = 20;
    double apMin = 0, apMax = 0, akMin = 0, akMax = 0, agMin = 0, agMax = 0;
    std::vector<double> initialWaves = std::vector<double>(3, 0.0);
    bool trackRanges = false;
    /** 0 while the table answers (or none was ever missed), -1 while the stage solves for want of
        its table, then the samples left of the fade from solving to the table that arrived. */
    int tableFade = 0;

private:
    /** Newton's method on F(i) from the stored i; voltages(x) sets the port voltages for x, and
        dVgk, dVpk are their slopes in x. */
    template <class Voltages> bool newton(Voltages voltages, double dVgk, double dVpk) noexcept;
    /** E1 and the Koren terms at (Vgk, Vpk); false when E1 is not positive. */
    bool koren(double Vgk, double Vpk, double& E1, double& v, double& w, double& su) const noexcept;
};

class triode_cc : public WDFRoot
{
public:
    triode_cc(triodecc_ip_solver* solver, const std::vector<WDF*>& ports, const juce::String& name);

    std::unique_ptr<juce::XmlElement> get_xml_status() const override;
    /** Reads a/b followed by g, k or p; seeds the solver's Newton start from the plate port. */
    void set_xml_status(const juce::XmlElement* e) override;
    void process_ascending_wave() noexcept override;
    /** The same, inline: for a tube stage's step, which knows its root is a triode. */
    void answer() noexcept;
    /** Samples over which a stage that solved for want of its table fades over to the table once it
        arrives (a few milliseconds at the raised rates): the two answers differ a little, and a
        switch at one sample would step. */
    static constexpr int tableFadeSamples = 2048;
    /** The answers of twins (twins()) to the waves a (grid, cathode, plate) of each side, into
        b: both sides at once, as answer() of each gives them. */
    static void answer(triode_cc& left, triode_cc& right, const SidePair* a, SidePair* b) noexcept;
    /** True when the other's solver reads a table with the same constants as this one's: the
        triode of the same stage, on the other stereo side. */
    bool twins(const triode_cc& other) const noexcept;

    triodecc_ip_solver* solver;

private:
    template <class Value> struct Voltages
    {
        Value grid, cathode, plate;
    };
    /** Points the solver's cell at the grid of its table holding the point; false without a
        table or outside every grid. */
    bool locate(double ak, double ap, double ag) noexcept;
    /** The same for twins, both sides at once where their cells share a grid; false when either
        side finds no grid. */
    static bool locate(triode_cc& left, triode_cc& right, SidePair ak, SidePair ap, SidePair ag) noexcept;
    /** The port voltages at a plate-current variable read from a table: the grid's own unless it
        leads the cathode by more than W, where it draws current. */
    template <class Value> Voltages<Value> voltagesAt(Value x, Value ag, Value ak, Value ap) const noexcept;
    void solveNumerically() noexcept;
    /** The table's answer into the solver's voltages and plate current; false (nothing set) without
        a table, outside every grid or at a point that failed to solve. */
    bool answerFromTable(double ag, double ak, double ap) noexcept;
    /** The answer of a stage whose table is missing or has just arrived: solved, or a mix of the
        solved and the table's answers that moves to the table's over tableFadeSamples. */
    void answerWhileTableArrives(double ag, double ak, double ap) noexcept;
    /** The grid holding the point, with the reader's cell moved onto it; null outside every grid. */
    static const triodecc_d3_interpolator* findCell(const interpolator3d_node& tree, double ak, double ap, double ag,
                                                    triodecc_d3_interpolator::Cell& cell) noexcept;
};

inline bool triode_cc::locate(double ak, double ap, double ag) noexcept
{
    auto& s = *solver;
    const auto* tree = s.table != nullptr ? s.table->get() : nullptr;
    if (tree == nullptr)
        return false;
    // A played signal moves little from one sample to the next: the grid of the last sample
    // usually holds this one too, well inside, and the tree need not be searched.
    const auto* grid = s.cell.grid;
    if (grid == nullptr || !grid->locateInside(ak, ap, ag, s.cell))
        grid = findCell(*tree, ak, ap, ag, s.cell);
    return grid != nullptr;
}

inline bool triode_cc::locate(triode_cc& left, triode_cc& right, SidePair ak, SidePair ap, SidePair ag) noexcept
{
    auto &s = *left.solver, &t = *right.solver;
    const auto* grid = s.cell.grid;
    if (grid == nullptr || grid != t.cell.grid)
        return left.locate(ak.left(), ap.left(), ag.left()) && right.locate(ak.right(), ap.right(), ag.right());
    const auto* leftTree = s.table != nullptr ? s.table->get() : nullptr;
    const auto* rightTree = t.table != nullptr ? t.table->get() : nullptr;
    if (leftTree == nullptr || rightTree == nullptr)
        return false;
    const int inside = grid->locateInside(ak, ap, ag, s.cell, t.cell);
    return ((inside & 1) != 0 || findCell(*leftTree, ak.left(), ap.left(), ag.left(), s.cell) != nullptr) &&
           ((inside & 2) != 0 || findCell(*rightTree, ak.right(), ap.right(), ag.right(), t.cell) != nullptr);
}

template <class Value>
inline triode_cc::Voltages<Value> triode_cc::voltagesAt(Value x, Value ag, Value ak, Value ap) const noexcept
{
    const auto& s = *solver;
    Voltages<Value> v { ag, ak - Value(s.Rk) * x, ap + Value(s.Rp) * x };
    const Value W(s.W), lead = v.grid - v.cathode;
    if (eitherGreater(lead, W))
    {
        const Value grid = Value(s.minusRgcRk) * x + Value(s.Rgc) * (W + ak) + Value(s.Rk2000c) * ag;
        const Value cathode = ak + Value(s.Rk) * (-x - (grid - ag) * Value(s.invRg));
        v.grid = whereGreater(lead, W, grid, v.grid);
        v.cathode = whereGreater(lead, W, cathode, v.cathode);
    }
    return v;
}

inline bool triode_cc::answerFromTable(double ag, double ak, double ap) noexcept
{
    auto& s = *solver;
    if (!locate(ak, ap, ag))
        return false;
    const double x = triodecc_d3_interpolator::interpolateInCell(ak, ap, ag, s.cell);
    if (std::isnan(x))
        return false;
    const auto v = voltagesAt(x, ag, ak, ap);
    s.i = x;
    s.Vg = v.grid;
    s.Vk = v.cathode;
    s.Vp = v.plate;
    return true;
}

inline void triode_cc::answer() noexcept
{
    auto& s = *solver;
    const double ag = a[0], ak = a[1], ap = a[2];
    bool solved = false;
    if (s.trackRanges)
    {
        s.agMin = std::min(s.agMin, ag);
        s.agMax = std::max(s.agMax, ag);
        s.apMin = std::min(s.apMin, ap);
        s.apMax = std::max(s.apMax, ap);
        s.akMin = std::min(s.akMin, ak);
        s.akMax = std::max(s.akMax, ak);
    }
    else if (s.tableFade != 0 || s.table == nullptr || s.table->get() == nullptr)
    {
        answerWhileTableArrives(ag, ak, ap);
        solved = true;
    }
    else
        solved = answerFromTable(ag, ak, ap);
    if (!solved)
        solveNumerically();
    b[0] = 2.0 * s.Vg - ag;
    b[1] = 2.0 * s.Vk - ak;
    b[2] = 2.0 * s.Vp - ap;
}

inline void triode_cc::answer(triode_cc& left, triode_cc& right, const SidePair* a, SidePair* b) noexcept
{
    for (size_t p = 0; p < 3; ++p)
        a[p].store(&left.a[p], &right.a[p]);
    auto &s = *left.solver, &t = *right.solver;
    const SidePair ag = a[0], ak = a[1], ap = a[2];
    if (!s.trackRanges && !t.trackRanges && s.tableFade == 0 && t.tableFade == 0 && locate(left, right, ak, ap, ag))
    {
        const SidePair x = triodecc_d3_interpolator::interpolateInCell(
            ak, ap, ag, triodecc_d3_interpolator::CellPair { s.cell, t.cell });
        if (!eitherNaN(x))
        {
            const auto v = left.voltagesAt(x, ag, ak, ap);
            x.store(&s.i, &t.i);
            v.grid.store(&s.Vg, &t.Vg);
            v.cathode.store(&s.Vk, &t.Vk);
            v.plate.store(&s.Vp, &t.Vp);
            const SidePair two(2.0);
            b[0] = two * v.grid - ag;
            b[1] = two * v.cathode - ak;
            b[2] = two * v.plate - ap;
            for (size_t p = 0; p < 3; ++p)
                b[p].store(&left.b[p], &right.b[p]);
            return;
        }
    }
    // A side the tables cannot answer solves alone; each side then finds its cell again, where
    // it already is.
    left.answer();
    right.answer();
    for (size_t p = 0; p < 3; ++p)
        b[p] = { left.b[p], right.b[p] };
}
