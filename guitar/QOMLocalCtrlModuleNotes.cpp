// Note placing of the control module: the sample group by articulation, velocity and fret, the
// compensation of detuned strings, the capo-logic hand position, Cycle Plus, the same-string cut or
// legato, hammer-on/pull-off timing, stroke noises and releases.

#include "base/KRLocalPluginController.h"
#include "engine/NXInstrument.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <algorithm>

namespace
{
namespace id = QOMParamId;

bool inGroups(int group, int first, int last) noexcept
{
    return group >= first && group <= last;
}

bool isPalmMuteGroup(int group) noexcept
{
    return inGroups(group, 25, 30);
}

bool isLegatoGroup(int group) noexcept
{
    return inGroups(group, 7, 12) || inGroups(group, 31, 36) || inGroups(group, 53, 58) || inGroups(group, 77, 82);
}

/** The Cycle Plus counter class of a group. */
int cyclePlusClass(int group) noexcept
{
    struct Range
    {
        int first, last, cls;
    };
    static constexpr Range ranges[] = { { 25, 30, 1 }, { 19, 24, 2 }, { 37, 42, 3 }, { 59, 64, 4 }, { 7, 12, 5 },
                                        { 31, 36, 6 }, { 77, 82, 7 }, { 53, 58, 8 }, { 0, 5, 9 } };
    for (const auto& r : ranges)
        if (inGroups(group, r.first, r.last))
            return r.cls;
    return 0;
}

/** The fret at which a detuned string stops being pitch-shifted and plays a lower fret instead. */
int detuneThresholdFret(int group) noexcept
{
    if (inGroups(group, 59, 64) || inGroups(group, 77, 82) || inGroups(group, 0, 5))
        return 4;
    if (inGroups(group, 53, 58) || inGroups(group, 7, 12))
        return 3;
    return 2;
}

/** Moves a note one fret while keeping its pitch: the sample of the neighbouring fret, shifted back. */
void shiftFret(NXCtrlExt& note, int frets) noexcept
{
    note.fret += frets;
    note.note += frets;
    note.transpose -= frets;
}
} // namespace

void QOMLocalCtrlModule::setPosition(int fret)
{
    const bool capoLogic = isOn(id::capoLogic);
    auto& position = parameterList->position;
    // The capo always wins, also over the highest position.
    position = std::max(capo(), std::min(fret, capoLogic ? 18 : 10));
    windowTopFret = position + (capoLogic ? 4 : 12);
    windowLowNote = position + openStringNotes[0];
    windowHighNote = openStringNotes[5] + windowTopFret;
    raiseFlag(positionFlag);
}

void QOMLocalCtrlModule::standardArticulationProcess(NXCtrlExt& note)
{
    if (note.group != -1)
        return;
    int articulation = parameterList->articulation;
    if (articulation == 97 || articulation == 98)
        articulation = savedArticulation;

    int base = -1;
    switch (articulation)
    {
    case 92:
        base = 88;
        break;
    case 93:
        base = note.velocity < 127 ? 18 : 24;
        break;
    case 94:
        base = 30;
        break;
    case 95:
        base = note.velocity > 63 ? 88 : 30;
        break;
    case 96:
        base = note.fret < 2 ? 88 : 64;
        break;
    case 99:
        base = note.fret < 2 ? 88 : 5;
        break;
    default:
        return;
    }
    // One sample set marks artificial harmonics with a second fretboard image.
    const auto markHarmonic = [&]
    {
        if (instrument->name == "PYRDFg" && inGroups(note.group, 19, 24))
            note.markerGroup = note.group;
    };
    note.group = base - note.string;
    markHarmonic();
    if (inGroups(note.group, 83, 88) && note.velocity == 127)
    {
        note.group = (intParam(id::accentMode) == 0 ? 42 : 24) - note.string;
        markHarmonic();
    }
}

void QOMLocalCtrlModule::detunation(NXCtrlExt& note)
{
    note.playedString = note.string;
    note.playedFret = note.fret;
    const int offset = tuning(note.string);
    if (offset >= 0)
        return;
    const int threshold = detuneThresholdFret(note.group);
    if (note.fret < threshold)
        note.transpose = offset; // the untuned string's sample, shifted down
    else if (note.fret > threshold)
        note.fret += offset; // the sample a few frets lower sounds the wanted pitch
    else
    {
        note.fret -= 1;
        if (offset == -2)
            note.transpose = -1;
    }
    note.note -= note.transpose;
}

bool QOMLocalCtrlModule::standardNoteOn(NXCtrlExt& note)
{
    if (note.string < 0 || note.string > 5 || note.fret < 0 || note.fret > topFret)
        return false;
    if (!note.strummed)
    {
        const int position = parameterList->position;
        if (note.fret > windowTopFret)
            setPosition(position + note.fret - windowTopFret);
        else if (note.fret < position)
            setPosition(note.fret);
    }
    note.note = note.fret + openStringNotes[note.string];
    standardArticulationProcess(note);
    // A strummed palm mute damps every string that still rings open.
    if (isPalmMuteGroup(note.group) && note.strummed)
    {
        auto ringing = partitionHeldNotes([](const NXCtrlExt& held) { return isPalmMuteGroup(held.group); });
        for (auto it = ringing; it != heldNotes.end(); ++it)
            releaseNote(*it, true);
        heldNotes.erase(ringing, heldNotes.end());
    }
    return standardPushNote(note);
}

void QOMLocalCtrlModule::applyCyclePlus(NXCtrlExt& note)
{
    if (note.fret <= 0 || note.fret > topFret)
        return;
    const int group = note.group;
    const int lo = inGroups(group, 77, 82) || inGroups(group, 59, 64) || inGroups(group, 0, 5) ? 2 : 1;
    const int hi = inGroups(group, 53, 58) || inGroups(group, 31, 36) ? 21 : 22;
    const bool both = note.fret > lo && note.fret < hi;
    int& counter = cyclePlusCounters[cyclePlusClass(group)][note.string][note.fret];
    const int c = counter;
    counter = (c + 1) % (both ? 3 : 2);
    if (c == 0)
        return;
    const bool down = both ? c == 1 : note.fret >= hi;
    if (down)
        shiftFret(note, -1);
    else if (both || note.fret <= lo)
        shiftFret(note, 1);
}

void QOMLocalCtrlModule::makeAutoLegato(NXCtrlExt& note, const NXCtrlExt& held)
{
    const int autoLegato = intParam(id::autoLegato);
    const int s = note.string;
    const bool lower = note.playedFret < held.playedFret;
    if (autoLegato == 2 && (lower ? note.playedFret > 0 : held.playedFret > 0))
    {
        // Slides never start from or end on an open string.
        note.group = (lower ? 58 : 82) - s;
        note.velocity = held.velocity;
        setPosition(positionAtEvent + note.fret - held.playedFret);
    }
    else if (autoLegato == 1)
        note.group = (lower ? 36 : 12) - s;
    // Legato samples are never spread over neighbouring frets: undo Cycle Plus, then re-tune.
    note.fret = note.playedFret;
    note.note += note.transpose;
    note.transpose = 0;
    detunation(note);
}

void QOMLocalCtrlModule::handleSameString(NXCtrlExt& note)
{
    const int playMode = intParam(id::playMode);
    if (playMode == 1)
        return;
    auto held = playMode == 2 ? heldNotes.begin()
                              : std::find_if(heldNotes.begin(), heldNotes.end(),
                                             [&](const NXCtrlExt& h) { return h.playedString == note.playedString; });
    if (held == heldNotes.end())
        return;
    const NXCtrlExt previous = *held;
    if (note.playedFret != previous.playedFret && playMode == 0 && !note.strummed && intParam(id::autoLegato) != 0 &&
        parameterList->articulation != 99 && !isLegatoGroup(note.group))
        makeAutoLegato(note, previous);

    NXCtrlMsg release;
    const bool layered = isOn(id::holdPedal) || previous.strummed || isLegatoGroup(note.group) || isOn(id::strumToggle);
    release.type = layered ? NXCtrlMsg::CutNoteOff : NXCtrlMsg::NoteOff;
    release.ext = previous;
    release.processed = true;
    controller->notifyUiNoteUpdate(release);
    sendRelease(release, alignsToPickAttack(note.group));
    heldNotes.erase(held);
}

void QOMLocalCtrlModule::playStrokeNoise(const NXCtrlExt& note)
{
    const int articulation = parameterList->articulation;
    if (articulation == 97 || articulation == 98 || isOn(id::strumToggle) || intParam(id::playMode) == 1 ||
        heldNotes.size() != 2)
        return;
    const bool strikeGroup = isPalmMuteGroup(note.group) || inGroups(note.group, 37, 42) ||
                             inGroups(note.group, 59, 64) || inGroups(note.group, 83, 88);
    const bool withinChord = instrument->frameCounter * 1000.0 / instrument->sampleRate < 9.0;
    if (!withinChord || !strikeGroup || instrument->name.find("Fg") != std::string::npos || !isOn(id::strokeNoise))
        return;
    // Down and up stroke noises take turns, one per chord: on its second note.
    playNextStrokeNoise(note.velocity, false);
}

void QOMLocalCtrlModule::playNextStrokeNoise(int velocity, bool fastReleaseFirst)
{
    const int k = strokeNoiseCounter;
    raiseFlag(downStrokeFlag + k % 2);
    if (fastReleaseFirst)
        sendFastRelease();
    strokeNoiseCounter = k + 1 == 4 ? 0 : k + 1;
    sendKeyEvent(93 + k, velocity);
}

void QOMLocalCtrlModule::sendKeyEvent(int key, int velocity)
{
    NXMidiEvent event;
    event.size = 3;
    event.status = 0x90;
    event.data1 = static_cast<uint8_t>(key);
    event.data2 = static_cast<uint8_t>(std::clamp(velocity, 0, 127));
    instrument->processMidiEvent(event);
}

void QOMLocalCtrlModule::releasePendingNotes()
{
    for (auto& pending : releaseOnNextNote)
        releaseNote(pending, false);
    releaseOnNextNote.clear();
}

bool QOMLocalCtrlModule::standardPushNote(NXCtrlExt& note)
{
    releasePendingNotes();
    detunation(note);

    const int playMode = intParam(id::playMode);
    if ((lastReleasedNote.playedString == note.playedString && !isOn(id::strumToggle) && isOn(id::holdPedal) &&
         playMode == 0) ||
        playMode == 2)
    {
        NXCtrlExt pedalled = lastReleasedNote;
        releaseNote(pedalled, true);
    }
    if (isOn(id::cyclePlus))
        applyCyclePlus(note);
    // A new note on the string cancels its pending release sound and the fret sound.
    stopClock(stringDelays[note.playedString]);
    stopClock(moduleDelay);
    handleSameString(note);

    note.uiNote = true;
    lastPushedNote = note;
    appendBounded(heldNotes, note);
    NXCtrlMsg shown;
    shown.type = NXCtrlMsg::NoteOn;
    shown.ext = note;
    controller->notifyUiNoteUpdate(shown);

    if (alignsToPickAttack(note.group))
    {
        shown.processed = true;
        sendMaybeDelayed(shown, true);
        return false;
    }
    playStrokeNoise(note);
    return true;
}

void QOMLocalCtrlModule::releaseNote(NXCtrlExt& note, bool layered)
{
    NXCtrlMsg msg;
    msg.type = layered ? NXCtrlMsg::CutNoteOff : NXCtrlMsg::NoteOff;
    msg.ext = note;
    msg.processed = true;
    lastReleasedNote = note;
    if (note.uiNote)
        controller->notifyUiNoteUpdate(msg);
    sendRelease(msg, alignsToPickAttack(note.group));
}

void QOMLocalCtrlModule::sendRelease(NXCtrlMsg& msg, bool delayed)
{
    NXCtrlMsg companion;
    const bool withCompanion = msg.ext.withHarmonic && harmonicCompanion(msg, companion);
    sendMaybeDelayed(msg, delayed);
    if (withCompanion)
        sendMaybeDelayed(companion, delayed);
}

bool QOMLocalCtrlModule::midiCapoNoteOn(NXCtrlExt& note)
{
    const int n = note.note;
    const int c = capo();
    bool placed = false;
    if (isOn(id::openStringFirst))
        for (int s = 0; s < 6 && !placed; ++s)
            if (n == openStringNotes[s] + c && isOn(id::firstOpenStringToggle + s))
            {
                note.string = s;
                note.fret = c;
                placed = true;
            }
    if (!placed)
    {
        if (n < windowLowNote)
            setPosition(parameterList->position + n - windowLowNote);
        else if (n > windowHighNote)
            setPosition(parameterList->position + n - windowHighNote);
        // Without capo logic the upper strings take a note only a few frets above the hand.
        static constexpr int reachWithoutCapoLogic[6] = { 0, 0, 2, 2, 5, 5 };
        const bool capoLogic = isOn(id::capoLogic);
        const int p = parameterList->position;
        for (int s = 5; s >= 0 && !placed; --s)
            if (n >= openStringNotes[s] + p + (capoLogic ? 0 : reachWithoutCapoLogic[s]))
            {
                note.string = s;
                note.fret = n - openStringNotes[s];
                placed = true;
            }
    }
    // A note outside the fretboard finds no string: it is dropped rather than pushed.
    if (!placed || note.fret > topFret)
        return false;
    return pushPlacedNote(note);
}

bool QOMLocalCtrlModule::midiStrManNoteOn(NXCtrlExt& note)
{
    const int s = parameterList->manualString;
    const int n = note.note;
    bool sendNow = false;
    if (s >= 0 && s <= 5 && n >= openStringNotes[s] + capo() && n <= openStringNotes[s] + topFret)
    {
        note.string = s;
        note.fret = n - openStringNotes[s];
        if (legatoMovesPosition)
        {
            const int position = parameterList->position;
            // The hand reaches one fret further on string 3.
            if (note.fret < position)
                setPosition(note.fret);
            else if (note.fret >= windowTopFret)
                setPosition(position + note.fret - windowTopFret + (s == 3 ? 1 : 0));
        }
        sendNow = pushPlacedNote(note);
    }
    // The key names the string of one note only, whether it sounded or not.
    parameterList->manualString = -1;
    raiseFlag(manualStringFlag);
    return sendNow;
}

bool QOMLocalCtrlModule::pushPlacedNote(NXCtrlExt& note)
{
    standardArticulationProcess(note);
    return pushOnString(note);
}

bool QOMLocalCtrlModule::pushOnString(NXCtrlExt& note)
{
    // Without the poly bender only the lowest fretted string bends.
    if (!isOn(id::polyBender) &&
        (note.fret <= capo() ||
         std::any_of(heldNotes.begin(), heldNotes.end(), [&](const NXCtrlExt& h) { return h.string < note.string; })))
        note.followsBend = false;
    const bool sendNow = standardPushNote(note);
    instrument->frameCounter = 0;
    appendBounded(stringNotes[note.string], note);
    return sendNow;
}

bool QOMLocalCtrlModule::releasedByKey(const NXCtrlExt& note, int key, int channel) const noexcept
{
    // The legato chord's notes follow the key that placed or last moved them, on whatever string.
    if (note.inputNote == key)
        return true;
    if (note.note + note.transpose != key)
        return false;
    // A MIDI guitar's note-off concerns its own string: another string may sound the same pitch.
    // A channel that belongs to no string (a keyboard beside the guitar) releases by pitch alone.
    const auto& channels = parameterList->stringChannels;
    const bool fromAString = std::find(channels.begin(), channels.end(), channel) != channels.end();
    const int s = note.playedString;
    return !parameterList->midiGuitarModeOn || !fromAString || s < 0 || s > 5 ||
           channels[static_cast<size_t>(s)] == channel;
}
