#include "tab/NXTabSong.h"

bool NXTabChord::hasPlayedString() const noexcept
{
    for (int fret : frets)
        if (fret >= 0)
            return true;
    return false;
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
