#include "tab/NXTabSong.h"
#include <type_traits>

namespace
{
/** Whether vectors of the record move it when they grow: a record whose move could throw is copied
    instead, with its whole subtree, each time. */
template <typename... Records>
constexpr bool movedByVectors = (... && (std::is_nothrow_move_constructible_v<Records> &&
                                         std::is_nothrow_move_assignable_v<Records>));
static_assert(movedByVectors<NXTabNote, NXTabVoice, NXTabBeat, NXTabMeasure, NXTabMeasureHeader, NXTabTrack,
                             NXTabLyricLine, NXTabSong>,
              "a song record that can throw while moving is copied whole whenever a vector of them grows");
} // namespace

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
