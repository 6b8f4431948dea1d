#include "shell/KRLocalPluginController.h"
#include "shell/Zorv3AudioProcessor.h"
#include <mutex>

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
    std::lock_guard<NXRecursiveMutex> guard(queueLock);
    auto& instrument = processor->getInstrument();
    for (auto& event : midiQueue)
        instrument.processMidiEvent(event);
    midiQueue.clear();
    for (auto& msg : commandQueue)
        if (msg.type < 6 || msg.type == NXCtrlMsg::NoAction)
            instrument.dispatchCtrlMsg(msg);
    commandQueue.clear();
}

void KRLocalPluginController::processGuiUpdate()
{
    std::lock_guard<NXRecursiveMutex> guard(noteUpdateLock);
    noteUpdateQueue.clear();
}
