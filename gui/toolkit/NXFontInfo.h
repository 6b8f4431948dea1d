#pragma once
// A font named by family, style and height, resolved once at construction: to one of the nine
// embedded faces (fts()), or to an installed font, or to the platform's fallback.
//
// The embedded faces and the shared descriptors are built on first use (function-local statics),
// never during static initialisation, whose order across files is unspecified. Message thread.

#include <array>
#include <juce_graphics/juce_graphics.h>

class NXFontInfo
{
public:
    static constexpr int numSlots = 9;

    NXFontInfo(const juce::String& family, const juce::String& style, float height);

    /** The font to draw with: the embedded face of the slot or the system font, at this height
        clamped to 0.1..10000. The shared table entry itself never changes. */
    juce::Font getFont() const;

    /** The embedded faces by slot: 0-2 DINPro Regular/Medium/Bold, 3-4 Helvetica Regular/Bold,
        5 HelveticaNeue LT 67 MdCn, 6 FZHei-B01T, 7 FZDaHei-B02T, 8 NorvoxTab; height 14. */
    static const std::array<juce::Font, numSlots>& fts();
    struct EmbeddedFile
    {
        const char* data = nullptr;
        int size = 0;
    };
    /** The embedded file of a slot (both Chinese slots share one face). */
    static EmbeddedFile slotData(int slot);

    juce::String family;
    juce::String style;
    float height;
    int fontIndex = -1;

private:
    static int embeddedSlot(const juce::String& family, const juce::String& style);
    void resolveOnSystem();
};
