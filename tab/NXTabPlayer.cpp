#include "tab/NXTabPlayer.h"
#include "tab/NXTabFileReader.h"

bool NXTabPlayer::setSong(NXTabSong newSong)
{
    const int playable = newSong.firstPlayableTrack();
    if (playable < 0)
        return false;
    song = std::make_unique<NXTabSong>(std::move(newSong));
    trackIndex = playable;
    pendingMeasure = pendingBeat = 0;
    return true;
}

bool NXTabPlayer::load(const juce::String& path)
{
    auto read = NXTabFileReader::readFile(juce::File::createFileWithoutCheckingPath(path));
    if (read.song == nullptr)
        return false;
    if (read.song->title.isEmpty())
        read.song->title = "t" + path.fromLastOccurrenceOf("/", false, false)
                                     .fromLastOccurrenceOf("\\", false, false)
                                     .upToLastOccurrenceOf(".", false, false);
    return setSong(std::move(*read.song));
}

bool NXTabPlayer::jumpToBeat(int measure, int beat)
{
    if (!hasSong())
        return false;
    const auto& measures = getTrack().measures;
    if (measure < 0 || measure >= static_cast<int>(measures.size()))
        return false;
    if (beat < 0 || beat >= static_cast<int>(measures[static_cast<size_t>(measure)].beats.size()))
        return false;
    pendingMeasure = measure;
    pendingBeat = beat;
    jumpPending = true;
    return true;
}
