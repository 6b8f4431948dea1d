/*
 * Describes the plugin's parameters as one constant table and hands it out read-only. A row covers
 * a run of consecutive ids: its first id and count, then kind, name, text, range, default and
 * flags, and at the end, where needed, the number its {n} starts from, the step between numbers
 * and a divisor. The runs meet without gap or overlap from id 0 to 461, so a changed count or an
 * inserted row has to be matched by the first ids of the rows after it. Row 325 splits the table
 * into the part hosts see and the internal part behind it. The table does no work of its own: code
 * that calls rows() has to expand the runs and apply the flags.
 */
#include "params/QOMParameterTable.h"

namespace
{
using K = NXParamKind;
using R = QOMParameterRow;

// One-letter names keep the flag column narrow. Rows join flags with |, so each flag has to keep a
// bit of its own. This one occurs only before row 325, in the host's part of the table, but not on
// every row there: Pick Touch Noise Gain (7) and the reverb settings (195 to 204) go without it. A
// row that needs a first number or a divisor but no flag writes 0 in this column, as the delay
// times from core 3 on do with "0, 3"; without that 0 the 3 would be read as flags.
constexpr unsigned A = R::automatable;
// Found only behind row 325, on what is selected or running at the moment: chord slot and page,
// pattern, sequencer tempo mode, the three play switches and the tab track. No row joins it with
// the automatable flag. The host playback toggle (410) stands in the middle of this group without
// it, so the flag has to be set row by row and can't be taken from the neighbours.
constexpr unsigned N = R::notResettable;
// Stands only on Bool rows, and each of those has the range -1/1. The reverse does not hold: the
// compressor's knee, detection and auto switches (64 and 67 to 69) and two pre-overdrive switches
// (210 and 437) have the same range without the flag, so it can't be worked out from the range.
// The flag is also independent of how the default is written: delay cores 3 to 6 carry it with a
// default of -1 in one run (137) and 0 in another (143), and both mean off.
constexpr unsigned M = R::offIsMinusOne;
// For Int rows whose value counts from zero while the text counts from one. Only the text moves;
// range and default stay zero-based. The pattern index runs from 0 to 7 and reads as 1 to 8, and
// the amp channel index at 237 has a default of 2, which reads as channel 3. A new default for
// such a row therefore has to be one less than the number the user should see.
constexpr unsigned O = R::textFromOne;

// Bool rows carry a range that their mapping ignores: -1/-1 for the playing and transport
// switches, -1/1 for the effects and amp switches, as the saved states have always had it.
// Defaults are real values; a Bool default of 0 or -1 is off.
const std::vector<QOMParameterRow> table = {
    // Mixer and sound
    { 0, 1, K::Float, "M-Mic 1 Vol", "Mic 1 Volume", 0, 2, 0.6f, A },
    { 1, 1, K::Float, "M-Mic 2 Vol", "Mic 2 Volume", 0, 2, 0.3f, A },
    { 2, 1, K::Float, "M-Master Vol", "Master Volume", 0, 2, 0.9f, A },
    { 3, 1, K::Float, "M-Pan", "Pan", -100, 100, 0, A },
    { 4, 1, K::Int, "M-Acc Mode",
      "Accentuate Mode Switch\n*When articulation is Sustain and mode is AH, notes of velocity 127 will be "
      "Artificial Harmonic. When mode is POP, notes of velocity 127 will be Pop.",
      0, 1, 1, A },
    { 5, 1, K::Float, "M-Pick A Ratio", "Grainy", 1, 3, 1, A },
    { 6, 1, K::Float, "M-Pick A Hum", "Random Grainy", 0, 2, 0, A },
    { 7, 1, K::Float, "M-PT Gain", "Pick Touch Noise Gain", 0, 2, 0 },
    { 8, 1, K::Float, "M-Doubling Wid", "Doubling Width", 10, 50, 15, A },
    { 9, 1, K::Bool, "M-Doubling Tog", "Doubling Toggle", -1, -1, 0, A },
    { 10, 1, K::Float, "M-Rel Gain", "Release Sound Gain", 0, 2, 0.3f, A },
    { 11, 1, K::Float, "M-Fx Gain", "Fx Sound Gain", 0, 2, 1, A },
    { 12, 1, K::Float, "M-FR Gain", "Fret Sound(Release) Gain", 0, 2, 0.3f, A },
    { 13, 1, K::Bool, "M-Fret Sound", "Fret Sound Toggle", -1, -1, 1 },
    { 14, 1, K::Float, "M-Fade In", "Extra Fade In/Attack Time", 0, 10, 0 },
    { 15, 1, K::Int, "M-Capo", "Capo\n*Shifts all incoming notes without need to change original.", 0, 11, 0, A },
    { 16, 1, K::Float, "M-Pitch Bend",
      "Pitch Bender\n*If you want to bend open string or multiple notes, open Settings Panel to toggle on Poly "
      "Bender.",
      -1, 1, 0, A },
    { 17, 1, K::Float, "M-Vibrato",
      "Manual Vibrato Wheel\n*If you want to vibrate automatically, open Settings Panel to toggle on Auto Mod.", 0, 1,
      0, A },

    // Strummer and sequencer
    { 18, 1, K::Bool, "S-Strum Toggle", "Strum Mode Toggle(Note C#6 Vel 64-127:On; Vel 1-63:Off)", -1, -1, 0, A },
    { 19, 1, K::Int, "S-Strum T Mode",
      "Strum Time Mode Switch\n*When Strum Time is 1000ms, in Each Mode every interval between chord notes is "
      "1000ms while in All Mode intervals are altogether 1000ms.",
      0, 1, 0, A },
    { 20, 1, K::Int, "S-Strum Time",
      "Strum Time(Strum Mode Note C#5)\n*Controls how fast pick crosses strings. C#5 can control Strum Time. Higher "
      "the velocity, shorter the time.",
      1, 1000, 29, A },
    { 21, 1, K::Int, "S-ADSR Switch", "Switch Strum ADSR between Body Resonance and Mute Depth", 0, 1, 0, A },
    { 22, 1, K::Float, "S-Body Response",
      "Body Resonance\n*Simulates open strum, higher the value longer the ringing time.", 0.1f, 16, 8, A },
    // Milliseconds in, seconds kept: the strummer's envelope works in seconds.
    { 23, 1, K::Float, "S-Mute Depth", "Mute Depth\n*Simulates mute strum, lower the value greater the depth", 60, 1000,
      500, A, 1, 1, 1000 },
    { 24, 1, K::Float, "S-Stroke Vol", "Stroke Noise Volume", 0, 2, 0.9f, A },
    { 25, 1, K::Int, "S-Hum ST All", "Strum Time Humanization(All)\n*Applies random change to total strum time.", 0,
      100, 0, A },
    { 26, 1, K::Int, "S-Hum ST Each",
      "Strum Time Humanization(Each)\n*Alters the timing of chord notes without affecting total strum time.", 0, 100, 0,
      A },
    { 27, 1, K::Int, "S-Hum Strum Vel", "Strum Velocity Humanization", 0, 50, 0, A },

    // Chords
    { 28, 1, K::Int, "S-Chord Mode",
      "Switch Chord Mode between Select Mode and Detect Mode(Strum Mode Note D5 Vel 64-127:Detect Mode; Vel "
      "1-63:Select Mode)"
      "\n*Select Mode: Provides 24 chord slots. Every chord slot can be customized by setting root note, type and "
      "position, altogether 540 variations available. You can also customize by clicking on the fretboard above. "
      "Press C1-B2 to switch to chord slot 1-24 respectively."
      "\n*Detect Mode: Detects chord pressed by users within C1-B2 and switch to corresponding preset. Root note must "
      "be within C1-B1. Chord Inversion is supported. Different inversions will be mapped to different positions. "
      "Pressing C1-B1 or C2-B2 solely can make a slash chord based on current."
      "\n*Chord switch with high velocity will mute the ringing of previous chord.",
      0, 1, 0, A },
    { 29, 1, K::Int, "S-Transpose", "Transpose Whole Chord Bank", 0, 11, 0, A },

    { 30, 1, K::Bool, "S-SEQ Sync Tog", "SEQ Sync Toggle", -1, -1, 1, A },
    { 31, 1, K::Float, "S-SEQ Swing", "SEQ Swing", 0, 100, 0, A },
    { 32, 1, K::Int, "S-SEQ Quantize", "SEQ Quantize", 0, 6, 2, A },
    { 33, 1, K::Int, "S-SEQ Time Sig", "SEQ Time Signature", 0, 5, 2, A },

    // Riffer
    { 34, 1, K::Bool, "R-Feedback", "Riff Acoustic Feedback Toggle", -1, -1, 1, A },
    { 35, 1, K::Bool, "R-Metronome", "Riff Metronome Toggle", -1, -1, 1, A },
    { 36, 1, K::Int, "R-Swing", "Riff Swing", 0, 100, 0, A },
    { 37, 1, K::Int, "R-Vel Hum", "Riff Velocity Humanization", 0, 50, 0, A },
    { 38, 1, K::Int, "R-Vel Prop",
      "Riff Velocity Proportion\n*Controls the percentage of original velocity with which to play.", 0, 9, 9 },
    { 39, 1, K::Int, "R-Insert Vel", "Default Insert Note Velocity", 1, 127, 80, A },
    { 40, 1, K::Int, "R-Duration", " Riff Note Duration Proportion", 0, 9, 9 },
    { 41, 1, K::Bool, "R-Sync Toggle", "Riff Sync Toggle", -1, -1, 0, A },
    { 42, 1, K::Int, "R-Time Sig", "Global Riff Time Signature", 0, 10, 2 },
    { 43, 1, K::Int, "R-Quantize", "Global Riff Quantize", 0, 6, 2 },
    { 44, 1, K::Int, "R-Theme", "Theme", 0, 1, 1 },
    { 45, 1, K::Int, "R-Score Display", "Score Line Display", 0, 1, 0 },
    { 46, 1, K::Int, "R-Metronome Snd", "Metronome Sound", 0, 0, 0, A },
    { 47, 1, K::Int, "R-Metronome Vel", "Metronome Velocity", 1, 127, 100, A },
    // The dice plays value + 1 notes, and the text says how many.
    { 48, 1, K::Int, "R-Dice Numbers",
      "Number of notes to generate. In time signatures other than 4/4, the same ratio will be kept.", 0, 16, 7, A | O },
    { 49, 1, K::Int, "R-Dice Key", "Root Note", 0, 11, 9, A },
    { 50, 1, K::Int, "R-Dice Style", "Notes and Groove Style", 0, 3, 0, A },
    { 51, 1, K::Int, "R-Dice Vel Var", "Velocity Variation Range", 0, 10, 4, A },
    { 52, 1, K::Bool, "R-Dice Record", "Record: Midi input on/off", -1, -1, 1 },

    // Tab player
    { 53, 1, K::Bool, "T-Sync Toggle", "Tab Sync Toggle", -1, -1, 1, A },
    { 54, 1, K::Bool, "T-Loop Toggle",
      "Tab Loop Toggle\n*When toggled on, tab will start over again when it reaches end. When toggled off, tab will "
      "stop.",
      -1, -1, 0, A },
    { 55, 1, K::Int, "T-Vel Prop",
      "Tab Velocity Proportion\n*Controls the percentage of original velocity with which to play.", 0, 100, 100, A },
    { 56, 1, K::Int, "T-Vel Hum", "Tab Velocity Humanization", 0, 50, 0, A },
    { 57, 1, K::Int, "T-Swing", "Tab Swing", 0, 100, 0, A },
    { 58, 1, K::Int, "T-Strum T Prop",
      "Tab Strum Time Proportion\n*When not set to Fixed by Strumm, Controls the percentage of original strum time "
      "with which to play.",
      0, 100, 100, A },
    { 59, 1, K::Bool, "T-Fixed by Strum",
      "Tab Fixed by Strum Toggle\n*When toggled on, strum time will be fixed by Strum Time knob on Strummer Panel.", -1,
      -1, 0, A },

    // Effects switch and compressor
    { 60, 1, K::Bool, "FX-Bypassed", "Click To Bypass", -1, 1, 1, A | M },
    { 61, 1, K::Bool, "FX-Comp-Toggle", "ON/OFF", -1, 1, 0, A | M },
    { 62, 1, K::Float, "FX-Comp-AttackTime", "Attack Time", 0.1f, 100, 5, A },
    { 63, 1, K::Float, "FX-Comp-ReleaseTime", "Release Time", 10, 1000, 500, A },
    { 64, 1, K::Bool, "FX-Comp-SoftKnee", "Soft/Hard Knee", -1, 1, -1 },
    { 65, 1, K::Float, "FX-Comp-Thres", "Threshold", -59.9f, 0, -18, A },
    { 66, 1, K::Float, "FX-Comp-Ratio", "Ratio", 1, 8, 2, A },
    { 67, 1, K::Bool, "FX-Comp-RMSDetection", "Peak/RMS Detection", -1, 1, -1 },
    { 68, 1, K::Bool, "FX-Comp-AutoGain", "Auto Gain", -1, 1, -1 },
    { 69, 1, K::Bool, "FX-Comp-AutoRelease", "Auto Release", -1, 1, -1 },
    { 70, 1, K::Float, "FX-Comp-MakeupGain", "Gain Makeup", 0, 24, 0, A },
    { 71, 1, K::Float, "FX-Comp-CFAttackTime", "Attack Time for Level Detection", 0.01f, 10, 0.2f },
    { 72, 1, K::Float, "FX-Comp-CFReleaseTime", "Release Time for Level Detection", 0.1f, 500, 1 },

    // EQ: eight bands, only band 1 active at 1000 Hz by default
    { 73, 1, K::Bool, "FX-EQ-Toggle", "ON/OFF", -1, 1, 0, A | M },
    { 74, 1, K::Float, "FX-EQ-MakeupGain", "Gain Makeup", -18, 18, 0, A },
    { 75, 8, K::Int, "FX-EQ-FilterType{n}", "Filter Type", 0, 4, 2 },
    { 83, 1, K::FloatLog, "FX-EQ-Freq{n}", "Cutoff Frequency", 20, 20000, 1000, A },
    { 84, 7, K::FloatLog, "FX-EQ-Freq{n}", "Cutoff Frequency", 20, 20000, 20, A, 2 },
    { 91, 8, K::Float, "FX-EQ-Q{n}", "Q", 0.1f, 40, 1, A },
    { 99, 8, K::Float, "FX-EQ-Gain{n}", "Gain", -18, 18, 0, A },
    { 107, 8, K::Int, "FX-EQ-Order{n}", "Order", 1, 6, 2 },
    { 115, 1, K::Bool, "FX-EQ-Activated{n}", "EQ Activation Flag", -1, 1, 1, M },
    { 116, 7, K::Bool, "FX-EQ-Activated{n}", "EQ Activation Flag", -1, 1, 0, M, 2 },
    { 123, 1, K::Bool, "FX-EQ-Enabled{n}", "EQ Enabled Flag", -1, 1, 1, M },
    { 124, 7, K::Bool, "FX-EQ-Enabled{n}", "EQ Enabled Flag", -1, 1, 0, M, 2 },

    // Delay: six cores, cores 1 and 2 running by default. The base names of some core
    // settings lose their inner hyphen from core 3 on; hosts and saved states know them so.
    { 131, 1, K::Bool, "FX-Delay-Toggle", "ON/OFF", -1, 1, 0, A | M },
    { 132, 1, K::Int, "FX-Delay-Grid", "Grid", 0, 17, 4 },
    { 133, 1, K::Float, "FX-Delay-Send", "Send Level", -60, 6, -12, A },
    { 134, 1, K::Float, "FX-Delay-Send-Reverb", "Reverb Send Level", -60, 6, -6, A },
    { 135, 2, K::Bool, "FX-Delay-Activated{n}", "Delay Activation Flag", -1, 1, 1, M },
    { 137, 4, K::Bool, "FX-Delay-Activated{n}", "Delay Activation Flag", -1, 1, -1, M, 3 },
    { 141, 2, K::Bool, "FX-Delay-Enabled{n}", "Delay Switch", -1, 1, 1, M },
    { 143, 4, K::Bool, "FX-Delay-Enabled{n}", "Delay Switch", -1, 1, 0, M, 3 },
    { 147, 2, K::Int, "FX-Delay-Time{n}", "Number of Slap", 1, 8, 4 },
    { 149, 4, K::Int, "FX-Delay-Time{n}", "Number of Slap", 1, 8, 1, 0, 3 },
    { 153, 6, K::Float, "FX-Delay-Feedback{n}", "Feedback", 0, 95, 50, A },
    { 159, 1, K::Float, "FX-Delay-Pan{n}", "PAN", -100, 100, -20, A },
    { 160, 1, K::Float, "FX-Delay-Pan{n}", "PAN", -100, 100, 20, A, 2 },
    { 161, 4, K::Float, "FX-Delay-Pan{n}", "PAN", -100, 100, 0, A, 3 },
    { 165, 6, K::Float, "FX-Delay-VolumeGain{n}", "Volume Gain", -60, 6, 0, A },
    { 171, 2, K::Bool, "FX-Delay-Highcut-Enabled{n}", "Highcut Enable/Disable", -1, 1, 1, M },
    { 173, 4, K::Bool, "FX-Delay-HighcutEnabled{n}", "Highcut Enable/Disable", -1, 1, -1, M, 3 },
    { 177, 2, K::Bool, "FX-Delay-Lowcut-Enabled{n}", "Lowcut Enable/Disable", -1, 1, 1, M },
    { 179, 4, K::Bool, "FX-Delay-LowcutEnabled{n}", "Lowcut Enable/Disable", -1, 1, -1, M, 3 },
    { 183, 1, K::Float, "FX-Delay-Highcut-Freq{n}", "Highcut Frequency", 1200, 20000, 8000 },
    { 184, 1, K::Float, "FX-Delay-Highcut-Freq{n}", "Highcut Frequency", 1200, 20000, 9000, 0, 2 },
    { 185, 4, K::Float, "FX-Delay-HighcutFreq{n}", "Highcut Frequency", 1200, 20000, 3000, 0, 3 },
    { 189, 2, K::Float, "FX-Delay-Lowcut-Freq{n}", "Lowcut Frequency", 20, 800, 100 },
    { 191, 4, K::Float, "FX-Delay-LowcutFreq{n}", "Lowcut Frequency", 20, 800, 150, 0, 3 },

    // Reverb
    { 195, 1, K::Bool, "FX-Reverb-Toggle", "ON/OFF", -1, 1, 1, M },
    { 196, 1, K::Bool, "FX-Reverb-BassGainEnabled", "Bass Gain Enable/Disable", -1, 1, 0, M },
    { 197, 1, K::Bool, "FX-Reverb-TrebleGainEnabled", "Treble Gain Enable/Disable", -1, 1, 0, M },
    { 198, 1, K::Int, "FX-Reverb-IRType", "IR Type", 0, 4, 2 },
    { 199, 1, K::Int, "FX-Reverb-Size", "Size", 1, 150, 100 },
    { 200, 1, K::Int, "FX-Reverb-PreDelay", "Pre-Delay", 0, 500, 0 },
    { 201, 1, K::Float, "FX-Reverb-BassGain", "Bass Gain", -18, 18, 0 },
    { 202, 1, K::Float, "FX-Reverb-TrebleGain", "Treble Gain", -18, 18, 0 },
    { 203, 1, K::Float, "FX-Reverb-VolumeGain", "Volume Gain", -60, 20, 0 },
    { 204, 1, K::Float, "FX-Reverb-Send", "Send", -60, 6, -12 },

    // Amp module and models (the amp type's top is the number of amp models minus one)
    { 205, 1, K::Bool, "AMP-Enabled", "", -1, 1, 1, A | M },
    { 206, 1, K::Int, "AMP-Type-Index", "", 0, 5, 0 },
    { 207, 1, K::Float, "AMP-57D-Tone", "", 1, 12, 6, A },
    { 208, 1, K::Float, "AMP-57D-Gain", "", 1, 12, 3.5f, A },
    { 209, 1, K::Float, "AMP-57D-Master", "", 1, 12, 6, A },
    { 210, 1, K::Bool, "AMP-57D-PreODEnabled", "", -1, 1, -1, A },
    { 211, 1, K::Float, "AMP-65T-Volume", "", 1, 10, 3.5f, A },
    { 212, 1, K::Float, "AMP-65T-Treble", "", 1, 10, 5.5f, A },
    { 213, 1, K::Float, "AMP-65T-Mid", "", 1, 10, 5.5f, A },
    { 214, 1, K::Float, "AMP-65T-Bass", "", 1, 10, 5.5f, A },
    { 215, 1, K::Bool, "AMP-65T-Bright", "", -1, 1, -1, A | M },
    { 216, 1, K::Float, "AMP-65T-PreOD-Drive", "", 1, 10, 1, A },
    { 217, 1, K::Float, "AMP-65T-PreOD-Level", "", 1, 10, 5.5f, A },
    { 218, 1, K::Float, "AMP-65T-Master", "", 1, 10, 5.5f, A },
    { 219, 1, K::Bool, "AMP-65T-PreODEnabled", "", -1, 1, -1, A | M },
    { 220, 1, K::Bool, "AMP-JC120-Bright", "", -1, 1, -1, A | M },
    { 221, 1, K::Float, "AMP-JC120-Volume", "", 0, 10, 5, A },
    { 222, 1, K::Float, "AMP-JC120-Treble", "", 0, 10, 5, A },
    { 223, 1, K::Float, "AMP-JC120-Mid", "", 0, 10, 5, A },
    { 224, 1, K::Float, "AMP-JC120-Bass", "", 0, 10, 5, A },
    { 225, 1, K::Float, "AMP-JC120-Master", "", 0, 10, 5, A },
    { 226, 1, K::Float, "AMP-JC120-Distortion", "", 0, 10, 0, A },
    { 227, 1, K::Float, "AMP-JC120-Speed", "", 0, 10, 2, A },
    { 228, 1, K::Float, "AMP-JC120-Depth", "", 0, 10, 3.5f, A },
    { 229, 1, K::Int, "AMP-JC120-Chorus", "", 0, 1, 0, A },
    { 230, 1, K::Float, "AMP-Rock800-Presence", "", 0, 10, 5, A },
    { 231, 1, K::Float, "AMP-Rock800-Bass", "", 0, 10, 5, A },
    { 232, 1, K::Float, "AMP-Rock800-Mid", "", 0, 10, 5, A },
    { 233, 1, K::Float, "AMP-Rock800-Treble", "", 0, 10, 5, A },
    { 234, 1, K::Float, "AMP-Rock800-Master", "", 0, 10, 5, A },
    { 235, 1, K::Float, "AMP-Rock800-Preamp", "", 0, 10, 2.5f, A },
    { 236, 1, K::Bool, "AMP-Rock800-PreODEnabled", "", -1, 1, -1, A | M },

    // Metal Treble: channel 3 first, then presence, master and gain before bass, middle and treble
    { 237, 1, K::Int, "AMP-Triple-ChannelIndex", "", 0, 2, 2, A | O },
    { 238, 1, K::Float, "AMP-Triple-Ch3-Presence", "", 0, 10, 5, A },
    { 239, 1, K::Float, "AMP-Triple-Ch3-Master", "", 0, 10, 5, A },
    { 240, 1, K::Float, "AMP-Triple-Ch3-Gain", "", 0, 10, 10, A },
    { 241, 1, K::Float, "AMP-Triple-Ch2-Presence", "", 0, 10, 5, A },
    { 242, 1, K::Float, "AMP-Triple-Ch2-Master", "", 0, 10, 5, A },
    { 243, 1, K::Float, "AMP-Triple-Ch2-Gain", "", 0, 10, 10, A },
    { 244, 1, K::Float, "AMP-Triple-Ch1-Presence", "", 0, 10, 5, A },
    { 245, 1, K::Float, "AMP-Triple-Ch1-Master", "", 0, 10, 5, A },
    { 246, 1, K::Float, "AMP-Triple-Ch1-Gain", "", 0, 10, 5, A },
    { 247, 1, K::Float, "AMP-Triple-Ch3-Bass", "", 0, 10, 5, A },
    { 248, 1, K::Float, "AMP-Triple-Ch3-Mid", "", 0, 10, 5, A },
    { 249, 1, K::Float, "AMP-Triple-Ch3-Treble", "", 0, 10, 5, A },
    { 250, 1, K::Float, "AMP-Triple-Ch2-Bass", "", 0, 10, 5, A },
    { 251, 1, K::Float, "AMP-Triple-Ch2-Mid", "", 0, 10, 5, A },
    { 252, 1, K::Float, "AMP-Triple-Ch2-Treble", "", 0, 10, 5, A },
    { 253, 1, K::Float, "AMP-Triple-Ch1-Bass", "", 0, 10, 5, A },
    { 254, 1, K::Float, "AMP-Triple-Ch1-Mid", "", 0, 10, 5, A },
    { 255, 1, K::Float, "AMP-Triple-Ch1-Treble", "", 0, 10, 5, A },
    { 256, 1, K::Int, "AMP-Triple-Ch3-Mode", "", 0, 2, 0, A },
    { 257, 1, K::Int, "AMP-Triple-Ch2-Mode", "", 0, 2, 0, A },
    { 258, 1, K::Int, "AMP-Triple-Ch1-Mode", "", 0, 1, 0, A },

    // Mesa Double, in the same order
    { 259, 1, K::Int, "AMP-Double-ChannelIndex", "", 0, 2, 2, A | O },
    { 260, 1, K::Float, "AMP-Double-Ch3-Presence", "", 0, 10, 5, A },
    { 261, 1, K::Float, "AMP-Double-Ch3-Master", "", 0, 10, 5, A },
    { 262, 1, K::Float, "AMP-Double-Ch3-Gain", "", 0, 10, 10, A },
    { 263, 1, K::Float, "AMP-Double-Ch2-Presence", "", 0, 10, 5, A },
    { 264, 1, K::Float, "AMP-Double-Ch2-Master", "", 0, 10, 5, A },
    { 265, 1, K::Float, "AMP-Double-Ch2-Gain", "", 0, 10, 10, A },
    { 266, 1, K::Float, "AMP-Double-Ch1-Presence", "", 0, 10, 5, A },
    { 267, 1, K::Float, "AMP-Double-Ch1-Master", "", 0, 10, 5, A },
    { 268, 1, K::Float, "AMP-Double-Ch1-Gain", "", 0, 10, 10, A },
    { 269, 1, K::Float, "AMP-Double-Ch3-Bass", "", 0, 10, 5, A },
    { 270, 1, K::Float, "AMP-Double-Ch3-Mid", "", 0, 10, 5, A },
    { 271, 1, K::Float, "AMP-Double-Ch3-Treble", "", 0, 10, 5, A },
    { 272, 1, K::Float, "AMP-Double-Ch2-Bass", "", 0, 10, 5, A },
    { 273, 1, K::Float, "AMP-Double-Ch2-Mid", "", 0, 10, 5, A },
    { 274, 1, K::Float, "AMP-Double-Ch2-Treble", "", 0, 10, 5, A },
    { 275, 1, K::Float, "AMP-Double-Ch1-Bass", "", 0, 10, 5, A },
    { 276, 1, K::Float, "AMP-Double-Ch1-Mid", "", 0, 10, 5, A },
    { 277, 1, K::Float, "AMP-Double-Ch1-Treble", "", 0, 10, 5, A },
    { 278, 1, K::Int, "AMP-Double-Ch3-Mode", "", 0, 2, 0, A },
    { 279, 1, K::Int, "AMP-Double-Ch2-Mode", "", 0, 2, 0, A },
    { 280, 1, K::Int, "AMP-Double-Ch1-Mode", "", 0, 1, 0, A },

    // Cabinet and microphones
    { 281, 1, K::Int, "AMP-Cabinet Mic1 Index", "", 0, 7, 1 },
    { 282, 1, K::Int, "AMP-Cabinet Mic2 Index", "", 0, 7, 1 },
    { 283, 1, K::Int, "AMP-Cabinet Type Index", "", 0, 6, 0 },
    { 284, 1, K::Float, "AMP-Cabinet Mic1 Pan", "", -100, 100, 0, A },
    { 285, 1, K::Float, "AMP-Cabinet Mic2 Pan", "", -100, 100, 0, A },
    { 286, 1, K::Float, "AMP-Cabinet Room Pan", "", -100, 100, 0, A },
    { 287, 1, K::Float, "AMP-Cabinet DI Delay", "", 0, 5, 0, A },
    { 288, 1, K::Float, "AMP-Cabinet Pan", "", -100, 100, 0, A },
    { 289, 1, K::Float, "AMP-Cabinet Mic1 Gain", "", 0, 2, 1, A },
    { 290, 1, K::Float, "AMP-Cabinet Mic2 Gain", "", 0, 2, 1, A },
    { 291, 1, K::Float, "AMP-Cabinet Room Gain", "", 0, 2, 0.75f, A },
    { 292, 1, K::Float, "AMP-Cabinet DI Gain", "", 0, 2, 0.5f, A },
    { 293, 1, K::Float, "AMP-Cabinet Master", "", 0, 2, 1, A },
    { 294, 1, K::Bool, "AMP-Cabinet Mic1 Inverted", "", -1, 1, -1, A | M },
    { 295, 1, K::Bool, "AMP-Cabinet Mic2 Inverted", "", -1, 1, -1, A | M },
    { 296, 1, K::Bool, "AMP-Cabinet Room Inverted", "", -1, 1, -1, A | M },
    { 297, 1, K::Bool, "AMP-Cabinet DI Inverted", "", -1, 1, -1, A | M },

    // Playing modes
    { 298, 1, K::Bool, "S-Bend Mode", "Bend Mode Toggle\n*When toggled on, use advanced bend method.", -1, -1, 0 },
    { 299, 1, K::Int, "Sound Mode", "Sound Mode Switch", 0, 1, 1, A },
    // String 6 (the lowest) first
    { 300, 6, K::Int, "Str {n} Tuner", "String {n} Tuner", -2, 0, 0, A, 6, -1 },
    { 306, 1, K::Bool, "Open Str First",
      "Open String First Toggle(Note G#6 Vel 64-127:On; Vel 1-63:Off)\n*Used for high position arpeggio with open "
      "strings. When toggled on, note will be played priorly on open strings regardless of Capo Logic.",
      -1, -1, 0, A },
    { 307, 1, K::Bool, "Hold Pedal Tog",
      "Hold Pedal Toggle\n*If you don't want pedal noise, open Settings Panel to toggle noise off.", -1, -1, 0, A },
    { 308, 1, K::Int, "Play Mode",
      "Play Mode Switch\n*When Keyboard Mode is on, multiple notes can be played on same string simultaneously. When "
      "Solo Mode is on, only single note can be played. Both Keyboard Mode and Solo Mode will mute Auto Legato.",
      0, 2, 0, A },
    { 309, 1, K::Int, "Auto Legato",
      "Auto Legato Mode Switch(Note D#6 Vel 64-127:LS; Vel 1-63:HP)\n*When two notes on same string overlap and "
      "Keyboard/Solo Mode is off, a legato will be automatically made, LS for Legato Slide and HP for Hammer-On & "
      "Pull-Off.",
      0, 2, 1, A },
    { 310, 1, K::Bool, "Strok Noise Tog",
      "Stroke Noise Toggle\n*When toggled on, a noise will be added for poly notes.", -1, -1, 0, A },
    { 311, 1, K::Int, "Bend Range", "Bend Range", 1, 12, 2, A },
    { 312, 1, K::Bool, "Poly Bender Tog",
      "Poly Bender Toggle\n*When toggled on, open string and multiple notes can be bended.", -1, -1, 0, A },
    { 313, 1, K::Float, "Mod Range", "Mod Wheel Range", 0, 1, 0.5f, A },
    { 314, 1, K::Int, "S-Mod Rate", "Mod Wheel Rate", 1, 8, 4, A },
    { 315, 1, K::Bool, "Auto Mod Tog", "Auto Mod Wheel Toggle", -1, -1, 0, A },
    { 316, 1, K::Int, "Cycle Mode Switch", "Cycle Mode Switch", 0, 2, 0, A },
    { 317, 1, K::Bool, "Cycle Plus Tog",
      "Cycle Plus Toggle\nWhen toggled on, more cycles will be available for each note.", -1, -1, 0, A },
    { 318, 1, K::Bool, "Pedal Noise Tog", "Hold Pedal Noise Toggle", -1, -1, 1, A },
    { 319, 1, K::Int, "M-Capo Logic Switch", "Capo Logic Switch", 0, 1, 1 },
    { 320, 1, K::Int, "M-Start Time",
      "Global Sample Start Time"
      "\n*After pick strokes string, it takes around 50ms to get string indeed vibrating. Kestro preserves the moment "
      "of stroke, otherwise it will sound like piano."
      "\n*Set Start Time to 50ms and Track Delay of DAWs to 0ms for real-time playing."
      "\n*Set Start Time to 0ms and Track Delay of DAWs to -50ms for playback or export.",
      0, 50, 35, A },
    { 321, 1, K::Int, "M-Attack Time", "Global Sample Attack Time\n", 1, 9000, 1, A },
    { 322, 1, K::Int, "M-Decay Time", "Global Sample Decay Time\n", 1, 9000, 500, A },
    { 323, 1, K::Float, "M-Sustain DB", "Global Sample Sustan DB\n", -99, 0, 0, A },
    { 324, 1, K::Int, "M-Release Time", "Global Sample Release Time\n", 50, 9000, 50, A },

    // Internal from here on: the end of the host view, then the chord bank (24 slots and
    // the detected chord)
    { 325, 1, K::Int, "Num Host Params", "", -1, -1, -1 },
    { 326, 24, K::Int, "S-Chord Root {n}", "Chord {n} Root", 0, 11, 0 },
    { 350, 1, K::Int, "S-Dt Chord R", "Detected Chord Root", 0, 11, 0 },
    { 351, 24, K::Int, "S-Chord Type {n}", "Chord {n} Type", 0, 30, 0 },
    { 375, 1, K::Int, "S-Dt Chord T", "Detected Chord Type", 0, 30, 0 },
    // Positions 0 to 2 are the preset voicings; 3 is the user voicing that the chord map
    // sets when the player edits a slot's frets, so it belongs to the range.
    { 376, 24, K::Int, "S-Chord Pos {n}", "Chord {n} Pos", 0, 3, 0 },
    { 400, 1, K::Int, "S-Dt Chord P", "Detected Chord Pos", 0, 3, 0 },
    { 401, 1, K::Int, "S-Dt Chord Bass", "Detected Chord Bass", 0, 12, 12 },
    { 402, 1, K::Int, "S-Dt Chord Treble", "Detected Chord Treble", 0, 12, 12 },
    { 403, 1, K::Int, "S-Chord Index", "Select Chord", 0, 23, 0, N | O },
    { 404, 1, K::Int, "S-Chord Page", "Chord Page Index", 0, 1, 0, N | O },

    // Transports and sequencer selections
    { 405, 1, K::Int, "S-Pattern Index", "Select Pattern", 0, 7, 0, N | O },
    { 406, 1, K::Int, "S-TempoMode", "Change SEQ play tempo", 0, 2, 0, N },
    { 407, 1, K::Bool, "S-SEQ Play Tog", "SEQ Play Toggle", -1, -1, 0, N },
    { 408, 1, K::Bool, "R-Play Toggle", "Riff Play Toggle(Note A#6 Vel 64-127:On; Vel 1-63:Off)", -1, -1, 0, N },
    { 409, 1, K::Bool, "T-Play Toggle",
      "Tab Play Toggle(Note A6 Vel 64-127:On; Vel 1-63:Off)\n*Use A6 to control tab play when exporting.", -1, -1, 0,
      N },
    { 410, 1, K::Bool, "T-Playback Toggle", "Host Playback Toggle\n*When toggled on, tab can respond to host playback.",
      -1, -1, 0 },
    { 411, 1, K::Int, "T-Track Index", "Select Track", 0, 15, 0, N | O },

    // Tuning, voices and velocity
    { 412, 1, K::Int, "Master Tune", "Master Tune", 430, 450, 440 },
    { 413, 1, K::Int, "Max Voices",
      "Max Voices\n*Defines the maximum number of voices which can be played simultaneously. Voices will be forced "
      "stop if the number goes beyond maximum.",
      32, 128, 128 },
    // Percent in, fraction kept: the velocity table works with the fraction.
    { 414, 1, K::Float, "Vel Sensitivity", "Velocity Sensitivity", 25, 100, 100, 0, 1, 1, 100 },
    { 415, 1, K::Int, "Off Velocity", "Off Velocity\n*Note Off Velocity.", 0, 127, 65 },
    { 416, 1, K::Bool, "Auto Off Velocity",
      "Auto Off Velocity Toggle\n*When toggled on, all note off velocity is set to a fixed value (Off Velocity).", -1,
      -1, 1 },
    { 417, 6, K::Bool, "Open String {n}",
      "Open String First - String {n}\n*Determines if the string will be examined when Open String First is toggled "
      "on.",
      -1, -1, 1, 0, 6, -1 },
    { 423, 1, K::Float, "M-Feedback", "Feedback Time", 0, 5, 2 },
    { 424, 1, K::Float, "M-Octave", "Octave Time", 0, 10, 2 },

    // Amp mixer solo and mute
    { 425, 1, K::Bool, "AMP-Cabinet Mic1 Solo", "", -1, 1, -1, M },
    { 426, 1, K::Bool, "AMP-Cabinet Mic2 Solo", "", -1, 1, -1, M },
    { 427, 1, K::Bool, "AMP-Cabinet Room Solo", "", -1, 1, -1, M },
    { 428, 1, K::Bool, "AMP-Cabinet DI Solo", "", -1, 1, -1, M },
    { 429, 1, K::Bool, "AMP-Cabinet Solo", "", -1, 1, -1, M },
    { 430, 1, K::Bool, "AMP-Cabinet Mic1 Mute", "", -1, 1, -1, M },
    { 431, 1, K::Bool, "AMP-Cabinet Mic2 Mute", "", -1, 1, 1, M },
    { 432, 1, K::Bool, "AMP-Cabinet Room Mute", "", -1, 1, 1, M },
    { 433, 1, K::Bool, "AMP-Cabinet DI Mute", "", -1, 1, 1, M },
    { 434, 1, K::Bool, "AMP-Cabinet Mute", "", -1, 1, -1, M },

    // Pre-overdrive of each amp and the pedal knob values
    { 435, 1, K::Int, "AMP-57D-PreODType", "", 0, 0, 0 },
    { 436, 1, K::Int, "AMP-65T-PreODType", "", 1, 1, 1 },
    { 437, 1, K::Bool, "AMP-JC120-PreODEnabled", "", -1, 1, -1 },
    { 438, 1, K::Int, "AMP-JC120-PreODType", "", 0, 0, 0 },
    { 439, 1, K::Int, "AMP-Rock800-PreODType", "", 0, 0, 0 },
    { 440, 1, K::Bool, "AMP-Triple-PreODEnabled", "", -1, 1, -1, M },
    { 441, 1, K::Int, "AMP-Triple-PreODType", "", 2, 3, 2 },
    { 442, 1, K::Bool, "AMP-Double-PreODEnabled", "", -1, 1, -1, M },
    { 443, 1, K::Int, "AMP-Double-PreODType", "", 2, 3, 2 },
    { 444, 1, K::Float, "Pedal-Champ-Drive", "", 0, 10, 0 },
    { 445, 1, K::Float, "Pedal-Champ-Level", "", 0, 10, 5 },
    { 446, 1, K::Float, "Pedal-Champ-Tone", "", 0, 10, 0 },
    { 447, 1, K::Float, "Pedal-Delux-Drive", "", 0, 10, 10 },
    { 448, 1, K::Float, "Pedal-Delux-Level", "", 0, 10, 0 },
    { 449, 1, K::Float, "Pedal-808-Tone", "", 0, 10, 5 },
    { 450, 1, K::Float, "Pedal-808-Drive", "", 0, 10, 5 },
    { 451, 1, K::Float, "Pedal-808-Level", "", 0, 10, 5 },
    { 452, 1, K::Float, "Pedal-HM2-Dist", "", 0, 10, 10 },
    { 453, 1, K::Float, "Pedal-HM2-Level", "", 0, 10, 5 },
    { 454, 1, K::Float, "Pedal-HM2-Bass", "", 0, 10, 0 },
    { 455, 1, K::Float, "Pedal-HM2-Treble", "", 0, 10, 0 },
    { 456, 1, K::Float, "Pedal-MT2-Dist", "", 0, 10, 8.5f },
    { 457, 1, K::Float, "Pedal-MT2-Level", "", 0, 10, 5 },
    { 458, 1, K::Float, "Pedal-MT2-Bass", "", -15, 15, 0 },
    { 459, 1, K::Float, "Pedal-MT2-Mid", "", -15, 15, 0 },
    { 460, 1, K::Float, "Pedal-MT2-MidFreq", "", 200, 5000, 200 },
    { 461, 1, K::Float, "Pedal-MT2-Treble", "", -15, 15, 0 },
};
} // namespace

// Gives the rows as runs, not one entry per parameter, so a position in the vector is not an id.
// Ids 0 to 74 have a row each and the two still agree at 75, but that row covers eight filter
// types, so position 76 already holds id 83. To find a parameter, look for the row whose first id
// is at most the wanted id and whose first id plus count is above it. Numbers follow from the
// offset in the run: id 302 is offset 2 in the run at 300, which starts from 6 and steps by -1, so
// it is string 4.
const std::vector<QOMParameterRow>& QOMParameterTable::rows()
{
    // A reference to the one table, not a copy, so it stays valid until the program's static
    // objects are destroyed. The vector is filled during this file's static initialisation, which
    // has no fixed order against that of other files; a static object elsewhere must not count on
    // the rows in its constructor. Range and default come as written, in the unit the user enters,
    // before the divisor: mute depth (23) has 60 to 1000 with default 500 and divisor 1000, so 0.5
    // is the value kept, and velocity sensitivity (414) has default 100 and divisor 100, so 1 is
    // kept.
    return table;
}
