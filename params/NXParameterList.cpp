#include "params/NXParameterList.h"

float NXParameterList::getParameter(int id) const noexcept
{
    if (id < 0 || id >= static_cast<int>(params.size()))
        return 0.0f;
    return params[static_cast<size_t>(id)]->getValue();
}

bool NXParameterList::setParameter(int id, float value) noexcept
{
    if (id < 0 || id >= static_cast<int>(params.size()))
        return false;
    params[static_cast<size_t>(id)]->setValue(value);
    return true;
}

bool NXParameterList::isOn(int id) const noexcept
{
    return getParameter(id) >= 0.5f;
}
