#include "params/NXParameterList.h"

NXParam* NXParameterList::getParameter(int id) const noexcept
{
    if (id < 0 || id >= static_cast<int>(params.size()))
        return nullptr;
    return params[static_cast<size_t>(id)].get();
}

bool NXParameterList::setParameter(int id, float value) noexcept
{
    auto* param = getParameter(id);
    if (param == nullptr)
        return false;
    param->setValue(value);
    return true;
}

bool NXParameterList::isOn(int id) const noexcept
{
    auto* param = getParameter(id);
    return param != nullptr && param->isOn();
}
