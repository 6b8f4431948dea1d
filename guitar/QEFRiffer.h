#pragma once
// The instrument's riffer: the riff player with this guitar's key switches, FX notes and
// harmonics, and the tables that name riff articulations and FX sounds in the editor and in riff
// files. The hooks run on the audio thread inside the riffer's steps (and on the message thread
// for the export); they neither block nor allocate. The tables are constant.

#include "music/NXRiffer.h"
#include <array>

class QEFRiffer : public NXRiffer
{
public:
    static const std::array<const char*, 5> articulationNames_;
    static const std::array<const char*, 5> articulationAcronyms_;
    static const std::array<const char*, 9> fxNames_;
    static const std::array<const char*, 9> fxAcronyms_;
    static const std::array<const char*, 1> metronomeSoundNames_;

    using NXRiffer::NXRiffer;

    /** Slide-in re-selects its articulation only for the first note of a step, after silencing
        every voice; the export (force) always gets the key. */
    int32_t getArticulationKeyswitch(int32_t articulation, bool first, bool force) override;
    int32_t getFxNote(int32_t fx) override;
    /** At velocity 127 the control module plays the artificial harmonic of the fretted note. */
    int32_t getHarmonicNote(int32_t string, int32_t fret, int32_t velocity) override;
    int32_t getDefaultFxArticulation() const override { return 6; }
    const char* articulationAcronym(int32_t articulation) const override;
};
