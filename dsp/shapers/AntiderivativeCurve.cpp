/*
 * Samples the curve into nodes, each with the trapezoid sum of the area up to it.
 */
#include "dsp/shapers/AntiderivativeCurve.h"

AntiderivativeCurve::AntiderivativeCurve(const std::function<double(double)>& curve, double lowEnd, double high,
                                         double stepSize)
    : low(lowEnd), step(stepSize), invStep(1.0 / stepSize)
{
    // Rounding absorbs floating-point error in the quotient; -32 to 32 by 1/256 gives 16385 nodes.
    const int count = static_cast<int>(std::lround((high - low) * invStep)) + 1;
    nodes.reserve(static_cast<size_t>(count));
    double running = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double v = curve(low + i * step);
        if (i > 0)
            running += 0.5 * (nodes.back().value + v) * step;
        nodes.push_back({ v, running });
    }
}
