/*
 * Finds a triode's grid, cathode and plate voltages from the waves reaching its three ports,
 * either by Newton iteration on Koren's plate-current equation or from precomputed grids of the
 * current. export_table samples the solver over the ranges into a file, loadTable rebuilds such a
 * file as a tree split by cathode, then plate, then grid wave, and a slot publishes that tree
 * through an atomic pointer. triode_cc keeps the waves, while its solver keeps the working state:
 * the current i, the voltages and the fade counter. Each Newton run starts from the i left by the
 * one before, so the order of calls matters and a solver serves one caller at a time.
 */
#include "dsp/circuits/TriodeWdf.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace params_triodek_model
{
// The last three columns are the reciprocals of the first, third and fourth; change them together,
// or the solver mixes two different tubes.
const params_TriodeK_struct array_params_triodek_struct[2] = {
    { 63.24, 1.338, 306.7, 208.5, 2363.0, 2000.0, 1e-9, 1.0 / 63.24, 1.0 / 306.7, 1.0 / 208.5 },
    { 108.93, 0.988, 389.8, 677.7, 10751.0, 2000.0, 1e-9, 1.0 / 108.93, 1.0 / 389.8, 1.0 / 677.7 },
};
}

// ---------------------------------------------------------------------------------------------
// Grids and the table tree

triodecc_d3_interpolator::triodecc_d3_interpolator(int nx, int ny, int nz, const float b[6], std::vector<float> v)
    : x0(b[0]), x1(b[1]), y0(b[2]), y1(b[3]), z0(b[4]), z1(b[5]), nX(nx), nY(ny), nZ(nz), values(std::move(v))
{
    // n points bound n - 1 cells, so each axis needs at least two points; loadTable refuses blocks
    // with fewer.
    dx = (x1 - x0) / static_cast<float>(nX - 1);
    dy = (y1 - y0) / static_cast<float>(nY - 1);
    dz = (z1 - z0) / static_cast<float>(nZ - 1);
    normalisation = 1.0 / (static_cast<double>(dx) * dy * dz);
    invDx = 1.0f / dx;
    invDy = 1.0f / dy;
    invDz = 1.0f / dz;
    // Each point is computed from the start instead of by repeated addition, so rounding does not
    // build up along the axis.
    auto axis = [](float start, float step, int n)
    {
        std::vector<float> g(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            g[static_cast<size_t>(k)] = start + static_cast<float>(k) * step;
        return g;
    };
    X = axis(x0, dx, nX);
    Y = axis(y0, dy, nY);
    Z = axis(z0, dz, nZ);
    xAxis = Axis(x0, invDx, X);
    yAxis = Axis(y0, invDy, Y);
    zAxis = Axis(z0, invDz, Z);
}

// n grid points give n - 1 spans. The inverse width is taken from the rounded floats themselves,
// so it fits the stored edges exactly rather than the nominal step.
triodecc_d3_interpolator::Axis::Axis(float first, float cellsPerUnit, const std::vector<float>& grid)
    : start(first), inverse(cellsPerUnit)
{
    for (size_t k = 0; k + 1 < grid.size(); ++k)
        spans.push_back({ grid[k], grid[k + 1], 1.0 / (static_cast<double>(grid[k + 1]) - grid[k]) });
}

void triodecc_d3_interpolator::locate(double c, const Axis& axis, int& index, const Span*& span) noexcept
{
    const int last = static_cast<int>(axis.spans.size()) - 1;
    // The floor of t clamped to the cells; compared in double first, since a damaged file may give
    // a huge or NaN t.
    const double t = (c - axis.start) * axis.inverse;
    // Both comparisons are false for NaN, which therefore lands in cell 0, as does anything below
    // the start. With start 0, two cells per unit and five points, last is 3: c = 0.6 gives t =
    // 1.2 and cell 1, c = 9 gives t = 18 and cell 3.
    index = t >= last ? last : (t >= 1.0 ? static_cast<int>(t) : 0);
    span = &axis.spans[static_cast<size_t>(index)];
}

// Keeps the cell of the previous call and searches again only on the axes whose coordinate has
// left its span. The spans are closed at both ends, so a point on a shared edge stays in the cell
// it came from.
void triodecc_d3_interpolator::locate(double x, double y, double z, Cell& cell) const noexcept
{
    // Tested first in each condition: the span pointers of a cell last used with another grid, or
    // not used yet, must not be read.
    const bool fresh = cell.grid != this;
    if (fresh || x < cell.x->lo || x > cell.x->hi)
        locate(x, xAxis, cell.ix, cell.x);
    if (fresh || y < cell.y->lo || y > cell.y->hi)
        locate(y, yAxis, cell.iy, cell.y);
    if (fresh || z < cell.z->lo || z > cell.z->hi)
        locate(z, zAxis, cell.iz, cell.z);
    cell.grid = this;
}

// Descends one axis per level, making nodes as needed, and stores the grid below the third. Bounds
// are matched exactly, so blocks share a node only when their floats are equal; a second grid with
// the same three ranges replaces the first.
void interpolator3d_node::addInterpolator(std::unique_ptr<triodecc_d3_interpolator> t)
{
    if (axis >= 3)
    {
        interpolator = std::move(t);
        return;
    }
    const float range[3][3] = { { t->x0, t->x1, t->dx }, { t->y0, t->y1, t->dy }, { t->z0, t->z1, t->dz } };
    const float l = range[axis][0], h = range[axis][1];
    for (auto& child : children)
        if (child->lo == l && child->hi == h)
        {
            child->addInterpolator(std::move(t));
            return;
        }
    auto made = std::make_unique<interpolator3d_node>(l, h, range[axis][2], axis + 1);
    // The sort moves the owning pointers about within children, but the node itself stays where it
    // is, so this raw pointer remains good.
    auto* target = made.get();
    children.push_back(std::move(made));
    // findNode bisects on lo and relies on this order.
    std::stable_sort(children.begin(), children.end(), [](const auto& p, const auto& q) { return p->lo < q->lo; });
    target->addInterpolator(std::move(t));
}

const interpolator3d_node* interpolator3d_node::findNode(double value) const noexcept
{
    if (children.empty())
        return nullptr;
    const float x = static_cast<float>(value);
    constexpr float eps = FLT_EPSILON;
    // A value within rounding of a lower bound does not count as above it, so the search keeps the
    // child below as the first candidate.
    auto above = [&](float lo) { return x - lo > eps * std::max(std::abs(lo), std::abs(x)); };
    auto inside = [&](const interpolator3d_node& c)
    { return triodecc_d3_interpolator::strictlyInside(c.lo, c.hi, value); };
    if (children.size() == 1)
        return inside(*children.front()) ? children.front().get() : nullptr;
    if (x < children.front()->lo || x > children.back()->hi)
        return nullptr;
    // Narrows down to two neighbours and tries the lower first. With lower bounds 0, 10 and 20,
    // the value 10 is not above the middle one, so h becomes 1 and child 0 is tested before child
    // 1; the value 15 moves l to 1.
    size_t l = 0, h = children.size() - 1;
    while (h - l > 1)
    {
        const size_t m = (l + h) / 2;
        if (above(children[m]->lo))
            l = m;
        else
            h = m;
    }
    if (inside(*children[l]))
        return children[l].get();
    return inside(*children[h]) ? children[h].get() : nullptr;
}

// Takes the waves in cathode, plate, grid order, unlike the wave arrays, which run grid, cathode,
// plate. One child is followed per level with no backtracking; null means some coordinate has no
// node.
const triodecc_d3_interpolator* interpolator3d_node::findGrid(double ak, double ap, double ag) const noexcept
{
    const interpolator3d_node* node = this;
    const double coordinate[3] = { ak, ap, ag };
    for (int step = 0; step < 3; ++step)
    {
        if (node->axis < 0 || node->axis > 2)
            return nullptr;
        node = node->findNode(coordinate[node->axis]);
        if (node == nullptr)
            return nullptr;
    }
    return node->interpolator.get();
}

int interpolator3d_node::countGrids() const noexcept
{
    int n = interpolator != nullptr ? 1 : 0;
    for (auto& child : children)
        n += child->countGrids();
    return n;
}

std::unique_ptr<interpolator3d_node> interpolator3d_node::loadTable(const juce::File& file, juce::int64 maxBytes)
{
    // The size is checked before the read, so an oversized file is never brought into memory.
    if (!file.existsAsFile() || file.getSize() > maxBytes)
        return nullptr;
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        return nullptr;
    return loadTable(data);
}

// Reads blocks until one is malformed or the data ends, and keeps those already read; null only
// when there is none. A block is a 4-byte marker, three counts and six bounds (40 bytes), then the
// values with the grid axis running fastest.
std::unique_ptr<interpolator3d_node> interpolator3d_node::loadTable(const juce::MemoryBlock& data)
{
    static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559, "tables hold IEEE floats");
    const auto* bytes = static_cast<const unsigned char*>(data.getData());
    const size_t size = data.getSize();
    auto readInt = [&](size_t at) { return static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + at)); };
    auto readFloat = [&](size_t at)
    {
        const juce::uint32 raw = juce::ByteOrder::littleEndianInt(bytes + at);
        float f;
        std::memcpy(&f, &raw, 4);
        return f;
    };

    auto tree = std::make_unique<interpolator3d_node>();
    // Skips the leading integer that export_table writes.
    size_t pos = 4;
    constexpr size_t headerBytes = 40;
    while (pos + headerBytes <= size && bytes[pos] == 0xFE && bytes[pos + 1] == 0xFE && bytes[pos + 2] == 0xFE &&
           bytes[pos + 3] == 0xFE)
    {
        const int n[3] = { readInt(pos + 4), readInt(pos + 8), readInt(pos + 12) };
        float bounds[6];
        for (int k = 0; k < 6; ++k)
            bounds[k] = readFloat(pos + 16 + 4 * static_cast<size_t>(k));
        // Counts are read as signed, so one with its top bit set is negative and is refused here
        // too.
        if (n[0] < 2 || n[1] < 2 || n[2] < 2)
            break;
        bool sane = true;
        for (int k = 0; k < 3; ++k)
            sane = sane && std::isfinite(bounds[2 * k]) && std::isfinite(bounds[2 * k + 1]) &&
                   bounds[2 * k + 1] > bounds[2 * k];
        pos += headerBytes;
        // Multiplied a dimension at a time against what the file holds: three damaged counts must not
        // wrap round to a small product.
        const juce::uint64 available = (size - pos) / 4;
        juce::uint64 count = 1;
        bool fits = sane;
        for (int k = 0; k < 3 && fits; ++k)
        {
            // With 1000 values available, counts of 10, 10 and 20 pass 10 <= 1000 and 10 <= 100,
            // then fail 20 <= 10, before anything is allocated.
            fits = static_cast<juce::uint64>(n[k]) <= available / count;
            count *= fits ? static_cast<juce::uint64>(n[k]) : 1;
        }
        if (!fits)
            break;
        std::vector<float> values(static_cast<size_t>(count));
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = readFloat(pos + 4 * k);
        pos += 4 * static_cast<size_t>(count);
        tree->addInterpolator(std::make_unique<triodecc_d3_interpolator>(n[0], n[1], n[2], bounds, std::move(values)));
    }
    if (tree->empty())
        return nullptr;
    return tree;
}

void TriodeTableSlot::want() noexcept
{
    if (wanted->load(std::memory_order_acquire))
        return;
    // Counted before the flag is raised, so whoever sees the slot wanted finds its count already
    // in place. If two stages get here together the count goes up by two, and the one that finds
    // the flag already set takes its own back.
    if (pendingLoads != nullptr)
        pendingLoads->fetch_add(1, std::memory_order_acq_rel);
    // Another stage of the slot may have asked meanwhile: one count per slot.
    if (wanted->exchange(true, std::memory_order_acq_rel) && pendingLoads != nullptr)
        pendingLoads->fetch_sub(1, std::memory_order_acq_rel);
    if (wishWake != nullptr)
        wishWake->release();
}

// The first tree wins and a later one is discarded, so a pointer already handed out is not
// replaced. owned is a plain member, so calls must not overlap; the release store comes last, so
// that a reader acquiring the pointer sees the finished tree.
void TriodeTableSlot::publish(std::unique_ptr<interpolator3d_node> t)
{
    if (t == nullptr || owned != nullptr)
        return;
    owned = std::move(t);
    tree.store(owned.get(), std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// Newton solver

triodecc_ip_solver::triodecc_ip_solver(const params_TriodeK_struct* p, std::shared_ptr<TriodeTableSlot> t,
                                       const std::vector<double>& portResistances, const juce::String& n)
    : name(n), parameters(p), R(portResistances), table(std::move(t))
{
    // The resistances come in grid, cathode, plate order, and all three must be present.
    const double Rg = R[0];
    Rk = R[1];
    Rp = R[2];
    const double rGrid = p->gridResistance;
    exOverKg1 = p->ex / p->kg1;
    invRg = 1.0 / Rg;
    // The grid current is c * (ag - ak - W + Rk * i), and the constants below follow from it. With
    // Rg = 1000, a grid resistance of 2000 and Rk = 1000, c is 1/4000, gridSlope 500, RkEffPlusRp
    // 750 + Rp, Rgc 0.25, Rk2000c 0.75 and minusRgcRk -250.
    c = 1.0 / (Rg + rGrid + Rk);
    RkPlusRp = Rk + Rp;
    // dVgk/di with the grid conducting: the grid and cathode both move with i.
    gridSlope = rGrid * c * Rk;
    RkEffPlusRp = (1.0 - c * Rk) * Rk + Rp;
    Rgc = Rg * c;
    Rk2000c = (rGrid + Rk) * c;
    minusRgcRk = -Rg * c * Rk;
}

// Evaluates Koren's E1 and hands back the intermediate terms newton needs for the slope. False
// when E1 is not positive or not finite: a plate at or below the cathode, an exponential that
// underflows to zero in deep cutoff, or one that overflows.
bool triodecc_ip_solver::koren(double Vgk, double Vpk, double& E1, double& v, double& w, double& su) const noexcept
{
    const auto& p = *parameters;
    su = 1.0 / std::sqrt(Vpk * Vpk + p.kvb);
    v = std::exp(p.kp * (Vgk * su + p.invMu));
    w = std::log1p(v);
    E1 = Vpk * p.invKp * w;
    return E1 > 0.0 && std::isfinite(E1);
}

// Finds the x at which x plus the tube's plate current is zero, so i is the negative of that
// current. voltages must set the port voltages linearly in x, with dVgk and dVpk as the constant
// slopes. On failure i is untouched, but the voltages are those of the last trial, so the callers
// tidy up.
template <class Voltages> bool triodecc_ip_solver::newton(Voltages voltages, double dVgk, double dVpk) noexcept
{
    const auto& p = *parameters;
    double x = i;
    for (int step = 0; step < maxSteps; ++step)
    {
        voltages(x);
        const double Vpk = Vp - Vk, Vgk = Vg - Vk;
        double E1, v, w, su;
        if (!koren(Vgk, Vpk, E1, v, w, su))
            return false;
        const double E1pow = std::pow(E1, p.ex - 1.0);
        F = x + 2.0 * p.invKg1 * E1pow * E1;
        // Chain rule through E1: v / (v + 1) is the slope of the logarithm, and the su * su term
        // comes from su itself changing with Vpk.
        dF = 1.0 + 2.0 * exOverKg1 * E1pow *
                       ((dVgk - Vgk * dVpk * Vpk * su * su) * (v / (v + 1.0)) * Vpk * su + dVpk * p.invKp * w);
        const double next = x - F / dF;
        // The tolerance is relative: a current of 1 mA is accepted once the step is under 1e-8. A
        // NaN never passes; it fails in koren on the next step.
        if (std::abs(next) * 1e-5 > std::abs(next - x))
        {
            i = next;
            // The voltages still belong to the previous x and must be brought up to the accepted
            // one.
            voltages(i);
            return true;
        }
        x = next;
    }
    return false;
}

// Takes the grid as drawing no current, so Vg equals its wave. Success does not show that this
// assumption holds; that depends on Vg - Vk against W.
bool triodecc_ip_solver::solve_ip_without_grid_current(const double* a) noexcept
{
    const double ak = a[1], ap = a[2];
    Vg = a[0];
    const bool solved = newton(
        [&](double x)
        {
            Vp = ap + Rp * x;
            Vk = ak - Rk * x;
        },
        Rk, RkPlusRp);
    // A fresh start for the next Newton run, in place of a value that has just failed.
    if (!solved)
        i = 0.001;
    return solved;
}

// Treats the grid as a resistance in series with W. Vg is then linear in x, and gridTerm is the
// negative of the grid current, which also flows through the cathode port.
bool triodecc_ip_solver::solve_ip_with_grid_current(const double* a) noexcept
{
    const double ag = a[0], ak = a[1], ap = a[2];
    const double t0 = Rgc * (W + ak) + Rk2000c * ag;
    const bool solved = newton(
        [&](double x)
        {
            Vp = ap + Rp * x;
            Vg = t0 + minusRgcRk * x;
            gridTerm = (Vg - ag) * invRg;
            Vk = ak + Rk * (-gridTerm - x);
        },
        gridSlope, RkEffPlusRp);
    if (!solved)
    {
        // Falls back to no current in any port, where each voltage equals its wave.
        i = 0.0;
        gridTerm = 0.0;
        Vg = ag;
        Vk = ak;
        Vp = ap;
    }
    return solved;
}

// Accepts the solution without grid current only while the grid stays within W of the cathode,
// else solves with it. NaN marks a point that neither solve reaches.
float triodecc_ip_solver::tablePoint(double ag, double ak, double ap) noexcept
{
    const double a[3] = { ag, ak, ap };
    if (solve_ip_without_grid_current(a) && W >= Vg - Vk)
        return static_cast<float>(i);
    if (solve_ip_with_grid_current(a))
        return static_cast<float>(i);
    return std::numeric_limits<float>::quiet_NaN();
}

// Writes the layout loadTable reads. False on a write error or a cancel, which can leave a partial
// file behind for the caller to deal with.
bool triodecc_ip_solver::export_table(const juce::File& path, const TriodeRanges& ranges,
                                      const std::atomic<bool>* cancel)
{
    // Written over from its start, never replaced: the cache creates the file first and holds a lock on it.
    juce::FileOutputStream out(path);
    if (!out.openedOk() || !out.setPosition(0) || out.truncate().failed())
        return false;
    bool ok = out.writeInt(0);
    for (const auto& r : ranges)
    {
        // Rounded because the float quotient may fall just short of a whole number; the extra one
        // counts both ends. A range of 0 to 10 in steps of 0.5 gives 21 points.
        const int nX = static_cast<int>(std::round((r.kMax - r.kMin) / r.kStep)) + 1;
        const int nY = static_cast<int>(std::round((r.pMax - r.pMin) / r.pStep)) + 1;
        const int nZ = static_cast<int>(std::round((r.gMax - r.gMin) / r.gStep)) + 1;
        const unsigned char marker[4] = { 0xFE, 0xFE, 0xFE, 0xFE };
        ok = ok && out.write(marker, 4) && out.writeInt(nX) && out.writeInt(nY) && out.writeInt(nZ);
        for (float f : { r.kMin, r.kMax, r.pMin, r.pMax, r.gMin, r.gMax })
            ok = ok && out.writeFloat(f);
        std::vector<float> row(static_cast<size_t>(nZ));
        float x = r.kMin;
        for (int ix = 0; ix < nX && ok; ++ix, x += r.kStep)
        {
            // Polled once per cathode step, so a cancel may wait for one whole plane of plate and
            // grid points.
            if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
                return false;
            float y = r.pMin;
            for (int iy = 0; iy < nY && ok; ++iy, y += r.pStep)
            {
                float z = r.gMin;
                for (int iz = 0; iz < nZ; ++iz, z += r.gStep)
                    row[static_cast<size_t>(iz)] = tablePoint(z, x, y);
                for (float& value : row)
                    value = juce::ByteOrder::swapIfBigEndian(value);
                ok = out.write(row.data(), row.size() * sizeof(float));
            }
        }
    }
    // Buffered bytes may fail only when they reach the disk, so the status is read after the
    // flush.
    out.flush();
    return ok && out.getStatus().wasOk();
}

// ---------------------------------------------------------------------------------------------
// The triode root

triode_cc::triode_cc(triodecc_ip_solver* s, const std::vector<WDF*>& ports, const juce::String& n)
    : WDFRoot(n), solver(s)
{
    const size_t count = ports.size();
    a.assign(count, 0.0);
    b.assign(count, 0.0);
    R.resize(count);
    Rdc.resize(count);
    for (size_t j = 0; j < count; ++j)
    {
        R[j] = ports[j]->R;
        Rdc[j] = ports[j]->Rdc;
    }
}

std::unique_ptr<juce::XmlElement> triode_cc::get_xml_status() const
{
    auto e = std::make_unique<juce::XmlElement>(name);
    const char* ports = "gkp";
    for (int j = 0; j < 3; ++j)
        e->setAttribute(juce::String("a") + ports[j], a[static_cast<size_t>(j)]);
    for (int j = 0; j < 3; ++j)
        e->setAttribute(juce::String("b") + ports[j], b[static_cast<size_t>(j)]);
    for (int j = 0; j < 3; ++j)
        e->setAttribute(juce::String("V") + ports[j], (a[static_cast<size_t>(j)] + b[static_cast<size_t>(j)]) / 2.0);
    return e;
}

// Restores only the a and b waves; the V attributes are derived from them and ignored. Waves
// without an attribute keep their value.
void triode_cc::set_xml_status(const juce::XmlElement* e)
{
    if (e == nullptr)
        return;
    for (int k = 0; k < e->getNumAttributes(); ++k)
    {
        const auto attribute = e->getAttributeName(k);
        if (attribute.length() != 2)
            continue;
        const int port = juce::String("gkp").indexOfChar(attribute[1]);
        if (port < 0)
            continue;
        const double value = e->getAttributeValue(k).getDoubleValue();
        if (attribute[0] == 'a')
            a[static_cast<size_t>(port)] = value;
        else if (attribute[0] == 'b')
            b[static_cast<size_t>(port)] = value;
    }
    solver->initialWaves = a;
    // The plate-current variable of the restored point: V_p = a_p + R_p i.
    solver->i = (b[2] - a[2]) / (2.0 * R[2]);
}

void triode_cc::solveNumerically() noexcept
{
    if (solver->solve_ip_without_grid_current(a.data()) || solver->solve_ip_with_grid_current(a.data()))
        return;
    solver->Vk = a[1];
    if (a[0] <= a[1] + solver->W)
        solver->i = 0.0;
}

// Solves each sample and, once the table is there, blends from the solved voltages to the table's.
// With tableFadeSamples = 3 the solved share runs 0.75, 0.5, 0.25, 0; tableFade is then -1 again,
// so a further call would start the fade over.
void triode_cc::answerWhileTableArrives(double ag, double ak, double ap) noexcept
{
    auto& s = *solver;
    solveNumerically();
    if (s.table == nullptr || s.table->get() == nullptr)
    {
        s.tableFade = -1;
        return;
    }
    if (s.tableFade < 0)
        s.tableFade = tableFadeSamples;
    const double solvedShare = static_cast<double>(s.tableFade--) / (tableFadeSamples + 1);
    // Copied first, because the table's answer is read back from these same solver members.
    const double Vg = s.Vg, Vk = s.Vk, Vp = s.Vp;
    if (!answerFromTable(ag, ak, ap))
        return; // where the table has no answer, the stage solves anyway
    s.Vg += solvedShare * (Vg - s.Vg);
    s.Vk += solvedShare * (Vk - s.Vk);
    s.Vp += solvedShare * (Vp - s.Vp);
}

// Tries the grid of the previous sample before searching the tree. The cell holds raw pointers
// into the tree, so it must not be used after the tree is gone. Null leaves the cell as it was.
const triodecc_d3_interpolator* triode_cc::findCell(const interpolator3d_node& tree, double ak, double ap, double ag,
                                                    triodecc_d3_interpolator::Cell& cell) noexcept
{
    const auto* grid = cell.grid;
    if (grid == nullptr || !grid->contains(ak, ap, ag))
        grid = tree.findGrid(ak, ap, ag);
    if (grid != nullptr)
        grid->locate(ak, ap, ag, cell);
    return grid;
}

// Compares exactly, without a tolerance: constants differing in the last bit already make two
// stages distinct.
bool triode_cc::twins(const triode_cc& other) const noexcept
{
    const auto &s = *solver, &t = *other.solver;
    return s.Rk == t.Rk && s.Rp == t.Rp && s.W == t.W && s.minusRgcRk == t.minusRgcRk && s.Rgc == t.Rgc &&
           s.Rk2000c == t.Rk2000c && s.invRg == t.invRg;
}

void triode_cc::process_ascending_wave() noexcept
{
    answer();
}
