#include "tab/NXTabPlayer.h"

void NXTabPlayer::setSong(NXTabSong newSong)
{
    song = std::move(newSong);
    songLoaded = !song.measures.empty();
}

bool NXTabPlayer::jumpToBeat(int measure, int beat)
{
    if (!songLoaded || measure < 0 || measure >= static_cast<int>(song.measures.size()))
        return false;
    if (beat < 0 || beat >= static_cast<int>(song.measures[static_cast<size_t>(measure)].beats.size()))
        return false;
    pendingMeasure = measure;
    pendingBeat = beat;
    jumpPending = true;
    return true;
}
