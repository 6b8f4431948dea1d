#pragma once
// One playing sample. The audio thread renders it frame by frame; the voice module owns it.

class NXVoice
{
public:
    /** The start values of one note, filled by the voice module and completed by the configurator. */
    struct VoiceConfig
    {
    };

    virtual ~NXVoice() = default;

    /** Renders one frame; false when the voice contributes nothing. */
    virtual bool processFrame(float& left, float& right) noexcept = 0;

    bool isActive() const noexcept { return active; }
    bool onBusB() const noexcept { return busB; }
    int getKind() const noexcept { return kind; }
    int getLayer() const noexcept { return layer; }

protected:
    bool active = false;
    bool busB = false;
    int kind = 0;
    int layer = 0;
};
