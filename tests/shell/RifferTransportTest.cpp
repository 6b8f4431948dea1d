// The riffer while the host plays far from its start: changes made on another thread (the sync
// switch, a riff loaded, a state restored) must neither make it catch up every step since position 0
// nor leave it playing a state that stops it.
#include "PlayingHost.h"
#include "TestEnvironment.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "music/NXRiffer.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace
{
namespace id = QOMParamId;
constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;

struct Case
{
    const char* name;
    double hostPpq;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class RifferTransportTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        processor->waitUntilLoaded();
        processor->prepareToPlay(sampleRate, blockSize);
        playHead.ppq = GetParam().hostPpq;
        processor->setPlayHead(&playHead);
        runBlocks(1);
        // This thread runs the blocks: the switch starts the riffer at once.
        params().setParameter(id::riffPlay, 1.0f);
        runBlocks(4);
        ASSERT_TRUE(riffer().on);
    }

    void TearDown() override
    {
        processor.reset();
        zorvtest::removeSettings();
    }

    void runBlocks(int count)
    {
        juce::MidiBuffer midi;
        for (int b = 0; b < count; ++b)
        {
            buffer.clear();
            midi.clear();
            processor->processBlock(buffer, midi);
            playHead.ppq += blockSize * playHead.bpm / 60.0 / sampleRate;
        }
    }

    /** Runs a change the way a host or the editor does it: on a thread that is not the audio thread. */
    static void onAnotherThread(const std::function<void()>& change)
    {
        std::thread other(change);
        other.join();
    }

    /** Steps the riffer plays over the next blocks: a block of 256 frames holds about 0.03 of them. */
    double stepsOver(int blocks)
    {
        const double before = riffer().eventIndex;
        runBlocks(blocks);
        return riffer().eventIndex - before;
    }

    QOMParameterList& params() { return processor->getParameterList(); }
    NXRiffer& riffer() { return processor->getControlModule().riffer; }

    std::unique_ptr<Zorv3AudioProcessor> processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    zorvtest::PlayingHost playHead;
};

TEST_P(RifferTransportTest, TheSyncSwitchGoesOnFromTheNextStep)
{
    onAnotherThread([this] { params().setParameter(id::riffSync, 0.0f); });
    EXPECT_LE(stepsOver(8), 1.0);
    onAnotherThread([this] { params().setParameter(id::riffSync, 1.0f); });
    EXPECT_LE(stepsOver(8), 1.0);
    EXPECT_TRUE(riffer().on);
}

TEST_P(RifferTransportTest, ALoadedRiffGoesOnFromTheNextStep)
{
    juce::XmlElement riff("Riff");
    riff.setAttribute("Measures", 2);
    riff.setAttribute("Time-Signature", "3/4");
    riff.setAttribute("Quantize", "1/8");
    riff.setAttribute("Tempo", 100);
    onAnotherThread([&] { params().loadRiffFromXml(&riff); });
    EXPECT_LE(stepsOver(8), 1.0);
    EXPECT_TRUE(riffer().on);
}

TEST_P(RifferTransportTest, ARestoredStateStopsTheRiffer)
{
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    onAnotherThread([&] { processor->setStateInformation(state.getData(), static_cast<int>(state.getSize())); });
    processor->waitUntilLoaded();
    EXPECT_LE(stepsOver(1), 1.0);
    EXPECT_FALSE(riffer().on);
    EXPECT_FALSE(params().isOn(id::riffPlay));
    EXPECT_EQ(stepsOver(4), 0.0);
}

INSTANTIATE_TEST_SUITE_P(HostPositions, RifferTransportTest,
                         ::testing::Values(Case { "Bar17", 64.0 }, Case { "Bar101", 400.0 }),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
