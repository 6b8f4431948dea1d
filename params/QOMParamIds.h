/*
 * Turns one macro list of parameter ids into two compile-time forms: an integer constant for each
 * row, and an array that pairs each number with its short name. The list takes another macro as
 * its argument and applies it to row after row, so both forms come from the same text and can't
 * disagree. Long runs are named by their first member, sometimes also by their last, and the
 * members between are reached by adding a zero-based offset to the first. A compile-time check
 * ties the three chord runs to one layout. Everything here is constant, so there is no run-time
 * state and no call order to respect.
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
    /* riffer: playing, editor defaults, dice */                                                                       \
    X(riffFeedback, 34, "R-Feedback")                                                                                  \
    X(riffMetronome, 35, "R-Metronome")                                                                                \
    X(riffSwing, 36, "R-Swing")                                                                                        \
    X(riffVelocityHumanize, 37, "R-Vel Hum")                                                                           \
    X(riffVelocityProportion, 38, "R-Vel Prop")                                                                        \
    X(riffInsertVelocity, 39, "R-Insert Vel")                                                                          \
    X(riffDuration, 40, "R-Duration")                                                                                  \
    X(riffSync, 41, "R-Sync Toggle")                                                                                   \
    X(riffTimeSig, 42, "R-Time Sig")                                                                                   \
    X(riffQuantize, 43, "R-Quantize")                                                                                  \
    X(theme, 44, "R-Theme")                                                                                            \
    X(riffScoreDisplay, 45, "R-Score Display")                                                                         \
    X(riffMetronomeSound, 46, "R-Metronome Snd")                                                                       \
    X(riffMetronomeVelocity, 47, "R-Metronome Vel")                                                                    \
    X(diceNumbers, 48, "R-Dice Numbers")                                                                               \
    X(diceKey, 49, "R-Dice Key")                                                                                       \
    X(diceStyle, 50, "R-Dice Style")                                                                                   \
    X(diceVelocityVariation, 51, "R-Dice Vel Var")                                                                     \
    X(diceRecord, 52, "R-Dice Record")                                                                                 \
    /* tab player: follow the host tempo, loop, velocity percent and spread, timing spread in ticks, */                \
    /* strum time percent, strum time fixed by the strummer's knob */                                                  \
    X(tabSync, 53, "T-Sync Toggle")                                                                                    \
    X(tabLoop, 54, "T-Loop Toggle")                                                                                    \
    X(tabVelocityProportion, 55, "T-Vel Prop")                                                                         \
    X(tabVelocityHuman, 56, "T-Vel Hum")                                                                               \
    X(tabSwing, 57, "T-Swing")                                                                                         \
    X(tabStrumTimeProportion, 58, "T-Strum T Prop")                                                                    \
    X(tabFixedByStrum, 59, "T-Fixed by Strum")                                                                         \
    /* on lets the effects rack run, off bypasses it (after the EQ and reverb fades) */                                \
    X(fxOn, 60, "FX-Bypassed")                                                                                         \
    X(compressorOn, 61, "FX-Comp-Toggle")                                                                              \
    /* milliseconds */                                                                                                 \
    X(compressorAttack, 62, "FX-Comp-AttackTime")                                                                      \
    X(compressorRelease, 63, "FX-Comp-ReleaseTime")                                                                    \
    X(compressorSoftKnee, 64, "FX-Comp-SoftKnee")                                                                      \
    /* dB */                                                                                                           \
    X(compressorThreshold, 65, "FX-Comp-Thres")                                                                        \
    X(compressorRatio, 66, "FX-Comp-Ratio")                                                                            \
    X(compressorRmsDetection, 67, "FX-Comp-RMSDetection")                                                              \
    X(compressorAutoGain, 68, "FX-Comp-AutoGain")                                                                      \
    X(compressorAutoRelease, 69, "FX-Comp-AutoRelease")                                                                \
    /* dB */                                                                                                           \
    X(compressorMakeupGain, 70, "FX-Comp-MakeupGain")                                                                  \
    /* the level detector's attack and release */                                                                      \
    X(compressorDetectorAttack, 71, "FX-Comp-CFAttackTime")                                                            \
    X(compressorDetectorRelease, 72, "FX-Comp-CFReleaseTime")                                                          \
    X(eqOn, 73, "FX-EQ-Toggle")                                                                                        \
    X(eqMakeupGain, 74, "FX-EQ-MakeupGain")                                                                            \
    /* eight bands each, band 1 first */                                                                               \
    X(eqFirstType, 75, "FX-EQ-FilterType1")                                                                            \
    X(eqFirstFrequency, 83, "FX-EQ-Freq1")                                                                             \
    X(eqFirstQ, 91, "FX-EQ-Q1")                                                                                        \
    X(eqFirstGain, 99, "FX-EQ-Gain1")                                                                                  \
    X(eqFirstOrder, 107, "FX-EQ-Order1")                                                                               \
    X(eqFirstActivated, 115, "FX-EQ-Activated1")                                                                       \
    X(eqFirstEnabled, 123, "FX-EQ-Enabled1")                                                                           \
    X(lastEq, 130, "FX-EQ-Enabled8")                                                                                   \
    X(delayOn, 131, "FX-Delay-Toggle")                                                                                 \
    X(delayGrid, 132, "FX-Delay-Grid")                                                                                 \
    X(delaySend, 133, "FX-Delay-Send")                                                                                 \
    X(delayReverbSend, 134, "FX-Delay-Send-Reverb")                                                                    \
    /* six taps each, tap 1 first */                                                                                   \
    X(delayFirstActivated, 135, "FX-Delay-Activated1")                                                                 \
    X(delayFirstEnabled, 141, "FX-Delay-Enabled1")                                                                     \
    X(delayFirstTime, 147, "FX-Delay-Time1")                                                                           \
    X(delayFirstFeedback, 153, "FX-Delay-Feedback1")                                                                   \
    X(delayFirstPan, 159, "FX-Delay-Pan1")                                                                             \
    X(delayFirstVolume, 165, "FX-Delay-VolumeGain1")                                                                   \
    X(delayFirstHighCutOn, 171, "FX-Delay-Highcut-Enabled1")                                                           \
    X(delayFirstLowCutOn, 177, "FX-Delay-Lowcut-Enabled1")                                                             \
    X(delayFirstHighCutFrequency, 183, "FX-Delay-Highcut-Freq1")                                                       \
    X(delayFirstLowCutFrequency, 189, "FX-Delay-Lowcut-Freq1")                                                         \
    X(delayLastLowCutFrequency, 194, "FX-Delay-LowcutFreq6")                                                           \
    X(reverbOn, 195, "FX-Reverb-Toggle")                                                                               \
    X(reverbBassOn, 196, "FX-Reverb-BassGainEnabled")                                                                  \
    X(reverbTrebleOn, 197, "FX-Reverb-TrebleGainEnabled")                                                              \
    X(reverbType, 198, "FX-Reverb-IRType")                                                                             \
    X(reverbSize, 199, "FX-Reverb-Size")                                                                               \
    X(reverbPreDelay, 200, "FX-Reverb-PreDelay")                                                                       \
    X(reverbBassGain, 201, "FX-Reverb-BassGain")                                                                       \
    X(reverbTrebleGain, 202, "FX-Reverb-TrebleGain")                                                                   \
    X(reverbVolume, 203, "FX-Reverb-VolumeGain")                                                                       \
    X(reverbSend, 204, "FX-Reverb-Send")                                                                               \
    /* the amp model (0..5) and the pre-overdrive switches and knobs of its pedal module */                            \
    X(ampTypeIndex, 206, "AMP-Type-Index")                                                                             \
    X(tweedPreODEnabled, 210, "AMP-57D-PreODEnabled")                                                                  \
    X(twangPreODDrive, 216, "AMP-65T-PreOD-Drive")                                                                     \
    X(twangPreODLevel, 217, "AMP-65T-PreOD-Level")                                                                     \
    X(twangPreODEnabled, 219, "AMP-65T-PreODEnabled")                                                                  \
    X(lead800PreODEnabled, 236, "AMP-Rock800-PreODEnabled")                                                            \
    X(ampEnabled, 205, "AMP-Enabled")                                                                                  \
    /* the knobs and switches of the four single-channel heads */                                                      \
    X(tweedTone, 207, "AMP-57D-Tone")                                                                                  \
    X(tweedGain, 208, "AMP-57D-Gain")                                                                                  \
    X(tweedMaster, 209, "AMP-57D-Master")                                                                              \
    X(twangVolume, 211, "AMP-65T-Volume")                                                                              \
    X(twangTreble, 212, "AMP-65T-Treble")                                                                              \
    X(twangMid, 213, "AMP-65T-Mid")                                                                                    \
    X(twangBass, 214, "AMP-65T-Bass")                                                                                  \
    X(twangBright, 215, "AMP-65T-Bright")                                                                              \
    X(twangMaster, 218, "AMP-65T-Master")                                                                              \
    X(jazzBright, 220, "AMP-JC120-Bright")                                                                             \
    X(jazzVolume, 221, "AMP-JC120-Volume")                                                                             \
    X(jazzTreble, 222, "AMP-JC120-Treble")                                                                             \
    X(jazzMid, 223, "AMP-JC120-Mid")                                                                                   \
    X(jazzBass, 224, "AMP-JC120-Bass")                                                                                 \
    X(jazzMaster, 225, "AMP-JC120-Master")                                                                             \
    X(jazzDistortion, 226, "AMP-JC120-Distortion")                                                                     \
    X(jazzSpeed, 227, "AMP-JC120-Speed")                                                                               \
    X(jazzDepth, 228, "AMP-JC120-Depth")                                                                               \
    X(jazzChorus, 229, "AMP-JC120-Chorus")                                                                             \
    X(lead800Presence, 230, "AMP-Rock800-Presence")                                                                    \
    X(lead800Bass, 231, "AMP-Rock800-Bass")                                                                            \
    X(lead800Mid, 232, "AMP-Rock800-Mid")                                                                              \
    X(lead800Treble, 233, "AMP-Rock800-Treble")                                                                        \
    X(lead800Master, 234, "AMP-Rock800-Master")                                                                        \
    X(lead800Preamp, 235, "AMP-Rock800-Preamp")                                                                        \
    /* 237..258: the Metal Treble's channel, knobs and modes (256 channel 3, 257 channel 2, 258 channel 1) */          \
    X(tripleChannelIndex, 237, "AMP-Triple-ChannelIndex")                                                              \
    X(tripleFirstKnob, 238, "AMP-Triple-Ch3-Presence")                                                                 \
    X(tripleCh3Mode, 256, "AMP-Triple-Ch3-Mode")                                                                       \
    X(tripleCh1Mode, 258, "AMP-Triple-Ch1-Mode")                                                                       \
    /* 278 channel 3, 279 channel 2, 280 channel 1 */                                                                  \
    X(doubleChannelIndex, 259, "AMP-Double-ChannelIndex")                                                              \
    /* 260..277: presence, master, gain of channels 3, 2, 1, then their bass, middle, treble */                        \
    X(doubleFirstKnob, 260, "AMP-Double-Ch3-Presence")                                                                 \
    X(doubleLastKnob, 277, "AMP-Double-Ch1-Treble")                                                                    \
    X(doubleCh3Mode, 278, "AMP-Double-Ch3-Mode")                                                                       \
    X(doubleCh1Mode, 280, "AMP-Double-Ch1-Mode")                                                                       \
    /* the amp module's output channels, in the order Mic1, Mic2, Room, DI where a block has four */                   \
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
    /* the advanced bend method */                                                                                     \
    X(bendMode, 298, "S-Bend Mode")                                                                                    \
    X(soundMode, 299, "Sound Mode")                                                                                    \
    /* 300..305, -2..0 semitones, lowest string (string 6) first */                                                    \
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
    /* root, type and position of the chord slots, 25 ids each: the 24 slots of the bank, then the */                  \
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
    X(tabTrack, 411, "T-Track Index")                                                                                  \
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
    /* the pre-overdrive switch and pedal type of the two channel amps */                                              \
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
    /* the four values that only the amp's pedal presets write */                                                      \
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
#define QOM_PARAMETER_ID_CONSTANT(name, id, shortName) constexpr int name = id;
// No semicolon is needed, as each expanded row ends with its own. A name used twice stops the
// build as a redefinition, but two names with the same number compile. Offsets from a first member
// must stay inside its run, because the next id means something else. EQ band 3 has its frequency
// at 83 + 2 = 85, while an offset of 8 gives 91, the Q of band 1. The cabinet pans cover three
// channels, not four: firstChannelPan + 3 is 287, which is diDelay, though the same offset on
// firstChannelGain gives 292, the DI gain.
QOM_PARAMETER_IDS(QOM_PARAMETER_ID_CONSTANT)
#undef QOM_PARAMETER_ID_CONSTANT

/** Every named id with its row's short name, for the check against the parameter table. */
struct Named
{
    // The same number as the row's constant, kept here so that a loop over the array can look it
    // up in the parameter table. It is not the entry's position in the array. Only ids with a row
    // of their own appear: 75 is present as the first EQ filter type and 83 as the first
    // frequency, but 76 to 82 are not, so a check that walks these entries sees the start of that
    // run and not its inner members.
    int id;
    // Points at a string literal, which lives as long as the program, so nobody has to copy or
    // free it. Compare it by its characters, not by pointer, since equal text at two addresses is
    // still two pointers. For a run this is the first member's full name with its number, such as
    // "FX-EQ-Freq1", and not a prefix shared by the run. The constant's own C++ name isn't stored,
    // so a message built from an entry can show the number and this text only.
    const char* shortName;
};
// Builds one array element from a row: X(capo, 15, "M-Capo") becomes Named { 15, "M-Capo" }, with
// the comma that separates it from the next. The comma after the final row is allowed in a braced
// list, so the last entry needs no special case. The values are matched to the members of Named by
// position, so the number has to stay the first member and the text the second. The identifier is
// accepted because the list passes three arguments, but it isn't used.
#define QOM_PARAMETER_ID_ENTRY(name, id, shortName) Named { id, shortName },
// The size is deduced from the rows, so a new X line extends the array with no count to update.
// Entries stand in list order, and neither a direct index by id nor a binary search will work. The
// list has no row for id 7, so all[7] holds id 8, and ampEnabled (205) comes after
// lead800PreODEnabled (236). To find an id, walk the whole array. Being inline, it is one object
// shared by all the source files that include this header, where a plain constexpr array would
// give each its own copy.
inline constexpr Named all[] = { QOM_PARAMETER_IDS(QOM_PARAMETER_ID_ENTRY) };
#undef QOM_PARAMETER_ID_ENTRY

// Counts within the runs above, not ids.
constexpr int detectedChordSlot = 24;
// The length of each chord run, with detectedChordSlot as its last valid offset: 0 to 23 are the
// bank's slots and 24 is the detected chord. A slot's root, type and position share one offset, so
// offset 5 gives 326 + 5 = 331, 351 + 5 = 356 and 376 + 5 = 381. Use this count as an exclusive
// loop bound. An offset of 25 runs into other parameters: from the root run it reaches 351, the
// first chord type, and from the position run 401, the detected chord's bass note. A loop over the
// bank alone stops before detectedChordSlot.
constexpr int chordSlotCount = detectedChordSlot + 1;
// Lets code treat the detected chord as one more slot, with the same offset for root, type and
// position. The sums are 326 + 24 = 350, 351 + 24 = 375 and 376 + 24 = 400. If one of these six
// ids is changed alone, or the bank's size changes without them, the build stops here instead of a
// wrong parameter being read at run time. It compares only the first and detected members of each
// run: it doesn't require the runs to follow one another without a gap, and moving both ends of a
// run by the same amount still passes.
static_assert(detectedChordRoot == firstChordRoot + detectedChordSlot &&
              detectedChordType == firstChordType + detectedChordSlot &&
              detectedChordPosition == firstChordPosition + detectedChordSlot);
} // namespace QOMParamId
