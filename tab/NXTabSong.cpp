#include "tab/NXTabSong.h"

int NXTabDuration::ticks() const noexcept
{
    int t = 3840 / value;
    if (dotted)
        t += t / 2;
    else if (doubleDotted)
        t += 3 * t / 4;
    return t * tupletTimes / tupletEnters;
}
