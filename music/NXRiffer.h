#pragma once
// Plays the current riff in time with the host through the control module. Ticked on the audio
// thread; the product's subclass supplies its key switches and FX notes. (Least form: the clock, its
// links and its export; riffs come with the riffer.)

#include "music/NXClock.h"
#include "music/NXFileExporter.h"

class NXAutoModWheel;
class NXInstrument;
class NXPluginExtAPI;
class NXStrummer;
class KRLocalPluginController;

class NXRiffer : public NXClock, public NXFileExporter
{
public:
    NXRiffer(int* openStringNotes, NXPluginExtAPI* api, NXInstrument* owner, KRLocalPluginController* ctrl,
             NXAutoModWheel* modWheel, NXStrummer* chordStrummer)
        : openStrings(openStringNotes), pluginApi(api), instrument(owner), controller(ctrl), autoModWheel(modWheel),
          strummer(chordStrummer)
    {
    }

    bool onHit() override { return true; }
    std::string generateFile() override { return {}; }

    /** The control module's open-string notes, read at the time of use. */
    int* openStrings;
    NXPluginExtAPI* pluginApi;
    NXInstrument* instrument;
    KRLocalPluginController* controller;
    NXAutoModWheel* autoModWheel;
    NXStrummer* strummer;
};
