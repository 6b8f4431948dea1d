#pragma once
// Plays a Guitar Pro song through the guitar logic in time with the host. (Least form: holds the
// song's rhythm and its play position.)

#include "music/NXClock.h"
#include "music/NXFileExporter.h"
#include "tab/NXTabSong.h"
#include <juce_core/juce_core.h>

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

    bool hasSong() const noexcept { return songLoaded; }
    const NXTabSong& getSong() const noexcept { return song; }
    void setSong(NXTabSong newSong);

    /** Moves the play position; false, and nothing done, when there is no such measure or beat. */
    bool jumpToBeat(int measure, int beat);
    void load(const juce::String& path) {}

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
    NXTabSong song;
    bool songLoaded = false;
};
