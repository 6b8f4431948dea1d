/*
 * Assembles the amp page and decides when its meters run. The page's visibility and the stored
 * `ampEnabled` value meet in followVisibilityAndSwitch, which either starts the timer together
 * with the module's metering flag or hands over to updateTimer to stop both and blank the meters.
 * While the timer runs, timerCallback pulls readings from the amp module into the page meters and,
 * if it shows, the cabinet panel's. Tab clicks only swap the two panels and record the choice in
 * the parameter list. The switch, the faces and the timer all take the amp's state from the
 * parameter, so it must be written before they are refreshed.
 */
#include "gui/pages/amp/NXAmpPanel.h"
#include "base/NXPluginExtAPI.h"
#include "dsp/stage/NXGuitarAmpModule.h"
#include "gui/pages/amp/AmpPageControls.h"
#include "gui/pages/presets/PresetBar.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "params/QOMParameterList.h"

namespace
{
// Both tabs carry this radio group id, so turning one on turns its sibling off.
constexpr int ampPageTabGroup = 100;
} // namespace

// list is read during construction and must not be null. The meters stay idle here, because a new
// component is hidden until its owner shows it.
NXAmpPanel::NXAmpPanel(const char* backgroundData, int backgroundSize, NXPluginExtAPI* api_, QOMParameterList* list_)
    : api(api_), list(list_)
{
    if (backgroundData != nullptr && backgroundSize > 0)
        background = juce::ImageCache::getFromMemory(backgroundData, backgroundSize);

    // The read-out comes first because both panels take a raw pointer to it; the cabinet panel
    // precedes the head panel for the same reason.
    const auto labelPicture = AmpPageControls::embedded("AmpValueLabel_png");
    valueLabel =
        std::make_unique<NXSliderAndKnobLabel>(juce::String(), juce::String(), labelPicture.data, labelPicture.size);

    cabPanel = std::make_unique<NXAmpCabPanel>(api, list, valueLabel.get());
    addChildComponent(*cabPanel);
    headPanel = std::make_unique<NXAmpHeadPanel>(api, list, valueLabel.get(), cabPanel.get());
    addChildComponent(*headPanel);

    auto makeTab = [this](const char* picture, const juce::String& tip)
    {
        const auto strip = AmpPageControls::embedded(picture);
        auto tab = std::make_unique<NXStateButton>(this, strip.data, strip.size, nullptr, -1, nullptr, juce::String());
        tab->setRadioGroupId(ampPageTabGroup);
        tab->setTooltip(tip);
        addAndMakeVisible(*tab);
        return tab;
    };
    // Both panels were added hidden. The tab that is switched on notifies buttonClicked, which
    // shows its panel, so the panels must exist and the tab must already be stored in its member
    // by then.
    headTab = makeTab("AmpTabHeads_png", juce::translate("AmpHeadC"));
    headTab->setToggleState(list->ampPageIndex == 0, juce::sendNotification);
    cabTab = makeTab("AmpTabCabinet_png", juce::translate("AmpCabC"));
    cabTab->setToggleState(list->ampPageIndex == 1, juce::sendNotification);

    bottomBar = AmpPageControls::imageComponent("AmpBottomBar_png");
    addAndMakeVisible(*bottomBar);
    for (auto& scale : meterScales)
    {
        scale = AmpPageControls::imageComponent("AmpMeterScale_png");
        addAndMakeVisible(*scale);
    }
    const auto bar = AmpPageControls::pictureOf("AmpMeterBarH_png");
    inputMeter = std::make_unique<FXMeterH>(bar, silentDb, -60.0f, 0.0f);
    outputMeter = std::make_unique<FXMeterH>(bar, silentDb, -60.0f, 0.0f);
    addAndMakeVisible(*inputMeter);
    addAndMakeVisible(*outputMeter);

    const auto switchStrip = AmpPageControls::embedded("AmpSwitch_png");
    ampSwitch = std::make_unique<FXStateButton>(this, switchStrip.data, switchStrip.size, list, QOMParamId::ampEnabled);
    ampSwitch->setTooltip(juce::translate("AMPSwitchC"));
    addAndMakeVisible(*ampSwitch);

    addAndMakeVisible(*valueLabel);
    valueLabel->setLookAndFeel(&NXLookAndFeelV1::getDefault());
    // Empty until a knob is touched; then the knob's parameter, value and unit.
    valueLabel->setText({}, juce::dontSendNotification);
    valueLabel->setFont(NXLookAndFeelV1::widgetFontInfo().getFont().withHeight(14.0f));
    valueLabel->setMinimumHorizontalScale(0.6f);

    levels.fill(-70.0f);
    ampModule = list->ampModule;

    presetBar = std::make_unique<PresetComponent>(list, PresetAmp, nullptr);
    addAndMakeVisible(*presetBar);
}

// The module is reached through list and outlives the page, so its metering is switched off and
// reset here rather than left running with nobody to show it.
NXAmpPanel::~NXAmpPanel()
{
    stopTimer();
    if (ampModule != nullptr)
    {
        ampModule->meteringOn = false;
        ampModule->resetMetering();
    }
    // The faces and the cabinet panel stop using the read-out before it goes.
    valueLabel->setOwner(nullptr);
    // Members are destroyed in reverse order of declaration, so valueLabel goes before cabPanel
    // and headPanel; links between them have to be cut here.
    valueLabel->removeListener(cabPanel.get());
}

void NXAmpPanel::paint(juce::Graphics& g)
{
    if (background.isValid() && !g.getClipBounds().isEmpty())
        g.drawImageAt(background, 0, 0);
}

// Positions are fixed pixels for the page picture; the bottom row is measured from the lower edge.
// At a height of 580 the bar starts at 527 and the meters at 543.
void NXAmpPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    headTab->setBounds(1146, 11, 27, 27);
    cabTab->setBounds(1193, 11, 27, 27);
    headPanel->setBounds(getLocalBounds());
    cabPanel->setBounds(getLocalBounds());
    bottomBar->setBounds(0, h - 53, w, 53);
    // Entries 0 and 1 are the two scale rows of the input meter, 2 and 3 those of the output
    // meter.
    static const int scaleX[] = { 10, 10, 1087, 1087 };
    static const int scaleDy[] = { 37, 19, 37, 19 };
    for (size_t i = 0; i < meterScales.size(); ++i)
        meterScales[i]->setBounds(scaleX[i], h - scaleDy[i], 153, 12);
    inputMeter->setBounds(10, h - 37, 153, 32);
    outputMeter->setBounds(1087, h - 37, 153, 32);
    ampSwitch->setBounds(449, h - 35, 26, 26);
    valueLabel->setBounds(775, h - 35, 120, 26);
    presetBar->setBounds(506, h - 34, 241, 27);
}

// Timer period in milliseconds; 50 stands in when there is no amp module, in which case the ticks
// do nothing.
int NXAmpPanel::meterPeriodMs() const
{
    return ampModule != nullptr ? static_cast<int>(ampModule->reportRate) : 50;
}

void NXAmpPanel::startMeters()
{
    startTimer(meterPeriodMs());
    if (ampModule != nullptr)
        ampModule->meteringOn = true;
}

void NXAmpPanel::followVisibilityAndSwitch()
{
    if (isVisible() && list->getParameter(QOMParamId::ampEnabled) > 0.5f)
    {
        startMeters();
        // updateTimer(false) ends with the same call, so the cabinet panel is told whichever
        // branch runs.
        cabPanel->visibilityChanged();
    }
    else
        updateTimer(false);
}

void NXAmpPanel::syncAmpSwitches()
{
    // Without a notification, so showing the value does not count as a click and write the
    // parameter again.
    ampSwitch->setToggleState(list->getParameter(QOMParamId::ampEnabled) > 0.5f, juce::dontSendNotification);
    for (auto& head : headPanel->heads)
        head->updateAmpSwitchStatus();
    ampSwitch->setNeedsUpdate(false);
}

void NXAmpPanel::buttonClicked(juce::Button* button)
{
    if (button == headTab.get() || button == cabTab.get())
    {
        // A tab turned off by its partner reports too; only the tab that is on decides.
        if (!button->getToggleState())
            return;
        const bool heads = button == headTab.get();
        headPanel->setVisible(heads);
        cabPanel->setVisible(!heads);
        list->ampPageIndex = heads ? 0 : 1;
        return;
    }
    if (button == ampSwitch.get())
    {
        // The parameter goes first: both calls below read the amp's state back from list, not from
        // the button.
        api->setParameterFromGUI(QOMParamId::ampEnabled, AmpPageControls::switchValue(button->getToggleState()));
        syncAmpSwitches();
        followVisibilityAndSwitch();
    }
}

void NXAmpPanel::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == ampSwitch.get())
        syncAmpSwitches();
}

void NXAmpPanel::visibilityChanged()
{
    followVisibilityAndSwitch();
}

// Passing true starts the meters without checking visibility or the amp switch; that check is in
// followVisibilityAndSwitch.
void NXAmpPanel::updateTimer(bool on)
{
    if (on)
        startMeters();
    else
    {
        // The timer stops before the levels are blanked, so no later tick puts old readings over
        // the silence.
        stopTimer();
        if (ampModule != nullptr)
        {
            ampModule->meteringOn = false;
            ampModule->resetMetering();
        }
        for (auto* meter : { static_cast<FXMeter*>(inputMeter.get()), static_cast<FXMeter*>(outputMeter.get()) })
        {
            meter->levels_[0] = meter->levels_[1] = silentDb;
            meter->repaint();
        }
        for (auto& meter : cabPanel->meters)
        {
            meter->levels_[0] = meter->levels_[1] = silentDb;
            meter->repaint();
        }
    }
    cabPanel->visibilityChanged();
}

void NXAmpPanel::timerCallback()
{
    if (ampModule == nullptr)
        return;
    // Each reading is taken once per tick, so the page's output meter and the cabinet panel's
    // output meter show the same numbers.
    levels[0] = ampModule->reading(AmpHistory::inputLeft);
    levels[1] = ampModule->reading(AmpHistory::inputRight);
    levels[2] = ampModule->reading(AmpHistory::outputLeft);
    levels[3] = ampModule->reading(AmpHistory::outputRight);
    inputMeter->levels_[0] = levels[0];
    inputMeter->levels_[1] = levels[1];
    inputMeter->repaint();
    outputMeter->levels_[0] = levels[2];
    outputMeter->levels_[1] = levels[3];
    outputMeter->repaint();
    if (!cabPanel->isVisible())
        return;
    // The order must match the cabinet panel's first four meters; meters from index 4 on show the
    // amp output instead.
    const AmpHistory* channels[] = { &ampModule->micChannel1_, &ampModule->micChannel2_, &ampModule->roomChannel_,
                                     &ampModule->diChannel_ };
    for (size_t i = 0; i < cabPanel->meters.size(); ++i)
    {
        auto& meter = *cabPanel->meters[i];
        if (i < 4)
        {
            meter.levels_[0] = channels[i]->reading(AmpHistory::outputLeft);
            meter.levels_[1] = channels[i]->reading(AmpHistory::outputRight);
        }
        else
        {
            meter.levels_[0] = levels[2];
            meter.levels_[1] = levels[3];
        }
        meter.repaint();
    }
}
