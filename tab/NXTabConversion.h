#pragma once
// Turns the tab player's current measure into material of the other generators: one of the eight
// strum patterns (and, where the riff model exists, the riff). Message thread: the results are
// swapped in under the lock of the generator that plays them.

#include "music/NXRiff.h"
#include "music/NXSEQPattern.h"
#include "tab/NXTabSong.h"
#include <vector>

class NXRiffer;
class NXTabPlayer;
class QOMParameterList;
struct NXChordV1;

namespace NXTabConversion
{
/** The strum-pattern events of a measure on a sixteenth grid, cut at sixteen steps. */
std::vector<NXSEQNote> measureToPatternEvents(const NXTabMeasure& measure);

/** Fills a riff's rows with one measure of a track: string notes, one FX note per dead-note beat and a
    chord-track entry per strummed beat. stepTicks: the riff's grid step in tab ticks; totalSteps: its
    length in steps; chord: the strummer's current chord (null: none). */
void measureToRiff(const NXTabTrack& track, int measure, int stepTicks, int totalSteps, const NXChordV1* chord,
                   NXRiffer& riffer, NXRiff& riff);

/** The riff button: the player's current measure replaces the current riff, which is marked unsaved
    with an undo snapshot. False when there is no song or no riff. */
bool convertCurrentMeasureToRiff(NXTabPlayer& player, NXRiffer& riffer, const NXChordV1* chord);

/** The pattern button's menu item: 0 does nothing; 1..8 fills that pattern slot from the player's
    current measure, marks it unsaved and selects it. False when nothing was converted. */
bool convertCurrentMeasureToPattern(NXTabPlayer& player, QOMParameterList& params, int menuItem);
} // namespace NXTabConversion
