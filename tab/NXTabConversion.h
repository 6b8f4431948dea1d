#pragma once
// Turns the tab player's current measure into material of the other generators: one of the eight
// strum patterns (and, where the riff model exists, the riff). Message thread: the results are
// swapped in under the lock of the generator that plays them.

#include "music/NXSEQPattern.h"
#include "tab/NXTabSong.h"
#include <vector>

class NXTabPlayer;
class QOMParameterList;

namespace NXTabConversion
{
/** The strum-pattern events of a measure on a sixteenth grid, cut at sixteen steps. */
std::vector<NXSEQNote> measureToPatternEvents(const NXTabMeasure& measure);

/** The pattern button's menu item: 0 does nothing; 1..8 fills that pattern slot from the player's
    current measure, marks it unsaved and selects it. False when nothing was converted. */
bool convertCurrentMeasureToPattern(NXTabPlayer& player, QOMParameterList& params, int menuItem);
} // namespace NXTabConversion
