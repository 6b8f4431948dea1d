// Every amp model behind every pedal, fed full-scale noise at the common host rates, with the knobs
// as built and all turned up: nothing may turn into NaN or Inf or leave +24 dBFS.

#include "AmpModelTestSupport.h"
#include "dsp/amps/NXGuitarAmp57D.h"
#include "dsp/amps/NXGuitarAmpDouble.h"
#include "dsp/amps/NXGuitarAmpJC120.h"
#include "dsp/amps/NXGuitarAmpJCM800.h"
#include "dsp/amps/NXGuitarAmpTriple.h"
#include "dsp/amps/NXGuitarAmpTwinReverb.h"
#include "dsp/amps/NXGuitarPedalModule.h"
#include <gtest/gtest.h>
#include <limits>

using namespace amptest;

namespace
{
// The list holds pointers because an initializer list cannot hold references. The knobs stay owned
// by the model they belong to, which must be alive during the call.
void setAll(float v, std::initializer_list<SingleValueControl*> knobs)
{
    for (auto* k : knobs)
        k->setValue(v);
}

/** A model with its knobs either as built or all at their tops. */
struct Model
{
    const char* name;
    // The argument is true for knobs at their tops. Each call returns a new model that the caller
    // owns, so no audio state passes from one chain to the next.
    std::function<std::unique_ptr<AmpProcessor>(bool)> make;
};

const Model models[] = {
    { "57 Tweed",
      [](bool top)
      {
          auto a = std::make_unique<NXGuitarAmp57D>();
          // The knobs of this model are turned to 12, while those of the other three go to 10.
          if (top)
              setAll(12.0f, { &a->tone, &a->volume, &a->master });
          // The conversion to the base pointer comes last because the knobs set above are members
          // of the concrete type and can no longer be reached through AmpProcessor.
          return std::unique_ptr<AmpProcessor>(std::move(a));
      } },
    { "65 Twang",
      [](bool top)
      {
          auto a = std::make_unique<NXGuitarAmpTwinReverb>();
          if (top)
          {
              setAll(10.0f, { &a->volume, &a->bass, &a->middle, &a->treble, &a->master });
              a->setBright(true);
          }
          return std::unique_ptr<AmpProcessor>(std::move(a));
      } },
    { "Jazz 120",
      [](bool top)
      {
          auto a = std::make_unique<NXGuitarAmpJC120>();
          if (top)
          {
              setAll(10.0f, { &a->volume, &a->bass, &a->middle, &a->treble, &a->master });
              a->setDistortion(10.0f);
              a->chorusSwitch.setEnabled(true);
              a->chorus.setModDepth(0.3f);
              a->fundamentalEQ.setBright(true);
          }
          return std::unique_ptr<AmpProcessor>(std::move(a));
      } },
    { "Lead 800",
      [](bool top)
      {
          auto a = std::make_unique<NXGuitarAmpJCM800>();
          if (top)
          {
              setAll(10.0f, { &a->volume, &a->bass, &a->middle, &a->treble, &a->presence, &a->master });
              a->postEQSwitch.setEnabled(true);
          }
          return std::unique_ptr<AmpProcessor>(std::move(a));
      } },
};

void turnPedalUp(NXGuitarPedalModule& m)
{
    m.deluxe.drive.setValue(10.0f);
    m.deluxe.level.setValue(10.0f);
    m.champ.drive.setValue(10.0f);
    m.champ.level.setValue(10.0f);
    m.ts808.drive.setValue(10.0f);
    m.ts808.level.setValue(10.0f);
    m.boss.distortion.setValue(10.0f);
    m.boss.level.setValue(10.0f);
}

// A pedal module feeding an amp in series, as one tree. The sub-processor list holds raw pointers
// to the two members, so the object has to stay where it was built for as long as a rig uses it.
struct PedalThenModel : AmpProcessor
{
    PedalThenModel(int pedal, bool top, const Model& model) : amp(model.make(top))
    {
        pedals.selectPedal(pedal);
        pedals.setEnabled(true);
        if (top)
            turnPedalUp(pedals);
        // Sub-processors run in the order they are added, so the pedal has to go in first for its
        // boosted output to hit the amp's input.
        addSubProcessor(&pedals);
        addSubProcessor(amp.get());
    }
    NXGuitarPedalModule pedals;
    std::unique_ptr<AmpProcessor> amp;
};
} // namespace

class EveryModelAndPedal : public ::testing::TestWithParam<float>
{
};

TEST_P(EveryModelAndPedal, FullScaleNoiseStaysFiniteAndBelow24Dbfs)
{
    const float rate = GetParam();
    // +24 dB is a linear gain of about 15.85, so full-scale input may grow almost sixteenfold
    // before the test fails.
    const float limit = decibelsToGain(24.0f);
    const auto in = noise(8192, 1.0f);
    for (const auto& model : models)
        for (int pedal = 0; pedal < NXGuitarPedalModule::numPedals; ++pedal)
            for (bool top : { false, true })
            {
                // A new chain for every combination keeps a NaN or a long tail in one from showing
                // up as a failure in the next. With four models and two knob settings, each pedal
                // is run in eight chains per rate.
                PedalThenModel chain(pedal, top, model);
                AmpRenderRig rig(chain, rate, 512);
                const auto out = rig.render(in, {});
                // EXPECT lets the loops go on after a failure, so one run reports every bad
                // combination together with its peak.
                EXPECT_TRUE(finiteAndBelow(out, limit))
                    << model.name << ", pedal " << pedal << (top ? ", knobs up" : ", as built") << ": peak "
                    << peak(out);
            }
}

INSTANTIATE_TEST_SUITE_P(Rates, EveryModelAndPedal, ::testing::Values(44100.0f, 48000.0f, 96000.0f));

namespace
{
/** A one-pole lowpass whose state can be poisoned from outside, as a blown-up filter would be. */
struct PoisonableFilter : AmpProcessor
{
    void process(int n, float* x) noexcept override
    {
        // The state feeds the next sample, so once it is NaN each later output is NaN too,
        // whatever comes in, until reset sets it to zero.
        for (int i = 0; i < n; ++i)
            x[i] = state = 0.5f * state + 0.5f * x[i];
    }
    // Only the first channel is filtered, which is enough for the one-channel block this node is
    // used with.
    void process(int n, float* const* x) noexcept override { process(n, x[0]); }
    void reset() noexcept override { state = 0.0f; }
    float state = 0.0f;
};

// The buffer is taken by value, so the caller's clean noise stays intact for the next bad value.
// Left is hit at 700 and 2000 and right at 701, so at no frame are both channels bad.
juce::AudioBuffer<float> withBadSamples(juce::AudioBuffer<float> in, float bad)
{
    in.setSample(0, 700, bad);
    in.setSample(1, 701, bad);
    in.setSample(0, 2000, bad);
    return in;
}
} // namespace

TEST(NonFiniteInput, EveryHeadAndPedalTakesABadSampleAsSilenceAndPlaysOn)
{
    // The Metal Treble in each channel and the Mesa Double join the four heads of the noise test.
    std::vector<Model> heads(std::begin(models), std::end(models));
    for (int channel = 0; channel < 3; ++channel)
        heads.push_back({ "Metal Treble", [channel](bool)
                          {
                              auto a = std::make_unique<NXGuitarAmpTriple>();
                              a->setParam(NXGuitarAmpTriple::ChannelIndex, static_cast<float>(channel));
                              return std::unique_ptr<AmpProcessor>(std::move(a));
                          } });
    heads.push_back(
        { "Mesa Double", [](bool) { return std::unique_ptr<AmpProcessor>(std::make_unique<NXGuitarAmpDouble>()); } });
    const auto clean = noise(3072, 0.3f);
    // The reference has zeros at exactly the three places where the other input gets its bad
    // values, so the two renders agree only if a bad sample counts as 0.
    const auto silent = withBadSamples(clean, 0.0f);
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity() })
        for (size_t h = 0; h < heads.size(); ++h)
        {
            // The pedals rotate over the heads instead of being crossed with them: with four
            // pedals, head 5 gets pedal 5 % 4 = 1, and the eight heads use each pedal twice.
            const int pedal = static_cast<int>(h) % NXGuitarPedalModule::numPedals;
            PedalThenModel withBad(pedal, false, heads[h]), withSilence(pedal, false, heads[h]);
            AmpRenderRig badRig(withBad, 48000.0, 256), silentRig(withSilence, 48000.0, 256);
            const auto out = badRig.render(withBadSamples(clean, bad), {});
            const auto expected = silentRig.render(silent, {});
            ASSERT_TRUE(finiteAndBelow(out, 1e3f)) << heads[h].name << " " << h << ", pedal " << pedal << ", " << bad;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < out.getNumSamples(); i += 7)
                    ASSERT_EQ(out.getSample(c, i), expected.getSample(c, i)) << heads[h].name << " " << h << " " << i;
            // Two chains that both fell silent would also be equal, so this asks for real output
            // from 2048 on, past the last bad sample at 2000.
            EXPECT_GT(peak(out, 2048), 1e-3f) << heads[h].name << " " << h << " still plays";
        }
}

TEST(NonFiniteInput, AStateThatBlowsUpInsideTheChainIsClearedAtTheFrameItShows)
{
    PoisonableFilter filter;
    AmpChain chain(filter);
    ASSERT_TRUE(chain.prepareToPlay(48000.0, 512));
    std::vector<float> block(512, 0.25f);
    float* channels[1] = { block.data() };
    chain.process(512, channels, 1);
    // The state is spoiled between two blocks, so the input stays finite and the NaN first appears
    // in the filter's own output at the start of the next block.
    filter.state = std::numeric_limits<float>::quiet_NaN();
    chain.process(512, channels, 1);
    for (float x : block)
        ASSERT_TRUE(std::isfinite(x));
    // Processing is in place, so the block now holds output and has to be filled with input again.
    std::fill(block.begin(), block.end(), 0.25f);
    chain.process(512, channels, 1);
    // From a cleared state the error halves with every sample: 0.25 / 2^18 is already below 1e-6,
    // so 512 samples are ample to settle.
    EXPECT_NEAR(block.back(), 0.25f, 1e-6f) << "the next frame plays normally";
}
