#include "params/QOMParameterList.h"
#include "dsp/NXFxModuleV1.h"
#include "dsp/NXGuitarAmpModule.h"
#include "engine/NXInstrument.h"
#include "shell/LocalAppInfo.h"
#include "shell/NXProperty.h"

QOMParameterList::QOMParameterList(NXPluginExtAPI* api, NXInstrument* owner, KRLocalPluginController* ctrl)
    : extAPI(api),
      instrument(owner),
      controller(ctrl),
      globalPresets("*." + juce::String(LocalAppInfo::getInstance().getAppName()).toLowerCase() + "state",
                    [this](const juce::XmlElement& state) { loadState(state); })
{
    for (int id = 0; id < numParameters; ++id)
        params.push_back(std::make_unique<NXParamFloat>("Param " + juce::String(id), 0.0f, 1.0f, 0.0f, id < numHostParameters));
    for (int limit : { 95, 63, 31 })
        instrument->velocityThresholds.push_back(limit);
    midiOut = NXProperty::readKey("info", LocalAppInfo::getInstance().getAppName(), "midiOut")
                  .toString()
                  .equalsIgnoreCase("true");
    instrument->midiChannelMap = midiChannelMap;
}

void QOMParameterList::initParams()
{
    for (auto& param : params)
        param->setValue(param->getDefault());
}

void QOMParameterList::initParamsThatNeedSR()
{
    if (fxModule != nullptr)
        fxModule->reInit(false);
    if (ampModule != nullptr)
    {
        ampModule->reset();
        ampModule->setSampleRate(instrument->sampleRate);
    }
}

std::unique_ptr<juce::XmlElement> QOMParameterList::saveState() const
{
    auto state = std::make_unique<juce::XmlElement>("QEF_STATE");
    for (int id = 0; id < numParameters; ++id)
        state->setAttribute("p" + juce::String(id), params[static_cast<size_t>(id)]->getValue());
    return state;
}

void QOMParameterList::loadState(const juce::XmlElement& state)
{
    for (int id = 0; id < numParameters; ++id)
    {
        const auto name = "p" + juce::String(id);
        if (state.hasAttribute(name))
            setParameter(id, static_cast<float>(state.getDoubleAttribute(name)));
    }
}
