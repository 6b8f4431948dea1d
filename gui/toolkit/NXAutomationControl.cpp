/*
 * Ties a control to one entry of a parameter list: it registers under an ID, keeps that
 * parameter's pointer and calls update when the list has the ID flagged. The list is not owned and
 * must outlive the control, whose destructor still writes to it. Without a list the flag calls do
 * nothing.
 */
#include "gui/toolkit/NXAutomationControl.h"
#include "params/NXParameterList.h"

NXAutomationControl::NXAutomationControl(juce::ChangeListener* owner, NXParameterList* list, int id)
    : paramId_(id), paramList_(list)
{
    if (list == nullptr)
        return;
    jassert(NXParameterList::isParameterId(id));
    if (!NXParameterList::isParameterId(id))
    {
        paramList_ = nullptr; // an id outside the table binds nothing rather than writing past it
        return;
    }
    list->registerControl(id, this);
    param_ = list->params[static_cast<size_t>(id)];
    if (owner != nullptr)
        addChangeListener(owner);
}

NXAutomationControl::~NXAutomationControl()
{
    delete automationWindow_.getComponent();
    // Whatever control holds the entry now: two controls on one id both leave it empty.
    if (paramList_ != nullptr && paramId_ >= 0)
        paramList_->registerControl(paramId_, nullptr);
}

void NXAutomationControl::rebind(int id) noexcept
{
    paramId_ = id;
    // An ID outside the table, or a missing list, leaves the pointer null.
    param_ = paramList_ != nullptr && NXParameterList::isParameterId(id) ? paramList_->params[static_cast<size_t>(id)]
                                                                         : nullptr;
}

void NXAutomationControl::checkUpdate()
{
    // The flag is not cleared here; that takes setNeedsUpdate(false).
    if (needsUpdate())
        update();
}

bool NXAutomationControl::needsUpdate() const noexcept
{
    return paramList_ != nullptr && paramList_->isFlagged(paramId_);
}

void NXAutomationControl::setNeedsUpdate(bool flagged) noexcept
{
    if (paramList_ != nullptr)
        paramList_->setFlagged(paramId_, flagged);
}

void NXAutomationControl::popUpAutomationWindow()
{
    // Does nothing until an opener has been assigned.
    if (auto& open = automationWindowOpener())
        open(*this);
}

void NXAutomationControl::keepAutomationWindow(juce::Component* window)
{
    // The control owns the window it keeps: a different one replaces and deletes it, while passing
    // the same one again is harmless.
    if (automationWindow_ != window)
        delete automationWindow_.getComponent();
    automationWindow_ = window;
}

std::function<void(NXAutomationControl&)>& NXAutomationControl::automationWindowOpener()
{
    // One opener serves all controls, returned by reference so it can be assigned.
    static std::function<void(NXAutomationControl&)> opener;
    return opener;
}
