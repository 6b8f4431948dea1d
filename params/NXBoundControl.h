#pragma once
// What the parameter list knows of a widget bound to one of its ids: that it can show a change made
// elsewhere. The editor's widgets implement it (NXAutomationControl), so the list never names the
// editor. Message thread only, as the control table that holds it.

class NXBoundControl
{
public:
    /** Shows the parameter's current value while it is flagged as changed elsewhere. */
    virtual void checkUpdate() = 0;

protected:
    ~NXBoundControl() = default;
};
