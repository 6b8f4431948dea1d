#include "WholeChain.h"
#include "dsp/circuits/TriodeTableCache.h"

namespace id = QOMParamId;

WholeChain::WholeChain(double sampleRate, int maximumBlock, int head, bool allChannels) : rate(sampleRate)
{
    // The Mesa Double's plate-current tables, computed once into the user's cache when missing.
    TriodeTableCache::instance().waitUntilIdle(600000);
    list.initParams();
    amp.reset();
    amp.setSampleRate(static_cast<float>(rate));
    amp.setMaximumBlockSize(maximumBlock);
    amp.prepareTables(); // as the plug-in does when the host prepares it
    TriodeTableCache::instance().waitUntilIdle(600000);
    list.firstPreparation = 1;
    set(id::ampEnabled, 1.0f);
    for (const int preOverdrive : { id::tweedPreODEnabled, id::twangPreODEnabled, id::lead800PreODEnabled })
        set(preOverdrive, 1.0f);
    set(id::ampTypeIndex, static_cast<float>(head)); // the Metal Treble and the Mesa Double bring their own
    for (int k = 0; k < 4 && allChannels; ++k)
        set(id::firstChannelMute + k, 0.0f);
    settle(1.0);
}

void WholeChain::settle(double seconds)
{
    // The blocks ask for their responses, built on the loader thread: as in an offline render, the
    // amp module waits for each at the block that asked, so that every run is the same chain.
    host.offline = true;
    std::vector<float> left(512), right(512);
    float* channels[2] = { left.data(), right.data() };
    for (int done = 0; done < static_cast<int>(seconds * rate); done += 512)
    {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        process(512, channels);
    }
    host.offline = false;
}

std::vector<int> WholeChain::butterworthKnobs(int head)
{
    switch (head)
    {
    case 0:
        return { id::tweedGain };
    case 1:
        return { id::twangTreble, id::twangBass };
    case 2:
        return { id::jazzDistortion };
    case 3:
        return { id::lead800Preamp, id::lead800Presence };
    case 4:
        return { id::tripleChannelIndex + 1, id::tripleChannelIndex + 10 }; // channel 3 presence and bass
    default:
        return { id::doubleFirstKnob + 2 }; // channel 3 gain
    }
}
