#pragma once
// The instrument's riffer: the riff player with this guitar's key switches, FX notes and harmonics.
// (Least form: the riff player as it is; the hooks come with the riffer's own work.)

#include "music/NXRiffer.h"

class QEFRiffer : public NXRiffer
{
public:
    using NXRiffer::NXRiffer;
};
