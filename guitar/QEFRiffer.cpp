/*
 * Maps articulations, effects and string-fret pairs to note numbers, and articulations to
 * acronyms, with tables and small formulas. An unforced slide-in is the one case that also sends a
 * message.
 */
#include "guitar/QEFRiffer.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "music/NXConstants.h"
#include <algorithm>

const std::array<const char*, 5> QEFRiffer::articulationNames_ { "Sustain", "Natural Harmonic", "Palm Mute",
                                                                 "Slide In", "Slide Guitar" };
// Kept in the order of articulationNames_, so one index serves both tables.
const std::array<const char*, 5> QEFRiffer::articulationAcronyms_ { "Sus", "NH", "PM", "SI", "SG" };
const std::array<const char*, 9> QEFRiffer::fxNames_ { "Scratch",
                                                       "Slap",
                                                       "Silent Press",
                                                       "Silent Stroke",
                                                       "Downstroke Noise 1",
                                                       "Upstroke Noise 1",
                                                       "Downstroke Noise 2",
                                                       "Upstroke Noise 2",
                                                       "Pick Scrape" };
const std::array<const char*, 9> QEFRiffer::fxAcronyms_ { "Scr", "Sla", "SP", "SS", "DN1", "UN1", "DN2", "UN2", "ScrP" };
const std::array<const char*, 1> QEFRiffer::metronomeSoundNames_ { "Slap" };

namespace
{
constexpr int32_t slideInArticulation = 3;
constexpr int32_t slideInKey = 27;
/** Key switches by articulation; 5 has no name but selects the plain articulation key. */
constexpr int32_t keySwitches[6] = { 24, 25, 26, slideInKey, 30, 23 };
} // namespace

int32_t QEFRiffer::getArticulationKeyswitch(int32_t articulation, bool first, bool force)
{
    if (articulation < 0 || articulation > 5)
        return -1;
    // The key comes straight from the table, so 0 gives 24 and 5 gives 23. Slide-in takes this way
    // only when forced.
    if (articulation != slideInArticulation || force)
        return keySwitches[articulation];
    // An unforced slide-in yields its key only when first is set, after a ReleaseAll message;
    // otherwise the result is -1, as for an index out of range.
    if (!first)
        return -1;
    NXCtrlMsg release;
    release.type = NXCtrlMsg::ReleaseAll;
    sendMessage(release);
    return slideInKey;
}

int32_t QEFRiffer::getFxNote(int32_t fx)
{
    // Effects 0 to 7 take the notes 89 to 96, a negative index counts as 0, and 8 or more gives
    // 101.
    return fx < 8 ? 89 + std::max(fx, 0) : 101;
}

int32_t QEFRiffer::getHarmonicNote(int32_t string, int32_t fret, int32_t velocity)
{
    const int32_t open = openStrings[std::clamp(string, 0, maxStrings - 1)];
    // Velocity 127 selects the plain fretted note: an open string of 40 at fret 12 gives 52.
    return velocity == 127 ? open + fret : open + QOMLocalCtrlModule::harmonicInterval(fret);
}

const char* QEFRiffer::articulationAcronym(int32_t articulation) const
{
    return nameAt(articulationAcronyms_, articulation);
}
