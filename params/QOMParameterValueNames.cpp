/*
 * Turns the value tables of the DSP and music code into lists of names, looked up by parameter id.
 * The lists live in one map that is built on the first lookup and kept until the program ends, so
 * later lookups only search it and hand out references into it. The names stand in value order, so
 * a list must keep the order of the table it comes from.
 */
#include "params/QOMParameterValueNames.h"
#include "dsp/effects/NXDelayV1.h"
#include "dsp/effects/NXReverbV1.h"
#include "dsp/stage/AmpCabinet.h"
#include "dsp/stage/NXAmpModule.h"
#include "music/NXConstants.h"
#include "params/QOMParamIds.h"
#include <map>

namespace
{
namespace id = QOMParamId;

// A count above the table's size is cut to that size, so the loop stays inside the array.
template <size_t size> juce::StringArray first(const std::array<const char*, size>& table, size_t count = size)
{
    juce::StringArray names;
    for (size_t i = 0; i < std::min(count, size); ++i)
        names.add(table[i]);
    return names;
}

// Puts each slap name under a one: an entry "8" is shown as "1/8".
juce::StringArray delayGrids()
{
    juce::StringArray names;
    for (const auto* slap : NXDelayCore::slapNames_)
        names.add("1/" + juce::String(slap));
    return names;
}

const std::map<int, juce::StringArray>& tables()
{
    // A local static is initialised once even when several threads make the first call together;
    // the others wait until the map is complete.
    static const std::map<int, juce::StringArray> names {
        { id::sequencerQuantize, first(QUANTIZES) },
        // Patterns play the first six signatures only.
        { id::sequencerTimeSig, first(TIME_SIGNATURES, 6) },
        { id::riffTimeSig, first(TIME_SIGNATURES) },
        { id::riffQuantize, first(QUANTIZES) },
        { id::diceKey, first(NOTE_NAMES) },
        { id::delayGrid, delayGrids() },
        { id::reverbType, first(NXReverbV1::typeLabels) },
        { id::ampTypeIndex, NXAmpModule::ampTypeStrings_ },
        // The Mesa Double's channel modes: channels 3 and 2, then channel 1.
        { id::doubleCh3Mode, { "Modern", "Vintage", "Raw" } },
        { id::doubleCh3Mode + 1, { "Modern", "Vintage", "Raw" } },
        { id::doubleCh1Mode, { "Push", "Clean" } },
        { id::cabinetMic1Index, AmpCabinet::micTypeStrings_ },
        { id::cabinetMic2Index, AmpCabinet::micTypeStrings_ },
        { id::cabinetTypeIndex, AmpCabinet::cabTypeStrings_ },
        { id::soundMode, { "Stereo", "DI" } },
        { id::playMode, { "Normal", "Keyboard", "Solo" } },
        { id::autoLegato, { "Off", "HP", "LS" } },
    };
    return names;
}
} // namespace

namespace QOMParameterValueNames
{
const juce::StringArray& namesOf(int parameterId)
{
    // Static because the function returns a reference, which must still be valid after the call.
    static const juce::StringArray none;
    const auto found = tables().find(parameterId);
    return found != tables().end() ? found->second : none;
}
} // namespace QOMParameterValueNames
