/*
 * Keeps one bound control and one atomic flag per parameter id. A thread that changes a value
 * raises the flag, and the timer pass on the message thread hands each bound control its turn to
 * refresh.
 */
#include "params/NXParameterList.h"
#include "params/NXBoundControl.h"

NXParameterList::NXParameterList(NXPluginExtAPI* api, NXInstrument* owner) : pluginApi(api), instrument(owner)
{
    // No slot may start at 0, which is itself a valid parameter id.
    controllerMap.fill(-1);
}

void NXParameterList::registerControl(int id, NXBoundControl* control) noexcept
{
    if (!isParameterId(id))
        return;
    controls[static_cast<size_t>(id)] = control;
    changedElsewhere[static_cast<size_t>(id)].store(false, std::memory_order_relaxed);
}

void NXParameterList::markEcho(int id) noexcept
{
    setFlagged(id, true);
}

bool NXParameterList::takeEcho(int id) noexcept
{
    // An unbound id keeps its flag here; serveControlUpdates clears it on its next pass.
    if (!isParameterId(id) || controls[static_cast<size_t>(id)] == nullptr)
        return false;
    // Reading and clearing in one step means a flag raised meanwhile by another thread is not
    // lost.
    return changedElsewhere[static_cast<size_t>(id)].exchange(false, std::memory_order_relaxed);
}

bool NXParameterList::isFlagged(int id) const noexcept
{
    return isParameterId(id) && changedElsewhere[static_cast<size_t>(id)].load(std::memory_order_relaxed);
}

void NXParameterList::setFlagged(int id, bool flagged) noexcept
{
    if (isParameterId(id))
        changedElsewhere[static_cast<size_t>(id)].store(flagged, std::memory_order_relaxed);
}

void NXParameterList::serveControlUpdates()
{
    for (size_t id = 0; id < controls.size(); ++id)
    {
        if (auto* control = controls[id])
            control->checkUpdate();
        else
            changedElsewhere[id].store(false, std::memory_order_relaxed);
    }
}
