#pragma once
// Strums the current chord string by string over the strum time, with humanised gaps and
// velocities, optionally after a fast release and a strum noise.
//
// Threads: init and onHit run on the audio thread (the control module's keys, the controller's
// queued commands, the riffer and the tab player call init, then start the clock in the instrument's
// clock list, which only the audio thread touches). They do not block and do not allocate: the note
// and gap lists hold at most six entries and are reserved at construction. chord is written on the
// audio thread (or before audio runs) only, so the other threads read the copy publishChord leaves
// at the end of every block; velocityRandom and timingRandom are written by the parameter list from
// any thread without a lock.
// Owns: its note and gap lists. The chord and the instrument are not owned.

#include "base/NXCtrlMsg.h"
#include "music/NXChordMailbox.h"
#include "music/NXChordV1.h"
#include "music/NXClock.h"
#include <vector>

class NXInstrument;

class NXStrummer : public NXClock
{
public:
    enum Strum_Type
    {
        StrumDown = 0,      // lowest string first
        StrumDownUpper = 1, // lowest string first; thinning keeps the upper strings
        StrumUp = 2         // highest string first
    };

    explicit NXStrummer(NXInstrument* owner);

    /** Prepares one strum of the current chord; the caller then starts the clock, immediate. */
    void init(Strum_Type type, bool palmMute, int velocity, bool playStrumNoise, bool thinByVelocity) noexcept;

    /** The chord's played strings in strum order, the range of them to play and the strum-noise
        group. Thinning by velocity plays fewer strings for softer strums. No chord: no notes. */
    void setStrumNotes(Strum_Type type, std::vector<NXCtrlExt>& strumNotes, int strumVelocity, int& first, int& end,
                       NXCtrlExt& noiseExt, bool thinByVelocity) const;
    /** As setStrumNotes, for a given chord (off the audio thread, which owns `chord`). */
    void setStrumNotesOf(const NXChordV1* of, Strum_Type type, std::vector<NXCtrlExt>& strumNotes, int strumVelocity,
                         int& first, int& end, NXCtrlExt& noiseExt, bool thinByVelocity) const;

    /** Plays the next string; true once the last one sounded. */
    bool onHit() override;

    /** Audio thread, at the end of a block: leaves a copy of the chord held for the other threads. */
    void publishChord() noexcept;
    /** Any thread: the chord held at the end of the last block; false when it held none. */
    bool publishedChord(NXChordV1& copy) const noexcept { return published.peek(copy); }

    /** One entry per played string, in strum order. */
    std::vector<NXCtrlExt> notes;
    int firstIndex = 0;
    int endIndex = 0;
    int currentIndex = 0;
    /** Fractions of the strum time between consecutive played entries. */
    std::vector<double> gaps;
    int velocity = 0;
    bool palmMute = false;
    /** Velocity humanisation: +- this many steps. */
    int velocityRandom = 0;
    /** Gap humanisation: +- this many percent of an even gap. */
    int timingRandom = 0;
    const NXChordV1* chord = nullptr;
    NXInstrument* instrument;

private:
    void makeGaps() noexcept;

    NXChordMailbox published;
};
