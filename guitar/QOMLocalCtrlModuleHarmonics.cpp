// Natural harmonics: a wanted note or a clicked node becomes the harmonic sample of the same pitch
// that the tables name, and a note that carries a harmonic releases its companion with it.

#include "base/KRLocalPluginController.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "params/QOMParameterList.h"
#include <algorithm>

// clang-format off
const int QOMLocalCtrlModule::nhNoteStrings_[nhNoteCount] = {
    0, 0, 0, 1, 1, 1, 0, 0, 0, 2, 2, 2, 1, 1, 3, 3, 0, 2, 4, 4, 4, 1,
    3, 5, 5, 4, 4, 3, 3, 2, 2, 5, 5, 3, 3, 4, 5, 5, 4, 4, 5, 5, 5, 5 };
const int QOMLocalCtrlModule::nhNoteFrets_[nhNoteCount] = {
    12, 12, 12, 12, 12, 12, 7, 7, 7, 12, 12, 12, 7, 7, 12, 12, 9, 7, 12, 12, 12, 9,
    7, 12, 12, 7, 7, 5, 5, 3, 3, 7, 7, 3, 3, 9, 5, 5, 3, 3, 9, 9, 3, 3 };
const int QOMLocalCtrlModule::nhNotePitchShifts_[nhNoteCount] = {
    0, 1, 2, -2, -1, 0, -1, 0, 1, -1, 0, 1, 0, 1, -1, 0, 0, 0, -1, 0, 1, 0,
    0, -1, 0, -1, 0, 0, 1, 0, 1, 0, 1, -1, 0, 0, 0, 1, 0, 1, 0, 1, -1, 0 };
const int QOMLocalCtrlModule::nhStrings_[6][5] = {
    { 4, 1, 0, 0, 0 }, { 5, 2, 1, 1, 1 }, { 2, 3, 2, 4, 2 },
    { 3, 3, 3, 5, 3 }, { 4, 5, 4, 4, 4 }, { 5, 5, 5, 5, 5 } };
const int QOMLocalCtrlModule::nhFrets_[6][5] = {
    { 12, 7, 7, 9, 12 }, { 12, 7, 7, 9, 12 }, { 3, 7, 7, 7, 12 },
    { 3, 5, 7, 7, 12 },  { 3, 7, 7, 9, 12 },  { 3, 5, 7, 9, 12 } };
// clang-format on

namespace
{
/** Index of a harmonic's sounding note in the note tables, or -1 outside them. */
int nhNoteIndex(int note) noexcept
{
    const int index = note - 40;
    return index >= 0 && index < QOMLocalCtrlModule::nhNoteCount ? index : -1;
}
} // namespace

int QOMLocalCtrlModule::harmonicInterval(int fret) noexcept
{
    switch (fret)
    {
    case 3:
        return 31;
    case 5:
        return 24;
    case 7:
        return 19;
    case 9:
        return 28;
    case 12:
        return 12;
    default:
        return 0;
    }
}

bool QOMLocalCtrlModule::harmonicCompanion(const NXCtrlMsg& release, NXCtrlMsg& companion) noexcept
{
    const int note = release.ext.note < 40 ? release.ext.note + 12 : release.ext.note;
    const int k = nhNoteIndex(note);
    // Detuned strings can ask for a note the tables do not cover: such a note has no companion.
    if (k < 0)
        return false;
    companion = release;
    companion.ext.group = 18 - nhNoteStrings_[k];
    companion.ext.note = note - nhNotePitchShifts_[k];
    companion.ext.velocity = 126;
    companion.ext.transpose += nhNotePitchShifts_[k];
    companion.ext.uiNote = false;
    companion.ext.midiEcho = false;
    return true;
}

bool QOMLocalCtrlModule::nhMidiNoteOn(NXCtrlExt& note, int capoedNote)
{
    const int n = capoedNote;
    const int c = capo();
    const int lowest = c + tuning(0) + 40;
    if (n > 88 || n < lowest || n > lowest + 43)
        return false;
    const int s0 = nhNoteStrings_[std::max(0, n - 40 - c)];
    const int k = nhNoteIndex(n - c - tuning(s0));
    if (k < 0)
        return false;
    const int s = nhNoteStrings_[k];
    const int shift = nhNotePitchShifts_[k];
    note.string = note.playedString = s;
    note.fret = nhNoteFrets_[k];
    note.playedFret = note.fret + c;
    note.transpose = c + shift + tuning(s);
    note.note = n - note.transpose;
    // Only exact harmonics show on the fretboard; shifted ones still go to MIDI out.
    note.uiNote = s == s0 && shift == 0;
    note.midiEcho = true;
    standardArticulationProcess(note);
    nhPushNote(note);
    return true;
}

bool QOMLocalCtrlModule::nhFretboardNoteOn(NXCtrlExt& note)
{
    static constexpr int nodeFrets[] = { 3, 5, 7, 9, 12 };
    const int clicked = note.string;
    const int node = note.fret;
    if (clicked < 0 || clicked > 5 ||
        std::find(std::begin(nodeFrets), std::end(nodeFrets), node) == std::end(nodeFrets))
        return false;
    const int c = capo();
    const int column = (node - 3) / 2;
    note.playedString = clicked;
    note.playedFret = node + c;
    note.string = nhStrings_[clicked][column];
    note.fret = nhFrets_[clicked][column];
    note.transpose = c + tuning(clicked);
    note.note = GB_OPEN_STRING_NOTES[note.string] + harmonicInterval(note.fret) - 12;
    note.uiNote = true;
    standardArticulationProcess(note);
    nhPushNote(note);
    return true;
}

void QOMLocalCtrlModule::nhPushNote(NXCtrlExt& note)
{
    releasePendingNotes();
    // The same harmonic played again cuts the one still ringing.
    auto same = std::find_if(harmonicNotes.begin(), harmonicNotes.end(),
                             [&](const NXCtrlExt& h) {
                                 return h.playedString == note.playedString && h.playedFret == note.playedFret &&
                                        h.transpose == note.transpose;
                             });
    if (same != harmonicNotes.end())
    {
        NXCtrlExt previous = *same;
        harmonicNotes.erase(same);
        releaseNote(previous, true);
    }
    lastPushedNote = note;
    appendBounded(harmonicNotes, note);
    if (note.uiNote)
    {
        NXCtrlMsg shown;
        shown.type = NXCtrlMsg::NoteOn;
        shown.ext = note;
        controller->notifyUiNoteUpdate(shown);
    }
}
