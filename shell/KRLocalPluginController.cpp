/*
 * Carries queued MIDI events and commands to the instrument and its players, and leaves pattern,
 * riff and dice commands to the GUI side. processProcUpdate drains the MIDI queue and then the
 * command queue; executeCommand acts on most commands at once but passes those file commands on to
 * a second queue. processGuiUpdate empties that queue and then serves the waiting parameter, tab,
 * note and window updates. runWithoutAudio takes a file command past both queues when no audio
 * runs.
 */
#include "base/KRLocalPluginController.h"
#include "engine/NXInstrument.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"
#include "tab/NXTabPlayer.h"
#include <mutex>

KRLocalPluginController::KRLocalPluginController(Zorv3AudioProcessor* owner) : NXPluginController(owner)
{
    // The interval is in milliseconds: ten ticks a second.
    startTimer(100);
}

KRLocalPluginController::~KRLocalPluginController()
{
    // Stopped while this class's overrides still exist, so no later tick starts on a partly
    // destroyed controller.
    stopTimer();
}

void KRLocalPluginController::processProcUpdate()
{
    auto& instrument = processor->getInstrument();
    midiQueue.drain([&](NXMidiEvent& event) { instrument.processMidiEvent(event); });
    commandQueue.drain([this](NXCtrlMsg& msg) { executeCommand(msg); });
}

void KRLocalPluginController::executeCommand(NXCtrlMsg& msg)
{
    switch (msg.type)
    {
    case NXCtrlMsg::NoteOn:
    case NXCtrlMsg::NoteOff:
    case NXCtrlMsg::CutNoteOff:
    case NXCtrlMsg::ReleaseAll:
    case NXCtrlMsg::FastReleaseAll:
    case NXCtrlMsg::NoAction:
        processor->getInstrument().dispatchCtrlMsg(msg);
        break;
    case sequencerOnCommand:
    case sequencerOffCommand:
        // One branch serves both commands: type 6 sets the parameter to 1, type 7 to 0.
        processor->setParameterFromAudio(QOMParamId::sequencerPlay, msg.type == sequencerOnCommand ? 1.0f : 0.0f);
        break;
    case riffOnCommand:
    case riffOffCommand:
        processor->setParameterFromAudio(QOMParamId::riffPlay, msg.type == riffOnCommand ? 1.0f : 0.0f);
        break;
    case riffStopCommand:
        processor->getParameterList().stopRiffer();
        break;
    case chordPreviewCommand:
        previewChord(msg);
        break;
    case NXCtrlMsg::StartAutoModWheel:
        processor->getControlModule().startAutoModWheel();
        break;
    case NXCtrlMsg::StopAutoModWheel:
        processor->getControlModule().stopAutoModWheel();
        break;
    default:
        // File commands are only handed over here, so their loading does not run inside this
        // drain. A type that is neither a file command nor within the tab range is dropped.
        if (isFileCommand(msg.type))
            fileCommandQueue.push(msg);
        else if (msg.type >= firstTabCommand && msg.type <= lastTabCommand)
            executeTabCommand(msg);
        break;
    }
}

bool KRLocalPluginController::isFileCommand(int32_t type) noexcept
{
    switch (type)
    {
    case previousPatternCommand:
    case nextPatternCommand:
    case reloadPatternCommand:
    case previousRiffCommand:
    case nextRiffCommand:
    case reloadRiffCommand:
    case diceCommand:
        return true;
    default:
        return false;
    }
}

bool KRLocalPluginController::audioRuns() const
{
    return processor->isAudioRunning();
}

// Returns true only when the command was executed here. A command of another kind, running audio
// or a call from another thread gives false and leaves everything untouched.
bool KRLocalPluginController::runWithoutAudio(const NXCtrlMsg& msg)
{
    if (!isFileCommand(msg.type) || audioRuns() || !juce::MessageManager::existsAndIsCurrentThread())
        return false;
    executeFileCommand(msg);
    return true;
}

void KRLocalPluginController::executeTabCommand(NXCtrlMsg& msg)
{
    // A click on the tablature carries the measure and the beat.
    processor->getControlModule().getTabPlayer().runCommand(msg.type, msg.ext.auxValue1, msg.ext.auxValue2);
}

void KRLocalPluginController::previewChord(const NXCtrlMsg& msg)
{
    auto& control = processor->getControlModule();
    // Sounding notes are released first, so the chord is not played on top of them.
    NXCtrlMsg release;
    release.type = NXCtrlMsg::FastReleaseAll;
    control.processCtrlMsg(release);
    control.riffer.previewChordAt(msg.ext.auxValue1);
}

void KRLocalPluginController::processGuiUpdate()
{
    // File commands go first, so what they change is in place before the updates below are served
    // in the same pass.
    fileCommandQueue.drain([this](NXCtrlMsg& msg) { executeFileCommand(msg); });
    processor->getKeyboardState().showHostNotes();
    processor->getParameterList().serveControlUpdates();
    processor->getParameterList().loadPendingTab();
    applyNoteUpdates();
    // Flags wait while no window is open; the first one to open is brought up to date.
    if (auto* editor = dynamic_cast<Zorv3AudioProcessorEditor*>(processor->getActiveEditor()))
        editor->serveRefreshFlags(*this);
}

void KRLocalPluginController::executeFileCommand(const NXCtrlMsg& msg)
{
    auto& list = processor->getParameterList();
    switch (msg.type)
    {
    case previousPatternCommand:
        stepPattern(-1);
        break;
    case nextPatternCommand:
        stepPattern(1);
        break;
    case reloadPatternCommand:
        // The parameter is a float: the cast cuts 2.9 to 2, and the limit turns 9 into 7, which
        // keeps the index within the eight slots used here.
        list.loadPattern(list.patterns[static_cast<size_t>(
            juce::jlimit(0, 7, static_cast<int>(list.getParameter(QOMParamId::patternIndex))))]);
        break;
    case previousRiffCommand:
        stepRiff(-1);
        break;
    case nextRiffCommand:
        stepRiff(1);
        break;
    case reloadRiffCommand:
        list.loadRequestedRiff();
        break;
    case diceCommand:
        rollDice();
        break;
    default:
        break;
    }
}

void KRLocalPluginController::stepPattern(int direction)
{
    auto& list = processor->getParameterList();
    auto& manager = *list.patternManager;
    const auto [index, path] = direction < 0 ? manager.getPrevPreset() : manager.getNextPreset();
    // A negative index means there is no preset to step to; the current pattern stays.
    if (index < 0)
        return;
    const juce::File file(path);
    // A copy of the current slot, so its other fields carry over while only folder and name point
    // at the new file.
    auto pattern = list.patterns[static_cast<size_t>(
        juce::jlimit(0, 7, static_cast<int>(list.getParameter(QOMParamId::patternIndex))))];
    pattern.folder = file.getParentDirectory().getFullPathName();
    pattern.name = file.getFileNameWithoutExtension();
    // The manager moves to the new preset only after a successful load, so a failed one does not
    // mark it as in use.
    if (list.loadPattern(pattern).wasOk())
        manager.usePreset(index, true);
}

void KRLocalPluginController::stepRiff(int direction)
{
    auto& list = processor->getParameterList();
    auto& manager = *list.riffManager;
    const auto [index, path] = direction < 0 ? manager.getPrevPreset() : manager.getNextPreset();
    if (index < 0)
        return;
    const juce::File file(path);
    // Unlike a pattern step, this starts from a fresh record that carries nothing but the folder
    // and the name.
    NXRiff record;
    record.folder = file.getParentDirectory().getFullPathName().toStdString();
    record.name = file.getFileNameWithoutExtension().toStdString();
    if (list.loadRiff(record).wasOk())
        manager.usePreset(index, true);
}

void KRLocalPluginController::rollDice()
{
    auto& riffer = processor->getControlModule().riffer;
    // The riffer's lock is held for the whole roll, so other holders of it never meet a half-made
    // result.
    std::lock_guard<NXRecursiveMutex> guard(riffer.lock);
    riffer.dice();
}
