/*
 * Walks a slide one note per clock hit from current towards target, sounding each new note before
 * releasing the one behind it. The target note gets no release here.
 */
#include "music/NXSlideSmoother.h"
#include "engine/NXInstrument.h"

void NXSlideSmoother::play(int value, bool noteOn)
{
    if (string < 0)
    {
        NXMidiEvent event;
        event.size = 3;
        event.status = noteOn ? 0x90 : 0x80;
        event.data1 = static_cast<uint8_t>(value);
        event.data2 = static_cast<uint8_t>(velocity);
        instrument->processMidiEvent(event);
        return;
    }
    NXCtrlMsg msg;
    msg.type = noteOn ? NXCtrlMsg::NoteOn : NXCtrlMsg::NoteOff;
    msg.ext.string = string;
    msg.ext.fret = value;
    msg.ext.velocity = velocity;
    instrument->dispatchCtrlMsg(msg);
}

bool NXSlideSmoother::onHit()
{
    // Set before playing, so the target note itself sounds at the final velocity.
    if (current == target)
        velocity = finalVelocity;
    play(current, true);
    if (eventIndex > 0.0)
        play(ascending ? current - 1 : current + 1, false);
    if (current == target)
    {
        target = -1;
        return true;
    }
    // Intervals shrink by 4 ms until below 20: 30 gives 26, 22, then stays at 18.
    current += ascending ? 1 : -1;
    if (stepTime >= 20)
        stepTime -= 4;
    // The clock runs at 112 ms per event, so the next note comes stepTime milliseconds later.
    eventIndex += stepTime / 112.0;
    return false;
}
