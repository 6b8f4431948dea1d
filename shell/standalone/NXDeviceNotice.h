#pragma once
// The Standalone's word when it plays nowhere: a strip over the top of its window that says which
// audio device is missing (no JACK server running, no ALSA device found or opened) and how to choose
// one, with a button that opens the audio settings. It shows while no audio device is open and goes
// as soon as one is, whoever opened it. Message thread only.

#include <functional>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

class NXDeviceNotice : public juce::Component, private juce::ChangeListener, private juce::ComponentListener
{
public:
    /** Placed over the top of the window's content, above it; openSettings shows the audio settings. */
    NXDeviceNotice(juce::AudioDeviceManager& devices, juce::ResizableWindow& window,
                   std::function<void()> openSettings);
    ~NXDeviceNotice() override;

    /** What keeps the application from playing, in a musician's words; empty while a device is open. */
    static juce::String describeMissing(juce::AudioDeviceManager& devices);

    void paint(juce::Graphics& g) override;
    void resized() override;

    static constexpr int height = 48;

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override { refresh(); }
    void componentMovedOrResized(juce::Component&, bool, bool) override { place(); }
    /** The window puts a new content on top when it resets the plug-in: the notice stays in front. */
    void componentChildrenChanged(juce::Component&) override { refresh(); }
    void refresh();
    void place();

    juce::AudioDeviceManager& devices;
    juce::ResizableWindow& window;
    juce::Label message;
    juce::TextButton settingsButton { "Audio/MIDI Settings..." };
};
