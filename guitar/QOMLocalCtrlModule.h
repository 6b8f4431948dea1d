#pragma once
// The product's control module: turns MIDI events and editor note messages into guitar control
// messages (string, fret, articulation, sample group) and owns the clocked modules that play the
// instrument in time.
//
// Threads: every operation runs on the host's audio thread (the audio callback, the controller's
// queue drain at the end of it, and clock events inside it). The module takes no lock: the clock
// list belongs to the audio thread, and the controller's queues are lock-free. The note lists are
// reserved at construction, so pushing and releasing notes does not allocate in normal playing;
// hammer-on and pull-off timing takes its delay clocks from a pool made once. Other threads only
// retune the strings, read whether the automatic mod wheel runs and set its depth, amount and
// period (single values).
// Owns: the note lists and every clocked module (by value). The instrument, parameter list, plug-in
// interface and controller are not owned.
//
// Note records in guitar terms: `transpose` is the semitone shift of the sample, `uiNote` shows the
// note on the fretboard, `followsBend` lets the bender bend it, `strummed` marks a string and fret
// fixed by its producer (no hand follow, no auto legato), `cuttable` lets a fast release cut it, and
// `inputNote` is, for a note of the legato chord, the key (capo included) that placed or last moved
// it (-1 for other notes), `midiEcho` sends it to MIDI out even when not shown.

#include "engine/NXControlModule.h"
#include "guitar/QEFRiffer.h"
#include "music/NXAutoModWheel.h"
#include "music/NXChordV1.h"
#include "music/NXCtrlMsgDelay.h"
#include "music/NXOctaver.h"
#include "music/NXSequencer.h"
#include "music/NXSlideSmoother.h"
#include "music/NXStateToggle.h"
#include "music/NXStrummer.h"
#include "tab/NXTabPlayer.h"
#include <algorithm>
#include <vector>

class NXPluginExtAPI;
class NXInstrument;
class QOMParameterList;
class KRLocalPluginController;

class QOMLocalCtrlModule : public NXControlModule
{
public:
    /** Standard tuning, lowest string first. */
    static constexpr int GB_OPEN_STRING_NOTES[6] = { 40, 45, 50, 55, 59, 64 };
    static constexpr int topFret = 22;

    /** Natural harmonics by wanted note (index = note - 40, notes 40..83): the string, node fret and
        semitone shift that sound it. */
    static constexpr int nhNoteCount = 44;
    static const int nhNoteStrings_[nhNoteCount];
    static const int nhNoteFrets_[nhNoteCount];
    static const int nhNotePitchShifts_[nhNoteCount];
    /** Natural harmonics by clicked node: [clicked string][node fret 3, 5, 7, 9, 12 above the capo]
        gives the string and node fret whose sample sounds the same pitch. */
    static const int nhStrings_[6][5];
    static const int nhFrets_[6][5];
    /** Semitones above the open string of the harmonic at a node fret; 0 for a fret with none. */
    static int harmonicInterval(int fret) noexcept;
    /** Slide-out distance in frets by sounding note above the string's tuning (index = note - 43). */
    static constexpr int slideOutNoteCount = 46;
    static const int soNotePitchShifts_[slideOutNoteCount];

    QOMLocalCtrlModule(NXPluginExtAPI* pluginApi, NXInstrument* instrument, QOMParameterList* parameterList,
                       KRLocalPluginController* controller);
    ~QOMLocalCtrlModule() override;

    void processMidi(NXMidiEvent& event, NXCtrlMsg& msg) override;
    void processCtrlMsg(NXCtrlMsg& msg) override;

    /** Forgets the keys held for modes and stops a playing sequencer or tab; notes are left alone. */
    void reset();

    /** Changes the articulation (codes 92..99); a legato mode remembers the plain one under it. */
    void setArticulation(int code);

    /** Any thread: string 0..5 opens offset semitones from standard tuning (a string tuner). */
    void tuneString(int string, int offset) noexcept;
    /** The controller's commands: start the automatic mod wheel unless it runs, or stop it. */
    void startAutoModWheel();
    void stopAutoModWheel();
    /** Any thread. */
    bool autoModWheelRunning() const noexcept { return autoModWheel.on; }

    // Note placing.
    bool standardNoteOn(NXCtrlExt& note);
    bool standardPushNote(NXCtrlExt& note);
    void standardArticulationProcess(NXCtrlExt& note);
    void detunation(NXCtrlExt& note);
    void setPosition(int fret);
    bool midiCapoNoteOn(NXCtrlExt& note);
    bool midiStrManNoteOn(NXCtrlExt& note);
    void releaseNote(NXCtrlExt& note, bool layered);
    /** Schedules the release sound of a note a note-off has just released. */
    void checkRelease(NXCtrlExt& note, int offVelocity);
    /** Moves the hand with a legato note played on the string of heldNote. */
    void legatoCheckPos(const NXCtrlExt& newNote, const NXCtrlExt& heldNote);
    /** Plays a change of the chord keys' chord: legato on the sounding strings in the legato
        modes, otherwise releases (soft change) or a fast release with a scratch (hard change). */
    void chordChanged(const NXChordV1& oldChord, const NXChordV1& newChord, int velocity);
    /** Records a sounding natural harmonic; its caller sends it. */
    void nhPushNote(NXCtrlExt& note);
    /** Places a played key (capo included) as a natural harmonic; false when none sounds it. */
    bool nhMidiNoteOn(NXCtrlExt& note, int capoedNote);
    /** Places a harmonic node clicked on the fretboard (fret above the capo); false for no node. */
    bool nhFretboardNoteOn(NXCtrlExt& note);
    /** The companion harmonic release of a release message; false when the tables have none. */
    static bool harmonicCompanion(const NXCtrlMsg& release, NXCtrlMsg& companion) noexcept;

    NXTabPlayer& getTabPlayer() noexcept { return tabPlayer; }

    NXInstrument* instrument;
    bool has22Frets = true;
    /** Tuned open-string notes, lowest string first; the string tuners rewrite them (single ints,
        read by the audio thread when it places the next note). */
    int openStringNotes[6] {};
    int windowLowNote = 40;
    int windowHighNote = 76;
    int windowTopFret = 12;
    int positionAtEvent = 0;
    bool legatoMovesPosition = false;
    int legatoMinFret = 22;
    int legatoMaxFret = -1;
    int legatoMinNote = 127;
    int legatoMaxNote = -1;
    bool legatoKeyActive = false;
    int savedArticulation = 92;
    bool scratchAlternate = true;
    int strokeNoiseCounter = 0;
    int heldSusPmKey = -1;
    int capoKeyNote = -1;
    int strumActionKey = -1;
    int patternKey = -1;
    bool userChordLatch = false;
    NXCtrlExt lastPushedNote;
    NXCtrlExt lastReleasedNote;
    std::vector<NXCtrlExt> heldNotes;
    std::vector<NXCtrlExt> harmonicNotes;
    std::vector<NXCtrlExt> stringNotes[6];
    std::vector<NXCtrlExt> legatoKeyNotes;
    std::vector<NXCtrlExt> releaseOnNextNote;
    std::vector<NXCtrlExt> partitionScratch;
    /** A chord change's messages, built before any is sent (sending changes the held notes). */
    std::vector<NXCtrlMsg> chordChangeMessages;
    /** Chord keys held in detect mode, ascending. */
    std::vector<int> chordKeys;
    /** Cycle Plus rotation: [group class][string][fret]. */
    int cyclePlusCounters[10][6][23] {};
    NXCtrlMsgDelay stringDelays[6];
    NXCtrlMsgDelay moduleDelay;
    /** Delays that hold hammer-ons and pull-offs back to the pick attack: made once, so that a fast
        legato run never allocates on the audio thread. */
    NXCtrlMsgDelay alignmentDelays[32];
    NXStateToggle legatoKeyToggle { &legatoKeyActive };
    NXSlideSmoother noteSlider;
    NXSlideSmoother stringSliders[6];
    NXAutoModWheel autoModWheel;
    NXOctaver octaver;
    NXStrummer strummer;
    NXSequencer sequencer;
    QEFRiffer riffer;
    NXTabPlayer tabPlayer;
    NXPluginExtAPI* pluginApi;
    QOMParameterList* parameterList;
    KRLocalPluginController* controller;

private:
    /** The controller's editor refresh flags that the module raises. */
    enum RefreshFlag
    {
        downStrokeFlag = 2, // 3 for an upstroke
        arpeggioFlag = 4,
        fretboardFlag = 13,
        articulationFlag = 14,
        positionFlag = 15,
        manualStringFlag = 16,
        capoKeyModeFlag = 17
    };

    float param(int id) const noexcept;
    int intParam(int id) const noexcept;
    bool isOn(int id) const noexcept;
    int capo() const noexcept;
    void raiseFlag(int index) noexcept;
    void initPosition();
    int tuning(int string) const noexcept;
    void resetLegatoTrackers() noexcept;
    /** Leaves a legato mode or slide-in when the last note is gone. */
    void endArticulationWithLastNote();

    /** Hands a message to the instrument: control module (unless bypassed), MIDI out, voices. */
    void sendMessage(NXCtrlMsg& msg) noexcept;
    /** Sends a message now, or after the hammer-on/pull-off alignment delay when delayed is set. */
    void sendMaybeDelayed(NXCtrlMsg& msg, bool delayed);
    /** Appends to a note list made with room for every note. Only note-ons without their note-offs
        fill one: then the oldest entry gives way, so that the audio thread never grows a list. */
    template <typename Item> static void appendBounded(std::vector<Item>& list, const Item& item)
    {
        if (!list.empty() && list.size() == list.capacity())
            list.erase(list.begin());
        list.push_back(item);
    }
    /** Orders the held notes as std::stable_partition does, the kept ones first, without its
        temporary buffer (an allocation on the audio thread); returns the first one not kept. */
    template <typename Keep> std::vector<NXCtrlExt>::iterator partitionHeldNotes(Keep keep)
    {
        partitionScratch.clear();
        auto kept = heldNotes.begin();
        for (auto& note : heldNotes)
            if (keep(note))
                *kept++ = note;
            else
                partitionScratch.push_back(note);
        std::copy(partitionScratch.begin(), partitionScratch.end(), kept);
        return kept;
    }
    NXCtrlMsgDelay* freeAlignmentDelay() noexcept;
    /** Sends a release, followed by its harmonic companion when the note has one. */
    void sendRelease(NXCtrlMsg& msg, bool delayed);
    /** Appends a layered release of a chord's string, as the chord changes, and its companion. */
    void appendChordStringRelease(const NXChordV1& chord, int string);
    /** The fret noise of a lifted finger, 50 ms after the last note ends. */
    void playFretSound(const NXCtrlExt& note);
    /** Whether a note of this group waits for the pick attack of ordinary samples. */
    bool alignsToPickAttack(int group) const noexcept;
    /** Starts a clock, or only turns it on again when it is already running. */
    void startClock(NXClock& clock, double intervalMs, bool immediate);
    void stopClock(NXClock& clock);
    bool clockRunning(NXClock& clock);
    /** The legato group of a move from one fret to another, before the string is taken off. */
    static int legatoGroupBase(int articulation, int fromFret, int toFret) noexcept;

    void applyCyclePlus(NXCtrlExt& note);
    void handleSameString(NXCtrlExt& note);
    void makeAutoLegato(NXCtrlExt& note, const NXCtrlExt& held);
    void playStrokeNoise(const NXCtrlExt& note);
    void releasePendingNotes();
    /** The common end of both MIDI placements: group, bender, push; returns whether to send now. */
    bool pushPlacedNote(NXCtrlExt& note);
    /** Pushes a note that has its group: bender, held notes and the string's stack. */
    bool pushOnString(NXCtrlExt& note);
    /** Releases the notes that a played key's note-off ends (the key with the capo added). */
    void releaseKey(int inputNote, int offVelocity, int channel);
    /** Whether the note-off of a key (capo added) on a MIDI channel ends a sounding note. */
    bool releasedByKey(const NXCtrlExt& note, int key, int channel) const noexcept;
    /** The fret sound that ends a slide-out, played at once. */
    void playSlideOutEnd(const NXCtrlExt& note, int offVelocity);
    void releaseMessageNote(NXCtrlMsg& msg);
    /** Releases and forgets the first sounding harmonic that matches; false when none does. */
    template <typename Match> bool releaseHarmonic(Match matches, bool layered)
    {
        auto harmonic = std::find_if(harmonicNotes.begin(), harmonicNotes.end(), matches);
        if (harmonic == harmonicNotes.end())
            return false;
        NXCtrlExt note = *harmonic;
        harmonicNotes.erase(harmonic);
        releaseNote(note, layered);
        return true;
    }
    /** In a legato mode, a lifted finger lets the string sound the note it cut, joined legato. */
    void returnToPreviousNote(NXCtrlExt& lifted, const NXCtrlExt& previous);
    /** In a legato mode, a fretboard note on a sounding string joins it as a hammer-on, pull-off
        or slide; false when the note is placed as usual. */
    bool placeLegatoFromHeld(NXCtrlExt& note);
    /** Places an editor or generator note; false when nothing is to be sent now. */
    bool placeEditorNote(NXCtrlExt& note);
    /** In legato slide mode, a fretboard note more than two frets from the sounding one starts the
        string's slider instead of sounding; true when it did. */
    bool startStringSlide(const NXCtrlExt& note);
    /** A note-off for the fret a slider is heading to stops the slide and lets go its last fret. */
    void endStringSlide(NXCtrlMsg& msg);
    void releaseAll(NXCtrlMsg& msg);

    // MIDI dispatch.
    void noteOnMap(NXMidiEvent& event, NXCtrlMsg& msg);
    void noteOffMap(NXMidiEvent& event, NXCtrlMsg& msg);
    /** Key switches for articulations and capo logic; true when the key is one. */
    bool keySwitch(int key, int velocity);
    /** Plays the slide-out of the held notes that are fretted high enough to slide down from. */
    void slideOutHeldNotes(int velocity);
    void effectSound(int key, int velocity, NXCtrlMsg& msg);
    /** Mode switches on keys; true when the key is one. */
    bool toggleKey(int key, int velocity);
    /** Strikes again the notes the next placed note will release (or the sounding ones). */
    void repeatNotes(int velocity);
    void strumModeKeyOn(int key, int velocity);
    void strumKey(int key, int velocity);
    /** A chord key selects its slot, or joins the keys that detect mode reads a chord from; then the
        change of chord is played. */
    void chordKeyOn(int key, int velocity);
    /** Detect mode: the chord the held keys form, or a single key's bass or treble note. */
    void detectChordKey(int key);
    /** Plays or releases one string of the strummer's chord; false when the chord has no fret
        there. */
    bool playArpeggioString(int string, int velocity, NXCtrlMsg::Type type);
    void normalModeKeyOn(NXMidiEvent& event, NXCtrlMsg& msg);
    void playedNoteOn(NXMidiEvent& event, NXCtrlMsg& msg);
    /** The note after the capo key: sets the hand position and plays the capo sound. */
    void capoKeyNoteOn(int note, int velocity, NXCtrlMsg& msg);
    void placeSingleNote(NXCtrlMsg& msg);
    /** In LS and HP, notes first form the legato chord, then move or slide it as a whole. */
    void legatoNoteOn(int note, int velocity, NXCtrlMsg& msg);
    void moveLegatoChord(int note, int velocity);
    void slideLegatoChord(int note, int shift);
    void stepLegatoChord(int note, int velocity, int shift);
    void trackLegatoNote(const NXCtrlExt& note) noexcept;
    /** Note-off of a played key: ends a MIDI slide heading to it, releases it, forgets it in the chord. */
    void playedNoteOff(NXMidiEvent& event);
    /** Drives the parameter mapped to the event's slot, or learns the slot. */
    void controllerStep(const NXMidiEvent& event);
    /** Sets a switch parameter: on for a key pressed at velocity 64 or more. */
    void setOnByVelocity(int parameter, int velocity);
    void sendFastRelease() noexcept;
    /** Sends a note-on as a MIDI event, as a key played on the keyboard would be. */
    void sendKeyEvent(int key, int velocity);
    /** Plays the next of the four stroke noises in turn. */
    void playNextStrokeNoise(int velocity, bool fastReleaseFirst);
};
