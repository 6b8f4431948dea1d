#pragma once
// One playing sample. The audio thread renders it frame by frame; the voice module owns it.
// (Least form: the state and accessors that the configurator and the instrument's mix use; reading
// and rendering the sample come with the voices themselves.)

#include "engine/NXEnvelopeConfig.h"
#include <algorithm>
#include <cstdint>

class NXInstrument;
class NXSample;

class NXVoice
{
public:
    /** The start values of one note, filled by the voice module and completed by the configurator. */
    struct VoiceConfig
    {
        int note = 0;
        float velocity = 0.0f;
        int transpose = 0;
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

    NXVoice(NXInstrument& owner, Listener* voiceListener) noexcept : instrument(owner), listener(voiceListener) {}
    virtual ~NXVoice() = default;

    /** Renders one frame into left and right; false when the voice is silent. */
    bool processFrame(float& left, float& right) noexcept
    {
        left = right = 0.0f;
        return false;
    }

    /** Shortens the release to the fast release (a cut); starts it when not releasing yet. Returns
        whether the release started now. */
    bool startFastRelease() noexcept
    {
        envelope.releaseCoef = std::max(envelope.releaseCoef, envelope.fastReleaseCoef);
        fastRelease = true;
        if (releasing)
            return false;
        releasing = true;
        return true;
    }

    bool isActive() const noexcept { return active; }
    bool isReleasing() const noexcept { return releasing; }
    bool isFastReleasing() const noexcept { return fastRelease; }
    bool isHeld() const noexcept { return config.held; }
    bool isCuttable() const noexcept { return config.cuttable; }
    bool onBusB() const noexcept { return config.secondBus; }
    int getKind() const noexcept { return kind; }
    int getLayer() const noexcept { return layer; }
    double getPosition() const noexcept { return position; }
    NXSample* getSample() const noexcept { return sample; }
    VoiceConfig& getConfig() noexcept { return config; }
    NXEnvelopeConfig& getEnvelope() noexcept { return envelope; }

protected:
    virtual void processFrameHelper(double framePosition, float& left, float& right) noexcept = 0;
    virtual void getAudioSamples(uint64_t frame, float& left, float& right) noexcept = 0;
    virtual void resample(uint64_t frame, float fraction, float& left, float& right) noexcept = 0;

    bool active = false;
    double position = 0.0;
    int kind = 0;
    int layer = 0;
    bool fastRelease = false;
    NXInstrument& instrument;
    NXSample* sample = nullptr;
    VoiceConfig config;
    bool releasing = false;
    NXEnvelopeConfig envelope;
    Listener* listener;
};
