#pragma once
// The "Metal Treble" amp model: three complete channels behind a crossfading channel selector.
// Every parameter of the model reaches it through setParam, which also keeps the hidden channels
// and voicings current, so a switch sounds with the present knob values at once.
//
// Threads: setParam writes ramps, fades and filter designs, so it runs on the audio thread. The
// parameter thread posts a change through its AmpChain (or the amp module's queue) to the port of
// the parameter:
//
//   chain.post<&NXGuitarAmpTriple::Port::set>(amp.port(NXGuitarAmpTriple::Ch3Gain), 7.5f);

#include "dsp/amps/MetalTrebleCh1.h"
#include "dsp/amps/MetalTrebleCh2.h"
#include "dsp/amps/MetalTrebleCh3.h"
#include "dsp/framework/NXAmpGain.h"

class NXGuitarAmpTriple : public AmpProcessor
{
public:
    // Any int is a value of the type, so that an index from outside (past the end) can be refused.
    enum ParamIndex : int
    {
        ChannelIndex,
        Ch1Mode,
        Ch1Presence,
        Ch1Master,
        Ch1Gain,
        Ch1Bass,
        Ch1Mid,
        Ch1Treble,
        Ch2Mode,
        Ch2Presence,
        Ch2Master,
        Ch2Gain,
        Ch2Bass,
        Ch2Mid,
        Ch2Treble,
        Ch3Mode,
        Ch3Presence,
        Ch3Master,
        Ch3Gain,
        Ch3Bass,
        Ch3Mid,
        Ch3Treble,
        numParams
    };

    /** One parameter of the model as a single-value setter, for posting through a parameter queue. */
    struct Port
    {
        NXGuitarAmpTriple* amp;
        ParamIndex index;
        void set(float value) noexcept { amp->setParam(index, value); }
    };

    NXGuitarAmpTriple();

    /** Channel: truncated, limited to 0..2, switched unless current. Mode: truncated, switched
        unless current or not a voicing of the channel. Knobs: every voicing of the channel. An
        index outside the enumeration does nothing. */
    void setParam(ParamIndex index, float value) noexcept;

    Port& port(ParamIndex index) noexcept { return ports[static_cast<size_t>(index)]; }
    int getChannelIndex() const noexcept { return channelIndex; }
    GAMP_MESATRIPLE::TrebleChannel& channel(int c) noexcept;
    SwitchableNodes& getChannelSelector() noexcept { return *channelSelector; }

    /** Behind the channels: at its defaults the head then sounds as loud as the classic heads. */
    static constexpr float outputLevelDb = -6.0f;

    GAMP_MESATRIPLE::Ch1Module channel1;
    GAMP_MESATRIPLE::Ch2Module channel2;
    GAMP_MESATRIPLE::Ch3Module channel3;

private:
    void setChannel(float value) noexcept;

    std::unique_ptr<SwitchableNodes> channelSelector;
    /** The head's high-gain channels and its pedal come out hotter than the other heads: taken down
        behind the circuits, so that their drive and character stay. */
    NXAmpGain outputLevel;
    int channelIndex = 2;
    std::array<Port, numParams> ports;
};
