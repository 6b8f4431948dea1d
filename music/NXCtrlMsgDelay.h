#pragma once
// Plays one stored control message, or one stored MIDI event, when its time comes: for notes and
// release sounds that must sound a fixed number of milliseconds later. Ticked on the audio thread
// under the instrument's clock-list lock; fires once. Owns its copies of the message and event.

#include "base/NXCtrlMsg.h"
#include "music/NXClock.h"

class NXInstrument;

class NXCtrlMsgDelay : public NXClock
{
public:
    explicit NXCtrlMsgDelay(NXInstrument* owner = nullptr) : instrument(owner) {}

    bool onHit() override;

    bool useMessage = true;
    NXCtrlMsg message;
    NXMidiEvent event;
    NXInstrument* instrument;
};
