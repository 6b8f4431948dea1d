#pragma once
// A choice among several processors (amp selector, pedal selector, channel selectors). A change
// of choice keeps the old node audible for 0.1 s while the new one already runs on a copy of the
// input (its filters and clippers settle), then crossfades linearly for 0.1 s, then resets the old
// node once:
//
//   old  ██████████████████▓▓▓▓▓▓▒▒▒▒░░░░
//   new  (running on copies)░░░░▒▒▒▒▓▓▓▓██████████
//        |<--- hold 0.1 s --->|<- fade 0.1 s ->|  old reset at the next block
//
// A choice made while a switch runs waits until that switch has ended and then switches on from
// the node it ended on, so that a host that automates the choice every block never cuts between
// nodes; only the last waiting choice counts.
//
// Blocks of at most 512 samples (it always runs inside a frame).

#include "dsp/framework/AmpProcessor.h"
#include "dsp/framework/NXFade.h"
#include <atomic>

class AudioNodeSwitcher : public AmpProcessor
{
public:
    static constexpr int frameSize = 512;
    AudioNodeSwitcher();

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    void setSampleRate(float rate) noexcept override;

    /** Starts a switch from outgoing to incoming: the hold first, then the crossfade. */
    void start(AmpProcessor* incoming, AmpProcessor* outgoing) noexcept;
    bool isSwitching() const noexcept { return holdPosition.load() >= 0 || crossfade.isRunning(); }

private:
    /** How many samples at the block's end the crossfade covers (after the hold). */
    int fadeSamples(int numSamples) noexcept;

    AmpProcessor* incomingNode = nullptr;
    AmpProcessor* outgoingNode = nullptr;
    int holdLength = 4410;
    std::atomic<int> holdPosition { -1 };
    NXCrossFade crossfade { 0.1f, linearFade };
    std::vector<float> scratchLeft, scratchRight;
};

class SwitchableNodes : public AmpProcessor
{
public:
    explicit SwitchableNodes(const std::vector<AmpProcessor*>& nodes);

    /** Switches to node e; the first selection is immediate, one during a switch waits for its
        end. An index outside the list is ignored. */
    void selectNode(int e) noexcept;
    /** The node chosen last (sounding, running in, or waiting for the running switch to end). */
    int getSelected() const noexcept { return requested; }
    /** A change-over runs or waits. */
    bool isSwitching() const noexcept { return switcher.isSwitching() || requested != selected; }

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    /** Every node gets the rate (selected or not); then the switcher. */
    void setSampleRate(float rate) noexcept override;
    /** Resets every node; a switch in progress continues. */
    void reset() noexcept override;

private:
    template <class Buffers> void processSelected(int numSamples, Buffers buffers) noexcept;
    /** Starts the switch from the selected node to the requested one. */
    void beginSwitch() noexcept;
    void resetPreviousOnce() noexcept;
    bool isNode(int index) const noexcept { return index >= 0 && index < static_cast<int>(nodes.size()); }

    int selected = -1;
    int requested = -1;
    int previous = -1;
    AudioNodeSwitcher switcher;
    bool resetDone = false;
    std::vector<AmpProcessor*> nodes;
};
