#pragma once
// The "Mesa Double" amp model: three channels of wave-digital circuit simulation behind a channel
// selector. The circuits are discretised for one sample rate, so a change of rate builds all three
// channels anew and restores every knob and mode from the values kept here.
//
// Lifecycle: built at 44100 Hz with channel 3 selected; setSampleRate replaces the channels and
// the selector outright (the caller must not process meanwhile). The plate-current tables come
// from TriodeTableCache and are shared by every channel and instance at a rate; they are asked for
// once the owner prepares the model to play (prepareTables), not when it is built.
// A deferred model (the plug-in's) builds no channels until prepareTables: bringing three channels
// to rest costs a tenth of a second, and the host's rate is only known then. Until then the knobs,
// modes and channel choice are only kept, and the model must not process. It also reads its
// tables (61 MB) only once the head is chosen (choose): an instance that plays another head never
// holds them.
//
// Threads: the knob, mode and channel setters are applied on the audio thread between blocks (the
// parameter hand-over); construction and setSampleRate run where the owner builds the model.

#include "dsp/amps/DualRectifierCh1.h"
#include "dsp/amps/DualRectifierChannels.h"
#include "dsp/framework/NXAmpGain.h"
#include "dsp/framework/SwitchableNodes.h"
#include <array>
#include <atomic>
#include <vector>

class NXGuitarAmpDouble : public AmpProcessor
{
public:
    enum Knob
    {
        gainKnob = 0,
        masterKnob,
        bassKnob,
        middleKnob,
        trebleKnob,
        presenceKnob,
        numKnobs
    };

    /** The setting of a port that is the channel's mode rather than a knob. */
    static constexpr int modeSetting = numKnobs;

    /** One knob or the mode of one channel as a single-value setter, for posting through a
        parameter queue (it names the amp, not the channel objects that a rate change replaces). */
    struct Port
    {
        NXGuitarAmpDouble* amp;
        int channel;
        int setting; // a Knob, or modeSetting
        void set(float value) noexcept;
    };

    explicit NXGuitarAmpDouble(Build build = Build::now);
    ~NXGuitarAmpDouble() override;

    /** Rebuilds the channels for a rate that differs by more than 1.1920929e-7 (a deferred model
        not yet prepared only keeps the rate). */
    void setSampleRate(float rate) noexcept override;
    /** Builds a deferred model's channels at the rate set last, then asks for the plate-current
        tables of the current rate, and of every later rate. They are tens of megabytes: a model
        that is built but never prepared to play (a host's plug-in scan) never reads them. Not on
        the audio thread. */
    void prepareTables();
    /** False while a deferred model waits for its preparation. */
    bool hasChannels() const noexcept { return selector != nullptr; }
    /** The head is chosen: its tables are asked for (lock-free; the parameter hand-over runs it on
        the audio thread). A model that is not deferred is chosen from the start. */
    void choose(float) noexcept;

    /** Sets a knob (channel 0..2) on the live channel and keeps it for later rebuilds. */
    void setKnob(int channel, Knob knob, float value) noexcept;
    /** Channel 1: 0 "Push", 1 "Clean"; channels 2 and 3: 0 Modern, 1 Vintage, 2 Raw (clamped). */
    void setMode(int channel, int mode) noexcept;
    /** Selects channel 0..2 (crossfaded by the selector). */
    void selectChannel(int channel) noexcept;

    float getKnob(int channel, Knob knob) const noexcept { return knobValues[knob * 3 + channel]; }
    int getMode(int channel) const noexcept { return modes[channel]; }
    int getChannel() const noexcept { return channelIndex; }
    /** channel 0..2, setting a Knob or modeSetting. */
    Port& port(int channel, int setting) noexcept
    {
        return ports[static_cast<size_t>(channel * (numKnobs + 1) + setting)];
    }

    std::unique_ptr<MesaDouble3CH::DualRectifierCh3> channel3;
    std::unique_ptr<MesaDouble3CH::DualRectifierCh2> channel2;
    std::unique_ptr<MesaDouble3CH::DualRectifierCh1> channel1;
    std::unique_ptr<SwitchableNodes> selector;

    /** Behind the channels: at its defaults, with its pedal, the head then sounds as loud as the
        classic heads. */
    static constexpr float outputLevelDb = -6.0f;

private:
    /** The head and the pedal it switches on come out hotter than the other heads: taken down
        behind the circuits, so that their drive and character stay. */
    NXAmpGain outputLevel;

    void rebuild(float rate);
    SingleValueControl& knobOf(int channel, Knob knob) noexcept;
    void applyMode(int channel) noexcept;

    float knobValues[numKnobs * 3];
    int modes[3] = { 0, 0, 0 };
    int channelIndex = 2;
    bool tablesWanted = false;
    std::atomic<bool> chosen;
    /** The channels' table slots (theirs), asked for when the head is chosen. */
    std::vector<TriodeTableSlot*> tableSlots;
    std::array<Port, 3 * (numKnobs + 1)> ports;
};
