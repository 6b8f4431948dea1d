// The current user's registry, through the framework's Windows registry helpers, in the default
// registry view of the process (Windows builds only; other builds keep no registry values,
// NXRegistryStorePosix.cpp). NXFileRegistryStore stands in for it in the Linux tests.

#include "platform/NXRegistryStore.h"
#include <windows.h>

namespace
{
class Win32RegistryStore final : public NXRegistryStore
{
public:
    juce::Result readValue(const juce::String& path, NXRegistryValue& value) const override
    {
        value = {};
        juce::MemoryBlock data;
        switch (juce::WindowsRegistry::getBinaryValue(path, data))
        {
        case REG_NONE: // no such value, or one without a type: neither can be read
            break;
        case REG_SZ:
            value.type = NXRegistryValue::Type::text;
            // Stored strings need not end in a null character: the length bounds the read.
            value.text = juce::String(juce::CharPointer_UTF16(static_cast<const WCHAR*>(data.getData())),
                                      data.getSize() / sizeof(WCHAR));
            break;
        case REG_DWORD:
            value.type = NXRegistryValue::Type::dword;
            if (data.getSize() >= sizeof(DWORD))
                value.number = *static_cast<const DWORD*>(data.getData());
            break;
        default:
            value.type = NXRegistryValue::Type::other;
            break;
        }
        return juce::Result::ok();
    }

    juce::Result writeText(const juce::String& path, const juce::String& text) override
    {
        if (!juce::WindowsRegistry::setValue(path, text))
            return juce::Result::fail("The registry value " + path + " could not be written");
        return juce::Result::ok();
    }
};
} // namespace

NXRegistryStore* NXRegistryStore::forThisPlatform()
{
    static Win32RegistryStore store;
    return &store;
}
