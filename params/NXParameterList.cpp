#include "params/NXParameterList.h"
#include "gui/toolkit/NXAutomationControl.h"

NXParameterList::NXParameterList(NXPluginExtAPI* api, NXInstrument* owner) : pluginApi(api), instrument(owner)
{
    controllerMap.fill(-1);
}

void NXParameterList::markEcho(int id) noexcept
{
    if (isParameterId(id))
        if (auto* control = controls[static_cast<size_t>(id)])
            control->skipNextEcho = true;
}

bool NXParameterList::takeEcho(int id) noexcept
{
    if (!isParameterId(id))
        return false;
    auto* control = controls[static_cast<size_t>(id)];
    return control != nullptr && control->skipNextEcho.exchange(false);
}
