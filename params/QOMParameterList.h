#pragma once
// The product's parameter list: parameters, shared musical state, preset managers and the links to
// the engine. (Least form: every id stores a value; the rows and the dispatcher come later.)

#include "params/NXParameterList.h"
#include "state/NXPresetManager.h"
#include <memory>

class NXPluginExtAPI;
class NXInstrument;
class KRLocalPluginController;
class NXFxModuleV1;
class NXGuitarAmpModule;

class QOMParameterList : public NXParameterList
{
public:
    QOMParameterList(NXPluginExtAPI* api, NXInstrument* instrument, KRLocalPluginController* controller);

    /** Every parameter to its default. */
    void initParams();
    /** What needs the host's sample rate: effects and amp follow it. */
    void initParamsThatNeedSR();

    /** A new state element (root QEF_STATE) that the caller owns. */
    std::unique_ptr<juce::XmlElement> saveState() const;
    void loadState(const juce::XmlElement& state);

    NXPresetManager& getGlobalPresetManager() noexcept { return globalPresets; }

    /** MIDI-out channel (0-based) of each string. */
    int midiChannelMap[6] = { 0, 1, 2, 3, 4, 5 };

    /** The sample tune file of the current set. */
    juce::String tuneFilePath;

    /** Left and right gains of the pan, smoothed by their readers like float parameters. */
    NXParamFloat leftPanGain { "Pan L", 0.0f, 1.0f, 1.0f, false };
    NXParamFloat rightPanGain { "Pan R", 0.0f, 1.0f, 1.0f, false };

    // State of the guitar logic that the list keeps for the pages and the saved state.
    int articulation = 92;
    int position = 0;
    int manualString = -1;
    bool capoKeyMode = false;

    NXFxModuleV1* fxModule = nullptr;
    NXGuitarAmpModule* ampModule = nullptr;

private:
    NXPluginExtAPI* extAPI;
    NXInstrument* instrument;
    KRLocalPluginController* controller;
    NXPresetManager globalPresets;
};
