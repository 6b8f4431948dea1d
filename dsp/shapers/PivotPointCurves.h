#pragma once
// Static transfer curves drawn as pivot points joined by straight lines with rounded corners, then
// sampled into a lookup table so that the audio thread only interpolates. Two versions live side by
// side: the compressor's (global namespace: points in a list, corners shifted to keep their knee
// width, one corner drawn, Newton's method) and the amp's (AmpUtilities: points in a vector,
// overlapping corners merged, every corner drawn, a polynomial root finder). Tables are built on
// the thread that edits the curve and handed to the audio thread by their owner.
//
// A corner replaces the neighbourhood of an interior point P by a cubic Bezier from S to E whose
// two inner control points both sit at P:
//
//        P ______ E
//       /
//      S

#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

struct PivotPoint
{
    float x, y;
};

struct CurveLine
{
    float x0, y0, x1, y1, slope;
};

struct CurveCorner
{
    float startX, startY, pointX, pointY, endX, endY, slopeIn, slopeOut;
};

struct CurvePath
{
    enum Kind
    {
        moveTo = 0,
        lineTo = 1,
        cornerTo = 2
    };
    int kind;
    float x, y;   // target point, or the corner's control point
    float x2, y2; // a corner's end point
};

/** Entry k belongs to x = firstX + k · step. */
struct LKTable
{
    std::vector<double> values;
    double firstX = 0.0, step = 1.0, invStep = 1.0;

    /** Linear interpolation at x; the last entry at or beyond the end. */
    double lookup(double x) const noexcept;
};

/** Lines, corners and path elements of a curve; what both versions share. */
class PathGeneratorBase
{
public:
    PathGeneratorBase(float kneeWidth, float cornerRadius, float xMin, float xMax);
    virtual ~PathGeneratorBase() = default;

    /** Rebuilds lines, corners and the path from points sorted by x (fewer than two: unchanged). */
    void updatePivotPoints(const std::vector<PivotPoint>& sorted);

    std::recursive_mutex& getLock() noexcept { return lock; }
    const std::vector<CurvePath>& getPath() const noexcept { return path; }
    const std::vector<CurveCorner>& getCorners() const noexcept { return corners; }
    const std::vector<CurveLine>& getLines() const noexcept { return lines; }

    float kneeWidth, cornerRadius, xMin, xMax;

protected:
    virtual void adjustCorners() = 0;
    virtual void updatePath() = 0;
    /** The move to the first point, then a line to the first corner's start (true), or the lines
        of a curve without corners (false: the path is complete). */
    bool startPath();
    void add(int kind, float x, float y, float x2 = 0.0f, float y2 = 0.0f) { path.push_back({ kind, x, y, x2, y2 }); }

    std::recursive_mutex lock;
    std::vector<CurveLine> lines;
    std::vector<CurveCorner> corners;
    std::vector<CurvePath> path;
};

/** The compressor's generator: corners keep their knee width at the ends; only the first is drawn. */
class PathGenerator : public PathGeneratorBase
{
public:
    using PathGeneratorBase::PathGeneratorBase;
    void updatePivotPoints(const std::list<PivotPoint>& points);

protected:
    void adjustCorners() override;
    void updatePath() override;
};

class PivotPointCollection
{
public:
    PivotPointCollection(float xMin, float xMax, float yMin, float yMax, float xStep, float kneeWidth);

    void addPoint(const std::pair<float, float>& point);
    void movePoint(int index, const std::pair<float, float>& point, bool rebuild);
    /** A new gain table (10^((y − x)/20) per x), corners solved with Newton's method. */
    std::unique_ptr<LKTable> genLKTable();

    std::list<PivotPoint> points;
    PathGenerator generator;
    float xMin, xMax, yMin, yMax, xStep;
};

namespace AmpUtilities
{
/** The amp's generator: overlapping corners are merged and every corner is drawn. */
class PathGenerator : public PathGeneratorBase
{
public:
    using PathGeneratorBase::PathGeneratorBase;

protected:
    void adjustCorners() override;
    void updatePath() override;
};

class PivotPointCollection
{
public:
    PivotPointCollection(float xMin, float xMax, float yMin, float yMax, float xStep, float kneeWidth);

    void addPoint(const std::pair<float, float>& point, bool unused = true);
    /** Overwrites the point at index (in x order), sorts again, rebuilds only when asked. */
    void movePoint(int index, const std::pair<float, float>& point, bool rebuild);
    /** A new gain table: 10^((y − x)/20) per x. */
    std::unique_ptr<LKTable> genLKTable();
    /** A new value table: y per x; the tail after the path's end repeats the last value. */
    std::unique_ptr<LKTable> genLKTableV1();

    /** y of a corner at x (the roots of x(t) − x by Laguerre); 1.0 when no root lies in [0, 1],
        0.0 when the root finder fails. */
    static double solveYFromXOnCubicCurve(const CurvePath* curve, const std::pair<float, float>& start, double x,
                                          double& unused);

    std::vector<PivotPoint> points;
    PathGenerator generator;
    float xMin, xMax, yMin, yMax, xStep;

private:
    void sortPoints();
};

/** The amp clippers' soft-knee dB curve at a threshold t: unity from -60 dB, knee about t, t from 0 dB. */
class ClipperCurve : public PivotPointCollection
{
public:
    explicit ClipperCurve(float thresholdDb);
};
} // namespace AmpUtilities
