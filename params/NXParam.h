#pragma once
// A parameter: maps a normalised value 0..1 to its value and text. (Least form: linear floats, stored unbounded.)

#include <atomic>
#include <juce_core/juce_core.h>

class NXParam
{
public:
    NXParam(juce::String paramName, float minValue, float maxValue, float defaultValue, bool isAutomatable)
        : name(std::move(paramName)), min(minValue), max(maxValue), def(defaultValue), automatable(isAutomatable),
          value(defaultValue)
    {
    }
    virtual ~NXParam() = default;

    float getValue() const noexcept { return value.load(); }
    void setValue(float v) noexcept { value.store(v); }
    float getDefault() const noexcept { return def; }
    float normalise(float v) const noexcept { return max > min ? (v - min) / (max - min) : 0.0f; }
    float denormalise(float x) const noexcept { return min + juce::jlimit(0.0f, 1.0f, x) * (max - min); }
    bool isOn() const noexcept { return getValue() > 0.5f; }

    const juce::String name;
    const float min, max, def;
    const bool automatable;

private:
    std::atomic<float> value;
};

/** A float parameter whose per-frame readers smooth it. */
class NXParamFloat : public NXParam
{
public:
    using NXParam::NXParam;
    NXParamFloat() : NXParam({}, 0.0f, 1.0f, 0.0f, false) {}

    /** Advances the one-pole smoother one step towards the value and returns it; one call per frame. */
    float smoothedValue() noexcept
    {
        smoothState = smoothGain * getValue() + 0.995f * smoothState;
        return smoothState;
    }

    float smoothState = 0.0f;
    float smoothGain = 1.0f - 0.995f;
};
