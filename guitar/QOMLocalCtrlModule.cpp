#include "guitar/QOMLocalCtrlModule.h"
#include "engine/NXInstrument.h"
#include "guitar/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "shell/KRLocalPluginController.h"
#include "shell/NXPluginExtAPI.h"
#include <algorithm>
#include <mutex>

namespace
{
namespace id = QOMParamId;

constexpr size_t noteListCapacity = 128;

/** Sample group of an effect-sound key; -1 for a key that sounds nothing. */
int effectGroup(int note, bool& scratchAlternate) noexcept
{
    switch (note)
    {
    case 89:
    {
        const int group = scratchAlternate ? 52 : 50;
        scratchAlternate = !scratchAlternate;
        return group;
    }
    case 90:
        return 65;
    case 91:
        return 43;
    case 92:
        return 74;
    case 93:
        return 72;
    case 94:
        return 75;
    case 95:
        return 73;
    case 96:
        return 76;
    case 101:
        return 51;
    default:
        return -1;
    }
}

bool isEffectKey(int note) noexcept
{
    return (note >= 89 && note <= 96) || (note >= 101 && note <= 103);
}

/** The highest key that plays a note; the keys above it are effect sounds and toggles. */
constexpr int highestPlayedNote = 88;
} // namespace

QOMLocalCtrlModule::QOMLocalCtrlModule(NXPluginExtAPI* api, NXInstrument* owner, QOMParameterList* list,
                                       KRLocalPluginController* ctrl)
    : instrument(owner), autoModWheel(0.0025, 1.0, 0.0f, 200, owner), octaver(owner), strummer(owner),
      sequencer(owner, ctrl), riffer(openStringNotes, api, owner, ctrl, &autoModWheel, &strummer),
      tabPlayer(&strummer, &riffer, api, owner, list, ctrl), pluginApi(api), parameterList(list), controller(ctrl)
{
    for (auto* notes : { &heldNotes, &harmonicNotes, &legatoKeyNotes, &releaseOnNextNote })
        notes->reserve(noteListCapacity);
    for (auto& notes : stringNotes)
        notes.reserve(noteListCapacity);
    chordKeys.reserve(noteListCapacity);

    instrument->controlModule = this;
    std::copy(std::begin(GB_OPEN_STRING_NOTES), std::end(GB_OPEN_STRING_NOTES), openStringNotes);
    parameterList->articulation = 92;
    raiseFlag(articulationFlag);
    initPosition();
    parameterList->manualString = -1;
    raiseFlag(manualStringFlag);
    parameterList->capoKeyMode = false;
    raiseFlag(capoKeyModeFlag);
    for (auto& delay : stringDelays)
        delay.instrument = instrument;
    moduleDelay.instrument = instrument;
}

QOMLocalCtrlModule::~QOMLocalCtrlModule()
{
    // The instrument outlives the module: leave it no pointer to a clock or module that is gone.
    std::vector<NXClock*> owned = { &moduleDelay, &legatoKeyToggle, &noteSlider, &autoModWheel, &octaver,
                                    &strummer,    &sequencer,       &riffer,     &tabPlayer };
    for (auto& delay : stringDelays)
        owned.push_back(&delay);
    for (auto& slider : stringSliders)
        owned.push_back(&slider);
    for (NXClock* clock : owned)
        instrument->removeClock(clock);
    if (instrument->controlModule == this)
        instrument->controlModule = nullptr;
}

void QOMLocalCtrlModule::initPosition()
{
    parameterList->setParameter(id::capo, 0.0f);
    parameterList->position = 0;
    windowLowNote = openStringNotes[0];
    windowTopFret = isOn(id::capoLogic) ? 4 : 12;
    windowHighNote = openStringNotes[5] + windowTopFret;
    raiseFlag(positionFlag);
    positionAtEvent = 0;
}

float QOMLocalCtrlModule::param(int parameter) const noexcept
{
    return parameterList->getParameter(parameter);
}

int QOMLocalCtrlModule::intParam(int parameter) const noexcept
{
    return static_cast<int>(param(parameter));
}

bool QOMLocalCtrlModule::isOn(int parameter) const noexcept
{
    return param(parameter) >= 0.5f;
}

int QOMLocalCtrlModule::capo() const noexcept
{
    return intParam(id::capo);
}

void QOMLocalCtrlModule::raiseFlag(int index) noexcept
{
    controller->raiseRefreshFlag(index);
}

void QOMLocalCtrlModule::sendMessage(NXCtrlMsg& msg) noexcept
{
    instrument->dispatchCtrlMsg(msg);
}

void QOMLocalCtrlModule::startClock(NXClock& clock, double intervalMs, bool immediate, bool autoDelete)
{
    auto& timing = parameterList->timing;
    std::lock_guard<NXRecursiveMutex> guard(instrument->clockLock);
    const auto& clocks = instrument->clocks;
    if (std::find(clocks.begin(), clocks.end(), &clock) != clocks.end())
        clock.turnOn(intervalMs, timing.ppqPerMs, &timing.ppqPerSample, parameterList->hostPosition, immediate,
                     autoDelete, true);
    else
        instrument->addClock(&clock, intervalMs, timing.ppqPerMs, &timing.ppqPerSample, parameterList->hostPosition,
                             immediate, autoDelete, true);
}

void QOMLocalCtrlModule::stopClock(NXClock& clock)
{
    instrument->removeClock(&clock);
}

bool QOMLocalCtrlModule::alignsToPickAttack(int group) const noexcept
{
    const bool hammerOnOrPullOff = (group >= 7 && group <= 12) || (group >= 31 && group <= 36);
    return hammerOnOrPullOff && intParam(id::startTime) <= 49;
}

void QOMLocalCtrlModule::sendMaybeDelayed(NXCtrlMsg& msg, bool delayed)
{
    if (!delayed)
    {
        sendMessage(msg);
        return;
    }
    // Hammer-on and pull-off samples start 40 ms in, ordinary ones at the start time: wait out the
    // difference so that both land on the beat together.
    auto* delay = new NXCtrlMsgDelay(instrument);
    delay->message = msg;
    startClock(*delay, 50.0 - intParam(id::startTime), false, true);
}

void QOMLocalCtrlModule::reset()
{
    chordKeys.clear();
    capoKeyNote = heldSusPmKey = strumActionKey = patternKey = -1;
    userChordLatch = false;
    if (isOn(id::sequencerPlay))
        pluginApi->setParameterFromAudio(id::sequencerPlay, 0.0f);
    if (isOn(id::tabPlay))
    {
        pluginApi->setParameterFromAudio(id::tabPlay, 0.0f);
        if (!isOn(id::tabFollowsHost))
            tabPlayer.jumpToBeat(0, 0);
    }
}

void QOMLocalCtrlModule::processMidi(NXMidiEvent& event, NXCtrlMsg& msg)
{
    const int key = event.data1;
    const bool noteOn = event.status == 0x90 && event.data2 > 0;
    const bool noteOff = event.status == 0x80 || (event.status == 0x90 && event.data2 == 0);
    if (noteOn && isEffectKey(key))
    {
        if (key == 91 || key == 92)
        {
            NXCtrlMsg fastRelease;
            fastRelease.type = NXCtrlMsg::FastReleaseAll;
            sendMessage(fastRelease);
        }
        msg.type = NXCtrlMsg::NoteOn;
        msg.ext.note = 0;
        msg.ext.velocity = event.data2;
        msg.ext.cuttable = false;
        msg.ext.group = effectGroup(key, scratchAlternate);
        return;
    }
    // Played notes lie on the fretboard: from the lowest open string to the top string's last fret.
    const int note = key + capo();
    if (key < openStringNotes[0] || key > highestPlayedNote || note > openStringNotes[5] + topFret)
        return;
    if (noteOff)
        releaseKey(note);
    else if (noteOn)
    {
        // A played note: the capo lifts it, the hand position places it on a string.
        msg.ext.note = note;
        msg.ext.inputNote = note;
        msg.ext.velocity = event.data2;
        positionAtEvent = parameterList->position;
        if (midiCapoNoteOn(msg.ext))
            msg.type = NXCtrlMsg::NoteOn;
    }
    else
        return;
    raiseFlag(fretboardFlag);
}

void QOMLocalCtrlModule::releaseKey(int inputNote)
{
    const auto fromThisKey = [&](const NXCtrlExt& n) { return n.inputNote == inputNote; };
    for (auto& onString : stringNotes)
        onString.erase(std::remove_if(onString.begin(), onString.end(), fromThisKey), onString.end());
    auto held = std::find_if(heldNotes.begin(), heldNotes.end(), fromThisKey);
    if (held == heldNotes.end())
        return;
    NXCtrlExt note = *held;
    heldNotes.erase(held);
    releaseNote(note, false);
}

void QOMLocalCtrlModule::processCtrlMsg(NXCtrlMsg& msg)
{
    switch (msg.type)
    {
    case NXCtrlMsg::NoteOn:
        // The fretboard, the generators and the chord logic name a string and a fret above the capo.
        msg.ext.fret += capo();
        if (!standardNoteOn(msg.ext))
            msg.type = NXCtrlMsg::NoAction;
        instrument->frameCounter = 0;
        break;
    case NXCtrlMsg::NoteOff:
    case NXCtrlMsg::CutNoteOff:
    {
        const int fret = msg.ext.fret + capo();
        auto held =
            std::find_if(heldNotes.begin(), heldNotes.end(),
                         [&](const NXCtrlExt& n) { return n.playedString == msg.ext.string && n.playedFret == fret; });
        if (held != heldNotes.end())
        {
            NXCtrlExt note = *held;
            heldNotes.erase(held);
            releaseNote(note, msg.type == NXCtrlMsg::CutNoteOff);
        }
        msg.type = NXCtrlMsg::NoAction;
        break;
    }
    case NXCtrlMsg::ReleaseAll:
    case NXCtrlMsg::FastReleaseAll:
        releaseAll(msg);
        break;
    default:
        break;
    }
    raiseFlag(fretboardFlag);
}

void QOMLocalCtrlModule::releaseAll(NXCtrlMsg& msg)
{
    const bool layered = msg.type == NXCtrlMsg::FastReleaseAll;
    for (auto* notes : { &heldNotes, &harmonicNotes })
    {
        for (auto& note : *notes)
            releaseNote(note, layered);
        notes->clear();
    }
    for (auto& notes : stringNotes)
        notes.clear();
    NXCtrlMsg cleared;
    cleared.type = msg.type;
    controller->notifyUiNoteUpdate(cleared);
    legatoKeyNotes.clear();
    legatoMinFret = 22;
    legatoMaxFret = -1;
    legatoMinNote = 127;
    legatoMaxNote = -1;
}
