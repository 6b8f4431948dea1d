/*
 * Ties an effect editor's timer and audio feed to its visibility and two switches, so both run or
 * rest together.
 */
#include "gui/pages/fx/FXDisplayRule.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"

bool FXDisplayRule::isOn(const QOMParameterList& list, int id)
{
    return list.getParameter(id) > 0.5f;
}

void FXDisplayRule::apply(const juce::Component& editor, juce::Timer& timer, const QOMParameterList& list, int switchId,
                          int intervalMs, std::atomic<bool>& feeding, const std::function<void()>& clear)
{
    // isVisible is the editor's own flag, so a hidden parent alone does not end the display.
    if (editor.isVisible() && isOn(list, switchId) && isOn(list, QOMParamId::fxOn))
    {
        timer.startTimer(intervalMs);
        feeding = true;
    }
    else
    {
        feeding = false;
        timer.stopTimer();
        clear();
    }
}
