#pragma once
// The binding of a widget that stands for a run of consecutive parameters (the envelope curve, the
// delay and EQ pages). Registered under every id of the run; its own single-id part stays unbound.
// Message thread only.

#include "gui/toolkit/NXAutomationControl.h"

class MultiParametersAutomationControl : public NXAutomationControl
{
public:
    MultiParametersAutomationControl(NXParameterList* list, int firstId, int lastId);
    ~MultiParametersAutomationControl() override;

    /** Flagged while any parameter of the run changed elsewhere. */
    bool needsUpdate() const noexcept override;
    /** Sets or clears the flags of the whole run. */
    void setNeedsUpdate(bool flagged) noexcept override;

    int getFirstParamId() const noexcept { return firstParamId_; }
    int getLastParamId() const noexcept { return lastParamId_; }

protected:
    NXParameterList* groupList_;
    int firstParamId_;
    int lastParamId_;
};
