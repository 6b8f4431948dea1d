/*
 * Keeps a riff's notes, name and saved flag consistent with each other. The unsaved mark is part
 * of the name itself, so setSaveState changes flag and name together and plainName gives the name
 * without it.
 */
#include "music/NXRiff.h"
#include <algorithm>

const std::array<const char*, 6> NXRiffNote::legatoNames_ { "No Legato",   "Legato Slide",  "Hammer-On/Pull-Off",
                                                            "Slide Out",   "1/4 Slide Out", "1/8 Slide Out" };
const std::array<const char*, 4> NXRiffNote::bendTypeNames_ { "No Bend", "Bend", "Bend/Release", "Release" };
const std::array<const char*, 5> NXRiffNote::vibratoTypeNames_ { "NV", "Vib Rate 1/8", "Vib Rate 1/16",
                                                                 "Vib Rate 1/32", "Vib Rate 1/64" };
const std::array<const char*, 4> NXRiff::typeNames_ { "Riff", "Fill", "ARP", "Strum" };

void NXRiffNote::setBendType(int type)
{
    if (type == bendType)
        return;
    bendType = type;
    switch (type)
    {
        // The cases line up with bendTypeNames_: type 2, Bend/Release, reaches 4 at 0.25, is still
        // there at 0.5 and is back at 0 by 0.75.
        case 1:
            bendPoints = { { 0.0, 0 }, { 0.5, 4 } };
            break;
        case 2:
            bendPoints = { { 0.0, 0 }, { 0.25, 4 }, { 0.5, 4 }, { 0.75, 0 } };
            break;
        case 3:
            bendPoints = { { 0.0, 4 }, { 0.5, 0 } };
            break;
        default:
            bendPoints.clear();
            break;
    }
}

void NXRiff::setSaveState(bool isSaved)
{
    saved = isSaved;
    if (isSaved)
        name = plainName();
    else if (name.empty() || name.back() != '*')
        name += '*';
}

std::string NXRiff::plainName() const
{
    // "Lead**" gives "Lead" and "A*B*" gives "A*B"; a name made of stars alone gives an empty
    // string.
    const auto last = name.find_last_not_of('*');
    return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

bool NXRiff::hasNotes() const noexcept
{
    return std::any_of(rows.begin(), rows.end(), [](const auto& row) { return !row.empty(); });
}

bool NXRiff::clear()
{
    // Marked saved first, so a riff that was already empty ends up saved and without a star.
    setSaveState(true);
    // Has to be read before the rows are emptied.
    const bool held = hasNotes();
    for (auto& row : rows)
        row.clear();
    if (held)
        setSaveState(false);
    return held;
}

NXRiffNote* NXRiff::noteCovering(int row, int32_t step) noexcept
{
    // The cast is valid because this overload runs on a non-const riff.
    return const_cast<NXRiffNote*>(static_cast<const NXRiff*>(this)->noteCovering(row, step));
}

const NXRiffNote* NXRiff::noteCovering(int row, int32_t step) const noexcept
{
    // Null for a bad row lets callers pass one on unchecked, as copyNoteOnString does.
    if (row < 0 || row >= rowCount)
        return nullptr;
    for (const auto& note : rows[static_cast<size_t>(row)])
        if (note.covers(step))
            return &note;
    return nullptr;
}
