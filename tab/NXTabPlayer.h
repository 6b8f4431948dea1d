#pragma once
// Plays a Guitar Pro song through the guitar logic in time with the host. (Least form: loads and holds
// the song, the played track and its play position.)

#include "music/NXClock.h"
#include "music/NXFileExporter.h"
#include "tab/NXTabSong.h"
#include <juce_core/juce_core.h>
#include <memory>

class KRLocalPluginController;
class NXInstrument;
class NXPluginExtAPI;
class NXRiffer;
class NXStrummer;
class QOMParameterList;

class NXTabPlayer : public NXClock, public NXFileExporter
{
public:
    NXTabPlayer(NXStrummer* chordStrummer, NXRiffer* riffPlayer, NXPluginExtAPI* api, NXInstrument* owner,
                QOMParameterList* params, KRLocalPluginController* ctrl)
        : instrument(owner), strummer(chordStrummer), riffer(riffPlayer), extAPI(api), parameterList(params),
          controller(ctrl)
    {
    }

    bool onHit() override { return false; }
    std::string generateFile() override { return {}; }

    bool hasSong() const noexcept { return song != nullptr; }
    const NXTabSong& getSong() const noexcept { return *song; }
    /** The played track; only while hasSong(). */
    const NXTabTrack& getTrack() const noexcept { return song->tracks[static_cast<size_t>(trackIndex)]; }
    int getTrackIndex() const noexcept { return trackIndex; }
    /** Makes newSong current with its first playable track; false, and nothing changed, when it has none.
        Message thread, while the player is stopped: the hand-over to a running audio thread is playback's
        business and not yet built. */
    bool setSong(NXTabSong newSong);

    /** Moves the play position; false, and nothing done, when there is no such measure or beat. */
    bool jumpToBeat(int measure, int beat);
    /** Reads a Guitar Pro file (version 3, 4, 5 or a ".gpx" container) and makes it the current song.
        False, and the previous song kept, when the file is refused or has no playable track. */
    bool load(const juce::String& path);

    int pendingMeasure = 0;
    int pendingBeat = 0;
    bool jumpPending = false;
    NXInstrument* instrument;

private:
    NXStrummer* strummer;
    NXRiffer* riffer;
    NXPluginExtAPI* extAPI;
    QOMParameterList* parameterList;
    KRLocalPluginController* controller;
    std::unique_ptr<NXTabSong> song;
    int trackIndex = -1;
};
