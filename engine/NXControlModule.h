#pragma once
// The engine's view of the product's control module: it turns raw MIDI events into control messages
// and completes messages built elsewhere. Called on the audio thread only.

#include "base/NXCtrlMsg.h"

class NXControlModule
{
public:
    virtual ~NXControlModule() = default;

    /** Fills a fresh message from a raw event; the message may stay NoAction (key switches, controllers). */
    virtual void processMidi(NXMidiEvent& event, NXCtrlMsg& msg) = 0;

    /** Completes a message built elsewhere (pages, clocked modules, generators). */
    virtual void processCtrlMsg(NXCtrlMsg& msg) = 0;
};
