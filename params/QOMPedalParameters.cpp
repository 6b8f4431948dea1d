// The pre-overdrive parameters: each amp model has its own pedal switch, and selecting an amp
// gives the shared pedal module that amp's pedal and knob settings. The pedal knob values 444-461
// only record what the assignments set; they move no pedal. Every change to the pedal module is
// posted to the amp module's queue and lands on the audio thread at its next frame.

#include "dsp/stage/NXGuitarAmpModule.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"

namespace id = QOMParamId;

namespace
{
enum Amp
{
    tweed57,
    twang65,
    jazz120,
    lead800,
    metalTreble,
    mesaDouble
};

/** The amp whose pedal switch a parameter is, or -1. */
int ampOfPreODSwitch(int switchId)
{
    switch (switchId)
    {
    case id::tweedPreODEnabled:
        return tweed57;
    case id::twangPreODEnabled:
        return twang65;
    case id::lead800PreODEnabled:
        return lead800;
    case id::triplePreODEnabled:
        return metalTreble;
    case id::doublePreODEnabled:
        return mesaDouble;
    default:
        return -1;
    }
}

/** The 65 Twang's 1..10 pre-overdrive knobs drive the Champ's 0..10 knobs. */
float champKnobFor(float v)
{
    return (v - 1.0f) / 9.0f * 10.0f;
}
} // namespace

void QOMParameterList::registerPedalEffects()
{
    for (int s : { id::tweedPreODEnabled, id::twangPreODEnabled, id::lead800PreODEnabled, id::triplePreODEnabled,
                   id::doublePreODEnabled })
        effects[static_cast<size_t>(s)] = &QOMParameterList::applyPreODSwitch;
    effects[id::jazzPreODEnabled] = &QOMParameterList::applyJazzPreODSwitch;
    effects[id::triplePreODType] = &QOMParameterList::applyPreODType;
    effects[id::doublePreODType] = &QOMParameterList::applyPreODType;
    effects[id::twangPreODDrive] = &QOMParameterList::applyChampKnob;
    effects[id::twangPreODLevel] = &QOMParameterList::applyChampKnob;
}

void QOMParameterList::setPedalModuleOn(bool on)
{
    if (ampModule != nullptr)
        ampModule->post<&SwitchableAmpProcessor::setEnabled>(ampModule->pedalModule_, on ? 1.0f : 0.0f);
}

void QOMParameterList::selectPedal(int k)
{
    if (ampModule != nullptr)
        ampModule->post<&NXGuitarPedalModule::selectPedal>(ampModule->pedalModule_, static_cast<float>(k));
}

void QOMParameterList::applyAmpPedalAssignment(const Change& change)
{
    if (ampModule == nullptr)
        return;
    auto& pedals = ampModule->pedalModule_;
    switch (change.whole)
    {
    case tweed57:
        setPedalModuleOn(NXParamBool::isOn(params[id::tweedPreODEnabled]->readValue()));
        selectPedal(0);
        setPedalKnob(pedals.deluxe.drive, 5.0f, id::pedalDeluxDrive);
        setPedalKnob(pedals.deluxe.level, 5.0f, id::pedalDeluxLevel);
        break;
    case twang65:
        setPedalModuleOn(NXParamBool::isOn(params[id::twangPreODEnabled]->readValue()));
        selectPedal(1);
        // The stored 1..10 values go in as they are; only moving a knob applies the 0..10 scaling.
        setPedalKnob(pedals.champ.drive, params[id::twangPreODDrive]->readValue(), -1);
        setPedalKnob(pedals.champ.level, params[id::twangPreODLevel]->readValue(), -1);
        break;
    case jazz120:
        setPedalModuleOn(false);
        params[id::jazzPreODEnabled]->storeValue(0.0f);
        break;
    case lead800:
        setPedalModuleOn(NXParamBool::isOn(params[id::lead800PreODEnabled]->readValue()));
        selectPedal(2);
        setPedalKnob(pedals.ts808.tone, 5.0f, id::pedal808Tone);
        setPedalKnob(pedals.ts808.drive, 10.0f, id::pedal808Drive);
        setPedalKnob(pedals.ts808.level, 7.5f, id::pedal808Level);
        break;
    default:
        break; // the Metal Treble and the Mesa Double follow their channel logic
    }
}

void QOMParameterList::setPedalKnob(SingleValueControl& knob, float v, int recordId)
{
    if (ampModule != nullptr)
        ampModule->post<&SingleValueControl::setValue>(knob, v);
    if (recordId >= 0)
        params[static_cast<size_t>(recordId)]->storeValue(v);
}

void QOMParameterList::applyPreODSwitch(const Change& change)
{
    // The 57 Tweed's switch reads back as 1 or 0, the others as 1 or -1.
    params[static_cast<size_t>(change.id)]->storeValue(change.on ? 1.0f
                                                                 : (change.id == id::tweedPreODEnabled ? 0.0f : -1.0f));
    if (ampOfPreODSwitch(change.id) == static_cast<int>(params[id::ampTypeIndex]->readValue()))
        setPedalModuleOn(change.on);
    // The Lead 800's switch also brings in its presence peak, whichever amp plays.
    if (change.id == id::lead800PreODEnabled && ampModule != nullptr)
        ampModule->post<&SwitchableAmpProcessor::setEnabled>(ampModule->ampJCM800_.postEQSwitch,
                                                             change.on ? 1.0f : 0.0f);
}

void QOMParameterList::applyJazzPreODSwitch(const Change& change)
{
    // Stored only: the Jazz 120 always plays without a pedal.
    params[id::jazzPreODEnabled]->storeValue(change.on ? 1.0f : 0.0f);
}

void QOMParameterList::applyPreODType(const Change& change)
{
    const int amp = change.id == id::triplePreODType ? metalTreble : mesaDouble;
    if (amp == static_cast<int>(params[id::ampTypeIndex]->readValue()))
        selectPedal(change.whole);
}

void QOMParameterList::applyChampKnob(const Change& change)
{
    if (ampModule == nullptr)
        return;
    auto& champ = ampModule->pedalModule_.champ;
    const float d = champKnobFor(change.value);
    if (change.id == id::twangPreODDrive)
        setPedalKnob(champ.drive, d, id::pedalChampDrive);
    else
        setPedalKnob(champ.level, d, id::pedalChampLevel);
}

void QOMParameterList::applyPedalPreset(int amp, PedalPreset preset)
{
    const int switchId = amp == metalTreble ? id::triplePreODEnabled : id::doublePreODEnabled;
    const int typeId = amp == metalTreble ? id::triplePreODType : id::doublePreODType;
    setPedalModuleOn(preset != PedalPreset::none);
    storeFlag(switchId, preset != PedalPreset::none);
    if (preset == PedalPreset::none || ampModule == nullptr)
        return;
    auto& pedals = ampModule->pedalModule_;
    if (preset == PedalPreset::ts808)
    {
        selectPedal(2);
        setPedalKnob(pedals.ts808.tone, 5.0f, id::pedal808Tone);
        setPedalKnob(pedals.ts808.drive, 10.0f, id::pedal808Drive);
        setPedalKnob(pedals.ts808.level, 5.0f, id::pedal808Level);
        params[static_cast<size_t>(typeId)]->storeValue(2.0f);
        return;
    }
    selectPedal(3);
    setPedalKnob(pedals.boss.distortion, 10.0f, id::firstHm2Pedal);
    setPedalKnob(pedals.boss.level, 5.0f, id::firstHm2Pedal + 1);
    setPedalKnob(pedals.boss.bass, 0.0f, id::firstHm2Pedal + 2);
    setPedalKnob(pedals.boss.treble, 0.0f, id::lastHm2Pedal);
    params[static_cast<size_t>(typeId)]->storeValue(3.0f);
}
