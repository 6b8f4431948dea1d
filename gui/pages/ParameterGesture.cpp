/*
 * Opens and closes host change gestures around drags and decides whether a control's value goes
 * out, with the parameter's gestureOpen mark as the state these calls share.
 */
#include "gui/pages/ParameterGesture.h"

#include "base/NXPluginExtAPI.h"
#include "gui/toolkit/NXAutomationControl.h"
#include "params/NXParam.h"

namespace ParameterGesture
{
void begin(NXPluginExtAPI& api, NXParam* param, int id)
{
    if (param == nullptr || id < 0 || !api.isVst3Host())
        return;
    api.beginParameterGesture(id);
    param->gestureOpen = true;
}

void end(NXPluginExtAPI& api, NXParam* param, int id)
{
    // The exchange runs last, so the mark is cleared only where a gesture can be closed, and a
    // second end finds it false and sends nothing.
    if (param != nullptr && id >= 0 && api.isVst3Host() && param->gestureOpen.exchange(false))
        api.endParameterGesture(id);
}

bool passesOn(NXPluginExtAPI& api, const NXParam* param)
{
    // Outside VST3 this is true even for a null parameter.
    return !api.isVst3Host() || (param != nullptr && param->gestureOpen.load());
}

void begin(NXPluginExtAPI& api, NXAutomationControl* control)
{
    if (control != nullptr)
        begin(api, control->getParam(), control->getParamId());
}

void end(NXPluginExtAPI& api, NXAutomationControl* control)
{
    if (control != nullptr)
        end(api, control->getParam(), control->getParamId());
}

bool passesOn(NXPluginExtAPI& api, const NXAutomationControl& control)
{
    return passesOn(api, control.getParam());
}
} // namespace ParameterGesture
