#pragma once
// One sample group of a loaded database (an articulation or a sound): its zones, the number of
// velocity layers at each zone's lowest note, and its envelope. Built and freed by the sample pool
// on the loading thread; read without a lock by the voice module on the audio thread.

#include "engine/NXEnvelopeConfig.h"
#include "engine/NXZone.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

class NXGroup
{
public:
    /** The envelope of the database's times (seconds) and sustain (dB), with the floors the
        voices need to stay finite. */
    void setEnvelope(double attack, double decay, double sustain, double release) noexcept;

    /** A new zone owned by this group; its lowest note gains one velocity layer. */
    NXZone& addZone(std::unique_ptr<NXZone> zone);

    /** The first zone with this cycle group id, or null. */
    NXZone* findZone(int cycleGroupID) const noexcept;

    int id = 0;
    bool layered = true; // zones are chosen by layer counts and velocity thresholds
    std::string name;
    std::string dbName;
    std::vector<std::unique_ptr<NXZone>> zones;
    std::map<int, int> layerCounts; // lowest note of a zone -> zones starting there
    NXEnvelopeConfig envelope;
};
