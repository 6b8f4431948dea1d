#pragma once
// The product's control module: turns MIDI into control messages as a guitarist would play them and
// owns the clocked modules. Runs on the audio thread. (Least form: notes pass through as they come;
// string choice, articulations and the generators come with the guitar logic.)

#include "engine/NXControlModule.h"
#include "tab/NXTabPlayer.h"

class NXPluginExtAPI;
class NXInstrument;
class QOMParameterList;
class KRLocalPluginController;

class QOMLocalCtrlModule : public NXControlModule
{
public:
    QOMLocalCtrlModule(NXPluginExtAPI* api, NXInstrument* instrument, QOMParameterList* params,
                       KRLocalPluginController* controller);

    void processMidi(NXMidiEvent& event, NXCtrlMsg& msg) override;
    void processCtrlMsg(NXCtrlMsg& msg) override;

    /** Forgets held notes and stops the play switches when the host stops. */
    void reset();

    NXTabPlayer& getTabPlayer() noexcept { return tabPlayer; }

    /** Open-string notes, lowest string first. */
    int openStrings[6] = { 40, 45, 50, 55, 59, 64 };

private:
    NXPluginExtAPI* extAPI;
    NXInstrument* instrument;
    QOMParameterList* params;
    KRLocalPluginController* controller;
    NXTabPlayer tabPlayer;
};
