/*
 * Fills a group and looks up its zones, kept in the order added, so findZone returns the earliest
 * when ids repeat.
 */
#include "engine/NXGroup.h"
#include <algorithm>

void NXGroup::setEnvelope(double attack, double decay, double sustain, double release) noexcept
{
    envelope = NXEnvelopeConfig {};
    envelope.attackTime = static_cast<float>(std::max(attack, 0.001));
    // A decay of 0.005 s becomes 0.02 s; sustain, in dB, has no floor.
    envelope.decayTime = static_cast<float>(std::max(decay, 0.02));
    envelope.sustain = static_cast<float>(sustain);
    envelope.releaseTime = static_cast<float>(std::max(release, 0.001));
    envelope.fastReleaseTime = 0.05f;
}

NXZone& NXGroup::addZone(std::unique_ptr<NXZone> zone)
{
    zone->group = this;
    // Must come before the move below, which leaves zone null.
    ++layerCounts[zone->noteLow];
    zones.push_back(std::move(zone));
    return *zones.back();
}

NXZone* NXGroup::findZone(int cycleGroupID) const noexcept
{
    for (const auto& zone : zones)
        if (zone->cycleGroupID == cycleGroupID)
            return zone.get();
    return nullptr;
}
