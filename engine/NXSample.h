#pragma once
// One sample of a loaded database. (Least form: its description; the data and its reader come with
// the sample pool.)

#include "engine/NXSampleInfo.h"

class NXSample : public NXSampleInfo
{
};
