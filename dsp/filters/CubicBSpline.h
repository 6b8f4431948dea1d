#pragma once
// A cubic B-spline through equally spaced samples, with the end slopes estimated from the first and
// last five samples (fourth order), as the EQ analyser draws its low bins on a log axis.
//
// All storage is sized by reserve on a non-audio thread; fit and evaluation then neither allocate
// nor throw, so the analyser can run on the audio thread.
//
//   samples f[0..n)  at  x = a + i·h       coefficients beta[0..n+2)  (one beyond each end)

#include <cstddef>
#include <vector>

class CubicBSpline
{
public:
    /** Room for up to maxSamples samples. Not on the audio thread. */
    void reserve(size_t maxSamples);
    /** Fits the spline; false (and nothing to evaluate) for fewer than five samples, more than were
        reserved, a step that is not positive or a sample that is not finite. */
    bool fit(const double* f, size_t n, double a, double h) noexcept;
    double operator()(double x) const noexcept;

private:
    static double basis(double x) noexcept;
    std::vector<double> beta, rhs, superDiagonal;
    size_t length = 0;
    double a = 0.0, hInverse = 1.0, mean = 0.0;
};
