#pragma once
// A voice that reads its sample from memory: the whole sample, or only the preloaded head of a
// streaming sample. Between frames it interpolates with a 4-point, 3rd-order polynomial.
// Threads and ownership as NXVoice: audio thread, no allocation, no lock, owns nothing.

#include "engine/NXVoice.h"

class NXMemoryVoice final : public NXVoice
{
public:
    using NXVoice::NXVoice;

protected:
    Readable readable() noexcept override;
    void processFrameHelper(double framePosition, float& left, float& right) noexcept override;
    void getAudioSamples(uint64_t frame, float& left, float& right) noexcept override;
    void resample(uint64_t frame, float fraction, float& left, float& right) noexcept override;
};
