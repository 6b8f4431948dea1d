/*
 * Both readable value types become text here, over the virtual readValue, so a store implements
 * only the raw read and shares this conversion.
 */
#include "platform/NXRegistryStore.h"

juce::String NXRegistryStore::readString(const juce::String& path, const juce::String& fallback) const
{
    NXRegistryValue value;
    if (readValue(path, value).failed())
        return fallback;
    switch (value.type)
    {
    case NXRegistryValue::Type::text:
        return value.text;
    case NXRegistryValue::Type::dword:
        return juce::String(value.number);
    default:
        return fallback;
    }
}
