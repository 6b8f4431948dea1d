#include "gui/toolkit/NXAutomationControl.h"
#include "params/NXParameterList.h"

NXAutomationControl::NXAutomationControl(NXParameterList& parameters, int id) : list(parameters), paramId(id)
{
    if (NXParameterList::isParameterId(id))
        list.controls[static_cast<size_t>(id)] = this;
}

NXAutomationControl::~NXAutomationControl()
{
    if (NXParameterList::isParameterId(paramId) && list.controls[static_cast<size_t>(paramId)] == this)
        list.controls[static_cast<size_t>(paramId)] = nullptr;
}

void NXAutomationControl::checkUpdate()
{
    if (skipNextEcho)
        update();
}
