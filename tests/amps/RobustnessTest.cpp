// Every amp model behind every pedal, fed full-scale noise at the common host rates, with the knobs
// as built and all turned up: nothing may turn into NaN or Inf or leave +24 dBFS.

#include "AmpModelTestSupport.h"
#include "dsp/amps/NXGuitarAmp57D.h"
#include "dsp/amps/NXGuitarAmpJC120.h"
#include "dsp/amps/NXGuitarAmpJCM800.h"
#include "dsp/amps/NXGuitarAmpTwinReverb.h"
#include "dsp/amps/NXGuitarPedalModule.h"
#include <gtest/gtest.h>

using namespace amptest;

namespace
{
void setAll(float v, std::initializer_list<SingleValueControl*> knobs)
{
    for (auto* k : knobs)
        k->setValue(v);
}

/** A model with its knobs either as built or all at their tops. */
struct Model
{
    const char* name;
    std::function<std::unique_ptr<AmpProcessor>(bool)> make;
};

const Model models[] = {
    { "57 Tweed",
      [](bool top)
      {
          auto a = std::make_unique<NXGuitarAmp57D>();
          if (top)
              setAll(12.0f, { &a->tone, &a->volume, &a->master });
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

struct PedalThenModel : AmpProcessor
{
    PedalThenModel(int pedal, bool top, const Model& model) : amp(model.make(top))
    {
        pedals.selectPedal(pedal);
        pedals.setEnabled(true);
        if (top)
            turnPedalUp(pedals);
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
    const float limit = decibelsToGain(24.0f);
    const auto in = noise(8192, 1.0f);
    for (const auto& model : models)
        for (int pedal = 0; pedal < NXGuitarPedalModule::numPedals; ++pedal)
            for (bool top : { false, true })
            {
                PedalThenModel chain(pedal, top, model);
                AmpRenderRig rig(chain, rate, 512);
                const auto out = rig.render(in, {});
                EXPECT_TRUE(finiteAndBelow(out, limit))
                    << model.name << ", pedal " << pedal << (top ? ", knobs up" : ", as built") << ": peak "
                    << peak(out);
            }
}

INSTANTIATE_TEST_SUITE_P(Rates, EveryModelAndPedal, ::testing::Values(44100.0f, 48000.0f, 96000.0f));
