/*
 * Forwards each call to the settings backend of the platform and turns its status and text into
 * the single juce::var callers expect. Reads pass through valueOrMarker, so a failure arrives as
 * marker text.
 */
#include "base/NXProperty.h"
#include "base/NXSettingsBackend.h"

juce::File NXProperty::getSettingsFile(const juce::String& fileName, const juce::String& productName)
{
    return NXSettingsBackend::forThisPlatform().getSettingsFile(fileName, productName);
}

namespace
{
// A stored text that equals a marker cannot be told from a failure. Damaged and busy files give
// "KeyNotFound" too.
juce::var valueOrMarker(const NXSettingsBackend::Reading& reading)
{
    switch (reading.status)
    {
    case NXSettingsBackend::Status::ok:
        return reading.value;
    case NXSettingsBackend::Status::fileNotFound:
        return "FileNotFound";
    default:
        // Callers fall back to their defaults for a key they cannot read, whatever the reason.
        return "KeyNotFound";
    }
}
} // namespace

juce::var NXProperty::readKey(const juce::String& fileName, const juce::String& productName, const juce::String& key)
{
    return valueOrMarker(NXSettingsBackend::forThisPlatform().readKey(fileName, productName, key));
}

NXProperty::KeyReader NXProperty::readFile(const juce::String& fileName, const juce::String& productName)
{
    // The backend's reader is moved into the returned function, which therefore owns it and can
    // outlive this call.
    return [reader = NXSettingsBackend::forThisPlatform().readFile(fileName, productName)](const juce::String& key)
    { return valueOrMarker(reader(key)); };
}

int NXProperty::readIntKey(const juce::String& fileName, const juce::String& productName, const juce::String& key)
{
    return readKey(fileName, productName, key).toString().getIntValue();
}

void NXProperty::setKey(const juce::String& fileName, const juce::String& productName, const juce::String& key,
                        const juce::String& value)
{
    // The returned status is dropped, so callers do not learn of a failed write.
    NXSettingsBackend::forThisPlatform().setKey(fileName, productName, key, value);
}
