#include "tab/NXTabSong.h"

int NXTabDuration::plainTicks() const noexcept
{
    const int base = 3840 / value;
    if (dotted)
        return base + base / 2;
    if (doubleDotted)
        return base + (base * 3) / 4;
    return base;
}

int NXTabDuration::ticks() const noexcept
{
    return plainTicks() * tupletTimes / tupletEnters;
}

bool NXTabChord::hasPlayedString() const noexcept
{
    for (int fret : frets)
        if (fret >= 0)
            return true;
    return false;
}

NXTabBeat::NXTabBeat()
{
    voices[1].index = 1;
}

const NXTabPageSetup& NXTabPageSetup::defaults()
{
    static const NXTabPageSetup setup;
    return setup;
}

int NXTabSong::firstPlayableTrack() const noexcept
{
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].isPlayableGuitar())
            return static_cast<int>(i);
    return -1;
}

juce::String displayText(const juce::String& modelText)
{
    return modelText.isEmpty() ? modelText : modelText.substring(1);
}
