// The Standalone application: JUCE's own, with two additions a musician expects on Linux.
//  - The audio device type chosen in the settings file is the one that opens. JUCE opens nothing
//    when the saved setup names no device of that type ("deviceType" alone), and falls back to the
//    first type (ALSA) when a saved device is gone; either way a request for JACK never reached the
//    JACK server. Such a setup gets the type's default devices before JUCE reads it.
//  - SIGTERM and SIGINT end the application as its close button does, saving its settings.
//
// Compiled into the Standalone only: its wrapper is built with JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP
// and takes the application from juce_CreateApplication below. Here JUCE's application class itself
// is wanted, so the switch is lifted for this file.
#undef JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterApp.cpp>

#include "shell/NXStandaloneSignals.h"

namespace
{
// The saved device setup as JUCE reads it back, with missing or vanished device names of an
// available type replaced by that type's defaults. A setup that opens as it is stays untouched,
// including an output chosen without an input.
void openSavedDeviceType(juce::PropertySet& settings)
{
    auto saved = settings.getXmlValue("audioSetup");
    if (saved == nullptr)
        return;
    juce::AudioDeviceManager typesOnly; // lists the device types; opens no device
    for (auto* type : typesOnly.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != saved->getStringAttribute("deviceType"))
            continue;
        type->scanForDevices();
        const bool noneNamed = saved->getStringAttribute("audioOutputDeviceName").isEmpty() &&
                               saved->getStringAttribute("audioInputDeviceName").isEmpty();
        bool changed = false;
        for (const bool isInput : { false, true })
        {
            const auto key = isInput ? "audioInputDeviceName" : "audioOutputDeviceName";
            const auto names = type->getDeviceNames(isInput);
            const auto name = saved->getStringAttribute(key);
            if (names.isEmpty() || names.contains(name) || (name.isEmpty() && !noneNamed))
                continue;
            saved->setAttribute(key, names[juce::jmax(0, type->getDefaultDeviceIndex(isInput))]);
            changed = true;
        }
        if (changed)
            settings.setValue("audioSetup", saved.get());
        return;
    }
}

class Zorv3StandaloneApp final : public juce::StandaloneFilterApp
{
public:
    void initialise(const juce::String& commandLine) override
    {
        // Before the window starts the audio: a signal that arrives while it is being built is
        // answered once it stands, by the event loop, and not by JUCE's own SIGINT handler, which
        // quits without saving the plug-in's state.
        NXStandaloneSignals::quitOnTerminationSignals();
        if (auto* settings = appProperties.getUserSettings())
            openSavedDeviceType(*settings);
        juce::StandaloneFilterApp::initialise(commandLine);
    }
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new Zorv3StandaloneApp();
}
