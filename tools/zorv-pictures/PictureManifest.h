#pragma once
// One row of the picture manifest: what the generator draws and under which name the plug-in embeds
// it. Rows are tab-separated: file, family, width, height, frames, drawer, arguments ("key=value"
// pairs separated by ";"). Strips are vertical: frame k occupies (0, k * height / frames, width,
// height / frames). Lines starting with "#" and the header line ("file" in the first column) are skipped.

#include <juce_core/juce_core.h>
#include <vector>

struct PictureSpec
{
    juce::String file;
    juce::String family;
    int width = 0;
    int height = 0;
    int frames = 1;
    juce::String drawer;
    juce::StringPairArray args;

    int frameHeight() const noexcept { return frames > 0 ? height / frames : height; }
    /** The name juce_add_binary_data gives the embedded file ("Knob.png" -> "Knob_png"). */
    juce::String resourceName() const;
};

struct PictureManifest
{
    /** Reads a manifest; a malformed row is reported in errors and left out. */
    static std::vector<PictureSpec> parse(const juce::String& text, juce::StringArray& errors);
    static std::vector<PictureSpec> load(const juce::File& file, juce::StringArray& errors);
};
