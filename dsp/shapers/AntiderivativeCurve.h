#pragma once
// A memoryless curve applied through its antiderivative (first-order antiderivative anti-aliasing):
// each output is the mean of the curve over the straight line between the last two inputs,
// (F(x[n]) - F(x[n-1])) / (x[n] - x[n-1]) with F the curve's integral. A curve that turns hard, or
// that a stage drives far into its flat ends, makes harmonics far above any raised rate; the mean
// folds them back far less, for half a sample of delay and a gentle roll-off at the top of the band.
//
// The curve is sampled once, every step between two ends, and taken as constant beyond them: meant
// for curves that saturate. Between samples it is linear, so its integral is exact there.
//
// Threads: built off the audio thread; read-only afterwards. One Memory per signal, owned by the
// stage that runs it on the audio thread.

#include <cmath>
#include <functional>
#include <vector>

class AntiderivativeCurve
{
public:
    /** The last input of one signal and the curve's integral there. */
    struct Memory
    {
        double input = 0.0, integral = 0.0;
    };

    /** Samples curve from low to high (both included) every step. */
    AntiderivativeCurve(const std::function<double(double)>& curve, double low, double high, double step);

    /** The sampled curve at x (linear between samples, the end values beyond them). */
    double value(double x) const noexcept;
    /** The integral of value from the low end to x. */
    double integral(double x) const noexcept;
    /** The mean of the curve between the last input kept in memory and x; keeps x. */
    double mean(Memory& memory, double x) const noexcept;
    /** Memory of a signal that has rested at x. */
    Memory restingAt(double x) const noexcept { return { x, integral(x) }; }

private:
    struct Node
    {
        double value, integral;
    };

    double low, step, invStep;
    std::vector<Node> nodes;
};

// Inline: a stage calls mean once per sample at the raised rate.

inline double AntiderivativeCurve::value(double x) const noexcept
{
    const double position = (x - low) * invStep;
    if (!(position > 0.0))
        return nodes.front().value;
    const auto last = nodes.size() - 1;
    if (position >= static_cast<double>(last))
        return nodes.back().value;
    const auto i = static_cast<size_t>(position);
    const double t = position - static_cast<double>(i);
    return nodes[i].value + t * (nodes[i + 1].value - nodes[i].value);
}

inline double AntiderivativeCurve::integral(double x) const noexcept
{
    const double position = (x - low) * invStep;
    if (!(position > 0.0))
        return nodes.front().value * (x - low);
    const auto last = nodes.size() - 1;
    if (position >= static_cast<double>(last))
        return nodes.back().integral + nodes.back().value * (x - low - static_cast<double>(last) * step);
    const auto i = static_cast<size_t>(position);
    const double t = position - static_cast<double>(i);
    const Node& a = nodes[i];
    return a.integral + t * step * (a.value + 0.5 * t * (nodes[i + 1].value - a.value));
}

inline double AntiderivativeCurve::mean(Memory& memory, double x) const noexcept
{
    const double previous = memory.input;
    const double area = integral(x);
    const double dx = x - previous;
    const double before = memory.integral;
    memory = { x, area };
    // Between two nearly equal inputs the quotient loses its digits: the curve at their midpoint is
    // the same mean to within rounding.
    if (std::abs(dx) < 1e-6)
        return value(0.5 * (x + previous));
    return (area - before) / dx;
}
