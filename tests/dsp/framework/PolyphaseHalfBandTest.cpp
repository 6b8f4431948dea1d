// The oversampler's two half-band stages against JUCE's own maximum-quality oversampler: the
// same samples to the bit, up and down, mono and stereo, over blocks of every length the chain
// sends and through a quiet stretch where both zero their small states.

#include "dsp/framework/PolyphaseHalfBand.h"
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

TEST(PolyphaseHalfBand, MatchesJuceOversamplingToTheBit)
{
    for (const int channels : { 1, 2 })
    {
        juce::dsp::Oversampling<float> juceOversampler(2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                       true);
        juceOversampler.initProcessing(512);
        PolyphaseHalfBand first { 0.05f, -90.0f, 0.06f, -75.0f }, second { 0.10f, -80.0f, 0.12f, -65.0f };
        std::vector<float> twice[2], fourTimes[2], ours[2], theirs[2];
        for (int c = 0; c < 2; ++c)
        {
            twice[c].resize(1024);
            fourTimes[c].resize(2048);
            ours[c].resize(512);
            theirs[c].resize(512);
        }
        juce::Random random(5);
        int blockIndex = 0;
        for (const int n : { 1, 37, 64, 512, 64, 3, 512, 512, 512, 200, 64 })
        {
            ++blockIndex;
            // Blocks 7 to 9 fall silent, so that states decay below JUCE's snapping threshold.
            const float level = blockIndex >= 7 && blockIndex <= 9 ? 0.0f : 0.5f;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    ours[c][static_cast<size_t>(i)] = theirs[c][static_cast<size_t>(i)] =
                        level * (random.nextFloat() - 0.5f);
            float* theirPointers[2] = { theirs[0].data(), theirs[1].data() };
            juce::dsp::AudioBlock<float> block(theirPointers, static_cast<size_t>(channels), static_cast<size_t>(n));
            auto up = juceOversampler.processSamplesUp(block);

            float* in[2] = { ours[0].data(), ours[1].data() };
            float* half[2] = { twice[0].data(), twice[1].data() };
            float* full[2] = { fourTimes[0].data(), fourTimes[1].data() };
            first.up(in, half, channels, n);
            second.up(half, full, channels, 2 * n);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 4 * n; ++i)
                {
                    ASSERT_EQ(full[c][i], up.getSample(c, i))
                        << channels << " channels, block " << blockIndex << ", up, channel " << c << ", sample " << i;
                    // A clip between, as the stages the oversampler carries make harmonics.
                    full[c][i] = std::tanh(8.0f * full[c][i]);
                    up.setSample(c, i, full[c][i]);
                }
            juceOversampler.processSamplesDown(block);
            second.down(full, half, channels, 2 * n);
            first.down(half, in, channels, n);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(in[c][i], theirs[c][static_cast<size_t>(i)])
                        << channels << " channels, block " << blockIndex << ", down, channel " << c << ", sample " << i;
        }
    }
}
