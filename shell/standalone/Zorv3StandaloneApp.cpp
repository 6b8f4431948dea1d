// The Standalone application: JUCE's own, with what a musician expects of it on Linux.
//  - The audio device type chosen in the settings file opens even when the file names no device of
//    it: a settings file asking for JACK by the type alone reaches the JACK server.
//  - SIGTERM and SIGINT end the application as its close button does, saving its settings.
//  - On JACK it has a JACK MIDI input port and plays what arrives there (NXJackMidiInput).
//  - A settings file unsafe to read (damaged, nested too deep) is put aside, not read.
//  - While no audio device is open its window says what is missing and how to choose a device
//    (NXDeviceNotice).
//
// Compiled into the Standalone only: its wrapper is built with JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP
// and takes the application from juce_CreateApplication below. Here JUCE's application class itself
// is wanted, so the switch is lifted for this file. Headers that name juce::Component come first: the
// wrapper's own headers define Component as a macro.
#include "shell/standalone/NXDeviceNotice.h"
#undef JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterApp.cpp>

#include "base/NXSafeXml.h"
#include "shell/NXStandaloneSignals.h"
#include "shell/standalone/NXJackMidiInput.h"

namespace
{
/** Why the settings file cannot be read safely (the framework reads it, and the XML texts some of its
    values hold, with its recursive parser), or empty. */
juce::String refusalOfSettings(const juce::File& file)
{
    juce::String why;
    const auto root = NXSafeXml::parseFile(file, NXSafeXml::maxDocumentBytes, &why);
    if (root == nullptr)
        return why;
    for (auto* value : root->getChildIterator())
    {
        const auto text = value->getStringAttribute("val").trimStart();
        const auto refusal = text.startsWithChar('<') ? NXSafeXml::refusalOf(text.toRawUTF8(), text.getNumBytesAsUTF8())
                                                      : juce::String();
        if (refusal.isNotEmpty())
            return "holding a value that is " + refusal;
    }
    return {};
}

/** A settings file that cannot be read safely is put aside under another name, where the musician
    still has it, and the application starts with its defaults. */
void setAsideUnsafeSettings(const juce::File& file)
{
    if (!file.existsAsFile())
        return;
    const auto why = refusalOfSettings(file);
    if (why.isEmpty())
        return;
    const auto aside = file.getParentDirectory().getNonexistentChildFile(file.getFileName() + ".refused", "", false);
    const bool moved = file.moveFileTo(aside);
    juce::Logger::writeToLog(
        "Settings file refused, the application starts with its defaults: " + file.getFullPathName() + " is " + why +
        (moved ? "; it is kept as " + aside.getFullPathName() : juce::String()));
}

// A saved setup that names a device type but no device ("deviceType" alone) gets that type's default
// devices, as a type chosen in the audio settings gets them. JUCE itself opens no device at all for
// such a setup. A type without devices (a JACK server that is not running) leaves it as it is.
void openSavedDeviceType(juce::PropertySet& settings)
{
    auto saved = settings.getXmlValue("audioSetup");
    if (saved == nullptr || saved->getStringAttribute("audioOutputDeviceName").isNotEmpty() ||
        saved->getStringAttribute("audioInputDeviceName").isNotEmpty())
        return;
    juce::AudioDeviceManager typesOnly; // lists the device types; opens no device
    for (auto* type : typesOnly.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != saved->getStringAttribute("deviceType"))
            continue;
        type->scanForDevices();
        bool named = false;
        for (const bool isInput : { false, true })
        {
            const auto names = type->getDeviceNames(isInput);
            if (names.isEmpty())
                continue;
            saved->setAttribute(isInput ? "audioInputDeviceName" : "audioOutputDeviceName",
                                names[juce::jmax(0, type->getDefaultDeviceIndex(isInput))]);
            named = true;
        }
        if (named)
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
        setAsideUnsafeSettings(appProperties.getStorageParameters().getDefaultFile());
        if (auto* settings = appProperties.getUserSettings())
            openSavedDeviceType(*settings);
        juce::StandaloneFilterApp::initialise(commandLine);
        auto* holder = juce::StandalonePluginHolder::getInstance();
        if (holder == nullptr)
            return;
        jackMidi = std::make_unique<NXJackMidiInput>(holder->deviceManager, holder->player.getMidiMessageCollector(),
                                                     getApplicationName());
        if (mainWindow != nullptr)
            deviceNotice = std::make_unique<NXDeviceNotice>(holder->deviceManager, *mainWindow,
                                                            [holder] { holder->showAudioSettingsDialog(); });
    }

    void shutdown() override
    {
        // Before the window and the player they serve go.
        deviceNotice.reset();
        jackMidi.reset();
        juce::StandaloneFilterApp::shutdown();
    }

private:
    std::unique_ptr<NXJackMidiInput> jackMidi;
    std::unique_ptr<NXDeviceNotice> deviceNotice;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new Zorv3StandaloneApp();
}
