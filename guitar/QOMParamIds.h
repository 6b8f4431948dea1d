#pragma once
// Ids of the parameters that the guitar logic and the configurator read, by their short names.

namespace QOMParamId
{
constexpr int mic1Vol = 0;             // "M-Mic 1 Vol": the mid (direct) level of the sound mode
constexpr int mic2Vol = 1;             // "M-Mic 2 Vol": the side level of the Stereo sound mode
constexpr int doubling = 9;            // "M-Doubling Tog"
constexpr int soundMode = 299;         // "Sound Mode": 0 Stereo, 1 DI
// The amp module's output channels, in the order Mic1, Mic2, Room, DI where a block has four.
constexpr int cabinetMic1Index = 281;  // "AMP-Cabinet Mic1 Index", 282 Mic2
constexpr int cabinetTypeIndex = 283;  // "AMP-Cabinet Type Index"
constexpr int firstChannelPan = 284;   // Mic1, Mic2, Room pan; 287 DI delay; 288 module pan
constexpr int diDelay = 287;           // "AMP-Cabinet DI Delay", ms
constexpr int ampPan = 288;            // "AMP-Cabinet Pan"
constexpr int firstChannelGain = 289;  // Mic1, Mic2, Room, DI gain; 293 module master
constexpr int ampMaster = 293;         // "AMP-Cabinet Master"
constexpr int firstChannelInverted = 294; // Mic1, Mic2, Room, DI polarity
constexpr int firstChannelSolo = 425;  // Mic1, Mic2, Room, DI solo; 429 solo all
constexpr int soloAll = 429;
constexpr int firstChannelMute = 430;  // Mic1, Mic2, Room, DI mute; 434 mute all
constexpr int muteAll = 434;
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
constexpr int sequencerPlay = 407; // transport switches: sequencer, tab (409)
constexpr int tabPlay = 409;
constexpr int tabFollowsHost = 410;
constexpr int autoOffVelocity = 416;       // "Auto Off Velocity"
constexpr int firstOpenStringToggle = 417; // 417..422, "Open String First - String", lowest first
} // namespace QOMParamId
