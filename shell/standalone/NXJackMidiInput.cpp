/*
 * Runs a separate JACK client beside the audio device and feeds its MIDI events to a collector.
 * Each device manager change compares the current device with isOpen(), and open() or close()
 * brings the client into line. The JACK calls go through pointers in Library, which may be used
 * only when isLoaded() is true. Once activated, process() reads this object from JACK's thread, so
 * close() must finish before any member it uses goes away.
 */
#include "shell/standalone/NXJackMidiInput.h"
#include <dlfcn.h>
#include <jack/jack.h>
#include <jack/midiport.h>

/** The few libjack calls the port needs, looked up in the library the system has. */
struct NXJackMidiInput::Library
{
    Library()
    {
        handle = dlopen("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        // The chain stops at the first missing symbol. The handle then returns to null, so
        // isLoaded() means that all eight pointers are set; pointers found before the failure must
        // not be called.
        const bool found = find(clientOpen, "jack_client_open") && find(clientClose, "jack_client_close") &&
                           find(portRegister, "jack_port_register") &&
                           find(setProcessCallback, "jack_set_process_callback") && find(activate, "jack_activate") &&
                           find(portBuffer, "jack_port_get_buffer") && find(eventCount, "jack_midi_get_event_count") &&
                           find(eventGet, "jack_midi_event_get");
        if (!found)
        {
            dlclose(handle);
            handle = nullptr;
        }
    }
    ~Library()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    // A copy would close the same handle a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool isLoaded() const noexcept { return handle != nullptr; }

    // decltype takes each signature from the JACK headers without calling the function, so these
    // members need no linking against libjack.
    decltype(&jack_client_open) clientOpen = nullptr;
    decltype(&jack_client_close) clientClose = nullptr;
    decltype(&jack_port_register) portRegister = nullptr;
    decltype(&jack_set_process_callback) setProcessCallback = nullptr;
    decltype(&jack_activate) activate = nullptr;
    decltype(&jack_port_get_buffer) portBuffer = nullptr;
    decltype(&jack_midi_get_event_count) eventCount = nullptr;
    decltype(&jack_midi_event_get) eventGet = nullptr;

private:
    template <typename Function> bool find(Function& function, const char* symbol)
    {
        function = reinterpret_cast<Function>(dlsym(handle, symbol));
        return function != nullptr;
    }

    void* handle = nullptr;
};

NXJackMidiInput::NXJackMidiInput(juce::AudioDeviceManager& devices, juce::MidiMessageCollector& collector,
                                 const juce::String& clientName)
    : deviceManager(devices), midiCollector(collector), name(clientName + " MIDI"), jack(std::make_unique<Library>())
{
    deviceManager.addChangeListener(this);
    // A device may be open already, and no change message would come for it, so the state is
    // checked once here.
    changeListenerCallback(nullptr);
}

NXJackMidiInput::~NXJackMidiInput()
{
    deviceManager.removeChangeListener(this);
    close();
}

void NXJackMidiInput::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // A type can be selected without an open device, so both conditions are needed. When the
    // client is already in the wanted state neither branch below runs, and repeated messages leave
    // it alone.
    const bool onJack =
        deviceManager.getCurrentAudioDevice() != nullptr && deviceManager.getCurrentAudioDeviceType() == "JACK";
    if (onJack && !isOpen())
        open();
    else if (!onJack && isOpen())
        close();
}

void NXJackMidiInput::open()
{
    if (!jack->isLoaded())
        return;
    // The server the audio device plays on (JACK_DEFAULT_SERVER names another than the default one).
    jack_status_t status {};
    // JackNoStartServer keeps this call from launching a server. After a failure client stays
    // null, so the next change message tries again.
    auto* opened = jack->clientOpen(name.toRawUTF8(), JackNoStartServer, &status);
    if (opened == nullptr)
        return;
    auto* registered = jack->portRegister(opened, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (registered == nullptr || jack->setProcessCallback(opened, &NXJackMidiInput::process, this) != 0)
    {
        jack->clientClose(opened);
        return;
    }
    // Both members are set before activation because process() may run at once and reads port. It
    // also lets close() release the client when activation fails.
    client = opened;
    port = registered;
    if (jack->activate(opened) != 0)
        close();
}

void NXJackMidiInput::close()
{
    if (client == nullptr)
        return;
    // Closing deactivates the client first: no process call runs once it returns.
    jack->clientClose(static_cast<jack_client_t*>(client));
    client = nullptr;
    port = nullptr;
}

int NXJackMidiInput::process(unsigned int frames, void* self)
{
    auto& input = *static_cast<NXJackMidiInput*>(self);
    auto& jack = *input.jack;
    // The port buffer belongs to the current cycle, so it is fetched anew on each call.
    void* buffer = jack.portBuffer(static_cast<jack_port_t*>(input.port), frames);
    const auto count = jack.eventCount(buffer);
    // The collector places messages by their arrival time; within one JACK period they keep their order.
    const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    for (uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event {};
        // Only events of one to three bytes pass: a three-byte note-on is queued, a longer SysEx
        // event is skipped, and the loop goes on with the next one.
        if (jack.eventGet(&event, buffer, i) != 0 || event.size == 0 || event.size > 3)
            continue;
        input.midiCollector.addMessageToQueue(juce::MidiMessage(event.buffer, static_cast<int>(event.size), now));
    }
    return 0;
}
