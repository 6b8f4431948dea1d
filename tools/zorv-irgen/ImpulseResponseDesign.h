#pragma once
// Synthetic impulse responses of guitar cabinets, microphones and a room, built from published
// facts rather than recordings: a cabinet is a high-pass (the box's low limit), a low resonance,
// a presence region, a cone break-up ripple and a steep roll-off; a microphone adds its own curve
// (a dynamic's presence peak, a condenser's flat line, a ribbon's dark top). The magnitude is
// turned into a minimum-phase response, as a loudspeaker close-miked on axis nearly is.
// Everything is seeded: the same build writes the same files.

#include <string>
#include <vector>

namespace ImpulseResponseDesign
{
struct Cabinet
{
    std::string prefix;
    float highPassHz, resonanceHz, resonanceDb, presenceHz, presenceDb, rollOffHz;
};

struct Microphone
{
    std::string code;
    float lowShelfDb, peakHz, peakDb, peakQ, darkFromHz, darkDb;
};

const std::vector<Cabinet>& cabinets();
const std::vector<Microphone>& microphones();

/** The resource file name of cabinet c with microphone m, e.g. "57Deluxe572.wav". */
std::string cabinetFileName(int c, int m);
/** 2205 frames, one entry 2866 (the one with the longer tail). */
int cabinetLength(int c, int m);

/** The mono response of a cabinet and microphone, peak 0.9. */
std::vector<float> cabinetResponse(int c, int m);
/** The stereo room response "RoomRecto87.wav", 0.5 s at 44.1 kHz: left then right. */
std::vector<std::vector<float>> roomResponse();

/** A reverb response: its resource file name, its length and the time its sound takes to fall by
    60 dB in each octave band (125 Hz to 8 kHz), as measured in rooms and concert halls of its
    size: the bass lingers longest, the air takes the treble first. */
struct Reverb
{
    std::string label, fileName;
    double seconds;
    std::vector<double> rt60;
};

/** Room, Small Hall, Hall, Large Hall, in the reverb's type order. */
const std::vector<Reverb>& reverbs();
constexpr double octaveCentres[] = { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };
/** The stereo response of reverb r: decorrelated noise (one seed per channel) whose octave bands
    decay at their own rates, after a few sparse early reflections; peak 0.9. */
std::vector<std::vector<float>> reverbResponse(int r);

constexpr double sampleRate = 44100.0;
constexpr int roomLength = 22050;
} // namespace ImpulseResponseDesign
