// zorv-ampstates: writes the warm-start documents of the Mesa Double's triode stages.
//
//   zorv-ampstates <output folder> [rate ...]
//
// Every stage is built cold at the rates it runs at, four times those of hosts at 44.1, 48, 88.2 and
// 96 kHz (176400, 192000, 352800 and 384000 Hz), in each variant, and fed zero input
// until no wave changes by more than 1e-12 V from one sample to the next (the slowest time
// constants are about 44 ms, so this takes a few simulated seconds), or, where rounding keeps a
// circuit just above that, until the change has stopped falling. Its XML status is the
// document. The stages solve their triodes by Newton's method throughout (no tables), so the
// documents are exact operating points. Given rates, it settles only the stages at those: the build
// runs one process per rate, side by side (threads of one process would queue for the framework's
// string pool, which every attribute name of every document goes through). The four "raw"
// channel-3 documents are copies of the non-raw ones: no stage selects them, and no separate circuit
// exists for them.

#include "dsp/amps/DualRectifierTubeStages.h"
#include <algorithm>
#include <functional>
#include <iostream>

using namespace MesaDouble3CH;

namespace
{
constexpr double settledChange = 1e-12;
// Rounding in double keeps a few circuits (the channel-1 tone stack with its negative elements)
// at a floor of a few 1e-12 V; there the stage counts as settled once the change has stopped
// falling for a second of simulated time while below this.
constexpr double roundingFloor = 1e-10;
constexpr int checkEvery = 64;

/** Runs zero input (a cold stage's grid source holds 0 V) until settled; returns the number of
    samples, or -1 when it never settles. The stage walks its tree, so that every wave of the
    snapshot is current, not only the state a compiled step keeps. */
int settle(TriodeStage& stage, float rate, double& change)
{
    const int limit = static_cast<int>(rate) * 60;
    double best = HUGE_VAL;
    int bestAt = 0;
    for (int n = 0; n < limit; n += checkEvery)
    {
        for (int k = 0; k < checkEvery - 1; ++k)
            stage.walk();
        const auto before = stage.get_xml_status();
        stage.walk();
        change = WDFTree::largestWaveChange(*before, *stage.get_xml_status());
        if (change < settledChange)
            return n + checkEvery;
        if (change < 0.5 * best)
        {
            best = change;
            bestAt = n;
        }
        else if (n - bestAt > static_cast<int>(rate) && best < roundingFloor)
            return n + checkEvery;
    }
    return -1;
}

bool write(TriodeStage& stage, const juce::File& folder, const juce::String& resourceName)
{
    const auto file = folder.getChildFile(resourceName.upToLastOccurrenceOf("_xml", false, false) + ".xml");
    return stage.get_xml_status()->writeTo(file);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: zorv-ampstates <output folder> [rate ...]\n";
        return 2;
    }
    std::vector<float> rates { 176400.0f, 192000.0f, 352800.0f, 384000.0f };
    if (argc > 2)
    {
        std::vector<float> chosen;
        for (int i = 2; i < argc; ++i)
        {
            const auto rate = juce::String(argv[i]).getFloatValue();
            if (std::find(rates.begin(), rates.end(), rate) == rates.end())
            {
                std::cerr << "no stage runs at " << argv[i] << " Hz\n";
                return 2;
            }
            chosen.push_back(rate);
        }
        rates = chosen;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }
    using Make = std::function<std::unique_ptr<TriodeStage>(float, bool)>;
    struct Kind
    {
        Make make;
        std::vector<bool> flags;
    };
    const std::vector<Kind> kinds {
        { [](float r, bool f) { return std::make_unique<Ch1V1a>(r, f); }, { false, true } },
        { [](float r, bool f) { return std::make_unique<Ch1V2a>(r, f); }, { false, true } },
        { [](float r, bool) { return std::make_unique<Ch3V2a>(r); }, { false } },
        { [](float r, bool f) { return std::make_unique<Ch3V1a>(r, f); }, { false } },
    };
    int failures = 0;
    for (const auto& kind : kinds)
        for (float rate : rates)
            for (bool flag : kind.flags)
            {
                auto stage = kind.make(rate, flag);
                double change = 0.0;
                const int samples = settle(*stage, rate, change);
                const auto name = stage->getStateName();
                bool ok = samples > 0 && write(*stage, folder, name);
                if (name.contains("_noraw_"))
                    ok = ok && write(*stage, folder, name.replace("_noraw_", "_raw_"));
                std::cout << name << ": "
                          << (ok ? juce::String(samples) + " samples, last change " + juce::String(change)
                                 : juce::String("FAILED"))
                          << "\n";
                failures += ok ? 0 : 1;
            }
    return failures == 0 ? 0 : 1;
}
