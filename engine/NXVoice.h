#pragma once
// One playing sample: a fractional read position advanced at the note's pitch, an attack-hold-
// decay-sustain-release envelope, rendered a stretch of frames at a time into the instrument's mix.
//
// A stretch is cut into runs of at most maxRun frames that end where something changes for the voice:
// the sample's end, a streaming window's edge, silence. In a run the step is fixed after the first
// frame (the instrument's pitch factors only change between stretches), so the positions, the
// envelope and the frames are each computed in their own tight loop; frames whose four neighbours
// lie inside the voice's readable memory are interpolated without a bounds check, the few others
// (a sample's first and last frames, a window's seams) one at a time through processFrameHelper.
//
// Threads: prepare, render and reset run on the audio thread and neither allocate nor lock
// (the voice module's stop-at-once also calls reset from the loading or message thread while audio
// is suspended). Owns nothing: the sample belongs to the pool, the instrument and the listener (the
// voice module) own the voice. Subclasses read the sample's data: NXMemoryVoice from memory; a
// streaming voice adds its stream buffers and overrides the sample hand-over hooks.
//
//   free --prepare--> sounding (attack, hold, decay/sustain) --startRelease--> releasing
//     ^                                                                            |
//     +------------ reset (level reached 0, sample ended, stopped at once) <-------+
//                   (a note parked on a stolen voice starts at once from reset)

#include "engine/NXEnvelopeConfig.h"
#include <cstdint>

class NXInstrument;
class NXSample;

namespace zorvtest
{
struct FrameReference; // the frame-by-frame rendering the tests hold the block path to
}

class NXVoice
{
public:
    /** The start values of one note, filled by the voice module and completed by the configurator. */
    struct VoiceConfig
    {
        int note = 0;
        float velocity = 0.0f;      // 0..127; prepare replaces it by the velocity gain
        int transpose = 0;          // semitones
        double startPosition = 0.0; // frames; negative values delay the sound
        bool followsBend = true;
        bool secondBus = false;
        bool cuttable = true;
        float levelScale = 1.0f;
        bool held = false;
    };

    /** Told when a voice has finished. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onVoiceReset(NXVoice* voice) = 0;
    };

    NXVoice(NXInstrument& instrument, Listener* listener) noexcept;
    virtual ~NXVoice() = default;

    /** Starts a note on a free voice; false (changing nothing) for a null sample or an active voice. */
    virtual bool prepare(NXSample* sample, const VoiceConfig& config, const NXEnvelopeConfig& envelope, int kind,
                         int layer) noexcept;

    /** Adds up to numFrames frames of the voice to left and right (right null: left only); the first
        is the instrument's frame firstFrame (it orders a parked note's start among other starts).
        Stops early right after the voice has reset, so that the caller can route a parked note
        that started on it anew. Returns the frames rendered (silent frames of a start delay count). */
    int render(float* left, float* right, int numFrames, uint64_t firstFrame) noexcept;

    /** Ends the note at once; starts a parked note if there is one. */
    void reset() noexcept;

    void startRelease() noexcept { releasing = true; }
    /** Shortens the release to the fast release (a cut); starts it when not releasing yet. Returns
        whether the release started now. */
    bool startFastRelease() noexcept;
    /** A steal: the voice fades out within about a millisecond and the next note waits on it. */
    void prepareForSteal(float sampleRate) noexcept;
    /** The note that starts when this voice has finished (replacing any earlier one). */
    void park(NXSample* sample, const VoiceConfig& config, const NXEnvelopeConfig& envelope, int kind,
              int layer) noexcept;
    void clearParked() noexcept
    {
        parked = false;
        parkedNoteSample = nullptr;
    }

    /** The voice plays this group's note at this transpose as this kind and layer. */
    bool matches(int group, int note, int transpose, int kind, int layer) const noexcept;
    bool isOfGroup(int group, int kind, int layer) const noexcept;

    bool isActive() const noexcept { return active; }
    bool isReleasing() const noexcept { return releasing; }
    bool isFastReleasing() const noexcept { return fastRelease; }
    bool isParked() const noexcept { return parked; }
    bool isHeld() const noexcept { return config.held; }
    void setHeld() noexcept { config.held = true; }
    bool isCuttable() const noexcept { return config.cuttable; }
    bool onBusB() const noexcept { return config.secondBus; }
    int getKind() const noexcept { return kind; }
    int getLayer() const noexcept { return layer; }
    uint64_t getStamp() const noexcept { return stamp; }
    float getLevel() const noexcept { return level; }
    double getStep() const noexcept { return step; }
    double getPosition() const noexcept { return position; }
    NXSample* getSample() const noexcept { return sample; }
    const VoiceConfig& getConfig() const noexcept { return config; }
    /** The configurator glides the pick-attack divisor once the attack has passed. */
    void setLevelScale(float scale) noexcept { config.levelScale = scale; }
    NXEnvelopeConfig& getEnvelope() noexcept { return envelope; }

    /** The longest run rendered in one go: the size of a run's scratch arrays on the stack. */
    static constexpr int maxRun = 64;

protected:
    /** Memory the voice reads without bounds checks: frame i of the sample is data[(i - offset) *
        channels] while 0 <= i - offset < frames. */
    struct Readable
    {
        const float* data = nullptr;
        uint64_t offset = 0;
        uint64_t frames = 0;
        int channels = 1;
    };

    /** The memory the coming run reads; nothing (every frame through processFrameHelper) by default. */
    virtual Readable readable() noexcept { return {}; }
    /** The position at which the reads move to other memory: a run ends there. */
    virtual double readableEnd() const noexcept;
    virtual void updateVoicePos() noexcept { position += step; }
    virtual void processFrameHelper(double framePosition, float& left, float& right) noexcept = 0;
    virtual void getAudioSamples(uint64_t frame, float& left, float& right) noexcept = 0;
    virtual void resample(uint64_t frame, float fraction, float& left, float& right) noexcept = 0;
    /** The voice has finished with its sample; a streaming voice hands it to the disk thread. */
    virtual void releaseSample() noexcept {}

    /** Niemitalo's optimal 4-point, 3rd-order polynomial interpolator for 2x oversampled input, in
        its z-form (z = fraction - 1/2), between y0 and y1; single precision. */
    static float interpolate(float ym1, float y0, float y1, float y2, float fraction) noexcept
    {
        const float z = fraction - 0.5f;
        const float even1 = y1 + y0, odd1 = y1 - y0;
        const float even2 = y2 + ym1, odd2 = y2 - ym1;
        const float* w = interpolatorWeights;
        const float c0 = even1 * w[0] + even2 * w[1];
        const float c1 = odd1 * w[2] + odd2 * w[3];
        const float c2 = even1 * w[4] + even2 * w[5];
        const float c3 = odd1 * w[6] + odd2 * w[7];
        return ((c3 * z + c2) * z + c1) * z + c0;
    }
    /** The interpolator's weights: c0 from even1 and even2, c1 from the odd ones, c2 even, c3 odd. */
    static constexpr float interpolatorWeights[8] = { 0.45868972f,  0.041314021f, 0.48068026f,  0.17577925f,
                                                      -0.24618500f, 0.24614027f,  -0.36030924f, 0.10174986f };

    void updateStep() noexcept;
    /** The step from the instrument's current pitch factors, within the range every voice keeps. */
    double currentStep() const noexcept;
    /** One envelope step; false when the level has reached silence. */
    bool advanceEnvelope() noexcept;
    uint64_t nextStamp() noexcept;

    bool active = false;
    double rateRatio = 0.0;
    double position = 0.0;
    double step = 0.0;
    float pitchRatio = 0.0f;
    int kind = 0;
    int layer = 0;
    bool fastRelease = false;
    NXInstrument& instrument;
    NXSample* sample = nullptr;
    VoiceConfig config;
    float level = 0.0f;
    bool releasing = false;
    bool attacking = true;
    NXEnvelopeConfig envelope;
    Listener* listener;
    bool parked = false;
    NXSample* parkedNoteSample = nullptr;
    VoiceConfig parkedNoteConfig;
    NXEnvelopeConfig parkedNoteEnvelope;
    int parkedNoteKind = 0;
    int parkedNoteLayer = 0;
    uint64_t stamp = 0;

private:
    friend struct zorvtest::FrameReference;

    /** Renders one run of at most maxRun frames from a position at or past 0; returns its frames
        and sets ended when the voice has reset after them. */
    int renderRun(float* left, float* right, int numFrames, uint64_t firstFrame, bool& ended) noexcept;
    /** Frames at positions p[0..n) into l and r (silence where there is no data). */
    void readFrames(const double* p, float* l, float* r, int n) noexcept;
    static void interpolateMono(const Readable& memory, const double* p, float* l, float* r, int from, int to) noexcept;
    static void interpolateStereo(const Readable& memory, const double* p, float* l, float* r, int from,
                                  int to) noexcept;
};
