#include "guitar/QOMLocalCtrlModule.h"
#include "engine/NXInstrument.h"
#include "params/QOMParameterList.h"
#include "shell/NXPluginExtAPI.h"

namespace
{
constexpr int strumSequencerPlay = 407;
constexpr int tabPlay = 409;
constexpr int tabFollowsHost = 410;
} // namespace

QOMLocalCtrlModule::QOMLocalCtrlModule(NXPluginExtAPI* api, NXInstrument* owner, QOMParameterList* list,
                                       KRLocalPluginController* ctrl)
    : extAPI(api), instrument(owner), params(list), controller(ctrl), tabPlayer(owner, api)
{
    instrument->controlModule = this;
}

void QOMLocalCtrlModule::processMidi(NXMidiEvent& event, NXCtrlMsg& msg)
{
    const bool noteOn = event.status == 0x90 && event.size == 3 && event.data2 > 0;
    const bool noteOff = event.status == 0x80 || (event.status == 0x90 && event.data2 == 0);
    if (!noteOn && !noteOff)
        return;
    msg.type = noteOn ? NXCtrlMsg::NoteOn : NXCtrlMsg::NoteOff;
    msg.ext.note = event.data1;
    msg.ext.inputNote = event.data1;
    msg.ext.velocity = event.data2;
    msg.ext.uiNote = true;
    if (noteOn)
        instrument->frameCounter = 0;
}

void QOMLocalCtrlModule::processCtrlMsg(NXCtrlMsg& msg) {}

void QOMLocalCtrlModule::reset()
{
    if (params->isOn(strumSequencerPlay))
        extAPI->setParameterFromAudio(strumSequencerPlay, 0.0f);
    if (params->isOn(tabPlay))
    {
        extAPI->setParameterFromAudio(tabPlay, 0.0f);
        if (!params->isOn(tabFollowsHost))
            tabPlayer.jumpToBeat(0, 0);
    }
}
