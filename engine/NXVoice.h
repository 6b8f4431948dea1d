#pragma once
// One playing sample. The audio thread renders it frame by frame; the voice module owns it.
// (Least form: the fields the configurator and the instrument's mix read; rendering comes with the
// voices themselves.)

#include "engine/NXEnvelopeConfig.h"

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
        float levelScale = 1.0f; // the pick-attack divisor of the configurator
        bool held = false;
    };

    virtual ~NXVoice() = default;

    /** Renders one frame; false when the voice contributes nothing. */
    virtual bool processFrame(float& left, float& right) noexcept = 0;

    bool isActive() const noexcept { return active; }
    bool onBusB() const noexcept { return config.secondBus; }
    int getKind() const noexcept { return kind; }
    int getLayer() const noexcept { return layer; }

    bool active = false;
    double position = 0.0; // frames
    int kind = 0;
    int layer = 0;
    bool fastRelease = false;
    NXInstrument* instrument = nullptr;
    NXSample* sample = nullptr;
    VoiceConfig config;
    bool releasing = false;
    NXEnvelopeConfig envelope;
};
