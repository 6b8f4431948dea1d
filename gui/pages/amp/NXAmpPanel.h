#pragma once
// The editor's amp page: the amp heads or the cabinet and microphone mixer above a bottom bar with
// the amp section's input and output meters, the amp switch (`ampEnabled`), the amp preset bar and
// the value read-out every knob of the page shares. Two tabs switch between heads and cabinet; the
// parameter list remembers which one showed.
//
// Threads: message thread only. While the page shows and the amp is on, a timer at the amp
// module's meter rate copies the levels the audio thread publishes (atomic floats) into the meters;
// the module's metering flags are atomics the audio thread reads once per block. A hidden page, an
// amp switched off here, or a destroyed page stops the timer and resets the metering.

#include "gui/pages/amp/NXAmpCabPanel.h"
#include "gui/pages/amp/NXAmpHeadPanel.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXMeters.h"
#include "gui/toolkit/NXSliderAndKnobLabel.h"
#include "gui/toolkit/NXStateButton.h"
#include <array>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class NXGuitarAmpModule;
class NXPluginExtAPI;
class PresetComponent;
class QOMParameterList;

class NXAmpPanel : public juce::Component,
                   public juce::Button::Listener,
                   public juce::ChangeListener,
                   public juce::Timer
{
public:
    /** backgroundData/backgroundSize: the page's 1250 x 580 picture (embedded bytes; a picture that
        does not decode is not drawn). api and list belong to the processor and outlive the page. */
    NXAmpPanel(const char* backgroundData, int backgroundSize, NXPluginExtAPI* api, QOMParameterList* list);
    ~NXAmpPanel() override;

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    /** The page's amp switch refreshed itself from `ampEnabled`: the faces' switches follow. */
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    /** Starts or stops the meters; stopping resets the amp module's metering and shows silence. */
    void updateTimer(bool on);
    /** The page's switch and every face's switch show `ampEnabled` (the timer stays as it is). */
    void syncAmpSwitches();

    std::unique_ptr<NXAmpHeadPanel> headPanel;
    std::unique_ptr<NXAmpCabPanel> cabPanel;
    juce::Image background;
    std::unique_ptr<NXStateButton> headTab, cabTab;
    std::unique_ptr<juce::ImageComponent> bottomBar;
    std::array<std::unique_ptr<juce::ImageComponent>, 4> meterScales;
    std::unique_ptr<FXMeterH> inputMeter, outputMeter;
    std::unique_ptr<FXStateButton> ampSwitch;
    std::unique_ptr<NXSliderAndKnobLabel> valueLabel;
    std::unique_ptr<PresetComponent> presetBar;
    /** Last levels shown, dB: input left, input right, output left, output right. */
    std::array<float, 4> levels { -70.0f, -70.0f, -70.0f, -70.0f };

    /** What the page meters show while the timer is stopped. */
    static constexpr float silentDb = -80.0f;

private:
    /** Starts the timer when the page shows and the amp is on, else stops it. */
    void followVisibilityAndSwitch();
    int meterPeriodMs() const;
    void startMeters();

    NXGuitarAmpModule* ampModule = nullptr;
    NXPluginExtAPI* api;
    QOMParameterList* list;
};
