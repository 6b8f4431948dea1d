/*
 * Expands a single macro list twice, once into named integer constants and once into an array that
 * pairs each number with its parameter's short name, so the two cannot drift apart. Code elsewhere
 * uses the constants, as the note placing does when it reads a switch or a mode. Where a block of
 * parameters sits on consecutive ids, only selected members get a name and the rest are reached by
 * adding an offset to the first. The array serves the comparison with the parameter table. The
 * chord slot runs are also tied together at compile time, so moving one end of a run alone stops
 * the build.
 */
#pragma once
// The one home of the parameter ids that code reads: each id has one name here, and nowhere else
// does a file give a parameter id a name of its own. Each entry carries the short name of the
// parameter table's row (for a run of ids, the name of its first member); a test checks every
// entry against the table, so an id that moves or a name that drifts fails at once.
//
// Add an id as one X(name, id, "short name") line, in id order.

#define QOM_PARAMETER_IDS(X)                                                                                           \
    /* the mid (direct) level of the sound mode */                                                                     \
    X(mic1Vol, 0, "M-Mic 1 Vol")                                                                                       \
    /* the side level of the Stereo sound mode */                                                                      \
    X(mic2Vol, 1, "M-Mic 2 Vol")                                                                                       \
    X(masterVol, 2, "M-Master Vol")                                                                                    \
    X(pan, 3, "M-Pan")                                                                                                 \
    /* 0 pop, 1 artificial harmonic */                                                                                 \
    X(accentMode, 4, "M-Acc Mode")                                                                                     \
    X(pickAttackRatio, 5, "M-Pick A Ratio")                                                                            \
    X(pickAttackHum, 6, "M-Pick A Hum")                                                                                \
    /* milliseconds */                                                                                                 \
    X(doublingWidth, 8, "M-Doubling Wid")                                                                              \
    X(doublingToggle, 9, "M-Doubling Tog")                                                                             \
    X(releaseGain, 10, "M-Rel Gain")                                                                                   \
    X(fxGain, 11, "M-Fx Gain")                                                                                         \
    X(fretGain, 12, "M-FR Gain")                                                                                       \
    X(fretSound, 13, "M-Fret Sound")                                                                                   \
    X(capo, 15, "M-Capo")                                                                                              \
    /* -1..1 of the bend range */                                                                                      \
    X(pitchBend, 16, "M-Pitch Bend")                                                                                   \
    /* 0..1 of the mod wheel range */                                                                                  \
    X(vibrato, 17, "M-Vibrato")                                                                                        \
    X(strumToggle, 18, "S-Strum Toggle")                                                                               \
    /* 1 stretches the strum five times */                                                                             \
    X(strumTimeMode, 19, "S-Strum T Mode")                                                                             \
    /* milliseconds */                                                                                                 \
    X(strumTime, 20, "S-Strum Time")                                                                                   \
    /* 0 body response, else mute depth */                                                                             \
    X(strumAdsrSwitch, 21, "S-ADSR Switch")                                                                            \
    /* stored in seconds */                                                                                            \
    X(strumBodyResponse, 22, "S-Body Response")                                                                        \
    /* milliseconds, stored in seconds */                                                                              \
    X(strumMuteDepth, 23, "S-Mute Depth")                                                                              \
    X(strokeVolume, 24, "S-Stroke Vol")                                                                                \
    /* milliseconds either side */                                                                                     \
    X(strumHumanize, 25, "S-Hum ST All")                                                                               \
    /* percent of a gap */                                                                                             \
    X(strumTimingHuman, 26, "S-Hum ST Each")                                                                           \
    X(strumVelocityHuman, 27, "S-Hum Strum Vel")                                                                       \
    /* 0 select, 1 detect */                                                                                           \
    X(chordMode, 28, "S-Chord Mode")                                                                                   \
    /* the chord bank's key, 0..11 */                                                                                  \
    X(bankTranspose, 29, "S-Transpose")                                                                                \
    /* the host's grid and tempo, else the pattern's */                                                                \
    X(sequencerSync, 30, "S-SEQ Sync Tog")                                                                             \
    /* +- ticks */                                                                                                     \
    X(sequencerSwing, 31, "S-SEQ Swing")                                                                               \
    /* QUANTIZES index */                                                                                              \
    X(sequencerQuantize, 32, "S-SEQ Quantize")                                                                         \
    /* TIME_SIGNATURES index */                                                                                        \
    X(sequencerTimeSig, 33, "S-SEQ Time Sig")                                                                          \
    X(theme, 44, "R-Theme")                                                                                            \
    /* the effect presets' ranges: compressor, EQ, delay, reverb */                                                     \
    X(firstCompressor, 61, "FX-Comp-Toggle")                                                                           \
    X(lastCompressor, 72, "FX-Comp-CFReleaseTime")                                                                     \
    X(firstEq, 73, "FX-EQ-Toggle")                                                                                     \
    X(lastEq, 130, "FX-EQ-Enabled8")                                                                                   \
    X(firstDelay, 131, "FX-Delay-Toggle")                                                                              \
    X(lastDelay, 194, "FX-Delay-LowcutFreq6")                                                                          \
    X(firstReverb, 195, "FX-Reverb-Toggle")                                                                            \
    X(lastReverb, 204, "FX-Reverb-Send")                                                                               \
    /* the amp model (0..5) and the pre-overdrive switches and knobs of its pedal module */                            \
    X(ampTypeIndex, 206, "AMP-Type-Index")                                                                             \
    X(tweedPreODEnabled, 210, "AMP-57D-PreODEnabled")                                                                  \
    X(twangPreODDrive, 216, "AMP-65T-PreOD-Drive")                                                                     \
    X(twangPreODLevel, 217, "AMP-65T-PreOD-Level")                                                                     \
    X(twangPreODEnabled, 219, "AMP-65T-PreODEnabled")                                                                  \
    X(lead800PreODEnabled, 236, "AMP-Rock800-PreODEnabled")                                                            \
    /* the amp module's output channels, in the order Mic1, Mic2, Room, DI where a block has four */                   \
    X(ampEnabled, 205, "AMP-Enabled")                                                                                  \
    X(cabinetMic1Index, 281, "AMP-Cabinet Mic1 Index")                                                                 \
    X(cabinetMic2Index, 282, "AMP-Cabinet Mic2 Index")                                                                 \
    X(cabinetTypeIndex, 283, "AMP-Cabinet Type Index")                                                                 \
    /* Mic1, Mic2, Room pan; 287 DI delay; 288 module pan */                                                           \
    X(firstChannelPan, 284, "AMP-Cabinet Mic1 Pan")                                                                    \
    /* milliseconds */                                                                                                 \
    X(diDelay, 287, "AMP-Cabinet DI Delay")                                                                            \
    X(ampPan, 288, "AMP-Cabinet Pan")                                                                                  \
    /* Mic1, Mic2, Room, DI gain; 293 module master */                                                                 \
    X(firstChannelGain, 289, "AMP-Cabinet Mic1 Gain")                                                                  \
    X(ampMaster, 293, "AMP-Cabinet Master")                                                                            \
    /* Mic1, Mic2, Room, DI polarity */                                                                                \
    X(firstChannelInverted, 294, "AMP-Cabinet Mic1 Inverted")                                                          \
    X(cabinetDIInverted, 297, "AMP-Cabinet DI Inverted")                                                               \
    X(soundMode, 299, "Sound Mode")                                                                                    \
    /* 300..305, -2..0 semitones, lowest string (string 6) first */                                                   \
    X(firstStringTuning, 300, "Str 6 Tuner")                                                                           \
    X(openStringFirst, 306, "Open Str First")                                                                          \
    X(holdPedal, 307, "Hold Pedal Tog")                                                                                \
    /* 0 normal, 1 keyboard, 2 solo */                                                                                 \
    X(playMode, 308, "Play Mode")                                                                                      \
    /* 0 off, 1 HP, 2 LS */                                                                                            \
    X(autoLegato, 309, "Auto Legato")                                                                                  \
    X(strokeNoise, 310, "Strok Noise Tog")                                                                             \
    /* semitones */                                                                                                    \
    X(bendRange, 311, "Bend Range")                                                                                    \
    X(polyBender, 312, "Poly Bender Tog")                                                                              \
    /* semitones */                                                                                                    \
    X(modRange, 313, "Mod Range")                                                                                      \
    X(modRate, 314, "S-Mod Rate")                                                                                      \
    X(autoMod, 315, "Auto Mod Tog")                                                                                    \
    X(cycleMode, 316, "Cycle Mode Switch")                                                                             \
    X(cyclePlus, 317, "Cycle Plus Tog")                                                                                \
    X(pedalNoise, 318, "Pedal Noise Tog")                                                                              \
    X(capoLogic, 319, "M-Capo Logic Switch")                                                                           \
    /* milliseconds */                                                                                                 \
    X(startTime, 320, "M-Start Time")                                                                                  \
    X(attackTime, 321, "M-Attack Time")                                                                                \
    X(decayTime, 322, "M-Decay Time")                                                                                  \
    X(sustainLevel, 323, "M-Sustain DB")                                                                               \
    X(releaseTime, 324, "M-Release Time")                                                                              \
    /* root, type and position of the chord slots, 25 ids each: the 24 slots of the bank, then the */                 \
    /* chord detected from held keys */                                                                                \
    X(firstChordRoot, 326, "S-Chord Root 1")                                                                           \
    X(detectedChordRoot, 350, "S-Dt Chord R")                                                                          \
    X(firstChordType, 351, "S-Chord Type 1")                                                                           \
    X(detectedChordType, 375, "S-Dt Chord T")                                                                          \
    X(firstChordPosition, 376, "S-Chord Pos 1")                                                                        \
    X(detectedChordPosition, 400, "S-Dt Chord P")                                                                      \
    /* the bass or treble note of a detected slash chord, 12 for none */                                               \
    X(detectedChordBass, 401, "S-Dt Chord Bass")                                                                       \
    X(detectedChordTreble, 402, "S-Dt Chord Treble")                                                                   \
    /* the strummer's chord among the 24 slots */                                                                      \
    X(chordIndex, 403, "S-Chord Index")                                                                                \
    /* which twelve slots the strum page shows */                                                                      \
    X(chordPage, 404, "S-Chord Page")                                                                                  \
    X(patternIndex, 405, "S-Pattern Index")                                                                            \
    /* normal, double, half speed */                                                                                   \
    X(tempoMode, 406, "S-TempoMode")                                                                                   \
    /* transport switches: sequencer, riff, tab */                                                                     \
    X(sequencerPlay, 407, "S-SEQ Play Tog")                                                                            \
    X(riffPlay, 408, "R-Play Toggle")                                                                                  \
    X(tabPlay, 409, "T-Play Toggle")                                                                                   \
    X(tabFollowsHost, 410, "T-Playback Toggle")                                                                        \
    /* Hz of A4 */                                                                                                     \
    X(masterTune, 412, "Master Tune")                                                                                  \
    X(maxVoices, 413, "Max Voices")                                                                                    \
    /* percent, stored as a fraction */                                                                                \
    X(velocitySensitivity, 414, "Vel Sensitivity")                                                                     \
    /* Mic1, Mic2, Room, DI solo; 429 solo all */                                                                      \
    X(firstChannelSolo, 425, "AMP-Cabinet Mic1 Solo")                                                                  \
    X(soloAll, 429, "AMP-Cabinet Solo")                                                                                \
    /* Mic1, Mic2, Room, DI mute; 434 mute all */                                                                      \
    X(firstChannelMute, 430, "AMP-Cabinet Mic1 Mute")                                                                  \
    X(muteAll, 434, "AMP-Cabinet Mute")                                                                                \
    X(autoOffVelocity, 416, "Auto Off Velocity")                                                                       \
    /* 417..422, lowest string (string 6) first */                                                                     \
    X(firstOpenStringToggle, 417, "Open String 6")                                                                     \
    X(jazzPreODEnabled, 437, "AMP-JC120-PreODEnabled")                                                                 \
    X(triplePreODEnabled, 440, "AMP-Triple-PreODEnabled")                                                              \
    X(triplePreODType, 441, "AMP-Triple-PreODType")                                                                    \
    X(doublePreODEnabled, 442, "AMP-Double-PreODEnabled")                                                              \
    X(doublePreODType, 443, "AMP-Double-PreODType")                                                                    \
    /* the pedal knob values the amp assignments and presets record; they move no pedal */                             \
    X(pedalChampDrive, 444, "Pedal-Champ-Drive")                                                                       \
    X(pedalChampLevel, 445, "Pedal-Champ-Level")                                                                       \
    X(pedalDeluxDrive, 447, "Pedal-Delux-Drive")                                                                       \
    X(pedalDeluxLevel, 448, "Pedal-Delux-Level")                                                                       \
    X(pedal808Tone, 449, "Pedal-808-Tone")                                                                             \
    X(pedal808Drive, 450, "Pedal-808-Drive")                                                                           \
    X(pedal808Level, 451, "Pedal-808-Level")                                                                           \
    /* the four values that only the amp's pedal presets write */                                                     \
    /* the pre-drive pedal of each amp model: 0 delux, 1 champ, 2 ts808, 3 bossHm2 */                                  \
    X(preDrive57Type, 435, "AMP-57D-PreODType")                                                                        \
    X(preDrive65Type, 436, "AMP-65T-PreODType")                                                                        \
    X(preDriveJC120Type, 438, "AMP-JC120-PreODType")                                                                   \
    X(preDriveRock800Type, 439, "AMP-Rock800-PreODType")                                                               \
    X(firstHm2Pedal, 452, "Pedal-HM2-Dist")                                                                            \
    X(lastHm2Pedal, 455, "Pedal-HM2-Treble")                                                                           \
    X(lastPedal, 461, "Pedal-MT2-Treble")

namespace QOMParamId
{
// Turns one list entry into one constant and drops the short name: X(capo, 15, "M-Capo") becomes
// constexpr int capo = 15;. The semicolon has to be part of this macro, because the entries in the
// list follow each other with no separator. The third parameter must stay even though it is unused
// here, since both expansions are fed the same three-argument entries. The result is a plain int
// rather than a scoped enum value, so a caller can write firstOpenStringToggle + s without a cast
// and get 417 for s = 0 up to 422 for s = 5.
#define QOM_PARAMETER_ID_CONSTANT(name, id, shortName) constexpr int name = id;
// Declares the constants, which must happen before the static_assert below that compares some of
// them. Using a name twice in the list fails here as a redefinition, while using a number twice
// compiles, because two constants may hold the same value. The constants share this namespace with
// Named, all, detectedChordSlot and chordSlotCount, so an entry with one of those names breaks the
// build. Notes inside the list have to be block comments: the backslashes join its lines into one,
// and a // would swallow the entries after it. For the same reason, an entry added after the last
// one needs a backslash on the line before it.
QOM_PARAMETER_IDS(QOM_PARAMETER_ID_CONSTANT)
#undef QOM_PARAMETER_ID_CONSTANT

/** Every named id with its row's short name, for the check against the parameter table. */
struct Named
{
    // Zero is a valid id here (mic1Vol), so it cannot stand for "no parameter". For a run this
    // holds the number of the named member only: firstStringTuning gives 300, and 301 to 305 get
    // no element of their own. The entry macro fills the struct by position, so this field has to
    // stay ahead of shortName.
    int id;
    // Points at a string literal from the list, which lives as long as the program, so nobody owns
    // or frees it and copying a Named is cheap. Compare it by its characters, not by its address,
    // since equal literals need not share one. Spaces, hyphens and capitals count in such a
    // comparison: "M-Capo" and "M-Capo Logic Switch" belong to two different ids, 15 and 319, so
    // matching on a prefix would confuse them.
    const char* shortName;
};
// Turns the same entry into an array element and this time drops the constant's name: X(capo, 15,
// "M-Capo") becomes Named { 15, "M-Capo" }, with its comma. The comma must be in the macro because
// the list supplies none, and the one left after the last entry is allowed in a braced
// initializer. Since the constant's name is not stored, code that walks the array can report a
// mismatch by number and short name, but not by the identifier used in the source.
#define QOM_PARAMETER_ID_ENTRY(name, id, shortName) Named { id, shortName },
// The size follows from the list, so a new entry is picked up here without touching a count. The
// position in the array is not the id: id 7 has no entry, so doublingWidth, id 8, sits at index 7.
// Look an id up by comparing the id field, and expect no match for the unnamed members of a run,
// such as 327 to 349 between firstChordRoot and detectedChordRoot. Elements stand in the order of
// the list, which is not ascending throughout (236 is followed by 205), so a binary search by id
// would miss some. With inline, the units that include this header share one array instead of each
// holding a copy.
inline constexpr Named all[] = { QOM_PARAMETER_IDS(QOM_PARAMETER_ID_ENTRY) };
#undef QOM_PARAMETER_ID_ENTRY

// Counts within the runs above, not ids.
constexpr int detectedChordSlot = 24;
// Comes to 25: slots 0 to 23 are the bank and slot 24 is the detected chord. A loop over slot <
// chordSlotCount starting at firstChordRoot therefore covers ids 326 to 350 and stops just before
// firstChordType at 351. Code that means the bank alone has to stop at detectedChordSlot instead,
// or it also touches the detected chord. With the present numbers 25 is also the step from a
// slot's root to its type and from its type to its position: slot 2 has 328, 353 and 378.
constexpr int chordSlotCount = detectedChordSlot + 1;
// Checks the three runs against the slot number: 326 + 24 = 350, 351 + 24 = 375 and 376 + 24 =
// 400. This lets code reach the detected chord either by its own names or as slot 24 of a run and
// land on the same parameter. If one end of a run is renumbered alone, or the bank's size changes
// without the ids, compilation stops here instead of a chord's root, type and position being read
// from different slots. The check compares distances only, so shifting both ends of a run by the
// same amount still passes it; the short names in the array are what tie the numbers themselves to
// the table.
static_assert(detectedChordRoot == firstChordRoot + detectedChordSlot &&
              detectedChordType == firstChordType + detectedChordSlot &&
              detectedChordPosition == firstChordPosition + detectedChordSlot);
} // namespace QOMParamId
