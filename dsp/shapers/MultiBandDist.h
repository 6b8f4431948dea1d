#pragma once
// Splits the signal into bands with order-6 Butterworth band-passes, clips each band with its own
// model (input gain, model, output gain) and sums the bands into the caller's buffer. Band 0 works
// in the caller's buffer; every further band has a 512-sample buffer per channel, made when the
// band is added. With a single band no band filter runs.

#include "dsp/filters/NXAmpFilter.h"
#include "dsp/framework/PolyphaseHalfBand.h"
#include "dsp/shapers/NXAmpCompressorBasic.h"

class MultiBandDist : public AmpProcessor
{
public:
    static constexpr int frameSize = 512;

    MultiBandDist() = default;
    /** Releases the band filters newest first, then the band tables; the clippers belong to
        their wraps. */
    ~MultiBandDist() override;

    /** The model stays owned by its wrap; its band edges are lowHz and highHz. */
    void addBandCompressor(NXAmpCompressorBasic* model, float lowHz, float highHz);
    /** Runs one band's clipper (0-based, once the bands are added) at twice the rate the bands
        are split at: for a clipper driven into corners whose harmonics fold back from past that
        rate. The other bands' clippers stay at the split rate. */
    void raiseClipperRate(size_t band);

    /** The clippers run at twice the rate once raised. */
    void setSampleRate(float rate) noexcept override;
    void reset() noexcept override;

    /** Blocks longer than 512 samples are processed in frames of 512. */
    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;

private:
    void processFrame(int numSamples, float* const* channels, int numChannels) noexcept;
    void clip(size_t band, int numSamples, float* const* channels, int numChannels) noexcept;

    std::vector<std::unique_ptr<NXAmpFilter>> bandFilters;
    std::vector<NXAmpCompressorBasic*> bands;
    std::vector<std::vector<float>> leftBuffers, rightBuffers;
    /** Per band, once raised: the half-band up to the clipper's rate and back (null for a band
        whose clipper stays at the split rate). */
    std::vector<std::unique_ptr<PolyphaseHalfBand>> raisers;
    std::vector<float> raised[2];
};
