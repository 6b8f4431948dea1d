// What any host may do to the built plug-in: open and close it repeatedly, automate every parameter,
// save and restore state, render at every common rate and block size, and change parameters from
// one thread while another renders.

#include "Builds.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

namespace
{
constexpr int productParameters = 325;

using zorvtest::Build;

/** The parameters that are the product's own: JUCE's VST3 wrapper adds MIDI-controller and bypass ones. */
std::vector<juce::AudioProcessorParameter*> productParametersOf(juce::AudioPluginInstance& plugin)
{
    std::vector<juce::AudioProcessorParameter*> own;
    for (auto* parameter : plugin.getParameters())
    {
        const auto name = parameter->getName(64);
        if (!name.startsWith("MIDI CC ") && name != "Bypass" && !parameter->isMetaParameter())
            own.push_back(parameter);
    }
    return own;
}

std::unique_ptr<OfflineHost> loadBuild(const Build& build, double rate, int block)
{
    auto host = std::make_unique<OfflineHost>(rate, block);
    const auto result = host->load(juce::File(build.path));
    EXPECT_TRUE(result.wasOk()) << result.getErrorMessage();
    return result.wasOk() ? std::move(host) : nullptr;
}

class ConformanceTest : public ::testing::TestWithParam<Build>
{
protected:
    std::unique_ptr<OfflineHost> load(double rate = 48000.0, int block = 256)
    {
        return loadBuild(GetParam(), rate, block);
    }
};

/** One build at one sample rate: each rate renders seconds of audio at every block size. */
class RateConformanceTest : public ::testing::TestWithParam<std::tuple<Build, double>>
{
};

/** Largest magnitude, and whether any sample is NaN, infinite or subnormal. */
struct BlockCheck
{
    float peak = 0.0f;
    bool clean = true;

    void take(const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample(c, i);
                if (!std::isfinite(x) || (x != 0.0f && std::fpclassify(x) == FP_SUBNORMAL))
                    clean = false;
                peak = std::max(peak, std::abs(x));
            }
    }
};

/** Plays a chord for half a second, then renders five seconds; checks the tail decays to silence. */
/** Seconds rendered after the notes: long enough for the release and the reverb to die away, or a
    short stretch that only checks the output is clean. */
constexpr double fullTail = 5.0, shortTail = 0.5;

void renderWithNotes(juce::AudioPluginInstance& plugin, double rate, std::function<int()> nextBlockSize,
                     double tailSeconds = fullTail)
{
    const auto notesEnd = static_cast<juce::int64>(0.5 * rate);
    const auto end = notesEnd + static_cast<juce::int64>(tailSeconds * rate);
    const auto quietFrom = end - static_cast<juce::int64>(0.1 * rate);
    BlockCheck all, tail;
    juce::AudioBuffer<float> buffer(std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                    4096);
    juce::MidiBuffer midi;
    for (juce::int64 position = 0; position < end;)
    {
        const int frames = static_cast<int>(std::min<juce::int64>(nextBlockSize(), end - position));
        buffer.setSize(buffer.getNumChannels(), frames, false, false, true);
        buffer.clear();
        midi.clear();
        for (int note : { 40, 47, 52, 55, 59, 64 })
        {
            if (position == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
            if (notesEnd >= position && notesEnd < position + frames)
                midi.addEvent(juce::MidiMessage::noteOff(1, note), static_cast<int>(notesEnd - position));
        }
        plugin.processBlock(buffer, midi);
        all.take(buffer);
        if (position >= quietFrom)
            tail.take(buffer);
        position += frames;
    }
    EXPECT_TRUE(all.clean) << "NaN, infinite or subnormal output at " << rate;
    if (tailSeconds >= fullTail)
        EXPECT_LT(juce::Decibels::gainToDecibels(tail.peak, -200.0f), -120.0f) << "still sounding 5 s after the notes";
}
} // namespace

TEST_P(ConformanceTest, OpensAndClosesRepeatedlyWithItsIdentity)
{
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        auto host = load();
        ASSERT_NE(host, nullptr);
        auto& plugin = host->getPlugin();
        EXPECT_EQ(plugin.getName(), "Kestro Zorv");
        EXPECT_EQ(plugin.getTotalNumInputChannels(), 2);
        EXPECT_EQ(plugin.getTotalNumOutputChannels(), 2);
        EXPECT_TRUE(plugin.acceptsMidi());
        EXPECT_TRUE(plugin.producesMidi());
        EXPECT_EQ(productParametersOf(plugin).size(), static_cast<size_t>(productParameters));
    }
}

// An instrument renders two channels: a host asking for more (a track made without strict I/O asks
// for all the plug-in offers) is refused, and the stereo layout, with or without the input, is taken.
TEST_P(ConformanceTest, TakesStereoOutWithItsStereoInputOrNoneAndRefusesWiderLayouts)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    auto& plugin = host->getPlugin();
    plugin.releaseResources();
    EXPECT_EQ(plugin.getBus(false, 0)->getMaxSupportedChannels(64), 2) << "what a scanning host is offered";
    EXPECT_EQ(plugin.getBus(true, 0)->getMaxSupportedChannels(64), 2);
    // An LV2 plug-in's ports are fixed by its bundle's description: a host wanting no input leaves
    // them unconnected rather than asking for another layout.
    const bool inputCanGo = juce::String(GetParam().format) != "LV2";
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* what;
        Set input, output;
        bool taken;
    };
    const Case cases[] = {
        { "64 in, 64 out", Set::discreteChannels(64), Set::discreteChannels(64), false },
        { "stereo in, 64 out", Set::stereo(), Set::discreteChannels(64), false },
        { "64 in, stereo out", Set::discreteChannels(64), Set::stereo(), false },
        { "no input, stereo out", Set::disabled(), Set::stereo(), inputCanGo },
        { "stereo in, stereo out", Set::stereo(), Set::stereo(), true },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        const auto before = plugin.getBusesLayout();
        EXPECT_EQ(plugin.checkBusesLayoutSupported(layout), c.taken) << c.what;
        EXPECT_EQ(plugin.setBusesLayout(layout), c.taken) << c.what;
        EXPECT_TRUE(plugin.getBusesLayout() == (c.taken ? layout : before)) << c.what;
    }
    EXPECT_EQ(plugin.getTotalNumOutputChannels(), 2);
    plugin.prepareToPlay(48000.0, 256);
    const auto blocksOf256 = [] { return 256; };
    renderWithNotes(plugin, 48000.0, blocksOf256, shortTail);
}

// What a host shows of a new instance's effects rack: on, its own default, in every format (the
// effects' own switches and the rack both have to be on for an effect to sound).
TEST_P(ConformanceTest, ANewInstancesEffectsRackIsOnAsItsDefault)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    host->getPlugin().prepareToPlay(48000.0, 256);
    for (auto* parameter : productParametersOf(host->getPlugin()))
        if (parameter->getName(64) == "FX-Bypassed")
        {
            EXPECT_FLOAT_EQ(parameter->getValue(), 1.0f);
            // VST2 has no way to tell a host a parameter's default.
            if (std::string(GetParam().format) != "VST2")
                EXPECT_FLOAT_EQ(parameter->getDefaultValue(), 1.0f);
            return;
        }
    ADD_FAILURE() << "no parameter FX-Bypassed";
}

TEST_P(ConformanceTest, RandomAutomationSurvivesStateRoundTrips)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    auto& plugin = host->getPlugin();
    const auto parameters = productParametersOf(plugin);
    juce::Random random(325);
    for (int round = 0; round < 200; ++round)
    {
        for (auto* parameter : parameters)
            parameter->setValue(random.nextFloat());
        juce::MemoryBlock first, second;
        plugin.getStateInformation(first);
        plugin.setStateInformation(first.getData(), static_cast<int>(first.getSize()));
        plugin.getStateInformation(second);
        ASSERT_EQ(first, second) << "round " << round;
    }
}

TEST_P(RateConformanceTest, RendersCleanAtEveryBlockSize)
{
    const auto& [build, rate] = GetParam();
    auto host = loadBuild(build, rate, 4096);
    ASSERT_NE(host, nullptr);
    auto& plugin = host->getPlugin();
    for (const int block : { 1, 17, 64, 256, 512, 1024, 4096 })
    {
        // One-sample blocks cost the host's and the voices' work per call: above 48 kHz they render a
        // short stretch, so that the test stays within a minute on a busy machine.
        plugin.prepareToPlay(rate, block);
        renderWithNotes(
            plugin, rate, [block] { return block; }, block == 1 && rate > 48000.0 ? shortTail : fullTail);
    }
    juce::Random random(static_cast<juce::int64>(rate));
    plugin.prepareToPlay(rate, 4096);
    renderWithNotes(plugin, rate, [&random] { return 1 + random.nextInt(4096); });
}

TEST_P(ConformanceTest, ParametersChangeWhileAnotherThreadRenders)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    auto& plugin = host->getPlugin();
    plugin.prepareToPlay(48000.0, 256);
    const auto parameters = productParametersOf(plugin);
    ASSERT_FALSE(parameters.empty());

    std::atomic<bool> rendering { true };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            for (int block = 0; block < 500; ++block)
            {
                buffer.clear();
                midi.clear();
                if (block % 50 == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 52 + block / 50, static_cast<juce::uint8>(90)), 0);
                plugin.processBlock(buffer, midi);
            }
            rendering = false;
        });
    juce::Random random(500);
    for (int change = 0; change < 500; ++change)
    {
        auto* parameter = parameters[static_cast<size_t>(random.nextInt(static_cast<int>(parameters.size())))];
        const float value = random.nextFloat();
        parameter->setValue(value);
        const float back = parameter->getValue();
        EXPECT_TRUE(back >= 0.0f && back <= 1.0f) << "torn or unnormalised value " << back;
    }
    audio.join();
    EXPECT_FALSE(rendering);
}

INSTANTIATE_TEST_SUITE_P(Builds, ConformanceTest, ::testing::ValuesIn(zorvtest::builds),
                         [](const auto& info) { return std::string(info.param.format); });
INSTANTIATE_TEST_SUITE_P(Builds, RateConformanceTest,
                         ::testing::Combine(::testing::ValuesIn(zorvtest::builds),
                                            ::testing::Values(44100.0, 48000.0, 88200.0, 96000.0, 192000.0)),
                         [](const auto& info)
                         {
                             return std::string(std::get<0>(info.param).format) + "_" +
                                    std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });
