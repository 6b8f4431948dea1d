#pragma once
// Hands parameter changes from the parameter thread to the audio thread without a lock.
//
// The setters of the amp chain (knob values, switches, selections, volumes) write ramps, fade
// positions and filter designs that the audio thread reads sample by sample. Calling them from the
// parameter thread would let a half-written ramp or design reach the audio. Instead the parameter
// thread posts (setter, object, value) into this queue, and the audio thread applies everything
// pending at the next frame boundary (AmpChain, every <= 512 samples), so each change lands whole
// and between frames. Posting threads (host automation, editor) take turns on a spin lock among
// themselves; the audio thread never touches it.
//
//   parameter thread:  queue.post<&SingleValueControl::setValue>(gainKnob, 7.5f);
//   audio thread:      queue.applyPending();   // at a frame boundary
//
// A full queue refuses the change (post returns false); the audio thread never blocks or allocates.

#include <array>
#include <juce_core/juce_core.h>
#include <type_traits>

class AmpParameterQueue
{
public:
    static constexpr int capacity = 1024;

    /** Parameter thread: queues target.*Setter(value); the value converts to the setter's argument. */
    template <auto Setter, class Target> bool post(Target& target, float value) noexcept
    {
        return push({ &invoke<Setter, Target>, &target, value });
    }

    /** Audio thread: applies every queued change in order. */
    void applyPending() noexcept;

private:
    struct Change
    {
        void (*apply)(void* target, float value) noexcept;
        void* target;
        float value;
    };

    template <class C, class R, class A> static A argumentOf(R (C::*)(A));
    template <class C, class R, class A> static A argumentOf(R (C::*)(A) noexcept);

    template <auto Setter, class Target> static void invoke(void* target, float value) noexcept
    {
        using Argument = std::decay_t<decltype(argumentOf(Setter))>;
        (static_cast<Target*>(target)->*Setter)(static_cast<Argument>(value));
    }

    bool push(const Change& change) noexcept;

    juce::SpinLock producers;
    juce::AbstractFifo fifo { capacity };
    std::array<Change, capacity> changes {};
};
