#include "ZorvGuitarSynth.h"

#include <stk/BiQuad.h>
#include <stk/PoleZero.h>
#include <stk/Twang.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
constexpr double fs = 44100.0;
constexpr double twoPi = 6.283185307179586;
constexpr int openStringNotes[6] = { 40, 45, 50, 55, 59, 64 };
constexpr double pickOnset = ZorvGuitarSynth::pickOnsetFrames / fs;
// The peak of a take of the loudest layers: a hard six-string chord through the default amp peaks
// between -9 and -7 dBFS, where a track sits in a mix without gain of its own; no head clips it,
// nor does the amp's bypass, which passes the strings some 7 dB hotter.
constexpr float hardPeak = 0.46f;

size_t toFrames(double seconds)
{
    return static_cast<size_t>(std::lround(seconds * fs));
}

double noteHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

double smoothStep(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

// Where the set's pickups sit, as a fraction of the string from the bridge, and how they sound.
struct Pickup
{
    double neck = 0.25;
    double bridge = 0.08;
    double neckShare = 1.0;
    double resonanceHz = 2400.0;
};

Pickup pickupFor(const std::string& setName)
{
    if (setName == "ZORVBg")
        return { 0.25, 0.08, 0.0, 3800.0 };
    if (setName == "ZORVBt")
        return { 0.25, 0.08, 0.5, 3000.0 };
    return {}; // the neck pickup: ZORVNk and the common set
}

// A plucked string (STK's waveguide) whose loop filter and loop gain are set for a decay time.
// Twang's own setter of the loop filter is missing from the library; its filter is reachable here.
class DampedString : public stk::Twang
{
public:
    using stk::Twang::Twang;

    /** Tunes the string to hz with damping from 0 (bright) to 1 (dull), so that its fundamental
        falls by 60 dB in t60 seconds. */
    void tune(double hz, double damping, double t60)
    {
        // The averaging loop filter loses more the higher the note: high strings get a gentler
        // one, or they would die within a tenth of a second.
        const double scale = std::clamp(110.0 / hz, 0.05, 1.0);
        const double a = 0.5 * scale, b = 0.25 * damping * scale;
        std::vector<double> taps { 1.0 - a - b, a, b };
        loopFilter_.setCoefficients(taps, true);
        setPitch(hz);
        // Make up the filter's loss at the fundamental; the string adds a little gain per hertz.
        const double w = twoPi * hz / fs;
        const double re = taps[0] + taps[1] * std::cos(w) + taps[2] * std::cos(2.0 * w);
        const double im = taps[1] * std::sin(w) + taps[2] * std::sin(2.0 * w);
        const double wanted = std::pow(10.0, -3.0 / (hz * t60)) / std::sqrt(re * re + im * im);
        setLoopGain(std::clamp(wanted - hz * 0.000005, 0.0, 0.9999));
    }

    /** Sets the length of the loop to one period of hz. Twang::setFrequency takes the loop filter's
        phase delay off the delay line but not the one sample by which its loop runs longer: tick()
        filters the delay line's previous output. Left in, that sample made every note flat, the
        more the higher (13 cents at E4, 41 cents at C6). */
    void setPitch(double hz)
    {
        setFrequency(hz); // the loop gain and the pluck position's comb follow the frequency
        delayLine_.setDelay(fs / hz - loopFilter_.phaseDelay(hz) - 1.0);
    }
};

enum class Excite
{
    Pick,   // a plectrum: a short noise burst
    Hammer, // a finger hammering the string onto the fret
    Ring    // a string that already sounds (legato slides): a soft, slow push
};

struct Pluck
{
    double onset = 0.0; // seconds
    double note = 40.0;
    double glideFrom = 0.0; // semitones, gliding to glideTo
    double glideTo = 0.0;
    double glideDelay = 0.0;
    double glideSeconds = 0.0;
    double vibratoCents = 0.0; // at 5 Hz from vibratoStart
    double vibratoStart = 0.0;
    double t60 = 3.0;     // seconds for the fundamental to fall by 60 dB
    double damping = 0.3; // 0 bright .. 1 dull: how fast the upper partials die
    double pluckPosition = 0.18;
    double brightness = 0.8; // of the pick
    Excite excite = Excite::Pick;
    double level = 1.0;

    double pitchOffset(double t) const
    {
        double offset = glideFrom;
        if (glideSeconds > 0.0)
            offset += (glideTo - glideFrom) * smoothStep((t - glideDelay) / glideSeconds);
        if (vibratoCents > 0.0 && t > vibratoStart)
            offset += vibratoCents / 100.0 * smoothStep((t - vibratoStart) / 0.2) *
                      std::sin(twoPi * 5.0 * (t - vibratoStart));
        return offset;
    }
};

/** White noise through a one-pole low-pass. */
class LowNoise
{
public:
    LowNoise(std::mt19937& random, double cornerHz) : rng(random), smoothing(std::exp(-twoPi * cornerHz / fs)) {}

    double operator()()
    {
        y = (1.0 - smoothing) * white(rng) + smoothing * y;
        return y;
    }

private:
    std::mt19937& rng;
    std::normal_distribution<double> white { 0.0, 1.0 };
    double smoothing;
    double y = 0.0;
};

class Renderer
{
public:
    Renderer(size_t frames, unsigned seed) : dry(frames, 0.0), rng(seed) {}

    void pluck(const Pluck& p)
    {
        DampedString string(20.0);
        string.setPluckPosition(p.pluckPosition);
        string.tune(noteHz(p.note + p.pitchOffset(0.0)), p.damping, p.t60);
        const auto input = excitation(p);
        const size_t start = toFrames(p.onset);
        for (size_t i = start; i < dry.size(); ++i)
        {
            const size_t n = i - start;
            if (n % 16 == 0)
                string.setPitch(noteHz(p.note + p.pitchOffset(static_cast<double>(n) / fs)));
            dry[i] += p.level * string.tick(n < input.size() ? input[n] : 0.0);
        }
        if (p.excite == Excite::Pick)
            pickClick(start, p.level * p.brightness);
    }

    /** Decaying band-passed noise: squeaks, scrapes, knocks. */
    void noise(double onset, double decay, double centreHz, double level)
    {
        stk::BiQuad band;
        band.setResonance(centreHz, 0.96, true);
        std::normal_distribution<double> white(0.0, 1.0);
        const size_t start = toFrames(onset), length = toFrames(decay * 6.0);
        for (size_t n = 0; n < length && start + n < dry.size(); ++n)
            dry[start + n] += level * band.tick(white(rng)) * std::exp(-static_cast<double>(n) / (decay * fs));
    }

    /** A decaying sine: the thud of a finger or a knock on the body. */
    void thump(double onset, double hz, double decay, double level)
    {
        const size_t start = toFrames(onset), length = toFrames(decay * 6.0);
        for (size_t n = 0; n < length && start + n < dry.size(); ++n)
        {
            const double t = static_cast<double>(n) / fs;
            dry[start + n] += level * std::sin(twoPi * hz * t) * std::exp(-t / decay);
        }
    }

    /** A pick dragged along wound strings: noise through a comb whose pitch sweeps. */
    void scratch(double onset, double seconds, double fromHz, double toHz, double level)
    {
        std::normal_distribution<double> white(0.0, 1.0);
        const size_t start = toFrames(onset), length = toFrames(seconds);
        std::vector<double> rasp(length, 0.0);
        for (size_t n = 0; n < length; ++n)
        {
            const double x = static_cast<double>(n) / static_cast<double>(length);
            const auto delay = static_cast<size_t>(fs / (fromHz + (toHz - fromHz) * x));
            rasp[n] = white(rng) * 0.3 + (n >= delay ? 0.8 * rasp[n - delay] : 0.0);
            const double envelope = smoothStep(x * 10.0) * (1.0 - smoothStep((x - 0.7) / 0.3));
            if (start + n < dry.size())
                dry[start + n] += level * rasp[n] * envelope;
        }
    }

    /** Muted strings struck one after another, low to high (down) or high to low (up). */
    void mutedStroke(bool down, double spacing, double brightness)
    {
        for (int i = 0; i < 6; ++i)
        {
            Pluck p;
            p.onset = pickOnset + spacing * i;
            p.note = openStringNotes[down ? i : 5 - i];
            p.t60 = 0.07;
            p.damping = 1.0;
            p.brightness = brightness;
            pluck(p);
        }
    }

    /** The sample's channels through the set's pickups and the body; interleaved. */
    std::vector<float> pickUp(const Pickup& pickup, double combNote, int channels) const
    {
        const double period = fs / noteHz(combNote);
        std::vector<float> out(dry.size() * static_cast<size_t>(channels));
        for (int c = 0; c < channels; ++c)
        {
            // The second channel hears the string a little further from the bridge.
            const double place = 1.0 - 0.12 * c;
            const auto signal = filtered(pickup, period * place);
            for (size_t i = 0; i < signal.size(); ++i)
                out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<float>(signal[i]);
        }
        return out;
    }

    /** Holds the level from 'from' on at the level it has there, so that a loop sounds steady. */
    void steady(size_t from)
    {
        const size_t window = 2205;
        std::vector<double> level(dry.size(), 0.0);
        double sum = 0.0;
        for (size_t i = 0; i < dry.size(); ++i)
        {
            sum += dry[i] * dry[i] - (i >= window ? dry[i - window] * dry[i - window] : 0.0);
            level[i] = std::sqrt(std::max(sum, 1e-12) / window);
        }
        const size_t half = window / 2;
        const double reference = level[std::min(from + half, dry.size() - 1)];
        for (size_t i = from; i < dry.size(); ++i)
            dry[i] *= reference / level[std::min(i + half, dry.size() - 1)];
    }

private:
    std::vector<double> excitation(const Pluck& p)
    {
        if (p.excite == Excite::Pick)
        {
            // A plucked string's partials fall with their number: the burst is low-passed, the
            // brighter the pick the higher.
            LowNoise edge(rng, 150.0 + 1200.0 * p.brightness);
            std::vector<double> burst(toFrames(0.002));
            for (size_t n = 0; n < burst.size(); ++n)
                burst[n] = 8.0 * edge() * (1.0 - static_cast<double>(n) / static_cast<double>(burst.size()));
            return burst;
        }
        // A ring pushes for half a period of the note: it feeds the fundamental, not a thump below it.
        const double seconds = p.excite == Excite::Hammer ? 0.0012 : 0.5 / noteHz(p.note + p.pitchOffset(0.0));
        std::vector<double> pulse(toFrames(seconds));
        for (size_t n = 0; n < pulse.size(); ++n)
            pulse[n] = std::sin(twoPi * 0.5 * static_cast<double>(n) / static_cast<double>(pulse.size()));
        return pulse;
    }

    // The pick's own tick, and its scrape on the string just before the note. Both are noise
    // low-passed well below the top octaves: a raw white tick sounds as a digital click, not a pick.
    void pickClick(size_t onset, double level)
    {
        LowNoise tick(rng, 2500.0);
        const size_t tickFrames = toFrames(0.001);
        for (size_t n = 0; n < tickFrames && onset + n < dry.size(); ++n)
            dry[onset + n] += 0.05 * level * tick() * (1.0 - static_cast<double>(n) / tickFrames);
        LowNoise scrape(rng, 3000.0);
        const size_t scrapeFrames = std::min(onset, toFrames(0.008));
        for (size_t n = 0; n < scrapeFrames; ++n)
            dry[onset - scrapeFrames + n] +=
                0.004 * level * scrape() * static_cast<double>(n) / static_cast<double>(scrapeFrames);
    }

    std::vector<double> filtered(const Pickup& pickup, double period) const
    {
        const auto comb = [&](size_t i, double place)
        {
            const double back = static_cast<double>(i) - place * period;
            if (back < 0.0)
                return dry[i];
            const auto j = static_cast<size_t>(back);
            const double frac = back - static_cast<double>(j);
            return dry[i] - (dry[j] * (1.0 - frac) + dry[std::min(j + 1, i)] * frac);
        };
        stk::BiQuad resonance = lowPass(pickup.resonanceHz, 1.2);
        // The cable and the amplifier's input take off the top octaves above the pickup's peak.
        stk::BiQuad cable = lowPass(6000.0, 0.707);
        stk::BiQuad body1, body2;
        body1.setResonance(98.0, 0.997, true);
        body2.setResonance(215.0, 0.995, true);
        stk::PoleZero dcBlock;
        dcBlock.setBlockZero(0.995);
        std::vector<double> out(dry.size());
        for (size_t i = 0; i < dry.size(); ++i)
        {
            const double picked =
                pickup.neckShare * comb(i, pickup.neck) + (1.0 - pickup.neckShare) * comb(i, pickup.bridge);
            const double y = cable.tick(resonance.tick(picked));
            out[i] = dcBlock.tick(y + 0.2 * body1.tick(y) + 0.12 * body2.tick(y));
        }
        return out;
    }

    static stk::BiQuad lowPass(double hz, double q)
    {
        const double w = twoPi * hz / fs, alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha;
        stk::BiQuad filter;
        const double b = (1.0 - std::cos(w)) / 2.0;
        filter.setCoefficients(b / a0, 2.0 * b / a0, b / a0, -2.0 * std::cos(w) / a0, (1.0 - alpha) / a0);
        return filter;
    }

    std::vector<double> dry;
    std::mt19937 rng;
};

// A held string rings for seconds, the bass strings longest.
double sustainT60(double note)
{
    return std::clamp(12.0 - (note - 40.0) * 0.18, 3.0, 12.0);
}

// A held note's take lasts until its fundamental has fallen by about 45 dB.
double sustainSeconds(double note)
{
    return pickOnset + std::clamp(0.75 * sustainT60(note), 1.3, 6.0);
}

// A plucked note of the take's pitch with its cycle's small differences of pick and place.
Pluck basicPluck(const ZorvTake& take)
{
    Pluck p;
    p.onset = pickOnset;
    p.note = take.pitch;
    p.t60 = sustainT60(take.pitch) * (1.0 - 0.05 * take.cycle);
    p.pluckPosition = 0.17 + 0.02 * take.cycle;
    p.brightness = (take.timbre == 0 ? 0.9 : 0.35) - 0.08 * take.cycle;
    p.damping = take.timbre == 0 ? 0.15 : 0.45;
    return p;
}

struct Recipe
{
    double seconds = 1.0;
    double loopStart = 0.0; // seconds; 0 = unlooped
    double loopEnd = 0.0;
};

// Length, loop and pick attack of every sound, in the order of ZorvSound.
const Recipe recipes[] = {
    { 0.0, 0, 0 },      // Sustain: as long as the string rings (sustainSeconds)
    { 0.5, 0, 0 },      // PalmMute
    { 0.8, 0, 0 },      // NaturalHarmonic
    { 0.8, 0, 0 },      // ArtificialHarmonic
    { 0.8, 0, 0 },      // Pop
    { 0.9, 0, 0 },      // Legato
    { 0.8, 0, 0 },      // SlideUp
    { 0.8, 0, 0 },      // SlideDown
    { 0.9, 0, 0 },      // SlideIn
    { 0.6, 0, 0 },      // SlideOut
    { 1.25, 0.8, 1.2 }, // SlideGuitar: two vibrato periods loop without a jump of pitch
    { 0.25, 0, 0 },     // ReleaseNoise
    { 0.3, 0, 0 },      // FretNoise
    { 0.25, 0, 0 },     // SilentPress
    { 0.45, 0, 0 },     // Scratch
    { 0.6, 0, 0 },      // HitTop
    { 0.35, 0, 0 },     // Slap
    { 0.35, 0, 0 },     // StrokeDown
    { 0.35, 0, 0 },     // StrokeUp
    { 0.3, 0, 0 },      // SilentStroke
};

// Plays the take's sound into the renderer.
void play(const ZorvTake& take, Renderer& r)
{
    Pluck p = basicPluck(take);
    switch (take.sound)
    {
    case ZorvSound::Sustain:
        r.pluck(p);
        return;
    case ZorvSound::PalmMute:
        p.t60 = 0.35;
        p.damping = 1.0;
        p.pluckPosition = 0.12;
        r.pluck(p);
        return;
    case ZorvSound::NaturalHarmonic:
    case ZorvSound::ArtificialHarmonic:
        // The sample note names the harmonic an octave below the pitch it sounds at.
        p.note += 12.0;
        p.t60 = 2.2;
        p.damping = take.sound == ZorvSound::NaturalHarmonic ? 0.85 : 0.2;
        p.pluckPosition = take.sound == ZorvSound::NaturalHarmonic ? 0.5 : 0.08;
        r.pluck(p);
        return;
    case ZorvSound::Pop:
        p.damping = 0.05;
        p.pluckPosition = 0.1;
        p.brightness = 1.0;
        r.pluck(p);
        r.noise(pickOnset, 0.003, 3500.0, 0.6);
        return;
    case ZorvSound::Legato:
        p.onset = ZorvGuitarSynth::legatoOnsetFrames / fs;
        p.excite = Excite::Hammer;
        p.damping = 0.3;
        r.pluck(p);
        r.thump(p.onset, 180.0, 0.01, 0.05);
        return;
    case ZorvSound::SlideUp:
    case ZorvSound::SlideDown:
        p.onset = 0.002;
        p.excite = Excite::Ring;
        p.glideFrom = take.sound == ZorvSound::SlideUp ? -2.0 : 2.0;
        p.glideSeconds = 0.09;
        r.pluck(p);
        r.noise(0.002, 0.04, 2600.0, 0.02);
        return;
    case ZorvSound::SlideIn:
        p.glideFrom = -3.0;
        p.glideDelay = 0.01;
        p.glideSeconds = 0.15;
        r.pluck(p);
        r.noise(pickOnset, 0.06, 2400.0, 0.02);
        return;
    case ZorvSound::SlideOut:
        p.onset = 0.002;
        p.excite = Excite::Ring;
        p.glideTo = -7.0;
        p.glideDelay = 0.1; // the note is heard before the slide takes it away
        p.glideSeconds = 0.42;
        p.t60 = 0.9;
        r.pluck(p);
        r.noise(p.glideDelay, 0.12, 2200.0, 0.02);
        return;
    case ZorvSound::SlideGuitar:
        // A bottleneck note: slides into pitch, then a slow vibrato, held steady for the loop.
        p.glideFrom = -0.6;
        p.glideSeconds = 0.12;
        p.vibratoCents = 12.0;
        p.vibratoStart = 0.3;
        p.t60 = 8.0;
        p.damping = 0.35;
        r.pluck(p);
        r.steady(toFrames(0.55));
        return;
    case ZorvSound::ReleaseNoise:
        r.thump(0.002, noteHz(take.pitch), 0.03, 0.4);
        r.noise(0.002, 0.02, 1800.0 + 300.0 * take.string, 0.3 - 0.05 * take.cycle);
        return;
    case ZorvSound::FretNoise:
        r.noise(pickOnset, 0.012, 3000.0 + 400.0 * take.cycle, 0.5);
        r.thump(pickOnset, 150.0, 0.025, 0.3);
        return;
    case ZorvSound::SilentPress:
        r.thump(0.002, 120.0 + 15.0 * take.cycle, 0.04, 0.5);
        r.noise(0.002, 0.03, 700.0, 0.2);
        return;
    case ZorvSound::Scratch:
        if (take.variant == 0)
            r.scratch(pickOnset, 0.4, 600.0 + 50.0 * take.cycle, 150.0, 0.5);
        else
            r.scratch(pickOnset, 0.4, 150.0, 600.0 + 50.0 * take.cycle, 0.5);
        return;
    case ZorvSound::HitTop:
        r.thump(pickOnset, 95.0, 0.08, 0.6);
        r.thump(pickOnset, 190.0 + 10.0 * take.cycle, 0.05, 0.4);
        r.noise(pickOnset, 0.01, 420.0, 0.5);
        for (int s = 0; s < 6; ++s)
        {
            Pluck open;
            open.onset = pickOnset;
            open.note = openStringNotes[s];
            open.t60 = 1.5;
            open.excite = Excite::Ring;
            open.level = 0.1;
            r.pluck(open);
        }
        return;
    case ZorvSound::Slap:
        p.note = 40.0;
        p.t60 = 0.5;
        p.damping = 0.6;
        p.brightness = 1.0;
        r.pluck(p);
        r.noise(pickOnset, 0.004, 2000.0, 1.0);
        return;
    case ZorvSound::StrokeDown:
    case ZorvSound::StrokeUp:
        r.mutedStroke(take.sound == ZorvSound::StrokeDown, take.variant == 0 ? 0.007 : 0.01,
                      (take.variant == 0 ? 0.5 : 0.8) - 0.1 * take.cycle);
        return;
    case ZorvSound::SilentStroke:
        for (int i = 0; i < 6; ++i)
            r.noise(pickOnset + 0.008 * i, 0.002, 4000.0 + 300.0 * take.cycle, 0.2);
        return;
    }
}

void normalise(std::vector<float>& samples, float peakTarget)
{
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    if (peak > 0.0f)
        for (float& s : samples)
            s *= peakTarget / peak;
}

void fadeOut(std::vector<float>& samples, int channels, size_t frames)
{
    const size_t fade = std::min(frames, toFrames(0.06));
    for (size_t i = 0; i < fade; ++i)
    {
        const auto gain = static_cast<float>(0.5 - 0.5 * std::cos(twoPi * 0.5 * static_cast<double>(i) / fade));
        for (int c = 0; c < channels; ++c)
            samples[(frames - 1 - i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] *= gain;
    }
}
} // namespace

ZorvRendered ZorvGuitarSynth::render(const ZorvTake& take, const std::string& setName)
{
    const auto seed = static_cast<unsigned>(std::hash<std::string> {}(setName + take.key(false)));
    const Recipe& recipe = recipes[static_cast<int>(take.sound)];
    const size_t frames = toFrames(take.sound == ZorvSound::Sustain ? sustainSeconds(take.pitch) : recipe.seconds);
    Renderer renderer(frames, seed);
    play(take, renderer);
    const int channels = take.format.channels;

    ZorvRendered out;
    const double combNote = take.pitch > 0 ? take.pitch : 52.0;
    auto audio = renderer.pickUp(pickupFor(setName), combNote, channels);
    audio.resize(frames * static_cast<size_t>(channels));
    // Six strings struck at once add up: a single take peaks far below full scale, so that a
    // full-velocity chord keeps its headroom through the instrument.
    normalise(audio, take.timbre == 0 ? hardPeak : hardPeak * 0.7f);
    if (recipe.loopEnd > 0.0)
    {
        out.loopStart = static_cast<int64_t>(toFrames(recipe.loopStart));
        out.loopEnd = static_cast<int64_t>(toFrames(recipe.loopEnd));
    }
    else
        fadeOut(audio, channels, frames);

    out.pcm.channels = channels;
    out.pcm.bytesPerSample = take.format.bytesPerSample;
    out.pcm.cueFrames = take.format.cueFrames;
    out.pcm.samples.assign(take.format.cueFrames * static_cast<size_t>(channels), 0.0f);
    out.pcm.samples.insert(out.pcm.samples.end(), audio.begin(), audio.end());
    return out;
}
