#pragma once
// The voices and the instrument rendered one frame at a time, in the order the engine's design
// describes: per frame the events due, the clocks, then every voice's frame (position, frame read,
// voice hook, envelope, gain, advance) mixed in list order. The product renders stretches of
// frames; the equivalence tests hold it to this.

#include "engine/NXInstrument.h"
#include "engine/NXVoice.h"

namespace zorvtest
{
struct FrameReference
{
    /** Renders one frame of a voice into left and right; false when it is (or has just become) silent. */
    static bool processFrame(NXVoice& voice, float& left, float& right) noexcept;

    /** Renders a block frame by frame. */
    static void renderBlock(NXInstrument& instrument, float** outputs, int numOutputs, int numFrames);

private:
    static void mixVoices(NXInstrument& instrument, float* busA, float* busB, float* layersA, float* layersB);
    static void mixExtraLayers(NXInstrument& instrument, float* busA, float* busB, float* layersA, float* layersB,
                               int frame);
};
} // namespace zorvtest
