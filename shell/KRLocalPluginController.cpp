#include "shell/KRLocalPluginController.h"
#include "guitar/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include "tab/NXTabPlayer.h"

KRLocalPluginController::KRLocalPluginController(Zorv3AudioProcessor* owner) : NXPluginController(owner)
{
    refreshFlags = new unsigned char[numRefreshFlags]();
    startTimer(100);
}

KRLocalPluginController::~KRLocalPluginController()
{
    stopTimer();
    delete[] refreshFlags;
}

void KRLocalPluginController::processProcUpdate()
{
    auto& instrument = processor->getInstrument();
    midiQueue.drain([&](NXMidiEvent& event) { instrument.processMidiEvent(event); });
    commandQueue.drain(
        [&](NXCtrlMsg& msg)
        {
            if (msg.type < 6 || msg.type == NXCtrlMsg::NoAction)
                instrument.dispatchCtrlMsg(msg);
            else if (msg.type == NXCtrlMsg::StartAutoModWheel)
                processor->getControlModule().startAutoModWheel();
            else if (msg.type == NXCtrlMsg::StopAutoModWheel)
                processor->getControlModule().stopAutoModWheel();
            else if (runTabCommand(msg))
                return;
            else if (msg.type == sequencerOnCommand || msg.type == sequencerOffCommand)
                processor->setParameterFromAudio(QOMParamId::sequencerPlay,
                                                 msg.type == sequencerOnCommand ? 1.0f : 0.0f);
        });
}

bool KRLocalPluginController::runTabCommand(const NXCtrlMsg& msg)
{
    if (msg.type < NXTabPlayer::playCommand || msg.type > NXTabPlayer::lastMeasureCommand)
        return false;
    // A click on the tablature carries the measure and the beat.
    processor->getControlModule().getTabPlayer().runCommand(msg.type, msg.ext.auxValue1, msg.ext.auxValue2);
    return true;
}

void KRLocalPluginController::processGuiUpdate()
{
    processor->getKeyboardState().showHostNotes();
    processor->getParameterList().serveControlUpdates();
    // No fretboard view shows them yet: reading them keeps the queue free for the next ones.
    noteUpdateQueue.drain([](const NXCtrlMsg&) {});
}
