// The amp models' share of the realtime test: the pedal module and the four classic heads in one
// chain while every block posts knob moves, pedal changes, bypass, bright, distortion and chorus
// switches.

#include "AmpChainRealtime.h"
#include "AudioThreadCounter.h"
#include "dsp/amps/NXGuitarAmp57D.h"
#include "dsp/amps/NXGuitarAmpJC120.h"
#include "dsp/amps/NXGuitarAmpJCM800.h"
#include "dsp/amps/NXGuitarAmpTwinReverb.h"
#include "dsp/amps/NXGuitarPedalModule.h"
#include "dsp/framework/AmpChain.h"

namespace
{
// Owns the pedal module and the heads and registers them as sub-processors in the order listed. As
// they are members, the pointers given to addSubProcessor() stay valid for as long as the struct
// lives.
struct PedalsAndHeads : AmpProcessor
{
    PedalsAndHeads()
    {
        for (AmpProcessor* p : std::initializer_list<AmpProcessor*> { &pedals, &tweed, &twang, &jazz, &lead })
            addSubProcessor(p);
    }
    NXGuitarPedalModule pedals;
    NXGuitarAmp57D tweed;
    NXGuitarAmpTwinReverb twang;
    NXGuitarAmpJC120 jazz;
    NXGuitarAmpJCM800 lead;
};

// With a round of switch changes every 20 blocks, 400 blocks give 20 rounds.
constexpr int blocksPerRun = 400;

// Feeds noise through the tree block by block, posting changes first and then counting while the
// block is processed. Posting happens outside the counting scope, so whatever it allocates or
// locks is not a finding. No second thread is started here: the changes come from the chain's
// posts alone.
long run(double rate, int blockSize)
{
    PedalsAndHeads amp;
    AmpChain chain(amp);
    const int maximum = blockSize > 0 ? blockSize : 1024;
    chain.prepareToPlay(rate, maximum);
    juce::Random random(static_cast<juce::int64>(rate) + maximum);
    std::vector<float> left(static_cast<size_t>(maximum)), right(static_cast<size_t>(maximum));
    float* channels[2] = { left.data(), right.data() };
    // The pointers lead into amp, so the array is good only within this run. A knob added here
    // joins the draw below by itself, through std::size.
    SingleValueControl* knobs[] = { &amp.pedals.deluxe.drive,
                                    &amp.pedals.champ.drive,
                                    &amp.pedals.ts808.tone,
                                    &amp.pedals.ts808.drive,
                                    &amp.pedals.boss.distortion,
                                    &amp.pedals.boss.level,
                                    &amp.tweed.tone,
                                    &amp.tweed.volume,
                                    &amp.twang.volume,
                                    &amp.twang.treble,
                                    &amp.jazz.volume,
                                    &amp.jazz.bass,
                                    &amp.lead.volume,
                                    &amp.lead.presence,
                                    &amp.lead.master };
    AudioThreadCounts total;
    for (int block = 0; block < blocksPerRun; ++block)
    {
        const int n = blockSize > 0 ? blockSize : 1 + random.nextInt(maximum);
        for (int i = 0; i < n; ++i)
            left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = random.nextFloat() * 2 - 1;
        // One of the 15 knobs moves per block, about 27 times each over a run, to a value from 0
        // to just under 12.
        chain.post<&SingleValueControl::setValue>(*knobs[random.nextInt(static_cast<int>(std::size(knobs)))],
                                                  random.nextFloat() * 12);
        // The five on/off switches follow different periods so that their states mix: at block 0
        // all are on, at block 60 only twang's bright switch is, at block 240 all but the chorus
        // are.
        if (block % 20 == 0)
        {
            // A selection is posted even in the rounds that disable the module, as at block 20.
            chain.post<&NXGuitarPedalModule::selectPedal>(amp.pedals, static_cast<float>(random.nextInt(4)));
            chain.post<&SwitchableAmpProcessor::setEnabled>(amp.pedals, static_cast<float>(block % 40 == 0));
            chain.post<&NXGuitarAmpJC120::setDistortion>(amp.jazz, random.nextFloat() * 10);
            chain.post<&NXGuitarAmpTwinReverb::setBright>(amp.twang, static_cast<float>(block % 60 == 0));
            chain.post<&GAMP_JC120::FundamentalEQ::setBright>(amp.jazz.fundamentalEQ,
                                                              static_cast<float>(block % 80 == 0));
            chain.post<&SwitchableAmpProcessor::setEnabled>(amp.jazz.chorusSwitch,
                                                            static_cast<float>(block % 100 == 0));
            chain.post<&NXChorus::setModFrequency>(amp.jazz.chorus, random.nextFloat() * 0.3f);
            chain.post<&SwitchableAmpProcessor::setEnabled>(amp.lead.postEQSwitch,
                                                            static_cast<float>(block % 120 == 0));
        }
        countBlock(chain, n, channels, block % 7 == 0 ? 1 : 2, total);
    }
    return reportRun(rate, blockSize, blocksPerRun, total, "pedals and the classic heads");
}
} // namespace

// Adds up the findings of the runs; 0 means that no counted call was made while blocks were
// processed.
long checkAmpModels()
{
    long findings = 0;
    for (const auto& [rate, blockSize] :
         ratesAndBlocks({ 44100.0, 96000.0 }, { 1, 64, 512, 0 }, { { 44100.0, 1 }, { 44100.0, 0 }, { 96000.0, 512 } }))
        findings += run(rate, blockSize);
    return findings;
}
