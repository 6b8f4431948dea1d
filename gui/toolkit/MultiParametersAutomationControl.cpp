/*
 * Registers one control under a run of parameter ids and treats their change flags as one, so that
 * a change to a single id marks the whole widget.
 */
#include "gui/toolkit/MultiParametersAutomationControl.h"
#include "params/NXParameterList.h"

// The ends are clamped to valid ids, so a first id of -3 becomes 0. If the last id lies below the
// first, the loops simply do nothing.
MultiParametersAutomationControl::MultiParametersAutomationControl(NXParameterList* list, int firstId, int lastId)
    : NXAutomationControl(nullptr, nullptr, -1), groupList_(list), firstParamId_(juce::jmax(0, firstId)),
      lastParamId_(juce::jmin(lastId, NXParameterList::numParameters - 1))
{
    if (groupList_ != nullptr)
        for (int id = firstParamId_; id <= lastParamId_; ++id)
            groupList_->registerControl(id, this);
}

MultiParametersAutomationControl::~MultiParametersAutomationControl()
{
    // Clears the list's pointers to this object, so the list must still exist at this point.
    if (groupList_ != nullptr)
        for (int id = firstParamId_; id <= lastParamId_; ++id)
            groupList_->registerControl(id, nullptr);
}

bool MultiParametersAutomationControl::needsUpdate() const noexcept
{
    if (groupList_ != nullptr)
        for (int id = firstParamId_; id <= lastParamId_; ++id)
            if (groupList_->isFlagged(id))
                return true;
    return false;
}

void MultiParametersAutomationControl::setNeedsUpdate(bool flagged) noexcept
{
    if (groupList_ != nullptr)
        for (int id = firstParamId_; id <= lastParamId_; ++id)
            groupList_->setFlagged(id, flagged);
}
