#pragma once
// Flips one flag of its owner when its time comes. Ticked on the audio thread; fires once.

#include "music/NXClock.h"

class NXStateToggle : public NXClock
{
public:
    explicit NXStateToggle(bool* target) : flag(target) {}

    bool onHit() override
    {
        *flag = !*flag;
        return true;
    }

    bool* flag;
};
