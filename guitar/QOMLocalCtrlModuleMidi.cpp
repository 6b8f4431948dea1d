// The MIDI entry of the control module: key switches, effect sounds, mode keys, strum-mode keys,
// played notes and the controller map. Runs on the audio thread only.

#include "base/KRLocalPluginController.h"
#include "base/NXPluginExtAPI.h"
#include "engine/NXInstrument.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "music/NXConstants.h"
#include "music/NXUtility.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <algorithm>

namespace
{
namespace id = QOMParamId;

/** What detect mode reports as the bass or treble note of a chord that is not a slash chord. */
constexpr int noSlashNote = 12;

/** Chord keys below this one are the bass half (C1-B1); detection needs its root there. */
constexpr int firstTrebleChordKey = 48;

/** The highest key that plays a note; the keys above it are effect sounds and toggles. */
constexpr int highestPlayedNote = 88;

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

/** Position of a key in a key list; -1 for a key that is not in it. */
template <typename Keys> int keyIndex(const Keys& keys, int note) noexcept
{
    const auto* found = std::find(std::begin(keys), std::end(keys), note);
    return found == std::end(keys) ? -1 : static_cast<int>(found - std::begin(keys));
}

/** Pattern index of a strum-mode pattern key; -1 for another key. */
int patternOfKey(int note) noexcept
{
    static constexpr int keys[] = { 60, 61, 63, 66, 68, 70, 73, 75 };
    return keyIndex(keys, note);
}

/** String of a strum-mode arpeggio key; -1 for another key. */
int arpeggioStringOfKey(int note) noexcept
{
    static constexpr int keys[] = { 62, 64, 65, 67, 69, 71 };
    return keyIndex(keys, note);
}

/** Moves one string of the chord to the key's pitch class, near the chord's lowest fret: a bass key
    takes the lowest string that reaches it within four frets (muting the strings below), a treble
    key the highest string that does. */
void applySingleKeyVoicing(NXChordV1& chord, int key) noexcept
{
    int lowestFret = 20;
    for (const int fret : chord.frets)
        if (fret != -1)
            lowestFret = std::min(lowestFret, fret);
    const auto reach = [&](int string)
    {
        for (int j = 0; j <= 4; ++j)
            if ((QOMLocalCtrlModule::GB_OPEN_STRING_NOTES[string] + lowestFret + j) % 12 == key % 12)
                return lowestFret + j;
        return -1;
    };
    const bool bass = key < firstTrebleChordKey;
    for (int i = 0; i < 6; ++i)
    {
        const int string = bass ? i : 5 - i;
        auto& fret = chord.frets[static_cast<size_t>(string)];
        const int reached = reach(string);
        if (reached != -1)
        {
            fret = reached;
            return;
        }
        if (bass)
            fret = -1;
    }
}

/** Strum key index 0..7 (bass, treble, up, mute 1, mute 2, then the muted strokes); -1 otherwise. */
int strumKeyIndex(int note) noexcept
{
    return keyIndex(STRUM_NOTES, note);
}

/** Controllers that carry data entry and parameter numbers never drive a parameter. */
bool isReservedController(int controller) noexcept
{
    return controller == 6 || (controller >= 98 && controller <= 101);
}
} // namespace

// clang-format off
const int QOMLocalCtrlModule::soNotePitchShifts_[slideOutNoteCount] = {
    0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0,
    1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0 };
// clang-format on

void QOMLocalCtrlModule::processMidi(NXMidiEvent& event, NXCtrlMsg& msg)
{
    if (event.status == 0x90 && event.data2 > 0)
        noteOnMap(event, msg);
    else if (event.status == 0x80 || event.status == 0x90)
        noteOffMap(event, msg);
    controllerStep(event);
}

void QOMLocalCtrlModule::noteOnMap(NXMidiEvent& event, NXCtrlMsg& msg)
{
    const int key = event.data1;
    const int velocity = event.data2;
    if (keySwitch(key, velocity) || toggleKey(key, velocity))
        return;
    if (isEffectKey(key))
        effectSound(key, velocity, msg);
    else if (key == 98 || key == 100)
        repeatNotes(velocity);
    else if (isOn(id::strumToggle))
        strumModeKeyOn(key, velocity);
    else
        normalModeKeyOn(event, msg);
}

void QOMLocalCtrlModule::setOnByVelocity(int parameter, int velocity)
{
    pluginApi->setParameterFromAudio(parameter, velocity >= 64 ? 1.0f : 0.0f);
}

void QOMLocalCtrlModule::sendFastRelease() noexcept
{
    NXCtrlMsg fastRelease;
    fastRelease.type = NXCtrlMsg::FastReleaseAll;
    sendMessage(fastRelease);
}

bool QOMLocalCtrlModule::keySwitch(int key, int velocity)
{
    if ((key < 24 || key > 30) && key != 107)
        return false;
    // A key switch ends a MIDI slide in progress.
    stopClock(noteSlider);
    auto& articulation = parameterList->articulation;
    switch (key)
    {
    case 24:
    case 26:
    {
        // Sustain and palm mute held together play half-muted.
        const int other = key == 24 ? 26 : 24;
        if (heldSusPmKey == other)
            articulation = 95;
        else
        {
            articulation = key == 24 ? 92 : 94;
            heldSusPmKey = key;
        }
        raiseFlag(articulationFlag);
        if (key == 24)
            for (auto& slider : stringSliders)
                stopClock(slider);
        break;
    }
    case 25:
        setArticulation(93);
        break;
    case 27:
        if (std::none_of(heldNotes.begin(), heldNotes.end(), [](const NXCtrlExt& h) { return h.playedFret > 2; }))
            setArticulation(96);
        else
            slideOutHeldNotes(velocity);
        break;
    case 28:
    case 29:
        legatoMovesPosition = velocity > 63;
        setArticulation(key == 28 ? 97 : 98);
        break;
    case 30:
        setArticulation(99);
        break;
    default: // 107
        setOnByVelocity(id::capoLogic, velocity);
        break;
    }
    return true;
}

void QOMLocalCtrlModule::slideOutHeldNotes(int velocity)
{
    for (auto it = heldNotes.begin(); it != heldNotes.end();)
    {
        NXCtrlExt& h = *it;
        releaseNote(h, true);
        if (h.playedFret < 3)
        {
            it = heldNotes.erase(it);
            continue;
        }
        const int n = h.note + h.transpose;
        const int t = tuning(std::clamp(h.playedString, 0, 5));
        const int index = std::clamp(n - t - 43, 0, slideOutNoteCount - 1);
        const int d = (h.playedString == 3 && h.playedFret == 3) ? -1 : soNotePitchShifts_[index];
        h.fret = h.playedFret - d;
        h.transpose = t + d;
        h.note = n - t - d;
        h.velocity = velocity;
        h.group = 71 - h.string;
        NXCtrlMsg slide;
        slide.type = NXCtrlMsg::NoteOn;
        slide.ext = h;
        slide.processed = true;
        if (h.uiNote)
        {
            NXCtrlMsg shown = slide;
            controller->notifyUiNoteUpdate(shown);
        }
        sendMessage(slide);
        ++it;
    }
    for (auto& notes : stringNotes)
        notes.clear();
    raiseFlag(fretboardFlag);
    parameterList->articulation = 92;
    raiseFlag(articulationFlag);
}

void QOMLocalCtrlModule::effectSound(int key, int velocity, NXCtrlMsg& msg)
{
    if (key == 91 || key == 92)
        sendFastRelease();
    msg.type = NXCtrlMsg::NoteOn;
    msg.ext.note = 0;
    msg.ext.velocity = velocity;
    msg.ext.cuttable = false;
    msg.ext.group = effectGroup(key, scratchAlternate);
}

bool QOMLocalCtrlModule::toggleKey(int key, int velocity)
{
    switch (key)
    {
    case 97:
        setOnByVelocity(id::strumToggle, velocity);
        return true;
    case 99:
        // A hard key slides (LS), a soft one hammers and pulls (HP).
        pluginApi->setParameterFromAudio(id::autoLegato, velocity >= 64 ? 1.0f : 0.5f);
        return true;
    case 104:
        setOnByVelocity(id::openStringFirst, velocity);
        return true;
    case 105:
        setOnByVelocity(id::tabPlay, velocity);
        return true;
    case 106:
        setOnByVelocity(id::riffPlay, velocity);
        return true;
    default:
        return false;
    }
}

void QOMLocalCtrlModule::repeatNotes(int velocity)
{
    if (releaseOnNextNote.empty())
    {
        releaseOnNextNote.insert(releaseOnNextNote.end(), harmonicNotes.begin(), harmonicNotes.end());
        releaseOnNextNote.insert(releaseOnNextNote.end(), heldNotes.begin(), heldNotes.end());
        if (releaseOnNextNote.empty() && lastPushedNote.note != -1)
            releaseOnNextNote.push_back(lastPushedNote);
    }
    for (const auto& r : releaseOnNextNote)
    {
        NXCtrlMsg strike;
        strike.type = NXCtrlMsg::NoteOn;
        strike.ext = r;
        if (r.uiNote)
            controller->notifyUiNoteUpdate(strike);
        strike.ext.velocity = velocity;
        strike.processed = true;
        sendMessage(strike);
    }
    raiseFlag(fretboardFlag);
}

void QOMLocalCtrlModule::strumModeKeyOn(int key, int velocity)
{
    if (key >= 36 && key <= 59)
        chordKeyOn(key, velocity);
    else if (const int pattern = patternOfKey(key); pattern >= 0)
    {
        pluginApi->setParameterFromAudio(id::patternIndex, static_cast<float>(pattern));
        pluginApi->setParameterFromAudio(id::sequencerPlay, 1.0f);
        patternKey = key;
    }
    else if (const int string = arpeggioStringOfKey(key); string >= 0)
    {
        if (playArpeggioString(string, velocity, NXCtrlMsg::NoteOn))
            raiseFlag(arpeggioFlag);
    }
    else if (strumKeyIndex(key) >= 0)
        strumKey(key, velocity);
    else if (key == 85)
        pluginApi->setParameterFromAudio(id::strumTime, 1.0f - velocity / 127.0f); // harder: shorter
    else if (key == 86)
        setOnByVelocity(id::chordMode, velocity);
}

void QOMLocalCtrlModule::chordKeyOn(int key, int velocity)
{
    const NXChordV1 old = *strummer.chord;
    if (!isOn(id::chordMode))
        pluginApi->setParameterFromAudio(id::chordIndex, static_cast<float>(key - 36));
    else
        detectChordKey(key);
    chordChanged(old, *strummer.chord, velocity);
}

void QOMLocalCtrlModule::detectChordKey(int key)
{
    // Detect mode keeps the held keys in order, lowest first; an equal key goes after its twin.
    if (chordKeys.size() == chordKeys.capacity())
        chordKeys.erase(chordKeys.begin());
    chordKeys.insert(std::upper_bound(chordKeys.begin(), chordKeys.end(), key), key);
    const bool slide = parameterList->articulation == 97;
    // A chord needs its root among the bass keys; in slide mode one bass key names the chord.
    const bool detects = (chordKeys.size() > 1 || slide) && chordKeys.front() < firstTrebleChordKey;
    auto& detected = parameterList->playedDetectedChord();
    if (detects)
    {
        const NXChordV1 previous = detected;
        detected.detectChord(static_cast<int>(chordKeys.size()), chordKeys, false);
        if (detected.isUser()) // no known chord: keep the one that plays
            detected = previous;
    }
    else if (!slide)
    {
        detected.updatePresetIndexAndFrets();
        applySingleKeyVoicing(detected, key);
    }
    pluginApi->setParameterFromAudio(id::detectedChordBass, noSlashNote);
    pluginApi->setParameterFromAudio(id::detectedChordTreble, noSlashNote);
    if (detects)
    {
        // Each report rebuilds the detected chord from the three parameters, so all three are read
        // before the first one is set.
        const int voicing = detected.voicing;
        const int root = indexOfName(NOTE_NAMES, detected.root);
        const int type = indexOfName(CHORD_TYPE_NAMES, detected.type);
        pluginApi->setParameterFromAudio(id::detectedChordPosition, static_cast<float>(voicing));
        pluginApi->setParameterFromAudio(id::detectedChordRoot, static_cast<float>(root));
        pluginApi->setParameterFromAudio(id::detectedChordType, static_cast<float>(type));
    }
    else if (!slide)
        pluginApi->setParameterFromAudio(chordKeys.front() < firstTrebleChordKey ? id::detectedChordBass
                                                                                 : id::detectedChordTreble,
                                         static_cast<float>(key % 12));
}

bool QOMLocalCtrlModule::playArpeggioString(int string, int velocity, NXCtrlMsg::Type type)
{
    const NXChordV1& chord = *strummer.chord;
    int fret = chord.frets[static_cast<size_t>(string)];
    if (fret == -1)
    {
        // A string the chord leaves out plays the arpeggio shape of its preset; a chord drawn by
        // hand has none.
        if (chord.isUser() || chord.presetIndex < 0 || chord.presetIndex >= CHORD_PRESET_COUNT)
            return false;
        fret = arpChordPresets[static_cast<size_t>(chord.presetIndex)][static_cast<size_t>(string)];
    }
    NXCtrlMsg msg;
    msg.type = type;
    msg.ext.string = string;
    msg.ext.fret = fret;
    msg.ext.velocity = velocity;
    msg.ext.strummed = true; // the key names the string and fret: the hand does not follow
    sendMessage(msg);
    return true;
}

void QOMLocalCtrlModule::strumKey(int key, int velocity)
{
    const int k = strumKeyIndex(key);
    int t = intParam(id::strumTime) + NXUtility::randomSpread(intParam(id::strumHumanize));
    if (intParam(id::strumTimeMode) == 1)
        t *= 5;
    if (k == 3)
        playNextStrokeNoise(velocity, true);
    else if (k == 4)
    {
        sendKeyEvent(92, velocity);
        raiseFlag(downStrokeFlag);
    }
    else
    {
        // Keys 5..7 play the strokes of keys 0..2 palm-muted.
        const auto type = static_cast<NXStrummer::Strum_Type>(k % 5);
        strummer.init(type, k >= 5, velocity, t < 300, true);
        raiseFlag(downStrokeFlag + (type == NXStrummer::StrumUp ? 1 : 0));
        // A strummer still playing starts over; it runs once, never twice.
        startClock(strummer, std::max(t, 1), true);
    }
    strumActionKey = key;
}

void QOMLocalCtrlModule::normalModeKeyOn(NXMidiEvent& event, NXCtrlMsg& msg)
{
    const int key = event.data1;
    if (key >= 31 && key <= 36)
    {
        legatoMovesPosition = event.data2 > 63;
        if (parameterList->articulation == 93)
            parameterList->manualString = -1;
        else
        {
            parameterList->manualString = key - 31;
            parameterList->capoKeyMode = false;
            raiseFlag(capoKeyModeFlag);
        }
        raiseFlag(manualStringFlag);
    }
    else if (key == 37)
    {
        parameterList->capoKeyMode = true;
        parameterList->manualString = -1;
        raiseFlag(manualStringFlag);
        raiseFlag(capoKeyModeFlag);
    }
    else
        playedNoteOn(event, msg);
}

void QOMLocalCtrlModule::playedNoteOn(NXMidiEvent& event, NXCtrlMsg& msg)
{
    const int velocity = event.data2;
    // Played notes lie on the fretboard: from the lowest open string to the top string's last fret.
    if (event.data1 < openStringNotes[0] || event.data1 > highestPlayedNote + tuning(5))
        return;
    if (parameterList->capoKeyMode)
    {
        capoKeyNoteOn(event.data1, velocity, msg);
        return;
    }
    if (parameterList->midiGuitarModeOn)
    {
        // A MIDI guitar sends each string on its own channel: the string key chooses it first.
        const auto& channels = parameterList->stringChannels;
        const auto string = std::find(channels.begin(), channels.end(), event.channel);
        if (string != channels.end())
            sendKeyEvent(31 + static_cast<int>(string - channels.begin()), 80);
    }
    const int note = event.data1 + capo();
    event.data1 = static_cast<uint8_t>(std::min(note, 127));
    msg.ext.note = note;
    msg.ext.velocity = velocity;
    const int articulation = parameterList->articulation;
    if (articulation == 93 && velocity <= 126)
    {
        if (nhMidiNoteOn(msg.ext, note))
            msg.type = NXCtrlMsg::NoteOn;
    }
    else if (note <= openStringNotes[5] + topFret)
    {
        if (articulation == 97 || articulation == 98)
            legatoNoteOn(note, velocity, msg);
        else
            placeSingleNote(msg);
    }
    raiseFlag(fretboardFlag);
}

void QOMLocalCtrlModule::capoKeyNoteOn(int note, int velocity, NXCtrlMsg& msg)
{
    const int highest = isOn(id::capoLogic) ? 58 : 50;
    if (note > highest)
        return; // the capo key stays pending
    parameterList->capoKeyMode = false;
    raiseFlag(capoKeyModeFlag);
    setPosition(capo() + note - 40);
    capoKeyNote = note;
    msg.type = NXCtrlMsg::NoteOn;
    msg.ext.group = 52;
    msg.ext.note = 0;
    msg.ext.velocity = velocity;
}

void QOMLocalCtrlModule::placeSingleNote(NXCtrlMsg& msg)
{
    // A string key or the hand position places the note.
    positionAtEvent = parameterList->position;
    const bool sendNow = parameterList->manualString != -1 ? midiStrManNoteOn(msg.ext) : midiCapoNoteOn(msg.ext);
    if (sendNow)
        msg.type = NXCtrlMsg::NoteOn;
}

void QOMLocalCtrlModule::trackLegatoNote(const NXCtrlExt& note) noexcept
{
    legatoMinNote = std::min(legatoMinNote, note.note + note.transpose);
    legatoMaxNote = std::max(legatoMaxNote, note.note + note.transpose);
    legatoMinFret = std::min(legatoMinFret, note.playedFret);
    legatoMaxFret = std::max(legatoMaxFret, note.playedFret);
}

void QOMLocalCtrlModule::legatoNoteOn(int note, int velocity, NXCtrlMsg& msg)
{
    if (legatoKeyActive)
    {
        // Notes within 45 ms of the first one form the chord; each note-off finds its own.
        msg.ext.inputNote = note;
        placeSingleNote(msg);
        if (msg.type != NXCtrlMsg::NoteOn)
            return;
        if (!clockRunning(legatoKeyToggle))
            startClock(legatoKeyToggle, 45.0, false);
        appendBounded(legatoKeyNotes, msg.ext);
        trackLegatoNote(msg.ext);
        return;
    }
    // A slide cannot leave an open string: the note is played on its own.
    if (legatoKeyNotes.empty() || (parameterList->articulation == 97 && legatoKeyNotes.front().playedFret == 0))
    {
        placeSingleNote(msg);
        return;
    }
    moveLegatoChord(note, velocity);
}

void QOMLocalCtrlModule::moveLegatoChord(int note, int velocity)
{
    int shift = 0;
    bool refused = true;
    if (note > legatoMaxNote)
    {
        const bool lowStringsOn21 = !has22Frets && std::any_of(legatoKeyNotes.begin(), legatoKeyNotes.end(),
                                                               [](const NXCtrlExt& q) { return q.playedString <= 3; });
        shift = note - legatoMaxNote;
        refused = legatoMaxFret + shift > (lowStringsOn21 ? topFret - 1 : topFret);
    }
    else if (note < legatoMinNote)
    {
        shift = note - legatoMinNote;
        refused = legatoMinFret + shift < 0;
    }
    if (!refused)
    {
        if (clockRunning(noteSlider) || parameterList->articulation == 98 || std::abs(shift) <= 2)
            stepLegatoChord(note, velocity, shift);
        else
            slideLegatoChord(note, shift);
    }
    parameterList->manualString = -1;
    raiseFlag(manualStringFlag);
}

void QOMLocalCtrlModule::slideLegatoChord(int note, int shift)
{
    // The slider plays every semitone between as a MIDI note; each one steps the chord.
    const int c = capo();
    noteSlider.instrument = instrument;
    noteSlider.current = shift > 0 ? legatoMaxNote - c + 1 : legatoMinNote - c - 1;
    noteSlider.target = note - c;
    noteSlider.ascending = noteSlider.target > noteSlider.current;
    noteSlider.string = -1;
    noteSlider.velocity = noteSlider.finalVelocity = legatoKeyNotes.front().velocity;
    noteSlider.stepTime = 127 - std::max(legatoKeyNotes.front().velocity, 31) + 16;
    startClock(noteSlider, 112.0, true);
}

void QOMLocalCtrlModule::stepLegatoChord(int note, int velocity, int shift)
{
    legatoMinFret += shift;
    legatoMaxFret += shift;
    legatoMinNote += shift;
    legatoMaxNote += shift;
    const int articulation = parameterList->articulation;
    bool first = true;
    for (auto& q : legatoKeyNotes)
    {
        NXCtrlExt r;
        r.note = q.note + q.transpose + shift;
        r.transpose = 0;
        r.inputNote = note;
        r.velocity = velocity;
        r.string = r.playedString = q.playedString;
        r.fret = r.playedFret = q.playedFret + shift;
        r.group = legatoGroupBase(articulation, q.playedFret, r.fret) - r.string;
        if (first)
            legatoCheckPos(r, q);
        first = false;
        q = r;
        if (r.string < 0 || r.string > 5)
            continue;
        if (pushOnString(r))
        {
            NXCtrlMsg step;
            step.type = NXCtrlMsg::NoteOn;
            step.ext = r;
            step.processed = true;
            sendMessage(step);
        }
    }
}

void QOMLocalCtrlModule::noteOffMap(NXMidiEvent& event, NXCtrlMsg& msg)
{
    const int key = event.data1;
    if (key == 24 || key == 26)
    {
        heldSusPmKey = -1;
        return;
    }
    if (key == 98 || key == 100)
    {
        // The notes stay listed: the next press of a repeat key strikes them again.
        for (auto& note : releaseOnNextNote)
            releaseNote(note, false);
        raiseFlag(fretboardFlag);
        return;
    }
    if (key == capoKeyNote)
    {
        capoKeyNote = -1;
        return;
    }
    if (key == 101)
    {
        msg.type = NXCtrlMsg::NoteOff;
        msg.ext.group = 51;
        msg.ext.note = 0;
        return;
    }
    if (!isOn(id::strumToggle))
    {
        if (key >= openStringNotes[0] && key <= highestPlayedNote)
            playedNoteOff(event);
        return;
    }
    if (key >= 36 && key <= 59)
    {
        if (auto found = std::find(chordKeys.begin(), chordKeys.end(), key); found != chordKeys.end())
            chordKeys.erase(found);
        if (chordKeys.empty())
            userChordLatch = false;
    }
    else if (const int string = arpeggioStringOfKey(key); string >= 0)
        playArpeggioString(string, event.data2, NXCtrlMsg::NoteOff);
    else if (key == strumActionKey)
    {
        stopClock(strummer);
        NXCtrlMsg releaseAllMsg;
        releaseAllMsg.type = NXCtrlMsg::ReleaseAll;
        sendMessage(releaseAllMsg);
    }
    else if (key == patternKey)
        pluginApi->setParameterFromAudio(id::sequencerPlay, 0.0f);
}

void QOMLocalCtrlModule::playedNoteOff(NXMidiEvent& event)
{
    if (event.data1 == noteSlider.target)
    {
        // The slide stops where it has got to: that note is the one let go.
        noteSlider.target = -1;
        event.data1 = static_cast<uint8_t>(noteSlider.current + (noteSlider.ascending ? -1 : 1));
        stopClock(noteSlider);
    }
    const int note = event.data1 + capo();
    releaseKey(note, event.data2, event.channel);
    legatoKeyNotes.erase(std::remove_if(legatoKeyNotes.begin(), legatoKeyNotes.end(),
                                        [&](const NXCtrlExt& q) { return q.inputNote == note; }),
                         legatoKeyNotes.end());
    if (!legatoKeyNotes.empty())
    {
        resetLegatoTrackers();
        for (const auto& q : legatoKeyNotes)
            trackLegatoNote(q);
    }
    raiseFlag(fretboardFlag);
}

void QOMLocalCtrlModule::controllerStep(const NXMidiEvent& event)
{
    int slot = -1;
    float value = 0.0f;
    const bool isNote = event.status == 0x80 || event.status == 0x90;
    if (isNote)
    {
        const int note = event.data1;
        const bool playedOrEffect = (note >= 38 && note <= 84) || isEffectKey(note);
        if (isOn(id::strumToggle) || !playedOrEffect || (event.status == 0x90 && event.data2 == 0))
            return;
        slot = event.status == 0x90 ? 0 : 1;
        value = event.data2 / 127.0f;
    }
    else if (event.status == 0xB0)
    {
        if (isReservedController(event.data1) || event.data1 > 127)
            return;
        slot = 4 + event.data1;
        value = event.data2 / 127.0f;
    }
    else if (event.status == 0xD0)
    {
        slot = 2;
        value = event.data1 / 127.0f;
    }
    else if (event.status == 0xE0)
    {
        slot = 3;
        value = (event.data2 * 128 + event.data1) / 16383.0f;
    }
    else
        return;
    auto& map = parameterList->controllerMap;
    // The editor may arm or re-arm learning at any moment: taking the slot in one exchange
    // learns exactly the parameter that was armed.
    auto& learning = parameterList->learnSlot;
    if (learning.load(std::memory_order_relaxed) != -1)
        if (const int learnt = learning.exchange(-1, std::memory_order_relaxed); learnt != -1)
        {
            map[static_cast<size_t>(slot)] = learnt;
            return;
        }
    if (const int parameter = map[static_cast<size_t>(slot)]; parameter != -1)
        pluginApi->setParameterFromAudio(parameter, value);
}
