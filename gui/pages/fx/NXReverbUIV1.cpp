/*
 * Lays out the reverb page, ties its controls to their parameters and draws the spectrum of the
 * impulse response as a row of receding curves. User actions enter through the slider and button
 * callbacks, parameter changes from elsewhere through changeListenerCallback and update(), and
 * both routes share the same handlers. A change that reshapes the response ends in
 * recomputeSpectrum, which fetches the response, lets IRSpectrumUI analyse it and then rebuilds
 * the paths; that order matters, since the paths are made from the analysed slices. The meters
 * work apart from this: the timer reads four level histories that the audio thread fills in the
 * reverb.
 */
#include "gui/pages/fx/NXReverbUIV1.h"
#include "base/NXPluginExtAPI.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "gui/pages/ParameterGesture.h"
#include "gui/pages/fx/FXDisplayRule.h"
#include "gui/pages/presets/PresetBar.h"
#include "gui/toolkit/NXCaptions.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXPalette.h"
#include "params/NXParam.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <BinaryData.h>
#include <cmath>

namespace
{
namespace pid = QOMParamId;
} // namespace

// --- IRSpectrumUI -------------------------------------------------------------------------------

IRSpectrumUI::IRSpectrumUI()
{
    // Each row lies 5 pixels lower and its curve 10 pixels further right, which gives the picture
    // depth. Row 0 has its curve from 11 to 368 at y = 124, row 2 from 31 to 388 at y = 134. The
    // width is 357 in every row, so all share one frequency scale.
    for (int k = 0; k < numRows; ++k)
    {
        const auto i = static_cast<size_t>(k);
        lineStartX[i] = 11 - k;
        spectrumStartX[i] = 11 + 10 * k;
        endX[i] = 368 + 10 * k;
        baselineY[i] = 124 + 5 * k;
    }
    // Mouse events pass through to whatever lies beneath.
    setInterceptsMouseClicks(false, false);
}

void IRSpectrumUI::updateIRData(const juce::AudioBuffer<float>& buffer, float rate)
{
    // Only the data changes here; the caller has to run updatePaths() afterwards to see it.
    sampleRate = rate;
    sliceMinimum.clear();
    slices.clear();
    // Starting at a floor limits how far the offset below can lift a very quiet response.
    double peak = peakFloor;
    // A buffer without channels counts as empty: `data` stays null and is never read, because
    // `available` is then 0 for every slice.
    const int n = buffer.getNumChannels() > 0 ? buffer.getNumSamples() : 0;
    // Slices lie 5 % of the length apart and the first 5 % is skipped: with 48000 samples the hop
    // is 2400, and slices start at 2400, 4800 and so on. Under 20 samples the hop is 0 and all
    // slices start at 0.
    const int hop = static_cast<int>(n * 0.05);
    const float* data = n > 0 ? buffer.getReadPointer(0) : nullptr;
    for (int s = 0; s < numSlices; ++s)
    {
        // A response shorter than the slices reach is read as if followed by silence.
        std::fill(work.begin(), work.end(), 0.0f);
        const int start = (s + 1) * hop;
        // A slice that starts beyond the end gives a negative rest, which is limited to 0.
        const int available = juce::jlimit(0, fftSize, n - start);
        if (available > 0)
            std::copy(data + start, data + start + available, work.begin());
        window.multiplyWithWindowingTable(work.data(), static_cast<size_t>(fftSize));
        // The result is interleaved as real and imaginary parts, hence the indices 2k and 2k + 1
        // below. The flag asks for the non-negative frequencies only.
        fft.performRealOnlyForwardTransform(work.data(), true);
        Slice slice;
        slice.binSpacing = double(sampleRate) / fftSize;
        slice.invBinSpacing = 1.0 / slice.binSpacing;
        for (int k = 0; k < numBins; ++k)
        {
            const double m = std::hypot(double(work[size_t(2 * k)]), double(work[size_t(2 * k + 1)])) / fftSize;
            // Zero has no logarithm, so it goes straight to the floor. A magnitude of 0.01 is -40
            // dB before the floor is applied.
            const double level = m > 0.0 ? juce::jmax(levelFloor, 20.0 * std::log10(m)) : levelFloor;
            slice.levels[static_cast<size_t>(k)] = level;
            peak = juce::jmax(peak, level);
        }
        slices.push_back(std::move(slice));
    }
    // One offset serves all slices, so the loudest bin lands on the target while the decay from
    // slice to slice is kept.
    const double offset = targetPeak - peak;
    for (auto& slice : slices)
    {
        for (auto& level : slice.levels)
            level += offset;
        // Taken after the shift, because pointOf compares it with the shifted levels.
        sliceMinimum.push_back(float(*std::min_element(slice.levels.begin(), slice.levels.end())));
    }
}

juce::Point<int> IRSpectrumUI::pointOf(int s, int r, int j) const
{
    const auto ri = static_cast<size_t>(r);
    const auto& slice = slices[static_cast<size_t>(s)];
    const int start = spectrumStartX[ri], end = endX[ri];
    // The axis is logarithmic and starts at 10^1.699, about 50 Hz, with a point every 2 pixels up
    // to half the sample rate. At 48 kHz the step is (4.380 - 1.699) * 2 / 357, about 0.015, so
    // each point lies some 3.5 % above the last.
    const double step = (std::log10(double(sampleRate) / 2.0) - 1.699) * 2.0 / double(end - start);
    double exponent = 1.699;
    for (int k = 0; k < j; ++k)
        exponent += step;
    const double f = std::pow(10.0, exponent);
    // The upper limit leaves room for bin i + 1, which the interpolation reads.
    const int i = juce::jlimit(0, numBins - 2, int(std::floor(f / slice.binSpacing)));
    const double xi = i * slice.binSpacing, xi1 = (i + 1) * slice.binSpacing;
    // Linear interpolation between two bins: with a spacing of 10 Hz, 23 Hz takes 0.7 of bin 2 and
    // 0.3 of bin 3.
    const double v = (slice.levels[size_t(i)] * (xi1 - f) + slice.levels[size_t(i + 1)] * (f - xi)) / slice.binSpacing;
    // Later slices are drawn flatter: slice 2 gets 0.85 * 0.85 = 0.7225 of the full height.
    const int height = int(std::pow(0.85, s) * heightScale);
    const double mu = sliceMinimum[static_cast<size_t>(s)];
    // Height is measured from the slice's own minimum, relative to its size. With a minimum of
    // -80, a level of -40 and a height of 60, the point is 30 pixels above the baseline. The test
    // for 0 prevents a division by zero.
    const int y = v <= mu || mu == 0.0 ? baselineY[ri] : baselineY[ri] - int((v - mu) / std::abs(mu) * height);
    return { start + 2 * (j + 1), y };
}

void IRSpectrumUI::updatePaths()
{
    for (auto& p : paths)
        p.clear();
    // Before the first analysis all paths stay empty, and paint() then draws nothing.
    if (static_cast<int>(slices.size()) != numSlices)
    {
        repaint();
        return;
    }
    for (int r = 0; r < numRows; ++r)
    {
        const auto ri = static_cast<size_t>(r);
        auto& path = paths[ri];
        const float base = float(baselineY[ri]);
        // Rows before and after the slices are flat lines. With a shift of 2, rows 0 and 1 are
        // flat and slice 0 is drawn on row 2.
        if (r < rowShift || r >= rowShift + numSlices)
        {
            path.startNewSubPath(float(lineStartX[ri]), base);
            path.lineTo(float(endX[ri]), base);
            continue;
        }
        const int s = r - rowShift;
        // 357 pixels give 178 points; the last lies 356 pixels from the start, one short of the
        // end.
        const int n = int((endX[ri] - spectrumStartX[ri]) * 0.5);
        path.startNewSubPath(float(lineStartX[ri]), base);
        path.lineTo(float(spectrumStartX[ri]), base);
        bool entered = false;
        for (int j = 0; j < n; ++j)
        {
            const auto p = pointOf(s, r, j);
            // Points 0 to 16 lie 2 to 34 pixels in and are left out; point 17, at 36 pixels, is
            // the first one drawn.
            if (p.x - spectrumStartX[ri] < 35)
                continue;
            if (!entered)
            {
                // A single curve replaces the points left out. Its control point is level with the
                // first drawn point, so the line arrives there horizontally.
                path.quadraticTo(float(spectrumStartX[ri] + 17), float(p.y), float(p.x), float(p.y));
                entered = true;
            }
            else
                path.lineTo(p.toFloat());
        }
        path.lineTo(float(endX[ri]), base);
    }
    repaint();
}

float IRSpectrumUI::rowOpacity(int r) const
{
    // Rows ahead of the response are faint and grow stronger: 0.1, 0.2, 0.3.
    if (r < rowShift)
        return 0.1f * float(r + 1);
    // The first slice is fully opaque and later rows fade. Without a shift the last row ends at
    // 0.1; with one it stays a little stronger.
    return 1.0f - 0.9f * float(r - rowShift) / float(numRows - 1);
}

void IRSpectrumUI::paint(juce::Graphics& g)
{
    // paint() can run before any response has been analysed.
    if (paths.empty() || paths[0].isEmpty())
        return;
    for (int r = 0; r < numRows && !paths[static_cast<size_t>(r)].isEmpty(); ++r)
    {
        const float a = rowOpacity(r);
        // The ends are handled apart so the cast stays within a byte; 0.5 gives 127.
        const auto alpha = a <= 0.0f ? juce::uint8(0) : a >= 1.0f ? juce::uint8(255) : juce::uint8(a * 255.996f);
        g.setColour(juce::Colour(NXPalette::curveBlue).withAlpha(alpha));
        g.strokePath(paths[static_cast<size_t>(r)],
                     juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }
}

// --- NXReverbUIV1 -------------------------------------------------------------------------------

NXReverbUIV1::NXReverbUIV1(NXPluginExtAPI* a, QOMParameterList* l, const juce::Image& picture)
    : NXAutomationControl(nullptr, l, pid::reverbType), api(a), list(l), reverb(l->fxModule->reverb),
      background(picture), frame(this, l, 3)
{
    const auto bar = juce::ImageCache::getFromMemory(BinaryData::FXEQMeterBar_png, BinaryData::FXEQMeterBar_pngSize);
    inputMeter = std::make_unique<FXMeter>(bar, -60.0f, -60.0f, 0.0f);
    outputMeter = std::make_unique<FXMeter>(bar, -60.0f, -60.0f, 0.0f);
    inputMeter->setTooltip(juce::translate("InMeter"));
    outputMeter->setTooltip(juce::translate("OutMeter"));
    addAndMakeVisible(*inputMeter);
    addAndMakeVisible(*outputMeter);
    presetBar = std::make_unique<PresetComponent>(list, PresetFXReverb, nullptr);
    addAndMakeVisible(*presetBar);
    frame.addTo(*this);
    // A knob and a readout made with the same parameter id are two views of one value; twinOf
    // pairs them. The tips are only marked with NEEDS_TRANS at the call and translated in here.
    const auto knob = [this](const char* data, int size, double interval, int id, const char* tip)
    {
        auto k = std::make_unique<NXKnob>(this, interval, data, size, list, id);
        k->setTooltip(juce::translate(tip));
        addAndMakeVisible(*k);
        return k;
    };
    sizeKnob = knob(BinaryData::FXReverbKnobA54_png, BinaryData::FXReverbKnobA54_pngSize, 1.0, pid::reverbSize,
                    NEEDS_TRANS("ReverbRoomSize"));
    preDelayKnob = knob(BinaryData::FXReverbKnobA54_png, BinaryData::FXReverbKnobA54_pngSize, 1.0, pid::reverbPreDelay,
                        NEEDS_TRANS("ReverbPreDelay"));
    trebleKnob = knob(BinaryData::FXReverbKnobB54_png, BinaryData::FXReverbKnobB54_pngSize, 0.1, pid::reverbTrebleGain,
                      NEEDS_TRANS("ReverbTrebleGain"));
    bassKnob = knob(BinaryData::FXReverbKnobB54_png, BinaryData::FXReverbKnobB54_pngSize, 0.1, pid::reverbBassGain,
                    NEEDS_TRANS("ReverbBassGain"));
    const auto stateButton = [this](const char* data, int size, int id, const char* tip)
    {
        // A negative id means a button without a parameter; it gets no list.
        auto b = std::make_unique<FXStateButton>(this, data, size, id >= 0 ? list : nullptr, id);
        b->setTooltip(juce::translate(tip));
        addAndMakeVisible(*b);
        return b;
    };
    onOff = stateButton(BinaryData::FXOnOffSwitch_png, BinaryData::FXOnOffSwitch_pngSize, pid::reverbOn,
                        NEEDS_TRANS("OnOff"));
    // The position in this table is the value stored in `reverbType`, so its order must match
    // `labels` in onRevTypeChanged.
    static const struct
    {
        const char* data;
        int size;
        const char* tip;
    } types[4] = {
        { BinaryData::FXReverbRoom_png, BinaryData::FXReverbRoom_pngSize, NEEDS_TRANS("ReverbRoom") },
        { BinaryData::FXReverbSmallHall_png, BinaryData::FXReverbSmallHall_pngSize, NEEDS_TRANS("ReverbSHall") },
        { BinaryData::FXReverbHall_png, BinaryData::FXReverbHall_pngSize, NEEDS_TRANS("ReverbHall") },
        { BinaryData::FXReverbLargeHall_png, BinaryData::FXReverbLargeHall_pngSize, NEEDS_TRANS("ReverbLHall") }
    };
    for (size_t i = 0; i < typeButtons.size(); ++i)
    {
        typeButtons[i] = std::make_unique<FXRadioButton>(this, types[i].data, types[i].size);
        typeButtons[i]->setTooltip(juce::translate(types[i].tip));
        addAndMakeVisible(*typeButtons[i]);
    }
    typeLabel = std::make_unique<FXLabel>(nullptr, 0, "ReverbTypeLabel");
    typeLabel->setFont(juce::Font(14.0f, juce::Font::bold));
    typeLabel->setJustificationType(juce::Justification::centred);
    typeLabel->setColour(juce::Label::textColourId, juce::Colour(NXPalette::accentBlue));
    addAndMakeVisible(*typeLabel);
    preDelayIcon =
        std::make_unique<FXLabel>(BinaryData::FXPreDelayIcon_png, BinaryData::FXPreDelayIcon_pngSize, "PreDelayImage");
    addAndMakeVisible(*preDelayIcon);
    const auto text = [this](double interval, int id, const char* name, const char* suffix, const char* tip)
    {
        auto t = std::make_unique<NXTextSlider>(this, interval, BinaryData::FXValue60x26_png,
                                                BinaryData::FXValue60x26_pngSize, list, id, name, false);
        t->setTextValueSuffix(suffix);
        t->setTooltip(juce::translate(tip));
        addAndMakeVisible(*t);
        return t;
    };
    sizeText = text(1.0, pid::reverbSize, "SizeSlider", "", NEEDS_TRANS("ReverbRoomSize"));
    preDelayText = text(1.0, pid::reverbPreDelay, "PreDelaySlider", "ms", NEEDS_TRANS("ReverbPreDelay"));
    bassText = text(0.1, pid::reverbBassGain, "BassSlider", "dB", NEEDS_TRANS("ReverbBassGain"));
    trebleText = text(0.1, pid::reverbTrebleGain, "TrebleSlider", "dB", NEEDS_TRANS("ReverbTrebleGain"));
    sendFader = std::make_unique<FXSlider>(this, list, pid::reverbSend);
    sendFader->setTooltip(juce::translate("ReverbSendLevel"));
    // The fader covers columns 1199 to 1211, and so shares one column with the end of the input
    // meter and one with the start of the output meter. It has to stay in front of both.
    sendFader->setAlwaysOnTop(true);
    addAndMakeVisible(*sendFader);
    sendText = text(0.1, pid::reverbSend, "SendSlider", "", NEEDS_TRANS("ReverbSendLevel"));
    volumeIcon =
        std::make_unique<FXLabel>(BinaryData::FXVolumeIcon_png, BinaryData::FXVolumeIcon_pngSize, "VolumeLabel");
    addAndMakeVisible(*volumeIcon);
    volumeText = text(0.1, pid::reverbVolume, "VolGainSlider", "dB", NEEDS_TRANS("ReverbVolGain"));
    bassSwitch = stateButton(BinaryData::FXBassSwitch_png, BinaryData::FXBassSwitch_pngSize, pid::reverbBassOn,
                             NEEDS_TRANS("ReverbBassGainSwitch"));
    trebleSwitch = stateButton(BinaryData::FXTrebleSwitch_png, BinaryData::FXTrebleSwitch_pngSize, pid::reverbTrebleOn,
                               NEEDS_TRANS("ReverbTrebleGainSwitch"));
    sendLock =
        stateButton(BinaryData::FXSendLock_png, BinaryData::FXSendLock_pngSize, -1, NEEDS_TRANS("ReverbSendLock"));
    // The lock has no parameter, so its state comes from the reverb, which keeps it while no
    // window is open.
    sendLock->setToggleState(reverb.isSendLocked(), juce::dontSendNotification);
    spectrum = std::make_unique<IRSpectrumUI>();
    addAndMakeVisible(*spectrum);
    setLookAndFeel(&NXLookAndFeelV1::getDefault());
    setImage(background);
    setEnabled(true);
}

NXReverbUIV1::~NXReverbUIV1()
{
    // The timer is the reader of the histories, so it stops before they are switched off and
    // drained. They belong to the reverb and remain after this page is gone.
    stopTimer();
    reverb.historiesOn = false;
    for (auto& h : reverb.histories)
        h.discard();
    // The look-and-feel object is shared and not owned by this page, so only the reference is
    // dropped.
    setLookAndFeel(nullptr);
    removeAllChildren();
}

void NXReverbUIV1::paint(juce::Graphics& g)
{
    // The background picture comes first; the scales and captions are drawn over it.
    juce::ImageComponent::paint(g);
    NXCaptions::paintMeterScale(g, *inputMeter, 0.0f, -60.0f, 12.0f, true);
    NXCaptions::paintMeterScale(g, *outputMeter, 0.0f, -60.0f, 12.0f, false);
    NXCaptions::paint(g, { { sizeKnob.get(), "Size" },
                           { preDelayKnob.get(), "Pre-Delay" },
                           { bassKnob.get(), "Bass" },
                           { trebleKnob.get(), "Treble" },
                           { sendFader.get(), "Send" } });
    NXCaptions::paintUnderReadouts(g, { { sizeText.get(), "Size" },
                                        { volumeText.get(), "Volume" },
                                        { preDelayText.get(), "Pre-Delay" },
                                        { bassText.get(), "Bass" },
                                        { trebleText.get(), "Treble" } });
}

void NXReverbUIV1::resized()
{
    frame.place();
    sizeKnob->setBounds(929, 80, 54, 58);
    preDelayKnob->setBounds(929, 168, 54, 58);
    bassKnob->setBounds(1015, 80, 54, 58);
    trebleKnob->setBounds(1015, 168, 54, 58);
    sizeText->setBounds(426, 250, 60, 26);
    preDelayText->setBounds(616, 250, 60, 26);
    bassText->setBounds(711, 250, 60, 26);
    trebleText->setBounds(806, 250, 60, 26);
    volumeText->setBounds(521, 250, 60, 26);
    sendFader->setBounds(1199, 43, 13, 201);
    sendText->setBounds(1175, 258, 60, 26);
    bassSwitch->setBounds(682, 250, 26, 26);
    trebleSwitch->setBounds(777, 250, 26, 26);
    onOff->setBounds(84, 159, 26, 26);
    sendLock->setBounds(1151, 263, 18, 18);
    static const juce::Point<int> typeAt[4] = { { 184, 72 }, { 264, 72 }, { 184, 152 }, { 264, 152 } };
    for (size_t i = 0; i < typeButtons.size(); ++i)
        typeButtons[i]->setBounds(typeAt[i].x, typeAt[i].y, 60, 60);
    typeLabel->setBounds(350, 250, 80, 26);
    volumeIcon->setBounds(493, 250, 26, 26);
    preDelayIcon->setBounds(587, 250, 26, 26);
    inputMeter->setBounds(1165, 43, 35, 201);
    outputMeter->setBounds(1211, 43, 35, 201);
    spectrum->setBounds(368, 42, 479, 180);
    presetBar->setBounds(10, 258, 241, 27);
    // The constructor leaves the type label and the spectrum blank; the first layout fills them
    // in.
    onRevTypeChanged();
}

int NXReverbUIV1::rowShiftOf(int ms) noexcept
{
    // One row per 125 ms, three at most: 124 gives 0, 125 gives 1, 250 gives 2, and 375 or more
    // gives 3.
    return ms < 125 ? 0 : ms < 250 ? 1 : ms < 375 ? 2 : 3;
}

juce::Slider* NXReverbUIV1::twinOf(juce::Slider* s) const
{
    const std::array<std::pair<juce::Slider*, juce::Slider*>, 5> pairs { { { sizeKnob.get(), sizeText.get() },
                                                                           { preDelayKnob.get(), preDelayText.get() },
                                                                           { bassKnob.get(), bassText.get() },
                                                                           { trebleKnob.get(), trebleText.get() },
                                                                           { sendFader.get(), sendText.get() } } };
    for (auto& [a, b] : pairs)
        if (s == a || s == b)
            return s == a ? b : a;
    // The volume readout has no knob, so callers must expect null.
    return nullptr;
}

void NXReverbUIV1::sliderValueChanged(juce::Slider* slider)
{
    // Set without notification, or the two sliders would keep calling each other back.
    if (auto* twin = twinOf(slider))
        twin->setValue(slider->getValue(), juce::dontSendNotification);
    // Size, pre-delay and the shelves reshape the response: they are written when a move ends.
    if (slider != sendFader.get() && slider != sendText.get() && slider != volumeText.get())
        return;
    // The slider and automation classes are separate bases of one control, so only a dynamic cast
    // leads from one to the other.
    const auto* control = dynamic_cast<NXAutomationControl*>(slider);
    if (control != nullptr && ParameterGesture::passesOn(*api, *control))
        api->setParameterFromGUI(control->getParamId(), float(slider->getValue()));
}

void NXReverbUIV1::sliderDragStarted(juce::Slider* slider)
{
    // Under VST3 a move is one host gesture, so that its value goes out inside it.
    ParameterGesture::begin(*api, dynamic_cast<NXAutomationControl*>(slider));
}

void NXReverbUIV1::sliderDragEnded(juce::Slider* slider)
{
    auto* control = dynamic_cast<NXAutomationControl*>(slider);
    if (control == nullptr || control->getParamId() < 0)
        return;
    const int id = control->getParamId();
    // Written before the gesture ends, so that the host gets the final value inside it. It also
    // comes before the steps below, which depend on the new value.
    api->setParameterFromGUI(id, float(slider->getValue()));
    ParameterGesture::end(*api, control);
    if (id == pid::reverbSize || id == pid::reverbBassGain || id == pid::reverbTrebleGain)
        recomputeSpectrum();
    else if (id == pid::reverbPreDelay)
    {
        // Pre-delay only moves the curves to other rows, so no new analysis is needed. Going from
        // 130 to 200 ms stays on row 1 and redraws nothing.
        const int shift = rowShiftOf(int(list->getParameter(pid::reverbPreDelay)));
        if (shift != spectrum->rowShift)
        {
            spectrum->rowShift = shift;
            spectrum->updatePaths();
        }
    }
}

void NXReverbUIV1::recomputeSpectrum()
{
    juce::AudioBuffer<float> response;
    float rate = 44100.0f;
    // If no response is available, the last picture stays. The 44100 above is only a starting
    // value for the call to replace.
    if (!reverb.responseForDisplay(int(list->getParameter(pid::reverbType)), response, rate))
        return;
    spectrum->updateIRData(response, rate);
    spectrum->updatePaths();
}

void NXReverbUIV1::onRevTypeChanged()
{
    const int type = int(list->getParameter(pid::reverbType));
    static const char* const labels[5] = { "Room", "Small Hall", "Hall", "Large Hall", "3rd Party" };
    // Type 4 has a label but no button, so all four buttons go off. Any other value leaves label
    // and buttons as they were, though the spectrum is still computed.
    if (type >= 0 && type <= 4)
    {
        typeLabel->setText(labels[type], juce::dontSendNotification);
        for (size_t i = 0; i < typeButtons.size(); ++i)
            typeButtons[i]->setToggleState(int(i) == type, juce::dontSendNotification);
    }
    recomputeSpectrum();
}

void NXReverbUIV1::buttonClicked(juce::Button* button)
{
    // Buttons of the frame that carry a message do nothing here; the panel receives the message
    // and switches pages.
    if (const char* message = frame.messageFor(button))
    {
        sendActionMessage(message);
        return;
    }
    for (size_t i = 0; i < typeButtons.size(); ++i)
        if (button == typeButtons[i].get())
        {
            // Written first, because onRevTypeChanged reads the type back from the list.
            list->setParameter(pid::reverbType, float(i));
            onRevTypeChanged();
            return;
        }
    if (button == bassSwitch.get() || button == trebleSwitch.get())
    {
        api->setParameterFromGUI(button == bassSwitch.get() ? pid::reverbBassOn : pid::reverbTrebleOn,
                                 button->getToggleState() ? 1.0f : 0.0f);
        // The shelf switches alter the response just as their gains do.
        recomputeSpectrum();
    }
    else if (button == onOff.get())
    {
        api->setParameterFromGUI(pid::reverbOn, onOff->getToggleState() ? 1.0f : 0.0f);
        applyDisplayRule();
    }
    else if (button == frame.rackSwitch.get())
    {
        frame.writeRackSwitch(*api);
        // JUCE delivers action messages later, so the parameter is written beforehand and this
        // page applies its own display rule without waiting for the panel.
        sendActionMessage("ChangeBypass");
        applyDisplayRule();
    }
    else if (button == sendLock.get())
        reverb.setSendLocked(sendLock->getToggleState());
}

void NXReverbUIV1::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // The bases of one object can have different addresses, so each button is cast to the
    // broadcaster type before it is compared with the source.
    for (juce::Button* b : { static_cast<juce::Button*>(onOff.get()), static_cast<juce::Button*>(bassSwitch.get()),
                             static_cast<juce::Button*>(trebleSwitch.get()) })
        if (source == dynamic_cast<juce::ChangeBroadcaster*>(b))
        {
            buttonClicked(b);
            return;
        }
    for (juce::Slider* s : { static_cast<juce::Slider*>(sendFader.get()), static_cast<juce::Slider*>(sendText.get()),
                             static_cast<juce::Slider*>(volumeText.get()), static_cast<juce::Slider*>(sizeKnob.get()),
                             static_cast<juce::Slider*>(sizeText.get()), static_cast<juce::Slider*>(preDelayKnob.get()),
                             static_cast<juce::Slider*>(preDelayText.get()), static_cast<juce::Slider*>(bassKnob.get()),
                             static_cast<juce::Slider*>(bassText.get()), static_cast<juce::Slider*>(trebleKnob.get()),
                             static_cast<juce::Slider*>(trebleText.get()) })
        if (auto* control = dynamic_cast<NXAutomationControl*>(s); source == control)
        {
            // Send and volume need only the plain value route. The others are handled like a
            // finished drag, which also refreshes the spectrum; since that path does not touch the
            // twin, it is set here.
            if (s == sendFader.get() || s == sendText.get() || s == volumeText.get())
                sliderValueChanged(s);
            else
            {
                if (auto* twin = twinOf(s))
                    twin->setValue(s->getValue(), juce::dontSendNotification);
                sliderDragEnded(s);
            }
            // Cleared after the handling, so this control does not ask for the same refresh again.
            control->setNeedsUpdate(false);
            return;
        }
}

void NXReverbUIV1::update()
{
    onRevTypeChanged();
    setNeedsUpdate(false);
}

void NXReverbUIV1::visibilityChanged()
{
    // Switching pages or moving the frame away changes the visibility, and the metering has to
    // follow.
    applyDisplayRule();
}

void NXReverbUIV1::restMeters()
{
    for (auto* m : { inputMeter.get(), outputMeter.get() })
    {
        // -60 is the bottom of the meters' range, so they drop to empty at once.
        m->levels_[0] = m->levels_[1] = -60.0f;
        m->repaint();
    }
    // The reader drains; the writer's position is the audio thread's alone.
    for (auto& h : reverb.histories)
        h.discard();
}

void NXReverbUIV1::applyDisplayRule()
{
    // Run again after each thing it depends on here has changed: visibility, the reverb's own
    // switch or the rack switch.
    FXDisplayRule::apply(*this, *this, *list, pid::reverbOn, timerMs, reverb.historiesOn, [this] { restMeters(); });
}

void NXReverbUIV1::setNotBypass(bool active)
{
    // Called by the panel for every editor. A notification would lead back into buttonClicked and
    // send the bypass message again.
    frame.rackSwitch->setToggleState(active, juce::dontSendNotification);
    showRackState(*onOff, active);
    // With the rack off the meters would otherwise keep their last levels.
    if (!active)
        restMeters();
}

void NXReverbUIV1::timerCallback()
{
    // Bound by reference, since reading has to act on the reverb's own histories and not on
    // copies.
    auto& [inL, inR, outL, outR] = reverb.histories;
    // The first history stands for all four: until it has a size there is nothing to read, and the
    // meters stay as they are.
    if (inL.getSize() <= 0)
        return;
    const float inLeft = inL.getValue(), inRight = inR.getValue();
    inputMeter->show(inLeft, inRight);
    const float outLeft = outL.getValue(), outRight = outR.getValue();
    outputMeter->show(outLeft, outRight);
}
