/*
 * Runs a distorting amp with a bass path beside it. processFrame copies the incoming signal, sends
 * the original through voicing, middle, oversampled clipping and the switchable EQ, sends the copy
 * through bassBoost, and sums the two ahead of the master. The knobs are linked across stages by
 * curves, so the preamp knob, for example, moves the voicing, the clipping bands and the bass path
 * together. Both process overloads split a block into frames of at most frameSize samples, the
 * length of the side buffers.
 */
#include "dsp/amps/NXGuitarAmpJCM800.h"

using namespace GAMP_JCM800;

namespace
{
// Shared by the post filters of the two upper bands, so that presence moves both alike: 2 kHz at
// 0, 9 kHz at 5 and 20 kHz at 10.
const GainHelperV2 presenceToLowPass { 0, 5, 10, 2000, 9000, 20000 };
}

FundalmentalEQ::FundalmentalEQ()
{
    filters[0].createLSF(44100.0f, 100.0f, 0.8f, -24.0f);
    filters[1].createPeakFilter(44100.0f, 300.0f, 0.5f, -5.0f);
    filters[2].createHSF(44100.0f, 650.0f, 0.6f, 12.0f);
    filters[3].createLPF(44100.0f, 3500.0f, 0.0f, 1);
}

MiddleControl::MiddleControl() : FilterStage(5.0f)
{
    filters[0].createPeakFilter(44100.0f, 1000.0f, 0.75f, 0.0f);
    filters[0].addGainControl(this, { 0, 5, 10, -9, 0, 12 });
}

VolumeControlJCM800::VolumeControlJCM800(TrebleControl& treble, PresenceControl& presence) : VolumeControl(2.5f)
{
    distortion.addBandCompressor(&band1.getModel(), 20.0f, 125.0f);
    distortion.addBandCompressor(&band2.getModel(), 125.0f, 500.0f);
    distortion.addBandCompressor(&band3.getModel(), 500.0f, 2000.0f);
    distortion.addBandCompressor(&band4.getModel(), 2000.0f, 20000.0f);
    band1.addOutputGainControl(this, { 0, 2.5f, 10, 0, 0, -9 });
    band2.addInputGainControl(this, { 0, 2.5f, 10, 0, 0, 3 });
    band2.addOutputGainControl(this, { 0, 2.5f, 10, 0, 0, -3 });
    band3.addInputGainControl(this, { 0, 2.5f, 10, 0, 0, 3 });
    band3.addOutputGainControl(this, { 0, 2.5f, 10, 0, 0, 5 });
    // A second link on the same output gain: the preamp knob and treble both act on this band.
    band3.addOutputGainControl(&treble, { 0, 5, 10, 0, 5, 9 });
    // static_cast checks nothing at run time, so it must name the model type the band was made
    // with; band4 below has a different one.
    static_cast<CMModelARSmooth&>(band3.getModel()).getPostFilter()->addFreqControl(&presence, presenceToLowPass);
    band4.addOutputGainControl(this, { 0, 2.5f, 10, 0, 0, -9 });
    static_cast<CMHKModelARSmooth&>(band4.getModel()).getPostFilter()->addFreqControl(&presence, presenceToLowPass);
    // Towards the top of the knob the 500-2000 Hz band, which holds a high note's fundamental, is
    // squared: its corners fold back from past four times the host rate. (The others, measured
    // alike, fold back little.)
    distortion.raiseClipperRate(2);
    wireStages(&preGainStage, &postGainStage);
}

PostEQ::PostEQ()
{
    filters[0].createPeakFilter(44100.0f, 1500.0f, 1.0f, 3.0f);
}

BassBoost::BassBoost()
{
    highPass.createHPF(44100.0f, 60.0f, 0.0f, 4);
    // Both filters follow the core, so this low-pass also cuts the overtones its clipper adds
    // above 270 Hz.
    lowPass.createLPF(44100.0f, 270.0f, 0.0f, 6);
    addSubProcessor(&core);
    addSubProcessor(&highPass);
    addSubProcessor(&lowPass);
}

NXGuitarAmpJCM800::NXGuitarAmpJCM800()
{
    linkVoicing();
    linkBassBoost();
    postEQSwitch.addSubProcessor(&postEQ);
    // These calls do not set the signal path, since process is overridden and processFrame runs
    // the stages by name. A stage added here needs a call there too.
    addSubProcessor(&fundamentalEQ);
    addSubProcessor(&middle);
    addSubProcessor(&volumeOversampling);
    addSubProcessor(&postEQSwitch);
    addSubProcessor(&master);
    addSubProcessor(&bassBoost);
    // Sized once here, so that processFrame can copy into them without allocating.
    for (auto& b : bassBuffers)
        b.assign(static_cast<size_t>(frameSize), 0.0f);
}

void NXGuitarAmpJCM800::linkVoicing()
{
    // The middle values of the voicing curves repeat the bases set in FundalmentalEQ, here 100 Hz
    // and -24 dB, so a change to one belongs in the other as well.
    auto& lowShelf = fundamentalEQ[0];
    lowShelf.addFreqControl(&volume, { 0, 2.5f, 10, 100, 100, 40 });
    lowShelf.addGainControl(&volume, { 0, 2.5f, 10, -24, -24, -12 });
    lowShelf.addGainControl(&bass, { 0, 5, 10, -48, -24, -12 });
    auto& peak = fundamentalEQ[1];
    peak.addFreqControl(&volume, { 0, 2.5f, 10, 300, 300, 150 });
    peak.addGainControl(&volume, { 0, 2.5f, 10, -5, -5, 4 });
    peak.addGainControl(&bass, { 0, 5, 10, -9, -5, 1 });
    auto& highShelf = fundamentalEQ[2];
    highShelf.addFreqControl(&volume, { 0, 2.5f, 10, 650, 650, 350 });
    highShelf.addGainControl(&treble, { 0, 5, 10, 3, 12, 21 });
    fundamentalEQ[3].addFreqControl(&volume, { 0, 2.5f, 10, 3500, 3500, 1500 });
}

void NXGuitarAmpJCM800::linkBassBoost()
{
    auto& clipper = bassBoost.core.getClipper();
    clipper.addOutputGainControl(&volume, { 0, 2.5f, 10, -30, -24, -9 });
    clipper.addOutputGainControl(&bass, { 0, 5, 10, -39, -16, -10 });
    // The drive adds to the core's base distortion 1 (not centred): 1 at the default preamp, 2 at 10.
    clipper.addDistControl(&volume, { 0, 2.5f, 10, 0, 0, 1 });
}

void NXGuitarAmpJCM800::process(int numSamples, float* channel) noexcept
{
    // Taking the pointer's address makes a one-entry channel array, which lets mono and stereo
    // share processFrame.
    forEachFrame(numSamples, frameSize, &channel, 1, [this](int n, float** frame) { processFrame(n, frame, 1); });
}

void NXGuitarAmpJCM800::process(int numSamples, float* const* channels) noexcept
{
    forEachFrame(numSamples, frameSize, channels, 2, [this](int n, float** frame) { processFrame(n, frame, 2); });
}

void NXGuitarAmpJCM800::processFrame(int n, float* const* channels, int numChannels) noexcept
{
    // n must not exceed frameSize, the room in these buffers.
    float* side[2] = { bassBuffers[0].data(), bassBuffers[1].data() };
    // The copy has to come first, because the stages below work in place and the bass path needs
    // the unprocessed input.
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::copy(side[c], channels[c], n);
    auto run = [n, numChannels](AmpProcessor& p, float* const* x)
    {
        // In mono the array has no second entry, so the stages get their single-buffer overload.
        if (numChannels == 2)
            p.process(n, x);
        else
            p.process(n, x[0]);
    };
    run(fundamentalEQ, channels);
    run(middle, channels);
    run(volumeOversampling, channels);
    run(postEQSwitch, channels);
    run(bassBoost, side);
    // Summed before the master, so that its level applies to both paths.
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::add(channels[c], side[c], n);
    run(master, channels);
}
