// The amp page built directly on a whole processor: heads and their navigation, the cabinet and
// microphone mixer, typed values, solo and linked gains, the meters and their timer, and the VST3
// gesture framing of knob moves. Every change the page sends is recorded on its way to the processor.

#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "dsp/stage/NXGuitarAmpModule.h"
#include "gui/pages/amp/AmpFaceLayouts.h"
#include "gui/pages/amp/NXAmpPanel.h"
#include "gui/pages/presets/PresetBar.h"
#include "shell/Zorv3AudioProcessor.h"
#include <gtest/gtest.h>

#include <BinaryData.h>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
namespace pid = QOMParamId;

/** The processor as the page sees it, recording every value the page sends before passing it on. */
struct RecordingApi : NXPluginExtAPI
{
    explicit RecordingApi(Zorv3AudioProcessor& p) : processor(p) {}
    void setParameterFromGUI(int id, float value) override
    {
        sent.emplace_back(id, value);
        processor.setParameterFromGUI(id, value);
    }
    void setParameterFromAudio(int id, float value) override { processor.setParameterFromAudio(id, value); }
    NXMidiKeyboardState& getKeyboardState() override { return processor.getKeyboardState(); }
    bool setInstDir(const juce::String& folder) override { return processor.setInstDir(folder); }
    bool saveStateToFile(const juce::String& path) override { return processor.saveStateToFile(path); }
    bool loadStateFromFile(const juce::String& path) override { return processor.loadStateFromFile(path); }
    void suspendAudioIO(bool s) override { processor.suspendAudioIO(s); }
    bool isHostNonRealtime() override { return processor.isHostNonRealtime(); }
    void updateBpm(double tempo, int denominator) override { processor.updateBpm(tempo, denominator); }

    /** The values sent for an id, in order. */
    std::vector<float> sentFor(int id) const
    {
        std::vector<float> values;
        for (auto& [i, v] : sent)
            if (i == id)
                values.push_back(v);
        return values;
    }

    Zorv3AudioProcessor& processor;
    std::vector<std::pair<int, float>> sent;
};

class AmpPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        api = std::make_unique<RecordingApi>(*processor);
        list().animationOff = true;
    }
    void TearDown() override
    {
        page.reset();
        api.reset();
        processor.reset();
        zorvtest::removeSettings();
    }

    QOMParameterList& list() { return processor->getParameterList(); }
    NXGuitarAmpModule& amp() { return *list().ampModule; }

    /** The page as the editor makes it: its background, the processor, its bounds, shown. */
    NXAmpPanel& open(NXPluginExtAPI* through = nullptr)
    {
        page = std::make_unique<NXAmpPanel>(BinaryData::AmpPageBackground_png, BinaryData::AmpPageBackground_pngSize,
                                            through != nullptr ? through : api.get(), &list());
        page->setBounds(0, 0, 1250, 580);
        page->setVisible(true);
        return *page;
    }
    NXAmpHeadPanel& heads() { return *page->headPanel; }
    NXAmpCabPanel& cab() { return *page->cabPanel; }

    /** A click as a mouse gives it: a toggle flips (a radio turns on), then the listeners hear it. */
    static void click(juce::Button& b)
    {
        b.triggerClick();
        zorvtest::pumpMessages();
    }
    /** A change made elsewhere (host, preset) reaching the page through the controller's refresh. */
    void changeElsewhere(int id, float value)
    {
        list().setParameter(id, value);
        list().markEcho(id);
        list().serveControlUpdates();
        zorvtest::pumpMessages();
    }
    /** The one component of a row that is shown; -1 when none is. */
    template <class Row> static int shownOf(const Row& row)
    {
        int shown = -1;
        for (size_t k = 0; k < row.size(); ++k)
            if (row[k]->isVisible())
            {
                EXPECT_EQ(shown, -1) << "two shown at once";
                shown = static_cast<int>(k);
            }
        return shown;
    }
    int shownHead() const { return shownOf(page->headPanel->heads); }
    int shownCabinet() const { return shownOf(page->cabPanel->cabImages); }

    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<RecordingApi> api;
    std::unique_ptr<NXAmpPanel> page;
};
} // namespace

TEST_F(AmpPageTest, ThePageAndItsPanelsLieWhereTheEditorExpectsThem)
{
    auto& p = open();
    auto& c = cab();
    const struct
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    } rows[] = {
        { p.headTab.get(), { 1146, 11, 27, 27 } },
        { p.cabTab.get(), { 1193, 11, 27, 27 } },
        { p.headPanel.get(), { 0, 0, 1250, 580 } },
        { p.cabPanel.get(), { 0, 0, 1250, 580 } },
        { p.bottomBar.get(), { 0, 527, 1250, 53 } },
        { p.meterScales[3].get(), { 1087, 561, 153, 12 } },
        { p.inputMeter.get(), { 10, 543, 153, 32 } },
        { p.outputMeter.get(), { 1087, 543, 153, 32 } },
        { p.ampSwitch.get(), { 449, 545, 26, 26 } },
        { p.valueLabel.get(), { 775, 545, 120, 26 } },
        { p.presetBar.get(), { 506, 546, 241, 27 } },
        { heads().heads[0].get(), { 60, 85, 1130, 495 } },
        { heads().selectorButtons[5].get(), { 1206, 71, 17, 17 } },
        { heads().nextButton.get(), { 1174, 290, 22, 38 } },
        { c.cabImages[6].get(), { 162, 85, 596, 495 } },
        { c.micImages[1].get(), { 553, 235, 309, 356 } },
        { c.nextCabButton.get(), { 841, 305, 22, 38 } },
        { c.mixerBackground.get(), { 896, 132, 347, 384 } },
        { c.selectors[2].get(), { 1172, 142, 56, 56 } },
        { c.channelLabels[4].get(), { 1171, 200, 56, 20 } },
        { c.diDelay.get(), { 1109, 235, 52, 59 } },
        { c.meters[4].get(), { 1178, 303, 43, 129 } },
        { c.masterGain.get(), { 1193, 297, 13, 142 } },
        { c.soloButtons[4].get(), { 1201, 454, 26, 26 } },
        { c.linkButtons[3].get(), { 1136, 481, 26, 26 } },
    };
    for (auto& row : rows)
        EXPECT_EQ(row.component->getBounds(), row.bounds) << row.component->getName() << " " << row.bounds.toString();
    // The mixer (14 px left of and 24 px above the table's places) lies wholly above the bottom bar.
    for (auto* part : c.getChildren())
        if (part->getX() >= c.mixerBackground->getX())
            EXPECT_TRUE(juce::Rectangle<int>(0, 0, 1250, 527).contains(part->getBounds()))
                << part->getBounds().toString();
    // Every knob and fader of the mixer has its caption, on the mixer's picture and clear of every control.
    const auto captions = c.captions();
    EXPECT_EQ(captions.size(), c.panRow.size() + c.gainRow.size());
    for (const auto& caption : captions)
    {
        const auto area = NXCaptions::areaOf(caption, 11.0f);
        EXPECT_TRUE(c.mixerBackground->getBounds().contains(area)) << caption.text << " " << area.toString();
        for (auto* part : c.getChildren())
            if (part != c.mixerBackground.get() && part->getX() >= c.mixerBackground->getX())
                EXPECT_FALSE(part->getBounds().intersects(area))
                    << caption.text << " meets " << part->getBounds().toString();
    }
    // Face controls are laid out on their face: the Metal faces' knob rows and channel groups.
    auto& metal = *heads().heads[4];
    EXPECT_EQ(metal.knobs[8]->getBounds(), juce::Rectangle<int>(909, 290, 38, 44));
    EXPECT_EQ(metal.knobs[12]->getBounds(), juce::Rectangle<int>(588, 349, 38, 44));
    EXPECT_EQ(metal.switches[0]->getBounds(), juce::Rectangle<int>(962, 301, 22, 20));
    EXPECT_TRUE(p.valueLabel->getText().isEmpty()) << "nothing to name before a knob is touched";
}

TEST_F(AmpPageTest, TheStoredViewReopensAndTheTabsSwitchAndRememberIt)
{
    for (int index : { 0, 1 })
    {
        list().ampPageIndex = index;
        auto& p = open();
        EXPECT_EQ(p.headPanel->isVisible(), index == 0);
        EXPECT_EQ(p.cabPanel->isVisible(), index == 1);
        EXPECT_EQ(p.headTab->getToggleState(), index == 0);
        EXPECT_EQ(p.cabTab->getToggleState(), index == 1);
        auto& other = index == 0 ? *p.cabTab : *p.headTab;
        click(other);
        EXPECT_EQ(list().ampPageIndex, 1 - index);
        EXPECT_EQ(p.cabPanel->isVisible(), index == 0);
        // The tab that is on already shows the same panel again.
        click(other);
        EXPECT_EQ(p.cabPanel->isVisible(), index == 0);
        EXPECT_EQ(p.headPanel->isVisible(), index == 1);
    }
}

TEST_F(AmpPageTest, HeadNavigationWrapsAndChoosesTheHeadsDefaultCabinet)
{
    const struct
    {
        int from;
        const char* button; // "prev", "next" or a selector index
        int head;
        int cabinet;
    } rows[] = {
        { 5, "next", 0, 0 }, { 0, "prev", 5, 6 }, { 2, "3", 3, 3 }, { 3, "4", 4, 5 }, { 4, "1", 1, 1 },
    };
    for (auto& row : rows)
    {
        list().setParameter(pid::ampTypeIndex, static_cast<float>(row.from));
        open();
        ASSERT_EQ(shownHead(), row.from);
        const juce::String which(row.button);
        auto& button =
            which == "prev" ? *heads().prevButton
            : which == "next"
                ? *heads().nextButton
                : static_cast<juce::Button&>(*heads().selectorButtons[static_cast<size_t>(which.getIntValue())]);
        click(button);
        SCOPED_TRACE(which + " from " + juce::String(row.from));
        EXPECT_EQ(shownHead(), row.head);
        EXPECT_EQ(heads().currentHead, row.head);
        EXPECT_EQ(list().getParameter(pid::ampTypeIndex), static_cast<float>(row.head));
        EXPECT_TRUE(heads().selectorButtons[static_cast<size_t>(row.head)]->getToggleState());
        EXPECT_EQ(heads().heads[static_cast<size_t>(row.head)]->getBounds().getPosition(), juce::Point<int>(60, 85));
        EXPECT_EQ(list().getParameter(pid::cabinetTypeIndex), static_cast<float>(row.cabinet));
        EXPECT_EQ(cab().currentCab, row.cabinet);
        EXPECT_TRUE(api->sentFor(pid::ampTypeIndex).empty()) << "the head reaches the amp, not the host";
    }
    EXPECT_EQ(cab().channelLabels[4]->getText(), "65T");
}

TEST_F(AmpPageTest, SlidesLeaveInTheDirectionOfTheChoiceAndAutomationSwitchesAtOnce)
{
    list().animationOff = false;
    list().setParameter(pid::ampTypeIndex, 2.0f);
    open();
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Forward: the shown face leaves to the left, the new one comes in from the right to its place.
    heads().selectorButtons[3]->triggerClick();
    zorvtest::pumpMessages();
    EXPECT_EQ(animator.getComponentDestination(heads().heads[2].get()).getX(), -1130);
    EXPECT_EQ(animator.getComponentDestination(heads().heads[3].get()), juce::Rectangle<int>(60, 85, 1130, 495));
    animator.cancelAllAnimations(true);
    // Backward: the shown face leaves to the right.
    heads().selectorButtons[1]->triggerClick();
    zorvtest::pumpMessages();
    EXPECT_EQ(animator.getComponentDestination(heads().heads[3].get()).getX(), 1250);
    animator.cancelAllAnimations(true);
    EXPECT_EQ(heads().heads[1]->getBounds().getPosition(), juce::Point<int>(60, 85));

    // A preset or automation: no slide, the cabinet stays.
    const int cabinet = cab().currentCab;
    changeElsewhere(pid::ampTypeIndex, 4.0f);
    EXPECT_EQ(heads().currentHead, 4);
    EXPECT_TRUE(heads().heads[4]->isVisible());
    EXPECT_FALSE(heads().heads[1]->isVisible());
    EXPECT_EQ(heads().heads[4]->getBounds().getPosition(), juce::Point<int>(60, 85));
    EXPECT_FALSE(animator.isAnimating(heads().heads[4].get()));
    EXPECT_EQ(cab().currentCab, cabinet);
}

TEST_F(AmpPageTest, CabinetStepsWrapWithoutTellingTheHost)
{
    const struct
    {
        int from;
        bool next;
        int to;
        const char* shortName;
    } rows[] = { { 6, true, 0, "57D" }, { 0, false, 6, "Ri" }, { 3, true, 4, "60B" } };
    for (auto& row : rows)
    {
        list().setParameter(pid::cabinetTypeIndex, static_cast<float>(row.from));
        open();
        click(row.next ? *cab().nextCabButton : *cab().prevCabButton);
        EXPECT_EQ(shownCabinet(), row.to);
        EXPECT_EQ(cab().cabImages[static_cast<size_t>(row.to)]->getBounds(), juce::Rectangle<int>(162, 85, 596, 495));
        EXPECT_EQ(list().getParameter(pid::cabinetTypeIndex), static_cast<float>(row.to));
        EXPECT_EQ(cab().selectors[2]->getSelectedItemIndex(), row.to);
        EXPECT_EQ(cab().channelLabels[4]->getText(), row.shortName);
        EXPECT_TRUE(api->sentFor(pid::cabinetTypeIndex).empty());
    }
}

TEST_F(AmpPageTest, MicrophoneListsSendTheModelAndFollowPresetsByPosition)
{
    open();
    auto& left = *cab().selectors[0];
    left.setSelectedItemIndex(2, juce::sendNotificationSync);
    EXPECT_EQ(api->sentFor(pid::cabinetMic1Index), std::vector<float>({ 5.0f }));
    for (int element = 0; element < 16; element += 2)
        EXPECT_EQ(cab().micImages[static_cast<size_t>(element)]->isVisible(), element == 4) << element;
    EXPECT_EQ(cab().channelLabels[0]->getText(), "Dyn609");

    // A preset's model 3 for the right microphone stands at list position 5.
    api->sent.clear();
    changeElsewhere(pid::cabinetMic2Index, 3.0f);
    EXPECT_EQ(cab().selectors[1]->getSelectedItemIndex(), 5);
    EXPECT_EQ(cab().channelLabels[1]->getText(), "Con414");
    EXPECT_TRUE(cab().micImages[11]->isVisible());
    EXPECT_TRUE(api->sent.empty()) << "a refresh sends nothing";

    // A preset's cabinet shows at once, with its short name.
    changeElsewhere(pid::cabinetTypeIndex, 5.0f);
    EXPECT_EQ(shownCabinet(), 5);
    EXPECT_EQ(cab().channelLabels[4]->getText(), "Ro");
}

TEST_F(AmpPageTest, ListsLeftWithNoEntryChangeNothing)
{
    list().setParameter(pid::cabinetTypeIndex, 3.0f);
    open();
    cab().selectors[2]->setSelectedId(0, juce::sendNotificationSync);
    cab().selectors[0]->setSelectedId(0, juce::sendNotificationSync);
    EXPECT_EQ(list().getParameter(pid::cabinetTypeIndex), 3.0f);
    EXPECT_EQ(shownCabinet(), 3);
    EXPECT_EQ(cab().channelLabels[4]->getText(), "60A");
    EXPECT_TRUE(api->sent.empty());
}

TEST_F(AmpPageTest, TypedValuesAreClampedAndSnappedByTheirKnobThenSent)
{
    open();
    auto& tone = *heads().heads[2]->knobs[1]; // Jazz 120 treble: 0..10 in steps of 0.1
    const struct
    {
        NXKnob* knob;
        const char* typed;
        float value;
        const char* shown;
    } rows[] = {
        { &tone, "7.34", 7.3f, "7.3" },
        { &tone, "-3", 0.0f, "0.0" },
        { &tone, "loud", 0.0f, "0.0" },
        { cab().diDelay.get(), "7", 5.0f, "5.0" },
        { heads().heads[2]->knobs.back().get(), "0.6", 1.0f, "1" }, // the chorus switch: only 0 or 1
    };
    for (auto& row : rows)
    {
        api->sent.clear();
        page->valueLabel->setOwner(row.knob);
        page->valueLabel->juce::Label::setText(row.typed, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(static_cast<float>(row.knob->getValue()), row.value) << row.typed;
        EXPECT_EQ(page->valueLabel->getText(), juce::String(row.shown) + row.knob->getTextValueSuffix()) << row.typed;
        ASSERT_EQ(api->sent.size(), 1u) << row.typed << ": sent once, by one handler";
        EXPECT_EQ(api->sent[0].first, row.knob->getParamId());
        EXPECT_FLOAT_EQ(api->sent[0].second, row.value);
    }
}

TEST_F(AmpPageTest, RoomSoloMutesTheOtherSourcesAndASecondClickRestoresThem)
{
    list().firstPreparation = 1; // the channel logic runs once the processor has been prepared
    open();
    auto mutes = [this]
    {
        std::vector<bool> on;
        for (int i = 0; i < 4; ++i)
            on.push_back(list().isOn(pid::firstChannelMute + i));
        return on;
    };
    const auto before = mutes();
    ASSERT_EQ(before, std::vector<bool>({ false, true, true, true }));
    click(*cab().soloButtons[2]);
    EXPECT_EQ(api->sentFor(pid::firstChannelSolo + 2), std::vector<float>({ 1.0f }));
    EXPECT_EQ(mutes(), std::vector<bool>({ true, true, false, true }));
    list().serveControlUpdates();
    zorvtest::pumpMessages();
    EXPECT_TRUE(cab().muteButtons[0]->getToggleState()) << "the switches follow the list on the next refresh";
    click(*cab().soloButtons[2]);
    EXPECT_EQ(mutes(), before);
}

TEST_F(AmpPageTest, LinkedGainsMoveTogetherAndStopWhenOneReachesItsEnd)
{
    open();
    auto& c = cab();
    c.leftMicGain->setValue(1.0, juce::dontSendNotification);
    c.rightMicGain->setValue(1.5, juce::dontSendNotification);
    click(*c.linkButtons[0]);
    click(*c.linkButtons[1]);
    c.sliderDragStarted(c.leftMicGain.get());
    c.leftMicGain->setValue(1.2, juce::sendNotificationSync);
    zorvtest::pumpMessages();
    EXPECT_NEAR(c.rightMicGain->getValue(), 1.7, 1e-9);
    EXPECT_NEAR(list().getParameter(pid::firstChannelGain + 1), 1.7f, 1e-6f) << "the linked fader's value is sent too";
    c.leftMicGain->setValue(2.0, juce::sendNotificationSync);
    zorvtest::pumpMessages();
    EXPECT_NEAR(c.rightMicGain->getValue(), 2.0, 1e-9);
    EXPECT_NEAR(c.leftMicGain->getValue(), 1.5, 1e-9) << "the left gain stops when the right one reached 2";
    c.sliderDragEnded(c.leftMicGain.get());

    // Link 0 off: the left gain moves alone, whatever the other links say; the master never links.
    click(*c.linkButtons[0]);
    for (auto* knob : { c.leftMicGain.get(), c.masterGain.get(), c.roomPan.get() })
    {
        c.sliderDragStarted(knob);
        EXPECT_TRUE(knob->linkedKnobs.empty());
        c.sliderDragEnded(knob);
    }
}

TEST_F(AmpPageTest, MetersRunOnlyWhileShownWithTheAmpOnAndShowSilenceWhenStopped)
{
    ASSERT_TRUE(list().isOn(pid::ampEnabled));
    list().ampPageIndex = 1;
    auto& p = open();
    EXPECT_TRUE(p.isTimerRunning());
    EXPECT_EQ(p.getTimerInterval(), 50);
    EXPECT_TRUE(amp().meteringOn.load());
    EXPECT_TRUE(amp().micChannel1_.meteringOn.load());

    // What the audio thread publishes reaches the meters on the next tick: silence reads -70 dB.
    std::vector<float> half(2000, 0.5f);
    amp().meter(AmpHistory::outputLeft, half.data(), static_cast<int>(half.size()));
    p.timerCallback();
    EXPECT_EQ(p.inputMeter->levels_[0], -70.0f);
    EXPECT_NEAR(p.outputMeter->levels_[0], -6.02f, 0.01f);
    EXPECT_NEAR(cab().meters[4]->levels_[0], -6.02f, 0.01f);
    EXPECT_EQ(cab().meters[0]->levels_[0], -70.0f);
    // On screen: -6 dB fills the output bar to nine tenths of its width, the silent input shows none.
    EXPECT_EQ(zorvtest::probe(*p.outputMeter, 130, 5).getAlpha(), 255);
    EXPECT_EQ(zorvtest::probe(*p.outputMeter, 145, 5).getAlpha(), 0);
    EXPECT_EQ(zorvtest::probe(*p.inputMeter, 2, 5).getAlpha(), 0);

    // The page's switch off: stopped, the meters at -80, the module's readings back at -70.
    click(*p.ampSwitch);
    EXPECT_EQ(api->sentFor(pid::ampEnabled), std::vector<float>({ -1.0f }));
    EXPECT_FALSE(p.isTimerRunning());
    EXPECT_FALSE(amp().meteringOn.load());
    EXPECT_FALSE(amp().micChannel1_.meteringOn.load());
    EXPECT_EQ(amp().reading(AmpHistory::outputLeft), -70.0f);
    for (auto* meter : { static_cast<FXMeter*>(p.outputMeter.get()), static_cast<FXMeter*>(cab().meters[4].get()) })
        EXPECT_EQ(meter->levels_[1], -80.0f);
    EXPECT_EQ(zorvtest::probe(*p.outputMeter, 130, 5).getAlpha(), 0);
    for (auto& head : heads().heads)
        EXPECT_FALSE(head->ampSwitch->getToggleState()) << head->getName().toStdString();

    click(*p.ampSwitch);
    EXPECT_TRUE(p.isTimerRunning());
    // A face's switch turns the amp off everywhere but leaves the meters running.
    click(*heads().heads[3]->ampSwitch);
    EXPECT_FALSE(p.ampSwitch->getToggleState());
    EXPECT_FALSE(heads().heads[0]->ampSwitch->getToggleState());
    EXPECT_TRUE(p.isTimerRunning());
    // Hidden (another page chosen): stopped and reset, whatever the amp.
    click(*heads().heads[3]->ampSwitch);
    p.setVisible(false);
    EXPECT_FALSE(p.isTimerRunning());
    EXPECT_FALSE(amp().meteringOn.load());
    // Shown with the amp off: stays stopped.
    list().setParameter(pid::ampEnabled, -1.0f);
    p.setVisible(true);
    EXPECT_FALSE(p.isTimerRunning());
    EXPECT_FALSE(amp().roomChannel_.meteringOn.load());

    list().setParameter(pid::ampEnabled, 1.0f);
    p.setVisible(false);
    p.setVisible(true);
    ASSERT_TRUE(amp().meteringOn.load());
    page.reset();
    EXPECT_FALSE(amp().meteringOn.load()) << "a closed page leaves the audio thread no metering to do";
    EXPECT_FALSE(amp().diChannel_.meteringOn.load());
}

TEST_F(AmpPageTest, HidingTheCabinetPanelStopsItsChannelMetering)
{
    list().ampPageIndex = 1;
    auto& p = open();
    ASSERT_TRUE(amp().micChannel2_.meteringOn.load());
    std::vector<float> half(2000, 0.5f);
    amp().micChannel2_.meter(AmpHistory::outputLeft, half.data(), static_cast<int>(half.size()));
    click(*p.headTab);
    EXPECT_FALSE(amp().micChannel2_.meteringOn.load());
    EXPECT_EQ(amp().micChannel2_.reading(AmpHistory::outputLeft), -70.0f);
    EXPECT_TRUE(p.isTimerRunning()) << "the tabs leave the page's timer alone";
    // With the cabinet panel hidden a tick fills only the page's meters.
    cab().meters[0]->levels_[0] = -33.0f;
    p.timerCallback();
    EXPECT_EQ(cab().meters[0]->levels_[0], -33.0f);
}

TEST_F(AmpPageTest, UnderVst3KnobValuesTravelOnlyInsideTheGestureTheDragOpens)
{
    NXHostKind kind;
    kind.format = juce::AudioProcessor::wrapperType_VST3;
    processor->setHostKind(kind);
    zorvtest::HostLog host;
    processor->juce::AudioProcessor::addListener(&host);
    open(processor.get());
    auto& face = *heads().heads[0];
    auto& gain = *face.knobs[1]; // 57 Delight gain
    const float before = list().getParameter(gain.getParamId());
    gain.setValue(9.0, juce::sendNotificationSync);
    EXPECT_EQ(list().getParameter(gain.getParamId()), before) << "a move outside a drag is dropped";
    face.sliderDragStarted(&gain);
    gain.setValue(8.0, juce::sendNotificationSync);
    face.sliderDragEnded(&gain);
    EXPECT_EQ(list().getParameter(gain.getParamId()), 8.0f);
    const juce::String id(gain.getParamId());
    EXPECT_EQ(host.events,
              juce::StringArray(juce::String("begin " + id), juce::String("value " + id), juce::String("end " + id)));
    EXPECT_EQ(page->valueLabel->getOwner(), &gain);
    EXPECT_EQ(page->valueLabel->getText(), "Gain  8.0") << "the read-out names what it shows";
    // A typed value still reaches the parameter.
    page->valueLabel->juce::Label::setText("4.26", juce::sendNotificationSync);
    EXPECT_NEAR(list().getParameter(gain.getParamId()), 4.3f, 1e-5f);
    EXPECT_EQ(page->valueLabel->getText(), "Gain  4.3");
    page.reset();
    processor->juce::AudioProcessor::removeListener(&host);
}

TEST_F(AmpPageTest, MetalChannelRadiosSendTheChannelAndModeButtonsTheirStep)
{
    open();
    auto& triple = *heads().heads[4];
    click(*triple.switches[1]);
    EXPECT_EQ(api->sentFor(pid::tripleChannelIndex), std::vector<float>({ 1.0f }));
    EXPECT_TRUE(triple.channelLamps[1]->lit_);
    EXPECT_FALSE(triple.channelLamps[2]->lit_);
    auto& ch1Mode = *triple.modeButtons[2];
    click(ch1Mode);
    click(ch1Mode);
    EXPECT_EQ(api->sentFor(pid::tripleCh1Mode), std::vector<float>({ 1.0f, 0.0f }));
}

TEST_F(AmpPageTest, TheAudioThreadMetersWhileThePageShowsHidesAndCloses)
{
    // The audio thread's side of the meters, as the amp module runs it once per block: it looks at
    // the flag and meters. The page on the message thread switches, reads and resets; the two share
    // only atomics (the thread sanitizer checks it).
    list().ampPageIndex = 1;
    auto& module = amp();
    AmpHistory* const meters[] = { &module, &module.micChannel1_, &module.micChannel2_, &module.roomChannel_,
                                   &module.diChannel_ };
    std::atomic<bool> done { false };
    std::thread audio(
        [&]
        {
            const std::vector<float> block(256, 0.25f);
            while (!done.load())
                for (auto* m : meters)
                    if (m->meteringOn)
                        for (auto which : { AmpHistory::inputLeft, AmpHistory::inputRight, AmpHistory::outputLeft,
                                            AmpHistory::outputRight })
                            m->meter(which, block.data(), static_cast<int>(block.size()));
        });
    for (int round = 0; round < 3; ++round)
    {
        auto& p = open();
        // A quarter of full scale shows as -12 dB once the audio thread has metered a period, on
        // every channel it meters (on a busy machine the room's may come a tick after the input's).
        const auto metered = [&] { return p.inputMeter->levels_[0] > -12.1f && cab().meters[2]->levels_[1] > -12.1f; };
        for (int tick = 0; tick < 2000 && !metered(); ++tick)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            p.timerCallback();
        }
        EXPECT_NEAR(p.inputMeter->levels_[0], -12.04f, 0.05f);
        EXPECT_NEAR(cab().meters[2]->levels_[1], -12.04f, 0.05f);
        p.setVisible(false);
        p.setVisible(true);
        click(*p.ampSwitch);
        click(*p.ampSwitch);
        page.reset();
        for (auto* m : meters)
            EXPECT_FALSE(m->meteringOn.load());
    }
    done = true;
    audio.join();
}

// What the faces print and the read-out says comes from the parameters: the last word of the short
// name as a panel spells it, and for the read-out the name without the amp and the model.
TEST(AmpFaceLayouts, CaptionsAndReadOutNamesComeFromTheParameters)
{
    using AmpFaceLayouts::Role;
    const struct
    {
        Role role;
        int id;
        const char* caption;
        const char* readOut;
    } rows[] = {
        { Role::knob, 207, "Tone", "Tone" },         { Role::knob, 213, "Middle", "Middle" },
        { Role::knob, 216, "Drive", "Boost Drive" }, { Role::toggle, 219, "Boost", "Boost" },
        { Role::toggle, 205, "Power", "Power" },     { Role::knob, 229, "Chorus", "Chorus" },
        { Role::knob, 235, "Preamp", "Preamp" },     { Role::knob, 240, "Gain", "Ch3 Gain" },
        { Role::knob, 270, "Middle", "Ch3 Middle" }, { Role::mode, 258, "Mode", "Ch1 Mode" },
        { Role::knob, 287, "Delay", "DI Delay" },    { Role::knob, 284, "Pan", "Mic1 Pan" },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(AmpFaceLayouts::captionOf({ row.role, row.id, {} }), row.caption) << row.id;
        EXPECT_EQ(AmpFaceLayouts::parameterName(row.id), row.readOut) << row.id;
    }
    EXPECT_EQ(AmpFaceLayouts::captionOf({ Role::channel, 237, {}, 2 }), "Ch3");
    EXPECT_TRUE(AmpFaceLayouts::captionOf({ Role::lamp, -1, {} }).isEmpty());
    // Every face names itself and captions each of its controls but its lamps.
    ASSERT_EQ(AmpFaceLayouts::faces().size(), 6u);
    for (const auto& face : AmpFaceLayouts::faces())
        for (const auto& control : face.controls)
            EXPECT_EQ(AmpFaceLayouts::captionOf(control).isEmpty(), control.role == Role::lamp)
                << face.name << " " << control.id;
}

// Neighbouring captions part before they touch: around the middle between a switch and the knob
// beside it, the face shows a clear gap of its panel in their captions' row (pairs that stood close
// enough to touch).
TEST(AmpFaceLayouts, NeighbouringCaptionsLeaveAGapBetweenThem)
{
    const struct
    {
        const char* data;
        int size;
        int face, left, right; // parameter ids, left to right on the face
    } pairs[] = {
        { BinaryData::AmpFace65T_png, BinaryData::AmpFace65T_pngSize, 1, 215, 211 },         // Bright, Volume
        { BinaryData::AmpFace65T_png, BinaryData::AmpFace65T_pngSize, 1, 218, 205 },         // Master, Power
        { BinaryData::AmpFaceJazz120_png, BinaryData::AmpFaceJazz120_pngSize, 2, 220, 221 }, // Bright, Volume
    };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(juce::String(pair.left) + " " + juce::String(pair.right));
        const auto picture = juce::ImageCache::getFromMemory(pair.data, pair.size);
        ASSERT_EQ(picture.getWidth(), AmpFaceLayouts::faceWidth);
        const auto& controls = AmpFaceLayouts::faces()[static_cast<size_t>(pair.face)].controls;
        const auto boundsOf = [&](int id)
        {
            for (const auto& c : controls)
                if (c.id == id)
                    return c.bounds;
            ADD_FAILURE() << "no control " << id;
            return juce::Rectangle<int>();
        };
        const auto a = boundsOf(pair.left), b = boundsOf(pair.right);
        const int top = std::max(a.getBottom(), b.getBottom()) + 2,
                  bottom = std::min(a.getBottom(), b.getBottom()) + 13;
        const int middle = (a.getCentreX() + b.getCentreX()) / 2;
        int run = 0, longest = 0;
        for (int x = middle - 8; x <= middle + 8; ++x)
        {
            float low = 1.0f, high = 0.0f;
            for (int y = top; y < bottom; ++y)
            {
                const float v = picture.getPixelAt(x, y).getBrightness();
                low = std::min(low, v);
                high = std::max(high, v);
            }
            run = high - low < 0.15f ? run + 1 : 0; // no stroke of a letter crosses this column
            longest = std::max(longest, run);
        }
        EXPECT_GE(longest, 6) << "pixels of panel between the two captions";
    }
}
