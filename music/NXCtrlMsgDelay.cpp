/*
 * Passes the stored item to the instrument; returning true ends the clock.
 */
#include "music/NXCtrlMsgDelay.h"
#include "engine/NXInstrument.h"

bool NXCtrlMsgDelay::onHit()
{
    if (useMessage)
        instrument->dispatchCtrlMsg(message);
    else
        instrument->processMidiEvent(event);
    return true;
}
