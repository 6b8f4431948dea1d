/*
 * Solves a tridiagonal system for the spline's coefficients and evaluates the curve as a short
 * weighted sum of basis functions. reserve has to come first, since fit refuses more samples than
 * the buffers hold; evaluation then reads the coefficients, mean and scale the last fit left. A
 * length of 0 marks the absence of a valid fit.
 */
#include "dsp/filters/CubicBSpline.h"
#include <algorithm>
#include <cmath>

void CubicBSpline::reserve(size_t maxSamples)
{
    for (auto* v : { &beta, &rhs, &superDiagonal })
        v->assign(maxSamples + 2, 0.0);
    length = 0;
}

bool CubicBSpline::fit(const double* f, size_t n, double start, double h) noexcept
{
    // Cleared first, so that after a failed fit evaluation returns 0 instead of mixing old and new
    // coefficients.
    length = 0;
    if (n < 5 || n + 2 > beta.size() || !(h > 0.0) || !std::isfinite(start))
        return false;
    constexpr double third = 1.0 / 3.0;
    a = start;
    hInverse = 1.0 / h;
    // End slopes by one-sided differences of fourth order.
    const double leftSlope =
        hInverse * (4.0 * (f[1] + third * f[3]) + (-(25.0 * third * f[0] + f[4]) / 4.0 - 3.0 * f[2]));
    const size_t e = n - 1;
    const double rightSlope =
        hInverse * (4.0 * (f[e - 3] + third * f[e - 1]) + (-(25.0 * third * f[e - 4] + f[e]) / 4.0 - 3.0 * f[e - 2]));
    mean = 0.0;
    double count = 1.0;
    for (size_t i = 0; i < n; ++i)
    {
        if (!std::isfinite(f[i]))
            return false;
        mean += (f[i] - mean) / count;
        count += 1.0;
    }
    // The tridiagonal system (1 4 1) for the coefficients, the end rows carrying the slopes, solved
    // by forward elimination and back substitution.
    const size_t m = n + 2;
    rhs[0] = -2.0 * h * leftSlope;
    rhs[m - 1] = -2.0 * h * rightSlope;
    superDiagonal[0] = 0.0;
    for (size_t i = 1; i < m - 1; ++i)
    {
        // At a sample the basis weighs three neighbouring coefficients 1/6, 4/6 and 1/6, hence the
        // factor 6. The mean is taken out here and added back in evaluation.
        rhs[i] = 6.0 * (f[i - 1] - mean);
        superDiagonal[i] = 1.0;
    }
    // The first row says beta[0] = beta[2] + rhs[0]. Put into row 1 it gives 4·beta[1] +
    // 2·beta[2], and dividing by 4 leaves 0.5.
    superDiagonal[1] = 0.5;
    rhs[1] = (rhs[1] - rhs[0]) / 4.0;
    for (size_t i = 2; i < m - 1; ++i)
    {
        const double diagonal = 4.0 - superDiagonal[i - 1];
        rhs[i] = (rhs[i] - rhs[i - 1]) / diagonal;
        superDiagonal[i] /= diagonal;
    }
    // The last row links beta[m - 3] and beta[m - 1], so it needs two eliminations, with rows m -
    // 3 and m - 2.
    const double finalSubDiagonal = -superDiagonal[m - 3];
    rhs[m - 1] = (rhs[m - 1] - rhs[m - 3]) / finalSubDiagonal;
    const double finalDiagonal = -1.0 / finalSubDiagonal - superDiagonal[m - 2];
    rhs[m - 1] = rhs[m - 1] - rhs[m - 2];
    beta[m - 1] = rhs[m - 1] / finalDiagonal;
    for (size_t i = m - 2; i > 0; --i)
        beta[i] = rhs[i] - superDiagonal[i] * beta[i + 1];
    beta[0] = beta[2] + rhs[0];
    length = n;
    return true;
}

double CubicBSpline::basis(double x) noexcept
{
    const double ax = std::abs(x);
    if (ax < 1.0)
    {
        const double y = 2.0 - ax, z = 1.0 - ax;
        return (y * y * y - 4.0 * z * z * z) / 6.0;
    }
    if (ax < 2.0)
    {
        const double y = 2.0 - ax;
        return y * y * y / 6.0;
    }
    return 0.0;
}

double CubicBSpline::operator()(double x) const noexcept
{
    if (length == 0)
        return 0.0;
    double z = mean;
    // The 1 skips the coefficient before the first sample. At 2.5 steps past the start t is 3.5,
    // so k runs from 2 to 5; far outside the samples the mean alone remains.
    const double t = hInverse * (x - a) + 1.0;
    const long last = static_cast<long>(length + 1);
    const long kMin = std::max(0L, static_cast<long>(std::ceil(t - 2.0)));
    const long kMax = std::max(std::min(last, static_cast<long>(std::floor(t + 2.0))), 0L);
    for (long k = kMin; k <= kMax; ++k)
        z += beta[static_cast<size_t>(k)] * basis(t - static_cast<double>(k));
    return z;
}
