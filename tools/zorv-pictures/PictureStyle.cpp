/*
 * Builds a picture's colours from the defaults in PictureStyle and the arguments of its manifest
 * row, which parseColour reads as hex text.
 */
#include "PictureStyle.h"

juce::Colour PictureStyle::parseColour(const juce::String& text, juce::Colour fallback)
{
    auto hex = text.trim().removeCharacters("#").replace("0x", "", true);
    if (hex.isEmpty() || !hex.containsOnly("0123456789abcdefABCDEF"))
        return fallback;
    // Six digits carry no alpha and become opaque: "00b0ec" is read as ff00b0ec.
    if (hex.length() == 6)
        hex = "ff" + hex;
    return juce::Colour(static_cast<juce::uint32>(hex.getHexValue64()));
}

PictureStyle PictureStyle::forSpec(const PictureSpec& spec)
{
    PictureStyle style;
    const std::pair<const char*, juce::Colour*> named[] = {
        { "base", &style.base },           { "panel", &style.panel },   { "edge", &style.edge },
        { "highlight", &style.highlight }, { "shadow", &style.shadow }, { "text", &style.text },
        { "accent", &style.accent },       { "warm", &style.warm },
    };
    // An absent key reads as empty text, so the colour falls back to its own default.
    for (auto& [key, colour] : named)
        *colour = parseColour(spec.args[key], *colour);
    return style;
}
