/*
 * Converts parameter values between the normalised 0..1 scale, real units and host text for
 * linear, logarithmic, whole-number and on/off parameters. Storing does not clamp, so a real value
 * has to go through limit first. The numeric kinds also limit inside normalise, so a value out of
 * range lands at the nearest end of the scale.
 */
#include "params/NXParam.h"

#include <cmath>

float NXParam::getValueForText(const juce::String& text) const
{
    return text.getFloatValue();
}

float NXParam::limit(float v) const
{
    return juce::jlimit(minValue, maxValue, v);
}

void NXParam::setRange(float lo, float hi)
{
    minValue = lo;
    maxValue = hi;
}

float NXParamFloat::deNormalize(float x) const
{
    return minValue + (maxValue - minValue) * x;
}

// Needs maxValue to differ from minValue, since the span is the divisor.
float NXParamFloat::normalise(float v) const
{
    return (limit(v) - minValue) / (maxValue - minValue);
}

juce::String NXParamFloat::getParamText(float v) const
{
    return juce::String(v, 2);
}

void NXParamFloat::storeValue(float v)
{
    // With a divisor of 1000, 250 is kept as 0.25 and readValue multiplies it back.
    value = v / storedDivisor;
}

float NXParamFloat::readValue() const
{
    return value * storedDivisor;
}

float NXParamFloatLog::deNormalize(float x) const
{
    // Equal moves of x multiply the value equally: over 20..20000, x = 0.5 gives about 632, not
    // 10010.
    return std::pow(10.0f, logMin + (logMax - logMin) * x);
}

float NXParamFloatLog::normalise(float v) const
{
    return (std::log10(limit(v)) - logMin) / (logMax - logMin);
}

void NXParamFloatLog::setRange(float lo, float hi)
{
    // Both bounds must be above 0 to have a logarithm.
    NXParam::setRange(lo, hi);
    logMin = std::log10(lo);
    logMax = std::log10(hi);
}

int NXParamInt::stepCount() const
{
    return juce::jmax(1, static_cast<int>(maxValue - minValue) + 1);
}

float NXParamInt::deNormalize(float x) const
{
    const int n = stepCount();
    // With range 0..3, n is 4: x = 0.5 selects step 2, while x = 1 gives 4, which the jmin below
    // brings back to 3.
    const auto step = static_cast<int>(std::floor(juce::jlimit(0.0, 1.0, static_cast<double>(x)) * n));
    return minValue + static_cast<float>(juce::jmin(n - 1, step));
}

float NXParamInt::normalise(float v) const
{
    // In range 0..3, value 2 becomes 2.5 / 4 = 0.625, and deNormalize floors 2.5 back to 2.
    return (std::trunc(limit(v)) - minValue + 0.5f) / static_cast<float>(stepCount());
}

juce::String NXParamInt::getParamText(float v) const
{
    return juce::String(static_cast<int>(v) + textOffset);
}

float NXParamInt::getValueForText(const juce::String& text) const
{
    return static_cast<float>(text.getIntValue()) - static_cast<float>(textOffset);
}

void NXParamInt::storeValue(float v)
{
    value = static_cast<int>(v);
}

float NXParamInt::readValue() const
{
    return static_cast<float>(value.load());
}

float NXParamBool::deNormalize(float x) const
{
    return isOn(x) ? 1.0f : 0.0f;
}

float NXParamBool::normalise(float v) const
{
    return isOn(v) ? 1.0f : 0.0f;
}

juce::String NXParamBool::getParamText(float v) const
{
    return isOn(v) ? "On" : "Off";
}

float NXParamBool::getValueForText(const juce::String& text) const
{
    // What hosts and scripts write for a switch: its own text, a number or a truth value.
    const auto word = text.trim();
    // Other words, "Off" and "false" included, parse as 0 and so read as off.
    for (const auto* onWord : { "On", "true", "yes" })
        if (word.equalsIgnoreCase(onWord))
            return 1.0f;
    return word.getFloatValue() > 0.0f ? 1.0f : 0.0f;
}

float NXParamBool::limit(float v) const
{
    // The registered range means nothing to a switch; -1..1 keeps every on/off meaning.
    return juce::jlimit(-1.0f, 1.0f, v);
}

void NXParamBool::storeValue(float v)
{
    value = isOn(v);
}

float NXParamBool::readValue() const
{
    return value ? 1.0f : offValue;
}
