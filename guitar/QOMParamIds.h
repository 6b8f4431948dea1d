#pragma once
// Ids of the parameters that the guitar logic and the configurator read, by their short names.

namespace QOMParamId
{
constexpr int masterVol = 2;           // "M-Master Vol"
constexpr int accentMode = 4;          // "M-Acc Mode": 0 pop, 1 artificial harmonic
constexpr int pickAttackRatio = 5;     // "M-Pick A Ratio", 1..3
constexpr int pickAttackHum = 6;       // "M-Pick A Hum", 0..2
constexpr int releaseGain = 10;        // "M-Rel Gain"
constexpr int fxGain = 11;             // "M-Fx Gain"
constexpr int fretGain = 12;           // "M-FR Gain"
constexpr int fretSound = 13;          // "M-Fret Sound"
constexpr int capo = 15;               // "M-Capo"
constexpr int strumToggle = 18;        // "S-Strum Toggle"
constexpr int strumAdsrSwitch = 21;    // "S-ADSR Switch": 0 body response, else mute depth
constexpr int strumBodyResponse = 22;  // "S-Body Response", stored in seconds
constexpr int strumMuteDepth = 23;     // "S-Mute Depth", ms, stored in seconds
constexpr int strokeVolume = 24;       // "S-Stroke Vol"
constexpr int strumTimingHuman = 26;   // "S-Hum ST Each", percent of a gap
constexpr int strumVelocityHuman = 27; // "S-Hum Strum Vel"
constexpr int chordMode = 28;          // "S-Chord Mode": 0 select, 1 detect
constexpr int bankTranspose = 29;      // "S-Transpose": the chord bank's key, 0..11
constexpr int sequencerSync = 30;      // "S-SEQ Sync Tog": the host's grid and tempo, else the pattern's
constexpr int sequencerSwing = 31;     // "S-SEQ Swing", +- ticks
constexpr int sequencerQuantize = 32;  // "S-SEQ Quantize", QUANTIZES index
constexpr int sequencerTimeSig = 33;   // "S-SEQ Time Sig", TIME_SIGNATURES index
constexpr int firstStringTuning = 300; // 300..305, -2..0 semitones, lowest string first
constexpr int openStringFirst = 306;   // "Open Str First"
constexpr int holdPedal = 307;         // "Hold Pedal Tog"
constexpr int playMode = 308;          // "Play Mode": 0 normal, 1 keyboard, 2 solo
constexpr int autoLegato = 309;        // "Auto Legato": 0 off, 1 HP, 2 LS
constexpr int strokeNoise = 310;       // "Strok Noise Tog"
constexpr int polyBender = 312;        // "Poly Bender Tog"
constexpr int cyclePlus = 317;         // "Cycle Plus Tog"
constexpr int capoLogic = 319;         // "M-Capo Logic Switch"
// Root, type and position of the chord slots, 25 ids each: the 24 slots of the bank, then the chord
// detected from held keys.
constexpr int firstChordRoot = 326;
constexpr int firstChordType = 351;
constexpr int firstChordPosition = 376;
constexpr int detectedChordSlot = 24;
constexpr int chordSlotCount = detectedChordSlot + 1;
constexpr int chordIndex = 403;    // the strummer's chord among the 24 slots
constexpr int chordPage = 404;     // which twelve slots the strum page shows
constexpr int startTime = 320;     // "M-Start Time", ms
constexpr int attackTime = 321;    // "M-Attack Time", ms
constexpr int decayTime = 322;     // "M-Decay Time", ms
constexpr int sustainLevel = 323;  // "M-Sustain DB"
constexpr int releaseTime = 324;   // "M-Release Time", ms
constexpr int patternIndex = 405;  // "S-Pattern Index": the pattern slot, 0..7
constexpr int tempoMode = 406;     // "S-TempoMode": normal, double, half speed
constexpr int sequencerPlay = 407; // transport switches: sequencer, riff (408), tab (409)
constexpr int riffPlay = 408;
constexpr int tabPlay = 409;
constexpr int tabFollowsHost = 410;
constexpr int autoOffVelocity = 416;       // "Auto Off Velocity"
constexpr int firstOpenStringToggle = 417; // 417..422, "Open String First - String", lowest first
} // namespace QOMParamId
