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
// Hosts stop processing while presets are browsed, so any number of changes may arrive between two
// frames. Each (setter, object) pair has one slot that keeps the latest value; a slot waits in the
// ready list at most once, in the order its first pending change came. So nothing is ever lost
// and nothing grows: a knob moved a thousand times without audio lands once, at its last value.
//
//   slot:  setter, object (written once)  value (latest)  pending flag
//   ready: indices of pending slots, oldest first

#include <array>
#include <atomic>
#include <juce_core/juce_core.h>
#include <type_traits>

class AmpParameterQueue
{
public:
    /** Distinct (setter, object) pairs the queue can tell apart; far more than a chain has. */
    static constexpr int capacity = 1024;

    /** Parameter thread: target.*Setter(value) at the next frame; the value converts to the setter's
        argument. False only when capacity distinct pairs are already known and this is a new one. */
    template <auto Setter, class Target> bool post(Target& target, float value) noexcept
    {
        return push(&invoke<Setter, Target>, &target, value);
    }

    /** Audio thread: applies the latest value of every pending pair, in the order they came. */
    void applyPending() noexcept;

private:
    using Apply = void (*)(void* target, float value) noexcept;
    struct Slot
    {
        Apply apply = nullptr;
        void* target = nullptr;
        std::atomic<float> value { 0.0f };
        std::atomic<bool> pending { false };
    };

    template <class C, class R, class A> static A argumentOf(R (C::*)(A));
    template <class C, class R, class A> static A argumentOf(R (C::*)(A) noexcept);

    template <auto Setter, class Target> static void invoke(void* target, float value) noexcept
    {
        using Argument = std::decay_t<decltype(argumentOf(Setter))>;
        (static_cast<Target*>(target)->*Setter)(static_cast<Argument>(value));
    }

    bool push(Apply apply, void* target, float value) noexcept;

    juce::SpinLock producers;
    int slotsUsed = 0; // producers only, under the spin lock
    std::array<Slot, capacity> slots;
    // Each slot waits at most once, plus at most once more while the audio thread is still reading
    // its earlier entry: twice the slots (an AbstractFifo holds one less than its size).
    juce::AbstractFifo fifo { 2 * capacity + 1 };
    std::array<int, 2 * capacity + 1> ready {};
};
