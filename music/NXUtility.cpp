#include "music/NXUtility.h"
#include <cmath>

int NXUtility::instanceCount = 0;
bool NXUtility::hasInited = false;
float PowerOf2_[4801];

void fillPowerOf2Table()
{
    for (int i = 0; i <= 4800; ++i)
        PowerOf2_[i] = static_cast<float>(std::pow(2.0, (i - 2400) / 1200.0));
}
