#pragma once
// A store of typed values addressed by registry paths ("HKEY_CURRENT_USER\Software\<maker>\<product>
// \<value name>": the key's path, then the value's name). The Windows build reads and writes the
// current user's registry (platform/windows/); NXFileRegistryStore keeps the same values, with
// their types, in a file. Key and value names compare without regard to case, as the registry's do.
// Calls run on the message thread.

#include <juce_core/juce_core.h>

struct NXRegistryValue
{
    enum class Type
    {
        absent, // no such value (or no such key)
        text,   // REG_SZ
        dword,  // REG_DWORD
        other   // any other type
    };

    Type type = Type::absent;
    juce::String text;       // for text
    juce::uint32 number = 0; // for dword
};

class NXRegistryStore
{
public:
    virtual ~NXRegistryStore() = default;

    /** Reads a value; fails (and gives an absent value) only when the store itself cannot be read. */
    virtual juce::Result readValue(const juce::String& path, NXRegistryValue& value) const = 0;
    /** Writes a text value, replacing a value of any type; creates the key when it is missing. */
    virtual juce::Result writeText(const juce::String& path, const juce::String& text) = 0;

    /** A value as text: a text value's text, a DWORD's decimal number; fallback for anything else,
        for a missing value and for a store that cannot be read. */
    juce::String readString(const juce::String& path, const juce::String& fallback) const;

    /** The store of the platform this build is for; null where the product keeps no registry values. */
    static NXRegistryStore* forThisPlatform();
};
