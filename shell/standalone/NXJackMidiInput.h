#pragma once
// The Standalone's MIDI input on JACK. JUCE 7.0.5's JACK device carries audio only, so a musician
// whose keyboard or sequencer is a JACK MIDI port would need a bridge: while the Standalone plays on
// JACK, this keeps a JACK client of its own ("<name> MIDI") with one MIDI input port ("midi_in") and
// hands every message that arrives there to the player's MIDI collector, as JUCE's MIDI inputs do.
//
// libjack is loaded at run time, as JUCE loads it: the Standalone starts on a machine without JACK.
// Threads: built, followed and destroyed on the message thread; JACK's process thread delivers the
// messages (the collector takes its own lock, as for every MIDI input).

#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

class NXJackMidiInput : private juce::ChangeListener
{
public:
    /** Follows the device manager: the port exists while its current device is a JACK one. */
    NXJackMidiInput(juce::AudioDeviceManager& devices, juce::MidiMessageCollector& collector,
                    const juce::String& clientName);
    ~NXJackMidiInput() override;

    /** Whether the JACK MIDI port is registered now. */
    bool isOpen() const noexcept { return client != nullptr; }

private:
    struct Library;

    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void open();
    void close();
    static int process(unsigned int frames, void* self);

    juce::AudioDeviceManager& deviceManager;
    juce::MidiMessageCollector& midiCollector;
    const juce::String name;
    std::unique_ptr<Library> jack;
    void* client = nullptr; // jack_client_t
    void* port = nullptr;   // jack_port_t
};
