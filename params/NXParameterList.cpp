#include "params/NXParameterList.h"

NXParameterList::NXParameterList(NXPluginExtAPI* api, NXInstrument* owner) : pluginApi(api), instrument(owner)
{
    controllerMap.fill(-1);
}
