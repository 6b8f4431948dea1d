#pragma once

// One parameter of the instrument: its names, range, default and flags, its current
// value, and the mapping between the normalised value 0..1 that hosts and controls
// exchange and the real value in the parameter's own units.
//
// Threads: the parameter list's dispatcher writes the value on whatever thread sets the
// parameter (editor, host automation, audio thread, state restore); the audio thread and
// the editor read it. Values are atomics, so a reader on another thread never sees a torn write.
// Only the audio thread advances a float parameter's smoother. Nothing here blocks or
// allocates except the text.

#include <juce_core/juce_core.h>

#include <atomic>

class NXParam
{
public:
    virtual ~NXParam() = default;

    /** Normalised value 0..1 to real value. */
    virtual float deNormalize(float x) const = 0;
    /** Real value to normalised value 0..1, without remembering it. */
    virtual float normalise(float v) const = 0;
    /** Host text for a real value. */
    virtual juce::String getParamText(float v) const = 0;
    /** The real value that a host text stands for; the inverse of getParamText. */
    virtual float getValueForText(const juce::String& text) const;

    /** Real value to normalised value, remembered as normalisedValue. */
    float transParamFromUi(float v)
    {
        normalisedValue = normalise(v);
        return normalisedValue;
    }

    /** Brings a value that arrives from outside (host, file, state, editor) into the range
        that the readers of this parameter may index tables with. */
    virtual float limit(float v) const;
    /** Stores a real value that limit() has already bounded. */
    virtual void storeValue(float v) = 0;
    /** The current real value as the parameter list reports it. */
    virtual float readValue() const = 0;
    /** Sets the range; the logarithmic kind keeps its logarithms of the bounds with it. */
    virtual void setRange(float lo, float hi);

    juce::String shortName;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float defaultValue = 0.0f;
    std::atomic<float> normalisedValue { 0.0f };
    juce::String fullText;
    bool hostLocked = false;
    int id = 0;
    bool automatable = false;
    bool resettable = false;
    /** Set while the processor reports its own change of this parameter to the host. */
    std::atomic<bool> notifyingHost { false };
    /** Set while a change gesture that the processor began for this parameter is open. */
    std::atomic<bool> gestureOpen { false };
};

/** Linear float parameter with a one-pole smoother for per-frame readers. */
class NXParamFloat : public NXParam
{
public:
    float deNormalize(float x) const override;
    float normalise(float v) const override;
    juce::String getParamText(float v) const override;
    void storeValue(float v) override;
    float readValue() const override;

    /** Advances the smoother one step towards value and returns it; one call per frame. */
    float smoothedValue() noexcept
    {
        smoothState = smoothGain * value.load(std::memory_order_relaxed) - smoothFeedback * smoothState;
        return smoothState;
    }

    /** Real value in stored units: real value / storedDivisor (seconds for a millisecond
        row, a fraction for a percent row). */
    std::atomic<float> value { 0.0f };
    float storedDivisor = 1.0f;
    float smoothState = 0.0f;
    /** 1 - 0.995 in single precision (0.004999995): a time constant of about 200 reads. */
    float smoothGain = 1.0f - 0.995f;
    float smoothFeedback = -0.995f;
};

/** Float parameter on a logarithmic scale (frequencies). */
class NXParamFloatLog : public NXParamFloat
{
public:
    float deNormalize(float x) const override;
    float normalise(float v) const override;
    void setRange(float lo, float hi) override;

    float logMin = 0.0f;
    float logMax = 0.0f;
};

/** Whole-number parameter. A host value x selects step floor(x * n) of the n values, so
    that every value including the top one is reachable; a value normalises to the middle
    of its step, which survives rounding on the way back for every range width. */
class NXParamInt : public NXParam
{
public:
    float deNormalize(float x) const override;
    float normalise(float v) const override;
    juce::String getParamText(float v) const override;
    float getValueForText(const juce::String& text) const override;
    void storeValue(float v) override;
    float readValue() const override;

    std::atomic<int> value { 0 };
    /** 1 where the value is one less than what the player counts (chord slot, pattern, track,
        channel, dice notes), else 0. */
    int textOffset = 0;

private:
    int stepCount() const;
};

/** On/off parameter. The range it is registered with carries no meaning. */
class NXParamBool : public NXParam
{
public:
    /** The one on/off rule of the instrument: on from 0.5 up, for the parameter object
        and for the parameter list's dispatcher alike. */
    static bool isOn(float v) noexcept { return v >= 0.5f; }

    float deNormalize(float x) const override;
    float normalise(float v) const override;
    juce::String getParamText(float v) const override;
    float getValueForText(const juce::String& text) const override;
    float limit(float v) const override;
    void storeValue(float v) override;
    float readValue() const override;

    std::atomic<bool> value { false };
    /** What readValue reports when off: -1 or 0, depending on the parameter. */
    float offValue = 0.0f;
};
