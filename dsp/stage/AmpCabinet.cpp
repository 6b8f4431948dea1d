/*
 * Turns a cabinet and microphone choice into one embedded impulse response with its level. The
 * table lists all microphones of the first cabinet, then those of the next, and loadSelection
 * computes its index in that same order, so reordering the names, prefixes, codes or levels means
 * changing them together. Each setter clamps its arguments before reloading, and the base class
 * passes the chosen entry to its convolution.
 */
#include "dsp/stage/AmpCabinet.h"
#include <ZorvImpulseResponses.h>

const juce::StringArray AmpCabinet::cabTypeStrings_ { "1x12-57D", "2x12-65T", "2x12-120", "4x12-60A",
                                                      "4x12-60B", "4x12-Ro",  "4x12-Ri" };
const juce::StringArray AmpCabinet::micTypeStrings_ { "Dyn57",   "Dyn421", "Con87",  "Con414",
                                                      "Con414s", "Dyn609", "Rib121", "Rib160" };

namespace
{
float levelDb(int cabinet, int microphone)
{
    // The three microphones matter only for cabinet 2, and the first also for cabinet 5; cabinets
    // 0, 3, 4 and 6 get 9 dB with every microphone.
    const bool dyn57 = microphone == 0, dyn609 = microphone == 5, rib160 = microphone == 7;
    switch (cabinet)
    {
    case 1:
        return 6.0f;
    case 2:
        return dyn57 || dyn609 || rib160 ? 10.0f : 9.0f;
    case 5:
        return dyn57 ? 6.0f : 9.0f;
    default:
        return 9.0f;
    }
}
} // namespace

std::vector<CabinetBody::Entry> AmpCabinet::cabinetTable()
{
    static const char* const prefixes[] = { "_57Deluxe", "_65Twin", "JC120", "_1960A", "_1960B", "Recto", "Rectifier" };
    static const char* const codes[] = { "57", "421", "87", "414", "414s", "609", "121", "160" };
    std::vector<Entry> table;
    for (int c = 0; c < numCabinets; ++c)
        for (int m = 0; m < numMicrophones; ++m)
        {
            // Cabinet 1 with microphone 4 gives "_65Twin" + "414s" + "2_wav", so the lookup name
            // is "_65Twin414s2_wav".
            const auto name = juce::String(prefixes[c]) + codes[m] + "2_wav";
            int size = 0;
            const char* data = ZorvIR::getNamedResource(name.toRawUTF8(), size);
            jassert(data != nullptr);
            table.push_back({ data, size, levelDb(c, m) });
        }
    return table;
}

AmpCabinet::AmpCabinet(int cabinet, int microphone, Build build) : CabinetBody(cabinetTable(), build)
{
    cabType = juce::jlimit(0, numCabinets - 1, cabinet);
    micType = juce::jlimit(0, numMicrophones - 1, microphone);
    loadSelection();
}

void AmpCabinet::setCabType(int c)
{
    cabType = juce::jlimit(0, numCabinets - 1, c);
    loadSelection();
}

void AmpCabinet::setMicType(int m)
{
    micType = juce::jlimit(0, numMicrophones - 1, m);
    loadSelection();
}

void AmpCabinet::setCabMicType(int c, int m)
{
    micType = juce::jlimit(0, numMicrophones - 1, m);
    cabType = juce::jlimit(0, numCabinets - 1, c);
    loadSelection();
}

void AmpCabinet::loadSelection()
{
    // Cabinet 2 with microphone 5 is entry 2 · 8 + 5 = 21; the highest pair, 6 and 7, gives 55,
    // the last of 56.
    loadEntry(cabType * numMicrophones + micType);
}
