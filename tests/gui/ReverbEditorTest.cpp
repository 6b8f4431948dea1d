// The reverb editor built alone: the type buttons and label, the pre-delay's row shift, the
// waterfall's rows, slices and opacities, moves that reshape the response only when they end, the
// send lock and the level display's rule.

#include "FxEditorTestSupport.h"
#include "gui/pages/fx/NXReverbUIV1.h"
#include "params/QOMParamIds.h"

namespace
{
namespace pid = QOMParamId;

// The editor is built on a blank page with no timer or mouse behind it, so the tests call its
// listener methods themselves. What a test needs at the start must be set before open().
class ReverbEditorTest : public zorvtest::FxEditorTest
{
protected:
    NXReverbUIV1& open()
    {
        // Setting the bounds brings the first layout, and with it the first spectrum, so slices
        // and paths can be read as soon as open() returns.
        editor = std::make_unique<NXReverbUIV1>(api.get(), &list(), blankPage());
        editor->setBounds(0, 0, 1250, 290);
        return *editor;
    }
    void TearDown() override
    {
        // The editor was built on api and the parameter list, so it goes before the base class
        // takes those down.
        editor.reset();
        FxEditorTest::TearDown();
    }
    /** Every path's bounds, to tell whether the picture changed. */
    static std::vector<juce::Rectangle<float>> shape(const IRSpectrumUI& s)
    {
        std::vector<juce::Rectangle<float>> r;
        for (auto& p : s.paths)
            r.push_back(p.getBounds());
        return r;
    }

    std::unique_ptr<NXReverbUIV1> editor;
};

// A test response whose level falls by a factor of e^-3 each second, to about 0.05 or -26 dB after
// one second. A length of 0 gives an empty buffer.
juce::AudioBuffer<float> decayingSine(int length, float rate, float hz)
{
    juce::AudioBuffer<float> b(1, length);
    for (int i = 0; i < length; ++i)
        b.setSample(0, i,
                    std::sin(juce::MathConstants<float>::twoPi * hz * float(i) / rate) *
                        std::exp(-float(i) / rate * 3.0f));
    return b;
}
} // namespace

TEST(ReverbRowShift, ThePreDelayPushesTheRowsBackInStepsOf125Ms)
{
    // Each pair sits on the two sides of a step. The shift stops at 3: 500 ms would be the fourth
    // step, yet still gives 3.
    const std::pair<int, int> cases[] = { { 0, 0 },   { 124, 0 }, { 125, 1 }, { 249, 1 },
                                          { 250, 2 }, { 374, 2 }, { 375, 3 }, { 500, 3 } };
    for (auto [ms, shift] : cases)
        EXPECT_EQ(NXReverbUIV1::rowShiftOf(ms), shift) << ms;
}

TEST(IRSpectrum, RowsRecedeFromTheBackRowToTheViewsCornerWithTheirOpacities)
{
    // Row 0 is the back row and row 11 the front one. Both are 357 pixels wide from spectrumStartX
    // to endX (368 - 11 and 478 - 121). The front row ends at x 478 and y 179, the last pixel of a
    // 479 by 180 view.
    IRSpectrumUI view;
    view.setBounds(368, 42, 479, 180);
    EXPECT_EQ(view.lineStartX[0], 11);
    EXPECT_EQ(view.spectrumStartX[0], 11);
    EXPECT_EQ(view.endX[0], 368);
    EXPECT_EQ(view.baselineY[0], 124);
    EXPECT_EQ(view.lineStartX[11], 0);
    EXPECT_EQ(view.spectrumStartX[11], 121);
    EXPECT_EQ(view.endX[11], 478);
    EXPECT_EQ(view.baselineY[11], 179);

    view.updatePaths();
    EXPECT_TRUE(view.paths[0].isEmpty()) << "nothing before the first response";

    view.updateIRData(decayingSine(44100, 44100.0f, 1000.0f), 44100.0f);
    ASSERT_EQ(view.slices.size(), 9u);
    // The maximum runs over all slices together because the levels share one reference: later,
    // quieter slices stay lower than the first instead of each peaking at -25.
    double highest = -1000.0;
    for (auto& s : view.slices)
        for (double l : s.levels)
            highest = std::max(highest, l);
    EXPECT_NEAR(highest, -25.0, 1e-9) << "the loudest bin of all slices lands on -25 dB";

    struct Case
    {
        int shift;
        std::vector<int> flatRows;
        std::vector<std::pair<int, float>> opacities;
    };
    // Nine slices fill twelve rows, so three rows are flat: those before the shift, or the last
    // three without one. From the shift on, opacity falls by 0.9 / 11 a row, so with shift 3 row
    // 11 has 1 - 0.9 * 8 / 11, about 0.35.
    for (const auto& c :
         { Case {
               3, { 0, 1, 2 }, { { 0, 0.1f }, { 1, 0.2f }, { 2, 0.3f }, { 3, 1.0f }, { 11, 1.0f - 0.9f * 8 / 11 } } },
           Case { 0,
                  { 9, 10, 11 },
                  { { 0, 1.0f }, { 9, 1.0f - 0.9f * 9 / 11 }, { 10, 1.0f - 0.9f * 10 / 11 }, { 11, 0.1f } } } })
    {
        SCOPED_TRACE(c.shift);
        view.rowShift = c.shift;
        view.updatePaths();
        for (int r = 0; r < 12; ++r)
        {
            const auto box = view.paths[size_t(r)].getBounds();
            const bool flat = std::find(c.flatRows.begin(), c.flatRows.end(), r) != c.flatRows.end();
            EXPECT_EQ(box.getHeight() == 0.0f, flat) << "row " << r;
            EXPECT_FLOAT_EQ(box.getX(), float(view.lineStartX[size_t(r)]));
            EXPECT_FLOAT_EQ(box.getRight(), float(view.endX[size_t(r)]));
            // y grows downward, so a bottom at or above the baseline means that no level is drawn
            // below its row. The 0.01 allows for float rounding.
            EXPECT_LE(box.getBottom(), float(view.baselineY[size_t(r)]) + 0.01f);
        }
        for (auto [r, a] : c.opacities)
            EXPECT_NEAR(view.rowOpacity(r), a, 1e-6f) << "row " << r;
    }
    // 178 points a row, 2 pixels apart; the first to be drawn is point 17, 36 pixels in.
    EXPECT_EQ(view.pointOf(0, 0, 177).x, 11 + 2 * 178);
    EXPECT_EQ(view.pointOf(0, 0, 17).x - view.spectrumStartX[0], 36);
}

TEST(IRSpectrum, ShortSilentAndOtherRateResponsesAreAnalysedWithoutReadingPastTheirEnd)
{
    IRSpectrumUI view;
    // Silence: every level at its slice's minimum, every row flat.
    juce::AudioBuffer<float> silence(1, 10000);
    // A new AudioBuffer has undefined contents, so the silence has to be written.
    silence.clear();
    view.updateIRData(silence, 44100.0f);
    view.updatePaths();
    for (auto& p : view.paths)
        EXPECT_EQ(p.getBounds().getHeight(), 0.0f);
    // Shorter than the slices reach (even shorter than one hop): padded with silence.
    for (const int length : { 3000, 10, 0 })
    {
        auto b = decayingSine(length, 48000.0f, 2000.0f);
        view.updateIRData(b, 48000.0f);
        ASSERT_EQ(view.slices.size(), 9u) << length;
        // The spacing follows the rate handed in with the response: 48000 / 2048 is 23.4375 Hz,
        // where 44100 would give about 21.53.
        EXPECT_DOUBLE_EQ(view.slices[0].binSpacing, 48000.0 / 2048.0);
        view.updatePaths();
    }
}

TEST_F(ReverbEditorTest, TypeButtonsSetTheTypeAndTheThirdPartyTypeLightsNoneAndKeepsTheSpectrum)
{
    auto& e = open();
    EXPECT_EQ(e.typeLabel->getText(), "Hall");
    EXPECT_TRUE(e.typeButtons[2]->getToggleState());
    ASSERT_EQ(e.spectrum->slices.size(), 9u) << "the first layout computes the spectrum";
    // The repeated 0 presses the button of the type already chosen, which must stay lit instead of
    // toggling off.
    for (int k : { 0, 0, 3 })
    {
        e.buttonClicked(e.typeButtons[size_t(k)].get());
        EXPECT_EQ(int(list().getParameter(pid::reverbType)), k);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(e.typeButtons[size_t(i)]->getToggleState(), i == k);
    }
    EXPECT_EQ(e.typeLabel->getText(), "Large Hall");
    // No user response is loaded in this test, so type 4 has nothing of its own to show and the
    // picture of type 3 must stay.
    const auto before = shape(*e.spectrum);
    list().setParameter(pid::reverbType, 4.0f);
    e.update();
    EXPECT_EQ(e.typeLabel->getText(), "3rd Party");
    for (auto& b : e.typeButtons)
        EXPECT_FALSE(b->getToggleState());
    EXPECT_EQ(shape(*e.spectrum), before);
}

TEST_F(ReverbEditorTest, SizeAndPreDelayApplyWhenTheMoveEnds)
{
    // 300 ms would mean a shift of 2, so a shift of 0 after opening shows that the start value is
    // not applied to the picture.
    api->setParameterFromGUI(pid::reverbPreDelay, 300.0f);
    auto& e = open();
    EXPECT_EQ(e.spectrum->rowShift, 0) << "the shift waits for a pre-delay move";
    const auto before = shape(*e.spectrum);
    const float size = list().getParameter(pid::reverbSize);
    e.sizeKnob->setValue(40.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(e.sizeText->getValue(), 40.0);
    // setValue begins no drag, so only the text has followed so far. The parameter and the
    // spectrum wait for sliderDragEnded, which the test calls itself.
    EXPECT_EQ(list().getParameter(pid::reverbSize), size);
    EXPECT_EQ(shape(*e.spectrum), before);
    e.sliderDragEnded(e.sizeKnob.get());
    EXPECT_FLOAT_EQ(list().getParameter(pid::reverbSize), 40.0f);
    EXPECT_NE(shape(*e.spectrum), before) << "a smaller room decays faster";

    e.preDelayText->setValue(250.0, juce::sendNotificationSync);
    e.sliderDragEnded(e.preDelayText.get());
    EXPECT_EQ(e.spectrum->rowShift, 2);
    EXPECT_EQ(e.spectrum->paths[0].getBounds().getHeight(), 0.0f);
}

TEST_F(ReverbEditorTest, TheSendLockKeepsTheReverbsSendWhileTheParameterMoves)
{
    auto& e = open();
    const float gain = fx().reverb.getInputGain();
    // The state is set silently and the handler then called by hand, so that it runs exactly once.
    e.sendLock->setToggleState(true, juce::dontSendNotification);
    e.buttonClicked(e.sendLock.get());
    e.sendFader->setValue(-40.0, juce::sendNotificationSync);
    EXPECT_NEAR(list().getParameter(pid::reverbSend), -40.0f, 1e-4f);
    EXPECT_NEAR(e.sendText->getValue(), -40.0, 1e-4);
    EXPECT_FLOAT_EQ(fx().reverb.getInputGain(), gain);
    e.sendLock->setToggleState(false, juce::dontSendNotification);
    e.buttonClicked(e.sendLock.get());
    // -50 differs from the -40 the text already shows. A Slider sends nothing when its value stays
    // the same, so repeating -40 would test nothing.
    e.sendText->setValue(-50.0, juce::sendNotificationSync);
    EXPECT_NE(fx().reverb.getInputGain(), gain);
}

TEST_F(ReverbEditorTest, MetersRestAndNoTimerRunsUnlessShownWithReverbAndRackOn)
{
    // Off before the editor opens, so that showing it is not enough to start the timer.
    api->setParameterFromGUI(pid::reverbOn, 0.0f);
    auto& e = open();
    e.setVisible(true);
    EXPECT_FALSE(e.isTimerRunning());
    EXPECT_FALSE(fx().reverb.historiesOn.load());
    e.onOff->setToggleState(true, juce::dontSendNotification);
    e.buttonClicked(e.onOff.get());
    ASSERT_TRUE(e.isTimerRunning());
    EXPECT_EQ(e.getTimerInterval(), 50);
    EXPECT_TRUE(fx().reverb.historiesOn.load());
    auto& h = fx().reverb.histories;
    // No audio runs here. The peaks are put into the histories by hand and the timer's callback is
    // called directly; 0.5 reads as 20 log10(0.5), about -6.02 dB.
    for (auto& w : h)
    {
        w.runningPeak = 0.5f;
        w.insert();
    }
    e.timerCallback();
    EXPECT_NEAR(e.outputMeter->levels_[1], -6.02f, 0.05f);
    // One more entry after the callback, so that the empty history at the end must come from
    // switching off and not from the last reading.
    h[0].runningPeak = 0.5f;
    h[0].insert();

    // The reverb itself stays on: the rack switch alone must stop the timer, empty the histories
    // and drop the meters to -60.
    e.frame.rackSwitch->setToggleState(false, juce::dontSendNotification);
    e.buttonClicked(e.frame.rackSwitch.get());
    EXPECT_FALSE(e.isTimerRunning());
    EXPECT_FALSE(fx().reverb.historiesOn.load());
    EXPECT_EQ(e.inputMeter->levels_[0], -60.0f);
    EXPECT_EQ(e.outputMeter->levels_[1], -60.0f);
    EXPECT_EQ(h[0].getSize(), 0);
}

TEST_F(ReverbEditorTest, AShortUserResponseIsShownAsTheThirdPartyTypesSpectrum)
{
    // 2000 samples: shorter than the slices reach, so the analysis pads it with silence.
    const auto file = juce::File::createTempFile(".wav");
    {
        auto b = decayingSine(2000, 44100.0f, 3000.0f);
        juce::WavAudioFormat wav;
        // The writer takes over the stream and completes the file when it is destroyed, so this
        // block must end before the file is loaded.
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(file), 44100.0, 1, 16, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(b, 0, b.getNumSamples());
    }
    auto& e = open();
    fx().reverb.loadUserIR(file.getFullPathName());
    fx().serviceNow();
    list().setParameter(pid::reverbType, 4.0f);
    e.update();
    EXPECT_EQ(e.typeLabel->getText(), "3rd Party");
    ASSERT_EQ(e.spectrum->slices.size(), 9u);
    // The rate comes from the file, and the height check below shows that the padded response
    // still draws a curve in the back row.
    EXPECT_DOUBLE_EQ(e.spectrum->slices[0].binSpacing, 44100.0 / 2048.0);
    EXPECT_GT(e.spectrum->paths[0].getBounds().getHeight(), 0.0f);
    file.deleteFile();
}
