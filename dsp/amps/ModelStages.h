#pragma once
// Small building blocks that the pedal and amp model classes share: a stage of fixed filters (or a
// knob that owns its filters) run in member order, and clipper bands whose gains are written once.

#include "dsp/shapers/Clippers.h"
#include <array>

/** N filters, each a sub-processor in member order; Base is AmpProcessor or a knob class. */
template <size_t N, class Base = AmpProcessor> class FilterStage : public Base
{
public:
    template <class... Args> explicit FilterStage(Args... args) : Base(args...)
    {
        for (auto& f : filters)
            this->addSubProcessor(&f);
    }
    NXAmpFilter& operator[](size_t i) noexcept { return filters[i]; }

    std::array<NXAmpFilter, N> filters;
};

/** Sets a clipper's input and output gains outright (base and current value; no ramp). */
void setFixedGains(NXAmpCompressorBasic& model, float inputDb, float outputDb) noexcept;

/** A clipper held by its wrap, with fixed input and output gains. */
template <class Model, class... Args> NXAmpCompressorWrap makeBand(float inputDb, float outputDb, Args... args)
{
    auto model = std::make_unique<Model>(args...);
    setFixedGains(*model, inputDb, outputDb);
    return NXAmpCompressorWrap(std::move(model));
}
