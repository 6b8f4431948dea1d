// Articulation switching, release sounds, the hand moving with legato notes, and chord changes of
// the chord keys.

#include "engine/NXInstrument.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <algorithm>

namespace
{
namespace id = QOMParamId;

// 97 slides and 98 hammers or pulls; key switches 28 and 29 select them.
bool isLegatoMode(int articulation) noexcept
{
    return articulation == 97 || articulation == 98;
}

/** The articulations a legato mode plays its non-legato notes with. */
bool isPlainArticulation(int articulation) noexcept
{
    // Harmonics (93) and the two legato modes are left out, so neither can become the articulation
    // that a legato mode returns to.
    return articulation == 92 || articulation == 94 || articulation == 95 || articulation == 96 || articulation == 99;
}

/** Palm mutes, slide-outs and slide guitar end without a release sound. */
bool endsSilently(int group) noexcept
{
    return (group >= 25 && group <= 30) || (group >= 66 && group <= 71) || (group >= 0 && group <= 5);
}
} // namespace

// Each minimum starts high and each maximum at -1, so the first note passed to trackLegatoNote
// sets both ends of the range. The chord must be tracked again after this call, as playedNoteOff
// does for the notes that remain.
void QOMLocalCtrlModule::resetLegatoTrackers() noexcept
{
    legatoMinFret = 22;
    legatoMaxFret = -1;
    legatoMinNote = 127;
    legatoMaxNote = -1;
}

// Codes below 92 change nothing. Entering a legato mode from another articulation remembers that
// one and starts collecting a new chord.
void QOMLocalCtrlModule::setArticulation(int code)
{
    if (code < 92)
        return;
    if (code == 93)
    {
        // A harmonic picks its own string.
        parameterList->manualString = -1;
        raiseFlag(manualStringFlag);
    }
    if ((code == 96 || code == 99) && parameterList->position <= 1)
        setPosition(2); // slides start from fret 2
    // Read before the new code is stored. Going from 97 to 98 or back skips the block below, so
    // the remembered articulation and the collected chord survive the switch.
    const int current = parameterList->articulation;
    if (isLegatoMode(code) && !isLegatoMode(current))
    {
        // Harmonics are never remembered under a legato mode.
        if (isPlainArticulation(current))
            savedArticulation = current;
        // While this is set, legatoNoteOn gathers notes into the chord instead of moving it.
        legatoKeyActive = true;
        legatoKeyNotes.clear();
        resetLegatoTrackers();
    }
    parameterList->articulation = code;
    raiseFlag(articulationFlag);
}

void QOMLocalCtrlModule::endArticulationWithLastNote()
{
    const int articulation = parameterList->articulation;
    if (isLegatoMode(articulation))
    {
        // A remembered 96 comes back as 92, because 96 itself lasts only until the last note ends.
        if (!legatoKeyActive || isOn(id::strumToggle))
            setArticulation(savedArticulation == 96 ? 92 : savedArticulation);
    }
    else if (articulation == 96)
    {
        parameterList->articulation = 92;
        raiseFlag(articulationFlag);
    }
}

// Prepares the release sound on the delay of the string the note was played on. Open strings have
// none, and the string check also keeps the index into stringDelays in range.
void QOMLocalCtrlModule::checkRelease(NXCtrlExt& note, int offVelocity)
{
    if (isOn(id::holdPedal) || note.velocity <= 0 || note.playedFret <= 0 || endsSilently(note.group) ||
        note.playedString < 0 || note.playedString > 5)
        return;
    auto& delay = stringDelays[note.playedString];
    delay.useMessage = true;
    delay.message = {};
    delay.message.type = NXCtrlMsg::NoteOn;
    delay.message.ext = note;
    // Strings 0 to 5 map to groups 49 down to 44.
    delay.message.ext.group = 49 - note.string;
    delay.message.ext.uiNote = false;
    delay.message.ext.velocity = isOn(id::autoOffVelocity) ? offVelocity : note.velocity;
    delay.message.processed = true;
    // A note pushed on the string before the delay fires cancels the release sound.
    startClock(delay, 10.0, false);
}

// All strings share the one module delay, so a later call replaces a message that has not fired
// yet. Slide-out groups 66 to 71 pass this test, although endsSilently stops them in checkRelease.
void QOMLocalCtrlModule::playFretSound(const NXCtrlExt& note)
{
    if (isOn(id::holdPedal) || note.velocity <= 0 || !isOn(id::fretSound) || (note.group >= 0 && note.group <= 5) ||
        (note.group >= 25 && note.group <= 30))
        return;
    moduleDelay.useMessage = true;
    moduleDelay.message = {};
    moduleDelay.message.type = NXCtrlMsg::NoteOn;
    moduleDelay.message.ext = note;
    moduleDelay.message.ext.group = 6;
    moduleDelay.message.ext.note = 0;
    moduleDelay.message.ext.uiNote = false;
    moduleDelay.message.processed = true;
    startClock(moduleDelay, 50.0, false);
}

// stepLegatoChord calls this for the first note of the chord only, so a chord moves the hand once.
// Strummed notes name their own string and fret and leave the hand where it is.
void QOMLocalCtrlModule::legatoCheckPos(const NXCtrlExt& newNote, const NXCtrlExt& heldNote)
{
    if (!legatoMovesPosition || heldNote.strummed)
        return;
    const int fret = newNote.playedFret;
    const int position = parameterList->position;
    // With position 5 and window top 8, a hammer-on to fret 10 moves the hand to 7 and one to fret
    // 3 moves it to 3. In slide mode, going from fret 5 to 9 moves it from 5 to 9.
    if (parameterList->articulation == 98)
    {
        // A hammer-on moves the hand only as far as the finger must reach.
        if (fret > windowTopFret)
            setPosition(position + fret - windowTopFret);
        else if (fret < position)
            setPosition(fret);
    }
    else
        setPosition(position + fret - heldNote.playedFret); // the hand slides with the finger
}

// Queues the release of one string as the old chord fretted it; string must be 0 to 5. The release
// is queued unprocessed and then marked processed, and the harmonic companion copies the marked
// one.
void QOMLocalCtrlModule::appendChordStringRelease(const NXChordV1& chord, int string)
{
    NXCtrlMsg release;
    release.type = NXCtrlMsg::CutNoteOff;
    release.ext.string = string;
    release.ext.fret = chord.frets[static_cast<size_t>(string)];
    release.ext.note = release.ext.fret + openStringNotes[string];
    standardArticulationProcess(release.ext);
    chordChangeMessages.push_back(release);
    release.processed = true;
    chordChangeMessages.push_back(release);
    NXCtrlMsg companion;
    if (harmonicCompanion(release, companion))
        chordChangeMessages.push_back(companion);
}

// The caller copies the old chord before changing it, since both are compared here. Legato modes
// move the held strings, a hard key cuts everything, and a soft key releases only the strings
// whose fret changes.
void QOMLocalCtrlModule::chordChanged(const NXChordV1& oldChord, const NXChordV1& newChord, int velocity)
{
    // The list is a reused member, so messages left from the previous change would otherwise be
    // sent again.
    chordChangeMessages.clear();
    const int chordMode = intParam(id::chordMode);
    const bool userChordInDetect = chordMode != 0 && newChord.isUser();
    if (isLegatoMode(parameterList->articulation))
    {
        // The sounding strings slide or hammer to the new chord's frets; the others are let go.
        for (const auto& held : heldNotes)
        {
            const int s = held.playedString;
            if (s < 0 || s > 5)
                continue;
            const int fret = newChord.frets[static_cast<size_t>(s)];
            if (fret == -1)
                appendChordStringRelease(oldChord, s);
            else if (fret != held.playedFret)
            {
                NXCtrlMsg legato;
                legato.type = NXCtrlMsg::NoteOn;
                legato.ext.string = s;
                legato.ext.fret = fret;
                legato.ext.velocity = velocity;
                chordChangeMessages.push_back(legato);
            }
        }
    }
    else if (velocity > 63)
    {
        // In detect mode the first recognised chord sets the latch, and further hard keys then cut
        // nothing until noteOffMap sees the last chord key released.
        if (chordMode != 0 && userChordLatch)
            return;
        if (chordMode == 1 && !newChord.isUser())
            userChordLatch = true;
        NXCtrlMsg fastRelease;
        fastRelease.type = NXCtrlMsg::FastReleaseAll;
        sendMessage(fastRelease);
        if (userChordInDetect)
            return;
        // Key 89 goes through the normal MIDI entry, where effectGroup alternates its sample
        // between groups 50 and 52.
        NXMidiEvent scratch;
        scratch.size = 3;
        scratch.status = 0x90;
        scratch.data1 = 89;
        scratch.data2 = static_cast<uint8_t>(std::clamp(velocity, 0, 127));
        instrument->processMidiEvent(scratch);
        return;
    }
    else if (!userChordInDetect)
    {
        for (int s = 0; s < 6; ++s)
        {
            // A string going from fret 2 to 0 is released, one staying on fret 3 rings on, and one
            // the old chord muted (-1) needs no release.
            const int oldFret = oldChord.frets[static_cast<size_t>(s)];
            if (oldFret != -1 && oldFret != newChord.frets[static_cast<size_t>(s)])
                appendChordStringRelease(oldChord, s);
        }
    }
    // Sending may change the held notes, so the messages were all built first.
    for (auto& msg : chordChangeMessages)
        sendMessage(msg);
}
