#pragma once
// Two doubles, one for each stereo side, in one SSE2 register. The two sides of a circuit run the
// same arithmetic on values of their own, one sample waiting on the one before; side by side in one
// register a step serves both at the cost of one, and its chain of operations is walked once.
//
// Each lane is rounded as the same operation in double would be (the baseline x86-64 has no fused
// multiply-add to contract into), so a circuit stepped in pairs gives each side's samples bit for
// bit. Without SSE2 the lanes are two plain doubles.

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZORV_SIDE_PAIR_SSE2 1
#else
#define ZORV_SIDE_PAIR_SSE2 0
#include <algorithm>
#endif

class SidePair
{
public:
    SidePair() = default;
    /** The same value on both sides. */
    explicit SidePair(double both) noexcept : SidePair(both, both) {}
    SidePair& operator+=(SidePair x) noexcept { return *this = *this + x; }
#if ZORV_SIDE_PAIR_SSE2
    SidePair(double left, double right) noexcept : v(_mm_set_pd(right, left)) {}
    double left() const noexcept
    {
        return _mm_cvtsd_f64(v);
    }
    double right() const noexcept
    {
        return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
    }
    void store(double* l, double* r) const noexcept
    {
        _mm_storel_pd(l, v);
        _mm_storeh_pd(r, v);
    }

    friend SidePair operator+(SidePair x, SidePair y) noexcept
    {
        return SidePair(_mm_add_pd(x.v, y.v));
    }
    friend SidePair operator-(SidePair x, SidePair y) noexcept
    {
        return SidePair(_mm_sub_pd(x.v, y.v));
    }
    friend SidePair operator*(SidePair x, SidePair y) noexcept
    {
        return SidePair(_mm_mul_pd(x.v, y.v));
    }
    friend SidePair operator-(SidePair x) noexcept
    {
        return SidePair(_mm_xor_pd(x.v, _mm_set1_pd(-0.0)));
    }
    /** True when x > y on either side. */
    friend bool eitherGreater(SidePair x, SidePair y) noexcept
    {
        return _mm_movemask_pd(_mm_cmpgt_pd(x.v, y.v)) != 0;
    }
    /** Per side: whenThen where x > y, else otherwise. */
    friend SidePair whereGreater(SidePair x, SidePair y, SidePair whenThen, SidePair otherwise) noexcept
    {
        const __m128d mask = _mm_cmpgt_pd(x.v, y.v);
        return SidePair(_mm_or_pd(_mm_and_pd(mask, whenThen.v), _mm_andnot_pd(mask, otherwise.v)));
    }
    /** True when either side is NaN. */
    friend bool eitherNaN(SidePair x) noexcept
    {
        return _mm_movemask_pd(_mm_cmpunord_pd(x.v, x.v)) != 0;
    }
    /** Per side, std::min(std::max(0.0, x), top) (a NaN gives 0) truncated to an int. */
    friend void clampAndTruncate(SidePair x, double top, int& left, int& right) noexcept
    {
        const __m128i i = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(x.v, _mm_setzero_pd()), _mm_set1_pd(top)));
        left = _mm_cvtsi128_si32(i);
        right = _mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1));
    }

private:
    explicit SidePair(__m128d lanes) noexcept : v(lanes) {}
    __m128d v;
#else
    SidePair(double left, double right) noexcept : l(left), r(right) {}
    double left() const noexcept
    {
        return l;
    }
    double right() const noexcept
    {
        return r;
    }
    void store(double* toLeft, double* toRight) const noexcept
    {
        *toLeft = l;
        *toRight = r;
    }

    friend SidePair operator+(SidePair x, SidePair y) noexcept
    {
        return { x.l + y.l, x.r + y.r };
    }
    friend SidePair operator-(SidePair x, SidePair y) noexcept
    {
        return { x.l - y.l, x.r - y.r };
    }
    friend SidePair operator*(SidePair x, SidePair y) noexcept
    {
        return { x.l * y.l, x.r * y.r };
    }
    friend SidePair operator-(SidePair x) noexcept
    {
        return { -x.l, -x.r };
    }
    friend bool eitherGreater(SidePair x, SidePair y) noexcept
    {
        return x.l > y.l || x.r > y.r;
    }
    friend SidePair whereGreater(SidePair x, SidePair y, SidePair whenThen, SidePair otherwise) noexcept
    {
        return { x.l > y.l ? whenThen.l : otherwise.l, x.r > y.r ? whenThen.r : otherwise.r };
    }
    friend bool eitherNaN(SidePair x) noexcept
    {
        return x.l != x.l || x.r != x.r;
    }
    friend void clampAndTruncate(SidePair x, double top, int& left, int& right) noexcept
    {
        left = static_cast<int>(std::min(std::max(0.0, x.l), top));
        right = static_cast<int>(std::min(std::max(0.0, x.r), top));
    }

private:
    double l, r;
#endif
};

// The same for one side, so that code written for either reads alike.
inline bool eitherGreater(double x, double y) noexcept
{
    return x > y;
}
inline double whereGreater(double x, double y, double whenThen, double otherwise) noexcept
{
    return x > y ? whenThen : otherwise;
}
inline bool eitherNaN(double x) noexcept
{
    return x != x;
}
