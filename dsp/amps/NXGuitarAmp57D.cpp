/*
 * Builds a four-stage amp whose Gain knob reaches back into the first stage: VolumeControl57 takes
 * the voicing by reference and links itself to three of its filters. The voicing therefore has to
 * be constructed before the volume control, which the member order in the class ensures.
 */
#include "dsp/amps/NXGuitarAmp57D.h"

using namespace GAMP_57;

FundalmentalEQ::FundalmentalEQ()
{
    filters[0].createLSF(44100.0f, 30.0f, 1.0f, -6.0f);
    filters[1].createPeakFilter(44100.0f, 50.0f, 0.35f, 6.0f);
    filters[2].createHSF(44100.0f, 90.0f, 0.5f, 0.0f);
    filters[3].createLPF(44100.0f, 15000.0f, 0.0f, 3);
}

ToneControl::ToneControl() : FilterStage(6.0f)
{
    filters[0].createHSF(44100.0f, 4000.0f, 0.5f, 0.0f);
    filters[0].addGainControl(this, { 1, 6, 12, -36, 0, 0 });
    filters[1].createHSF(44100.0f, 300.0f, 0.6f, 0.0f);
    filters[1].addGainControl(this, { 1, 6, 12, 0, 0, 15 });
}

VolumeControl57::VolumeControl57(FundalmentalEQ& voicing) : VolumeControl(3.5f)
{
    distortion.addBandCompressor(&band.getModel(), 20.0f, 20000.0f);
    band.addInputGainControl(this, { 1, 3.5f, 12, -3, 0, 21 });
    static_cast<CMModelARSmooth&>(band.getModel())
        .getPostFilter()
        ->addFreqControl(this, { 1, 3.5f, 12, 20000, 15000, 9000 });
    // The middle value of these curves repeats what the filters were created with (-6 dB, 50 Hz, Q
    // 0.35, 0 dB), and they stay level up to knob 5; change both places together.
    voicing[0].addGainControl(this, { 1, 5, 12, -6, -6, 0 });
    voicing[1].addFreqControl(this, { 1, 5, 12, 50, 50, 60 });
    voicing[1].addQControl(this, { 1, 5, 12, 0.35f, 0.35f, 0.3f });
    voicing[2].addGainControl(this, { 1, 5, 12, 0, 0, 5 });
    // No gain stage precedes the band here, hence the null; the band's own input gain provides the
    // drive.
    wireStages(nullptr, &postGainStage);
}

NXGuitarAmp57D::NXGuitarAmp57D()
{
    addSubProcessor(&fundamentalEQ);
    addSubProcessor(&tone);
    // The oversampling wrapper joins the chain in place of volume, which it runs itself; adding
    // both would clip the signal twice.
    addSubProcessor(&volumeOversampling);
    addSubProcessor(&master);
}
