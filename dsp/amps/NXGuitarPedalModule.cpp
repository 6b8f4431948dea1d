/*
 * Keeps four pedals behind a crossfading selector and switches between them by a clamped index.
 */
#include "dsp/amps/NXGuitarPedalModule.h"

// Same order as the pedals given to the selector, since one index serves both.
const juce::StringArray NXGuitarPedalModule::pedalTypeStrings_ { "delux", "champ", "ts808", "bossHm2" };

int NXGuitarPedalModule::pedalIndexFromName(const juce::String& name) noexcept
{
    // indexOf gives -1 for a missing name, which jmax lifts to 0.
    return juce::jmax(0, pedalTypeStrings_.indexOf(name, true));
}

NXGuitarPedalModule::NXGuitarPedalModule()
    : SwitchableAmpProcessor(false),
      pedalSwitch(std::make_unique<SwitchableNodes>(std::vector<AmpProcessor*> { &deluxe, &champ, &ts808, &boss }))
{
    pedalSwitch->selectNode(selectedPedal);
    addSubProcessor(pedalSwitch.get());
}

void NXGuitarPedalModule::selectPedal(int i) noexcept
{
    i = juce::jlimit(0, numPedals - 1, i);
    if (i == selectedPedal)
        return;
    selectedPedal = i;
    pedalSwitch->selectNode(i);
}
