#pragma once
// Plays the current strum pattern in a loop in time with the host. Ticked on the audio thread; the
// control module owns it. (Least form: the clock, its target and its export; patterns come with the
// sequencer.)

#include "music/NXClock.h"
#include "music/NXFileExporter.h"

class NXInstrument;
class KRLocalPluginController;

class NXSequencer : public NXClock, public NXFileExporter
{
public:
    NXSequencer(NXInstrument* owner, KRLocalPluginController* ctrl) : instrument(owner), controller(ctrl) {}

    bool onHit() override { return true; }
    std::string generateFile() override { return {}; }

    NXInstrument* instrument;
    KRLocalPluginController* controller;
};
