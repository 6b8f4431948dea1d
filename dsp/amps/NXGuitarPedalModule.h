#pragma once
// The overdrive in front of the amp models: four pedals of which one is selected, the whole module
// bypassable with a crossfade (SwitchableAmpProcessor: starts off, 0.1 s linear fades, the pedals
// reset once after switching off). Changing pedal keeps the old one audible while the new one
// settles, then crossfades (SwitchableNodes).
//
//   in -> [ deluxe | champ | ts808 | bossHm2 ] (selected, crossfaded on change) -> out   (or dry)
//
// Threads: built on the message thread with the amp module; process, setEnabled, selectPedal and the
// knobs' setValue run on the audio thread (the parameter list posts them through the amp chain).

#include "dsp/amps/PedalBossHM2.h"
#include "dsp/amps/PedalChamp.h"
#include "dsp/amps/PedalDeluxe5E3.h"
#include "dsp/amps/PedalTS808.h"
#include "dsp/framework/SwitchableAmpProcessor.h"
#include "dsp/framework/SwitchableNodes.h"
#include <memory>

class NXGuitarPedalModule : public SwitchableAmpProcessor
{
public:
    /** The pedal names in selector order: "delux", "champ", "ts808", "bossHm2". */
    static const juce::StringArray pedalTypeStrings_;
    static constexpr int numPedals = 4;

    /** The index of a pedal name, ignoring case; a name not in the list gives 0. */
    static int pedalIndexFromName(const juce::String& name) noexcept;

    NXGuitarPedalModule();

    /** Clamps i to 0..3; a different pedal starts the selector's change-over. */
    void selectPedal(int i) noexcept;
    int getSelectedPedal() const noexcept { return selectedPedal; }

    PedalDeluxe5E3 deluxe;
    PedalChamp champ;
    PedalTS808 ts808;
    PedalBossHM2 boss;

private:
    // Declared after the pedals, so the selector that refers to them is destroyed first.
    int selectedPedal = 0;
    std::unique_ptr<SwitchableNodes> pedalSwitch;
};
