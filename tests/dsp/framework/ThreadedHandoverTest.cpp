// The hand-over between the parameter thread and the audio thread, run on two real threads so
// that the thread sanitizer sees every access: posted knob changes, and a clipper's curve table
// rebuilt while the audio thread clips with it.

#include "../AmpRenderRig.h"
#include "dsp/filters/NXAmpFilter.h"
#include "dsp/shapers/Clippers.h"
#include <array>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(ThreadedHandover, PostedChangesAndTableRebuildsNeverMeetTheAudioHalfWay)
{
    SingleValueControl tone(5.0f);
    NXAmpFilter filter;
    filter.createLPF(44100.0f, 2000.0f, 0.0f, 4);
    filter.addFreqControl(&tone, GainHelperV2(0, 5, 10, 500, 2000, 8000));
    CMModel clipper(-12.0f);
    AmpProcessor root;
    root.addSubProcessor(&filter);
    root.addSubProcessor(&clipper);
    AmpChain chain(root);
    chain.prepareToPlay(48000.0, 256);

    std::atomic<bool> done { false };
    std::thread parameters(
        [&]
        {
            for (int k = 0; k < 300; ++k)
            {
                while (!chain.post<&SingleValueControl::setValue>(tone, static_cast<float>(k % 11)))
                    std::this_thread::yield();
                clipper.setThreshold(-3.0f - static_cast<float>(k % 20));
                std::this_thread::yield();
            }
            done = true;
        });
    auto audio = AmpRenderRig::sine(48000.0, 300.0, 256, 0.9f);
    float* channels[2] = { audio.getWritePointer(0), audio.getWritePointer(1) };
    int blocks = 0;
    while (!done || blocks < 10)
    {
        chain.process(256, channels, 2);
        ++blocks;
    }
    parameters.join();
    chain.process(256, channels, 2);
    EXPECT_EQ(tone.getValue(), static_cast<float>(299 % 11));
    EXPECT_NEAR(clipper.getOutputLevel(), std::pow(10.0f, (-3.0f - 299 % 20) / 20.0f), 1e-6f);
    EXPECT_TRUE(audio.findMinMax(0, 0, 256).getEnd() <= clipper.getOutputLevel() + 1e-6f);
}

TEST(ThreadedHandover, SeveralPostingThreadsLoseNothingAndNeverGoBack)
{
    // Each thread moves its own knob through 1 .. 3000; the audio thread must end on 3000 for both
    // and never apply an older value after a newer one.
    struct Knob
    {
        void set(float v) noexcept
        {
            backwards = backwards || v < value;
            value = v;
        }
        float value = 0.0f;
        bool backwards = false;
    };
    std::array<Knob, 2> knobs;
    AmpParameterQueue queue;
    std::atomic<int> running { 2 };
    auto poster = [&](Knob& knob)
    {
        for (int k = 1; k <= 3000; ++k)
            EXPECT_TRUE(queue.post<&Knob::set>(knob, static_cast<float>(k)));
        --running;
    };
    std::thread a(poster, std::ref(knobs[0])), b(poster, std::ref(knobs[1]));
    while (running > 0)
        queue.applyPending();
    a.join();
    b.join();
    queue.applyPending();
    for (const auto& knob : knobs)
    {
        EXPECT_EQ(knob.value, 3000.0f);
        EXPECT_FALSE(knob.backwards);
    }
}

TEST(AmpParameterQueue, ChangesPostedWithoutAudioAreNeverLostAndLandAtTheirLatestValueInOrder)
{
    // A host that suspends processing while presets are browsed: thousands of changes, no frame.
    struct Log
    {
        void a(float v) noexcept { order.push_back(v); }
        void b(float v) noexcept { order.push_back(-v); }
        std::vector<float> order;
    } log;
    log.order.reserve(8);
    AmpParameterQueue queue;
    for (int k = 1; k <= 5000; ++k)
    {
        ASSERT_TRUE(queue.post<&Log::b>(log, static_cast<float>(k)));
        ASSERT_TRUE(queue.post<&Log::a>(log, static_cast<float>(k)));
    }
    queue.applyPending();
    EXPECT_EQ(log.order, (std::vector<float> { -5000.0f, 5000.0f })) << "b came first, each once, at its last value";
    queue.applyPending();
    EXPECT_EQ(log.order.size(), 2u) << "nothing twice";
}
