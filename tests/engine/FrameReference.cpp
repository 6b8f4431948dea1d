/*
 * Renders an instrument one frame at a time, straight on its own voices, clocks and buffers.
 * renderBlock() drives everything: each frame it dispatches the due events, ticks the clocks and
 * lets mixVoices() sum processFrame() of the active voices into buses A and B and one pair per
 * extra layer. The sums then go through the configurator's hooks into the block buffers, by way of
 * mixExtraLayers() when there are extra layers. Rendering changes the instrument's state, so a
 * comparison needs a second instrument set up alike.
 */
#include "FrameReference.h"
#include "engine/NXConfigurator.h"
#include "engine/NXSample.h"
#include <algorithm>
#include <vector>

namespace zorvtest
{
bool FrameReference::processFrame(NXVoice& voice, float& left, float& right) noexcept
{
    // left and right are not touched here, so a caller must heed the return value or clear them
    // first.
    if (!voice.active)
        return false;
    left = right = 0.0f;
    // A negative position is a delay still running: the voice is silent and its envelope stands
    // still, but it moves on and counts as active.
    if (voice.position < 0.0)
    {
        voice.updateVoicePos();
        voice.updateStep();
        return true;
    }
    float l = 0.0f, r = 0.0f;
    voice.processFrameHelper(voice.position, l, r);
    if (voice.instrument.configurator != nullptr)
        voice.instrument.configurator->configVoiceSamples1(l, r, voice.sample, &voice);
    // The envelope advances before the gain is taken, so this frame already uses the new level. If
    // the envelope ends here, the frame just read is dropped.
    if (!voice.advanceEnvelope())
    {
        voice.reset();
        return false;
    }
    const float gain = voice.level * voice.config.velocity * voice.sample->gain;
    left = l * gain;
    right = r * gain;
    voice.updateVoicePos();
    voice.updateStep();
    // When the advance reaches the end of an unlooped sample, left and right hold a frame but the
    // result is false, so mixVoices() leaves that frame out.
    if (voice.position >= static_cast<double>(voice.sample->end) && voice.sample->useLoop == 0)
        voice.reset();
    return voice.active;
}

void FrameReference::mixVoices(NXInstrument& instrument, float* busA, float* busB, float* layersA, float* layersB)
{
    for (NXVoice* voice : instrument.voiceModule.activeVoices)
    {
        float left = 0.0f, right = 0.0f;
        if (!processFrame(*voice, left, right))
            continue;
        const int layer = voice->getLayer();
        // Layer 0 goes to a bus, and layer k to the pair at 2k - 2: layer 1 uses slots 0 and 1,
        // layer 2 slots 2 and 3.
        float* target =
            layer == 0 ? (voice->onBusB() ? busB : busA) : (voice->onBusB() ? layersB : layersA) + 2 * layer - 2;
        // With doubling a voice feeds one side only, chosen by its kind, and just its left value
        // is used.
        if (instrument.doubling)
            target[voice->getKind() == 0 ? 0 : 1] += left;
        else
        {
            target[0] += left;
            target[1] += right;
        }
    }
}

void FrameReference::mixExtraLayers(NXInstrument& instrument, float* busA, float* busB, float* layersA, float* layersB,
                                    int frame)
{
    // Used without a null check, so an instrument with extra layers must have a configurator.
    NXConfigurator* configurator = instrument.configurator;
    configurator->configComplementInstSamples1(busA[0], busA[1], 0);
    configurator->configComplementInstSamples1(busB[0], busB[1], 0);
    // Only bus B is bent, so this has to happen before the two buses are summed.
    configurator->processBend(busB[0], busB[1], 0);
    instrument.blockBuffers[0][0][frame] = busA[0] + busB[0];
    instrument.blockBuffers[0][1][frame] = busA[1] + busB[1];
    for (int k = 1; k <= instrument.extraLayers; ++k)
    {
        float* pairA = layersA + 2 * k - 2;
        float* pairB = layersB + 2 * k - 2;
        configurator->configComplementInstSamples1(pairA[0], pairA[1], k);
        configurator->configComplementInstSamples1(pairB[0], pairB[1], k);
        configurator->processBend(pairB[0], pairB[1], k);
        instrument.blockBuffers[static_cast<size_t>(k)][0][frame] = pairA[0] + pairB[0];
        instrument.blockBuffers[static_cast<size_t>(k)][1][frame] = pairA[1] + pairB[1];
    }
}

void FrameReference::renderBlock(NXInstrument& instrument, float** outputs, int numOutputs, int numFrames)
{
    // With extra layers the outputs stay at these zeros, as the result then goes to the block
    // buffers alone.
    for (int c = 0; c < numOutputs; ++c)
        std::fill(outputs[c], outputs[c] + numFrames, 0.0f);
    // Sizes the block buffers, so it must come before any frame is written to them.
    instrument.setSamplesPerBlock(numFrames);
    instrument.applyVoiceRequests();
    std::vector<float> scratchA(static_cast<size_t>(2 * instrument.extraLayers));
    std::vector<float> scratchB(scratchA.size() + 2);

    auto& voices = instrument.voiceModule.activeVoices;
    bool sounded = !voices.empty();
    for (int f = 0; f < numFrames; ++f)
    {
        instrument.frameIndex = f;
        instrument.stampFrame = instrument.blockStart + static_cast<uint64_t>(f);
        instrument.frameCounter = instrument.frameCounter >= 1000000 ? 0 : instrument.frameCounter + 1;
        // The whole list is scanned each frame, so events need not be sorted, those sharing a
        // frame run in list order, and positions outside the block never match.
        for (auto& event : instrument.midiEvents)
            if (event.position == f)
                instrument.processMidiEvent(event);
        instrument.tickClocks();

        float busA[2] = { 0.0f, 0.0f }, busB[2] = { 0.0f, 0.0f };
        std::fill(scratchA.begin(), scratchA.end(), 0.0f);
        std::fill(scratchB.begin(), scratchB.end(), 0.0f);
        mixVoices(instrument, busA, busB, scratchA.data(), scratchB.data());
        if (instrument.extraLayers > 0)
            mixExtraLayers(instrument, busA, busB, scratchA.data(), scratchB.data(), f);
        else
        {
            if (instrument.configurator != nullptr)
                instrument.configurator->processBend(busB[0], busB[1], 0);
            const float left = busA[0] + busB[0];
            const float right = busA[1] + busB[1];
            if (numOutputs > 0)
                outputs[0][f] = left;
            if (numOutputs > 1)
                outputs[1][f] = right;
            instrument.blockBuffers[0][0][f] = left;
            instrument.blockBuffers[0][1][f] = right;
        }
        // Ended voices are taken out only after mixing, because mixVoices() is iterating over this
        // same list.
        voices.erase(std::remove_if(voices.begin(), voices.end(), [](NXVoice* v) { return !v->isActive(); }),
                     voices.end());
        sounded = sounded || !voices.empty();
    }
    instrument.blockStart += static_cast<uint64_t>(numFrames);
    instrument.stampFrame = instrument.blockStart;
    instrument.voicesSounded = sounded;
}
} // namespace zorvtest
