// The Metal Treble heard on a real guitar part: a riff rendered through the built plug-in (LV2, the
// demo library, default parameters) at the plug-in's rates, then played through the model the way
// the amp stage runs it (AmpChain, host-sized blocks). The amp selector cannot choose this head
// yet, so the model takes the plug-in's output. Each channel and voicing must sound as its name
// says, and a channel switch must crossfade without a click. The renders are written to
// build/tests/host/metal-treble/ for listening.

#include "HostLibrary.h"
#include "SongFiles.h"
#include "TestEnvironment.h"
#include "ZorvLibraryMaker.h"
#include "dsp/amps/NXGuitarAmpTriple.h"
#include "dsp/framework/AmpChain.h"
#include "tools/zorv-render/OfflineHost.h"
#include <gtest/gtest.h>
#include <iostream>

namespace
{
using P = NXGuitarAmpTriple::ParamIndex;
constexpr int hostBlock = 256;

/** An eighth-note power-chord riff on the low strings at 120 bpm: E5 E5 G5 A5, twice, then a held E5. */
MidiSong riff()
{
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    const int roots[] = { 40, 40, 43, 45, 40, 40, 43, 45, 40 };
    for (int k = 0; k < 9; ++k)
    {
        const double on = k * 240.0, off = on + (k == 8 ? 1900.0 : 220.0);
        for (const int interval : { 0, 7, 12 })
        {
            track.addEvent(zorvtest::at(on, juce::MidiMessage::noteOn(1, roots[k] + interval, juce::uint8(100))));
            track.addEvent(zorvtest::at(off, juce::MidiMessage::noteOff(1, roots[k] + interval)));
        }
    }
    return zorvtest::songFrom(track);
}

struct Voicing
{
    const char* name;
    int channel, mode;
    bool clean;
};
const Voicing voicings[] = {
    { "ch1-clean", 0, 1, true },    { "ch1-pushed", 0, 0, false }, { "ch2-modern", 1, 0, false },
    { "ch2-vintage", 1, 1, false }, { "ch2-raw", 1, 2, false },    { "ch3-modern", 2, 0, false },
    { "ch3-vintage", 2, 1, false }, { "ch3-raw", 2, 2, false },
};

/** Plays audio through the model in host blocks; a channel change lands at switchAt (when >= 0). */
juce::AudioBuffer<float> throughModel(const juce::AudioBuffer<float>& dry, double rate, const Voicing& v,
                                      int switchAt = -1, int switchTo = 0, float bass = 5.0f)
{
    NXGuitarAmpTriple amp;
    // The gain knobs at their parameters' defaults, as the plug-in sets them.
    for (const auto& [gain, value] : { std::pair { P::Ch1Gain, 5.0f }, { P::Ch2Gain, 10.0f }, { P::Ch3Gain, 10.0f } })
        amp.setParam(gain, value);
    amp.setParam(P::ChannelIndex, static_cast<float>(v.channel));
    amp.setParam(static_cast<P>(P::Ch1Mode + 7 * v.channel), static_cast<float>(v.mode));
    amp.setParam(static_cast<P>(P::Ch1Bass + 7 * v.channel), bass);
    AmpChain chain(amp);
    chain.prepareToPlay(rate, hostBlock);
    juce::AudioBuffer<float> out(dry);
    for (int start = 0; start < out.getNumSamples(); start += hostBlock)
    {
        if (start == switchAt)
            chain.post<&NXGuitarAmpTriple::Port::set>(amp.port(P::ChannelIndex), static_cast<float>(switchTo));
        const int n = std::min(hostBlock, out.getNumSamples() - start);
        float* channels[2] = { out.getWritePointer(0, start), out.getWritePointer(1, start) };
        chain.process(n, channels, 2);
    }
    return out;
}

void writeWav(const juce::String& name, const juce::AudioBuffer<float>& audio, double rate)
{
    auto file = juce::File::getCurrentWorkingDirectory().getChildFile("metal-treble").getChildFile(name + ".wav");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), rate, 2, 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

double rmsOf(const juce::AudioBuffer<float>& b, int from, int length)
{
    return b.getRMSLevel(0, from, std::min(length, b.getNumSamples() - from));
}

/** How much the held chord's level falls over its second half: distortion holds it up. */
double decayDb(const juce::AudioBuffer<float>& b, double rate)
{
    const int held = static_cast<int>(rate * 2.0); // the held E5 starts at 2 s
    const int window = static_cast<int>(rate * 0.1);
    return juce::Decibels::gainToDecibels(rmsOf(b, held + static_cast<int>(rate * 0.1), window)) -
           juce::Decibels::gainToDecibels(rmsOf(b, held + static_cast<int>(rate * 0.85), window));
}

/** The share of energy below 150 Hz (a fourth-order split). */
double lowShare(const juce::AudioBuffer<float>& b, double rate)
{
    juce::dsp::IIR::Filter<float> a(juce::dsp::IIR::Coefficients<float>::makeLowPass(rate, 150.0)),
        c(juce::dsp::IIR::Coefficients<float>::makeLowPass(rate, 150.0));
    double low = 0, all = 0;
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const float x = b.getSample(0, i);
        const float y = c.processSample(a.processSample(x));
        low += static_cast<double>(y) * y;
        all += static_cast<double>(x) * x;
    }
    return low / std::max(all, 1e-30);
}

float largestStep(const juce::AudioBuffer<float>& b, int from, int to)
{
    float m = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = std::max(1, from); i < std::min(to, b.getNumSamples()); ++i)
            m = std::max(m, std::abs(b.getSample(c, i) - b.getSample(c, i - 1)));
    return m;
}

class MetalTrebleHostTest : public ::testing::TestWithParam<double>
{
protected:
    static void SetUpTestSuite()
    {
        zorvtest::removeSettings();
        zorvtest::writeSettings("info", {});
        zorvtest::installLibraryFolder(zorvtest::demoLibrary());
    }
    static void TearDownTestSuite() { zorvtest::removeSettings(); }

    juce::AudioBuffer<float> renderRiff(double rate)
    {
        OfflineHost host(rate, hostBlock);
        host.setSettleSeconds(3.0);
        EXPECT_TRUE(host.load(juce::File(ZORV_LV2_PATH)).wasOk());
        RenderResult result;
        EXPECT_TRUE(host.render(riff(), 0.3, result).wasOk());
        juce::AudioBuffer<float> dry(2, result.audio.getNumSamples());
        for (int c = 0; c < 2; ++c)
            dry.copyFrom(c, 0, result.audio, std::min(c, result.audio.getNumChannels() - 1), 0, dry.getNumSamples());
        return dry;
    }
};
} // namespace

TEST_P(MetalTrebleHostTest, EachChannelAndVoicingRendersTheRiffAsItsNameSays)
{
    const double rate = GetParam();
    const auto dry = renderRiff(rate);
    ASSERT_GT(dry.getMagnitude(0, 0, dry.getNumSamples()), 0.01f) << "the plug-in rendered silence";
    writeWav("dry-" + juce::String(static_cast<int>(rate)), dry, rate);

    std::vector<juce::AudioBuffer<float>> heard;
    for (const auto& v : voicings)
    {
        heard.push_back(throughModel(dry, rate, v));
        const auto& out = heard.back();
        writeWav(juce::String(v.name) + "-" + juce::String(static_cast<int>(rate)), out, rate);
        float peak = 0;
        for (int c = 0; c < 2; ++c)
            peak = std::max(peak, out.getMagnitude(c, 0, out.getNumSamples()));
        EXPECT_TRUE(std::isfinite(peak)) << v.name;
        EXPECT_GT(peak, 0.01f) << v.name << " is silent";
        EXPECT_LT(juce::Decibels::gainToDecibels(peak), 24.0f) << v.name;
    }
    const double cleanDecay = decayDb(heard[0], rate);
    for (size_t k = 0; k < std::size(voicings); ++k)
    {
        const auto& v = voicings[k];
        // Every voicing differs audibly from every other (more than 1 % of its level).
        for (size_t j = 0; j < k; ++j)
        {
            juce::AudioBuffer<float> difference(heard[k]);
            difference.addFrom(0, 0, heard[j], 0, 0, difference.getNumSamples(), -1.0f);
            EXPECT_GT(rmsOf(difference, 0, difference.getNumSamples()), 0.01 * rmsOf(heard[k], 0, dry.getNumSamples()))
                << v.name << " sounds like " << voicings[j].name;
        }
        std::cout << rate << " Hz " << v.name << ": held chord falls " << decayDb(heard[k], rate) << " dB, low share "
                  << lowShare(heard[k], rate) << "\n";
        // The high-gain voicings hold the chord up; the clean one lets it decay.
        if (!v.clean)
            EXPECT_LT(decayDb(heard[k], rate), cleanDecay - 1.0) << v.name;
    }
    // The bass knob brings low end up, in Modern and Vintage through the bass path too.
    for (const auto& v : voicings)
        if (v.mode < 2 && v.channel > 0)
            EXPECT_GT(lowShare(throughModel(dry, rate, v, -1, 0, 10.0f), rate),
                      1.2 * lowShare(throughModel(dry, rate, v, -1, 0, 0.0f), rate))
                << v.name;
}

TEST_P(MetalTrebleHostTest, AChannelSwitchMidRiffCrossfadesWithoutAClick)
{
    const double rate = GetParam();
    const auto dry = renderRiff(rate);
    const int at = (static_cast<int>(rate * 1.0) / hostBlock) * hostBlock;
    const auto out = throughModel(dry, rate, voicings[0], at, 2); // channel 1 Clean to channel 3 (Raw)
    writeWav("switch-" + juce::String(static_cast<int>(rate)), out, rate);
    const auto clean = throughModel(dry, rate, voicings[0]);
    const auto raw = throughModel(dry, rate, voicings[7]);
    // Across the hold and the crossfade (0.2 s) no step between samples is larger than the larger
    // of the two channels' own steps there: the fade adds no discontinuity of its own.
    const int end = at + static_cast<int>(rate * 0.25);
    const float own = std::max(largestStep(clean, at, end), largestStep(raw, at, end));
    EXPECT_LE(largestStep(out, at, end), own * 1.02f + 1e-3f);
    // Until the switch it is exactly channel 1.
    EXPECT_EQ(largestStep(out, 1, at), largestStep(clean, 1, at));
}

INSTANTIATE_TEST_SUITE_P(PluginRates, MetalTrebleHostTest, ::testing::Values(44100.0, 48000.0));
