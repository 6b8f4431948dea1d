/*
 * Lays a strip with a text and a button over the top of a window and shows it only while the
 * device manager has no open device. Changes in the manager and in the window's children both lead
 * to refresh(), which rebuilds the text and shows the strip if there is any; moves and resizes of
 * the window lead to place(). Both objects are held by reference and used again in the destructor,
 * so they must outlive the notice.
 */
#include "shell/standalone/NXDeviceNotice.h"

NXDeviceNotice::NXDeviceNotice(juce::AudioDeviceManager& deviceManager, juce::ResizableWindow& owner,
                               std::function<void()> openSettings)
    : devices(deviceManager), window(owner)
{
    setOpaque(true);
    message.setColour(juce::Label::textColourId, juce::Colours::black);
    message.setFont(juce::Font(15.0f));
    message.setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(message);
    settingsButton.onClick = std::move(openSettings);
    addAndMakeVisible(settingsButton);
    // A child of the window rather than of its content, which the window replaces when it resets the
    // plug-in; added past the window's own check, as its options button is.
    window.juce::Component::addChildComponent(this);
    window.addComponentListener(this);
    devices.addChangeListener(this);
    // Neither listener has been called yet, so the first position and the first text are set here.
    place();
    refresh();
}

NXDeviceNotice::~NXDeviceNotice()
{
    // Both listeners go before the child does: removing the child changes the window's children,
    // which would call refresh() during destruction.
    devices.removeChangeListener(this);
    window.removeComponentListener(this);
    window.removeChildComponent(this);
}

juce::String NXDeviceNotice::describeMissing(juce::AudioDeviceManager& deviceManager)
{
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        return {};
    juce::StringArray missing;
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        const auto name = type->getTypeName();
        // False asks for output names, so a type that lists inputs alone counts as having no
        // device.
        const bool found = !type->getDeviceNames(false).isEmpty();
        if (name == "JACK")
            missing.add(found ? "the JACK server does not answer" : "no JACK server is running");
        else
            missing.add("no " + name + " device " + (found ? "could be opened" : "was found"));
    }
    if (missing.isEmpty())
        missing.add("this system offers no audio device type");
    return "No audio device is open: " + missing.joinIntoString(", ") + ".\n" +
           "Start a JACK server, or choose a device in Options > Audio/MIDI Settings.";
}

void NXDeviceNotice::paint(juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.setColour(juce::Colours::darkgoldenrod);
    // removeFromBottom also shrinks area, so the second fill covers the upper 47 of 48 rows and
    // leaves this line visible.
    g.fillRect(area.removeFromBottom(1));
    g.setColour(juce::Colours::lightgoldenrodyellow);
    g.fillRect(area);
}

void NXDeviceNotice::resized()
{
    auto area = getLocalBounds().reduced(8, 6);
    settingsButton.setBounds(area.removeFromRight(170).withSizeKeepingCentre(170, 28));
    message.setBounds(area.withTrimmedRight(8));
}

void NXDeviceNotice::refresh()
{
    const auto text = describeMissing(devices);
    message.setText(text, juce::dontSendNotification);
    setVisible(text.isNotEmpty());
    if (isVisible())
        toFront(false);
}

void NXDeviceNotice::place()
{
    const auto border = window.getContentComponentBorder();
    setBounds(border.subtractedFrom(window.getLocalBounds()).withHeight(height));
}
