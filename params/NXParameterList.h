#pragma once
// Access to the instrument's internal parameters by id, 0 to 461; ids below 325 are also the host's
// parameters. Besides the values it carries the host's timing, the preparation and loading flags,
// the bound controls and the MIDI controller map that the pages, the engine and the generators share.
//
// Threads: setParameter runs on the caller's thread (editor, host automation, audio thread, state
// restore) and takes no lock of its own; getParameter never blocks. The processor writes the timing
// fields on the audio thread.

#include "params/NXHostTiming.h"
#include "params/NXParam.h"
#include "state/PresetInfo.h"
#include <array>
#include <atomic>
#include <thread>

class NXBoundControl;
class NXInstrument;

/** One entry of the MIDI controller map. The editor's assignment window and the audio thread's
    learning both write entries, each a whole int, so relaxed atomic loads and stores serve. */
class NXControllerSlot
{
public:
    NXControllerSlot(int id = -1) noexcept : value(id) {}
    NXControllerSlot(const NXControllerSlot& other) noexcept : value(other.load()) {}
    NXControllerSlot& operator=(const NXControllerSlot& other) noexcept { return *this = other.load(); }
    NXControllerSlot& operator=(int id) noexcept
    {
        value.store(id, std::memory_order_relaxed);
        return *this;
    }
    operator int() const noexcept { return load(); }
    int load() const noexcept { return value.load(std::memory_order_relaxed); }

private:
    std::atomic<int> value;
};
class NXPluginExtAPI;

class NXParameterList
{
public:
    static constexpr int numParameters = 462;
    static constexpr int numHostParameters = 325;
    /** Slot 0 note-on velocity, 1 note-off velocity, 2 channel pressure, 3 pitch bend, 4 + n controller n. */
    static constexpr int numControllerSlots = 132;

    NXParameterList(NXPluginExtAPI* api, NXInstrument* owner);
    virtual ~NXParameterList() = default;

    /** Applies a real value; ids outside 0..461 are ignored. */
    virtual void setParameter(int id, float value) = 0;
    /** The current real value of an id; 0 outside 0..461. */
    virtual float getParameter(int id) const = 0;
    /** Applies every default. */
    virtual void initParams() = 0;
    /** Sets up what follows the sample rate, once it is known. */
    virtual void initParamsThatNeedSR() = 0;

    // The loaders the preset managers call (message thread); each parses its file before it
    // changes anything and returns false, with nothing changed, for a file it cannot use.
    /** Applies a whole state, as the host's restore and a global preset do. */
    virtual void loadState(const juce::XmlElement& state) = 0;
    /** Applies an effect preset of kind 1 to 4. */
    virtual bool loadFXPreset(const juce::String& path, PresetType kind) = 0;
    /** Applies the amp, cabinet and pedal parameters of an amp preset. */
    virtual bool loadAmpPreset(const juce::String& path) = 0;

    static bool isParameterId(int id) noexcept { return id >= 0 && id < numParameters; }
    /** Whether a switch is on, by the one on/off rule of the parameter objects. */
    bool isOn(int id) const { return NXParamBool::isOn(getParameter(id)); }

    /** The prepared flag: 1 once the processor has been prepared and knows the sample rate. */
    int firstPreparation = 0;
    /** Raised while a saved state is being applied: values are set, nothing is played. */
    std::atomic<bool> loading { false };
    /** The thread that runs the audio callback, once it has run. Clocks and voices are the audio
        thread's: a change made elsewhere that starts or stops one travels as a controller command. */
    std::atomic<std::thread::id> audioThread {};
    /** True on the audio thread, and anywhere before the first block. */
    bool mayTouchClocks() const noexcept
    {
        const auto owner = audioThread.load(std::memory_order_relaxed);
        return owner == std::thread::id() || owner == std::this_thread::get_id();
    }
    NXHostTiming timing;
    double sampleRate = 44100.0;
    double sampleRateReciprocal = 1.0 / 44100.0;
    bool hostPlaying = false;
    double hostPosition = 0.0;

    /** The parameter object of each id; owned by the product's list. */
    std::array<NXParam*, numParameters> params {};
    /** The control bound to each id, or null; a control enters itself when it is built. Message
        thread only: other threads raise the id's flag below instead of touching a control. */
    std::array<NXBoundControl*, numParameters> controls {};
    /** Enters a control under an id, or clears the entry with null (message thread). A new control
        reads the current value itself, so a flag raised before it existed is dropped. */
    void registerControl(int id, NXBoundControl* control) noexcept;

    /** A change that did not come from the editor (any thread): the id's control is refreshed on the
        next timer tick, and the editor's echo of the change is ignored. */
    void markEcho(int id) noexcept;
    /** True, once, when an editor change is that echo (and is to be dropped). Message thread. */
    bool takeEcho(int id) noexcept;
    bool isFlagged(int id) const noexcept;
    void setFlagged(int id, bool flagged) noexcept;
    /** The controller's timer (message thread): refreshes every flagged control; the flags of ids
        that no control shows are dropped. */
    void serveControlUpdates();
    /** Parameter id driven by each MIDI controller slot, -1 for none. */
    std::array<NXControllerSlot, numControllerSlots> controllerMap;
    /** Parameter id waiting for MIDI learn, -1 for none. The editor arms it; the audio thread
        takes it with an exchange, so an arming that races with a learn is never lost half-way. */
    std::atomic<int> learnSlot { -1 };
    juce::String presetName = "Preset";
    juce::String presetAuthor;

    NXPluginExtAPI* pluginApi;
    NXInstrument* instrument;

private:
    std::array<std::atomic<bool>, numParameters> changedElsewhere {};
};

/** The map entry by entry against plain ids (state checks and tests). */
inline bool operator==(const std::array<NXControllerSlot, NXParameterList::numControllerSlots>& map,
                       const std::array<int, NXParameterList::numControllerSlots>& ids) noexcept
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (map[i].load() != ids[i])
            return false;
    return true;
};
