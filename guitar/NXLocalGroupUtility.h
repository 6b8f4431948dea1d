#pragma once
// Names of the articulations and of the articulation families that the sample editor shows.
// Constant tables; readable from any thread.

#include <array>
#include <string_view>

class NXLocalGroupUtility
{
public:
    static constexpr int firstArticulation = 92;

    /** Entry = articulation code - 92; these are the names a saved state stores. */
    static constexpr std::array<std::string_view, 8> articulationNames_ { "Sus", "NH", "PM", "Sus&PM",
                                                                          "SIO", "LS", "HP", "SG" };
    static constexpr std::array<std::string_view, 3> articulationGroupNames_ { "Sustain", "Harmonic", "Palm Mute" };

    /** The code saved under this exact name, or -1 when no articulation has it. */
    static int articulationCode(std::string_view name) noexcept;
    /** The family (index of articulationGroupNames_) of a sample group, or -1 for none. */
    static int articulationFamily(int group) noexcept;
};
