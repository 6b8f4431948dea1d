#include "shell/KRLocalPluginController.h"
#include "shell/Zorv3AudioProcessor.h"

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
        });
}

void KRLocalPluginController::processGuiUpdate()
{
    processor->getKeyboardState().showHostNotes();
    processor->getParameterList().serveControlUpdates();
    // No fretboard view shows them yet: reading them keeps the queue free for the next ones.
    noteUpdateQueue.drain([](const NXCtrlMsg&) {});
}
