/*
 * Turns a few pivot points into a sampled curve, in dB on both axes when it yields gains. A
 * collection keeps its points sorted by x and hands them to its generator, which joins them with
 * lines, rounds the corners and stores the result as path elements running from left to right.
 * walkPath then steps over a regular grid of x, solves y on the element under each x and fills an
 * LKTable, which lookup reads with linear interpolation. The generator's mutex is held while the
 * path is rebuilt and while it is sampled. The two variants differ in how they trim corners and
 * solve them.
 */
#include "dsp/shapers/PivotPointCurves.h"
#include "dsp/filters/DspFilter.h"
#include <algorithm>
#include <cmath>
#include <functional>

double LKTable::lookup(double x) const noexcept
{
    const int last = static_cast<int>(values.size()) - 1;
    int index = static_cast<int>(std::floor((x - firstX) / step));
    // At or past the last entry its value is held, so the interpolation below can rely on a right
    // neighbour. An x below the grid uses the first cell and is extrapolated along it. With firstX
    // -60 and step 0.02, x = -59.97 falls in cell 1, halfway between entries 1 and 2, and gives
    // their mean.
    if (index >= last)
        return values[static_cast<size_t>(last)];
    index = std::max(index, 0);
    const double xi = firstX + index * step;
    return ((x - xi) * values[static_cast<size_t>(index) + 1] + (xi + step - x) * values[static_cast<size_t>(index)]) /
           step;
}

PathGeneratorBase::PathGeneratorBase(float knee, float radius, float lo, float hi)
    : kneeWidth(knee), cornerRadius(radius), xMin(lo), xMax(hi)
{
}

void PathGeneratorBase::updatePivotPoints(const std::vector<PivotPoint>& sorted)
{
    // With fewer than two points there is no line to draw, and the previous path stays as it is.
    if (sorted.size() < 2)
        return;
    lines.clear();
    corners.clear();
    for (size_t i = 0; i + 1 < sorted.size(); ++i)
    {
        const auto& a = sorted[i];
        const auto& b = sorted[i + 1];
        // Points that share an x form no line, which keeps the slope's division away from zero.
        if (b.x - a.x > 1e-9f)
            lines.push_back({ a.x, a.y, b.x, b.y, (b.y - a.y) / (b.x - a.x) });
    }
    if (lines.size() >= 2)
    {
        // The radius loses its fraction, so a knee below 2 gives a corner of zero width. Corner
        // ends lie on the two neighbouring lines: a pivot at (-20, -20) between slopes 1 and 0
        // with radius 30 starts at (-50, -50) and ends at (10, -20), before trimming.
        const float r = std::trunc(cornerRadius);
        for (size_t i = 0; i + 1 < lines.size(); ++i)
        {
            const float px = lines[i].x1, py = lines[i].y1, s1 = lines[i].slope, s2 = lines[i + 1].slope;
            corners.push_back({ px - r, py - s1 * r, px, py, px + r, py + s2 * r, s1, s2 });
        }
        adjustCorners();
    }
    std::lock_guard<std::recursive_mutex> guard(lock);
    path.clear();
    updatePath();
}

void PathGenerator::updatePivotPoints(const std::list<PivotPoint>& points)
{
    PathGeneratorBase::updatePivotPoints({ points.begin(), points.end() });
}

// A corner that crosses a limit is pushed inwards and keeps the full knee width. With limits -60
// and 0, knee 20 and a pivot at -55, the corner would start at -65; it becomes -60 to -40, with
// both y values recomputed on their lines.
void PathGenerator::adjustCorners()
{
    auto& first = corners.front();
    if (first.startX < xMin)
    {
        first.startX = xMin;
        first.startY = first.pointY - (first.pointX - xMin) * first.slopeIn;
        first.endX = xMin + kneeWidth;
        first.endY = first.pointY + (first.endX - first.pointX) * first.slopeOut;
    }
    auto& last = corners.back();
    if (last.endX > xMax)
    {
        last.endX = xMax;
        last.endY = last.pointY + (xMax - last.pointX) * last.slopeOut;
        last.startX = xMax - kneeWidth;
        last.startY = last.pointY - (last.pointX - last.startX) * last.slopeIn;
    }
}

// Returns true only when the path has been drawn up to the first corner and the caller must go on
// from there. On false the path is already complete, or empty for want of a line.
bool PathGeneratorBase::startPath()
{
    if (lines.empty())
        return false;
    add(CurvePath::moveTo, lines.front().x0, lines.front().y0);
    if (!corners.empty())
    {
        add(CurvePath::lineTo, corners.front().startX, corners.front().startY);
        return true;
    }
    add(CurvePath::lineTo, lines.front().x1, lines.front().y1);
    if (lines.size() > 1)
        add(CurvePath::lineTo, lines[1].x1, lines[1].y1);
    return false;
}

void PathGenerator::updatePath()
{
    if (!startPath())
        return;
    const auto& c = corners.front();
    // A corner of zero width is left out, since both solvers need its ends to differ in x.
    if (c.startX != c.endX)
        add(CurvePath::cornerTo, c.pointX, c.pointY, c.endX, c.endY);
    // Only the first corner is rounded here; the path then runs straight to the end of the last
    // line.
    add(CurvePath::lineTo, lines.back().x1, lines.back().y1);
}

namespace AmpUtilities
{
void PathGenerator::adjustCorners()
{
    for (size_t i = 0; i + 1 < corners.size(); ++i)
    {
        auto& a = corners[i];
        auto& b = corners[i + 1];
        if (a.endX > b.startX)
        {
            // Both ends lie on the line the two corners share, so their midpoint does too. Pivots
            // at -40 and -30 with radius 10 give an end at -30 and a start at -40; the corners
            // then meet at -35.
            const float mx = (a.endX + b.startX) / 2.0f, my = (a.endY + b.startY) / 2.0f;
            a.endX = b.startX = mx;
            a.endY = b.startY = my;
        }
    }
    auto& first = corners.front();
    // Only the outer end moves here, so a knee near a limit becomes lopsided instead of shifting.
    if (first.startX < xMin)
    {
        first.startX = xMin;
        first.startY = first.pointY - (first.pointX - xMin) * first.slopeIn;
    }
    auto& last = corners.back();
    if (last.endX > xMax)
    {
        last.endX = xMax;
        last.endY = last.pointY + (xMax - last.pointX) * last.slopeOut;
    }
}

void PathGenerator::updatePath()
{
    if (!startPath())
        return;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const auto& c = corners[i];
        // startPath has already drawn the line to the first corner, and corners that were made to
        // meet leave no gap to bridge.
        if (i > 0 && c.startX > corners[i - 1].endX)
            add(CurvePath::lineTo, c.startX, c.startY);
        if (c.startX != c.endX)
            add(CurvePath::cornerTo, c.pointX, c.pointY, c.endX, c.endY);
    }
    add(CurvePath::lineTo, lines.back().x1, lines.back().y1);
}
} // namespace AmpUtilities

namespace
{
/** y(t) of a corner from S over the control point C (twice) to E. */
double cornerY(const CurvePath& curve, double sy, double t)
{
    // At t = 0.5 the weights are 1/8, 3/4 and 1/8: y values of -30, -20 and -20 give -21.25, so
    // the curve passes 1.25 dB below its pivot.
    const double u = 1.0 - t;
    return sy * u * u * u + curve.y * (3.0 * u * u * t + 3.0 * u * t * t) + curve.y2 * t * t * t;
}

double gainOf(double dB)
{
    return dB <= -100.0 ? 0.0 : std::pow(10.0, dB / 20.0);
}

/** Solves y at x on a corner element that starts at the given point; state carries a solver's
    warm start between the x of one corner. */
using CornerSolver = std::function<double(const CurvePath&, const std::pair<float, float>&, double x, bool firstX)>;

/** Samples the path on the grid of x: gain entries (10^((y − x)/20)) or value entries (y). */
std::unique_ptr<LKTable> walkPath(const std::vector<CurvePath>& path, const PivotPoint& firstPoint, float xMin,
                                  float xMax, float xStep, bool values, const CornerSolver& solve)
{
    auto table = std::make_unique<LKTable>();
    const int size = static_cast<int>((xMax - xMin) / xStep) + 1;
    // Gain entries the path does not reach stay 0; value entries are filled from their left
    // neighbour at the end. Entry 0 is set from the first point, so the walk starts at index 1.
    table->values.assign(static_cast<size_t>(std::max(size, 1)), 0.0);
    table->firstX = xMin;
    table->step = xStep;
    table->invStep = 1.0 / static_cast<double>(xStep);
    table->values[0] = values ? static_cast<double>(xMin) : gainOf(static_cast<double>(firstPoint.y - firstPoint.x));

    auto write = [&](int index, double x, double y)
    { table->values[static_cast<size_t>(index)] = values ? y : gainOf(y - x); };
    // x accumulates the float step, which may overshoot the end by a hair over a thousand steps:
    // the last grid point still counts, or the table would end in a gain of 0 at full scale.
    const double end = xMax + 1e-3 * xStep;
    double x = xMin + static_cast<double>(xStep);
    int index = 1;
    std::pair<float, float> current { firstPoint.x, firstPoint.y };
    // x and index carry on from one element to the next, which requires elements ordered by x. A
    // moveTo writes nothing and only sets the start of the next element.
    for (const auto& element : path)
    {
        if (x > end || index >= size)
            break;
        if (element.kind == CurvePath::lineTo && std::abs(element.x - current.first) >= 1e-10)
        {
            const double slope = (element.y - current.second) / static_cast<double>(element.x - current.first);
            // The tolerance of 1e-6 keeps a grid point on this line when the accumulated x lands a
            // hair past its end.
            for (; (x <= element.x || x - element.x < 1e-6) && x <= end && index < size; x += xStep, ++index)
                write(index, x, (x - current.first) * slope + current.second);
        }
        else if (element.kind == CurvePath::cornerTo)
        {
            for (bool firstX = true; x <= element.x2 && x <= end && index < size; x += xStep, ++index, firstX = false)
                write(index, x, solve(element, current, x, firstX));
        }
        current = element.kind == CurvePath::cornerTo ? std::make_pair(element.x2, element.y2)
                                                      : std::make_pair(element.x, element.y);
    }
    if (values)
        for (int k = std::min(index, size); k < size && k > 0; ++k)
            table->values[static_cast<size_t>(k)] = table->values[static_cast<size_t>(k) - 1];
    return table;
}
} // namespace

PivotPointCollection::PivotPointCollection(float lo, float hi, float yLo, float yHi, float step, float knee)
    : generator(knee, knee / 2.0f, lo, hi), xMin(lo), xMax(hi), yMin(yLo), yMax(yHi), xStep(step)
{
}

void PivotPointCollection::addPoint(const std::pair<float, float>& point)
{
    points.push_back({ point.first, point.second });
    points.sort([](const PivotPoint& a, const PivotPoint& b) { return a.x < b.x; });
    generator.updatePivotPoints(points);
}

void PivotPointCollection::movePoint(int index, const std::pair<float, float>& point, bool rebuild)
{
    if (index < 0 || index >= static_cast<int>(points.size()))
        return;
    // The index counts in x order, and sorting may change it: with x at -60, -20 and 0, moving
    // point 1 to 5 makes it point 2. Without a rebuild the path keeps its old shape, so several
    // points can be moved before one rebuild.
    auto it = std::next(points.begin(), index);
    *it = { point.first, point.second };
    points.sort([](const PivotPoint& a, const PivotPoint& b) { return a.x < b.x; });
    if (rebuild)
        generator.updatePivotPoints(points);
}

std::unique_ptr<LKTable> PivotPointCollection::genLKTable()
{
    std::lock_guard<std::recursive_mutex> guard(generator.getLock());
    double t = 0.001;
    auto newton = [&t](const CurvePath& c, const std::pair<float, float>& s, double x, bool firstX)
    {
        // Because both inner control points coincide, x(t) reduces to t^3 - (t^2 - t) * k3 + k = 0
        // after division by the corner's width. For a corner from -30 over -20 to -10, k3 is 1.5,
        // and x = -20 gives k = -0.5, which t = 0.5 solves. The captured t carries over to the
        // next x, whose root lies close by, and restarts at each corner.
        const double B = 1.0 / (c.x2 - s.first);
        const double k3 = 3.0 * (c.x - s.first) * B;
        const double k = (s.first - x) * B;
        if (firstX)
            t = 0.001;
        // Each step starts from the last one's result; without convergence the starting t stays.
        double trial = t;
        for (int step = 0; step < 10; ++step)
        {
            const double next = trial - (trial * trial * trial - (trial * trial - trial) * k3 + k) /
                                            (3.0 * trial * trial - (2.0 * trial - 1.0) * k3);
            if (std::abs(next - trial) < 0.001 * trial)
            {
                t = next;
                break;
            }
            trial = next;
        }
        return cornerY(c, s.second, t);
    };
    return walkPath(generator.getPath(), points.empty() ? PivotPoint { xMin, xMin } : points.front(), xMin, xMax, xStep,
                    false, newton);
}

namespace AmpUtilities
{
PivotPointCollection::PivotPointCollection(float lo, float hi, float yLo, float yHi, float step, float knee)
    : generator(knee, knee / 2.0f, lo, hi), xMin(lo), xMax(hi), yMin(yLo), yMax(yHi), xStep(step)
{
}

void PivotPointCollection::sortPoints()
{
    // A stable sort keeps points with equal x in the order they had.
    std::stable_sort(points.begin(), points.end(), [](const PivotPoint& a, const PivotPoint& b) { return a.x < b.x; });
}

void PivotPointCollection::addPoint(const std::pair<float, float>& point, bool)
{
    points.push_back({ point.first, point.second });
    sortPoints();
    generator.updatePivotPoints(points);
}

void PivotPointCollection::movePoint(int index, const std::pair<float, float>& point, bool rebuild)
{
    if (index < 0 || index >= static_cast<int>(points.size()))
        return;
    points[static_cast<size_t>(index)] = { point.first, point.second };
    sortPoints();
    if (rebuild)
        generator.updatePivotPoints(points);
}

double PivotPointCollection::solveYFromXOnCubicCurve(const CurvePath* curve, const std::pair<float, float>& start,
                                                     double x, double&)
{
    using Dsp::complex_t;
    const double sx = start.first;
    // Coefficients of the corner's cubic in t, in ascending powers. The copy in a is consumed as
    // roots are divided out, while full stays intact for the refinement.
    const complex_t full[4] = { sx - x, static_cast<float>(3.0f * (curve->x - start.first)),
                                static_cast<float>(3.0f * (start.first - curve->x)), curve->x2 - sx };
    complex_t a[4] = { full[0], full[1], full[2], full[3] };
    complex_t roots[3];
    int iterations = 0;
    for (int degree = 3; degree >= 1; --degree)
    {
        complex_t root = 0.0;
        if (!Dsp::RootFinderBase::laguerre(degree, a, root, iterations))
            return 0.0;
        if (std::abs(root.imag()) <= 2e-30 * std::abs(root.real()))
            root.imag(0.0);
        roots[degree - 1] = root;
        // Synthetic division by the root just found lowers the degree by one, so the next search
        // finds another root.
        complex_t b = a[degree];
        for (int j = degree - 1; j >= 0; --j)
        {
            const complex_t c = a[j];
            a[j] = b;
            b = root * b + c;
        }
    }
    // Division piles up rounding errors, so each root is refined against the undivided cubic. A
    // failed search gives a y of 0.
    for (auto& root : roots)
        if (!Dsp::RootFinderBase::laguerre(3, full, root, iterations))
            return 0.0;
    std::stable_sort(std::begin(roots), std::end(roots),
                     [](const complex_t& p, const complex_t& q) { return p.imag() > q.imag(); });
    for (const auto& root : roots)
        if (root.imag() <= 1e-10 && root.real() >= 0.0 && root.real() <= 1.0)
            return cornerY(*curve, start.second, root.real());
    return 1.0;
}

namespace
{
std::unique_ptr<LKTable> sample(PivotPointCollection& c, bool values)
{
    std::lock_guard<std::recursive_mutex> guard(c.generator.getLock());
    // This solver keeps no state between calls, so it ignores the flag for a corner's first x.
    auto solve = [](const CurvePath& curve, const std::pair<float, float>& s, double x, bool)
    {
        double unused = 0.0;
        return PivotPointCollection::solveYFromXOnCubicCurve(&curve, s, x, unused);
    };
    return walkPath(c.generator.getPath(), c.points.empty() ? PivotPoint { c.xMin, c.xMin } : c.points.front(), c.xMin,
                    c.xMax, c.xStep, values, solve);
}
} // namespace

std::unique_ptr<LKTable> PivotPointCollection::genLKTable()
{
    return sample(*this, false);
}

std::unique_ptr<LKTable> PivotPointCollection::genLKTableV1()
{
    return sample(*this, true);
}

ClipperCurve::ClipperCurve(float t) : PivotPointCollection(-60.0f, 0.0f, -60.0f, 0.0f, 0.02f, 60.0f)
{
    for (const auto& point : { std::pair<float, float> { -60.0f, -60.0f }, { t, t }, { 0.0f, t } })
        addPoint(point);
}
} // namespace AmpUtilities
