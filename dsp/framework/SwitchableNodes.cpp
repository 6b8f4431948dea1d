/*
 * Moves from one processor of a list to another without a cut. selectNode records the request and,
 * when no switch runs, hands both nodes to the AudioNodeSwitcher; processSelected then sends each
 * block there until hold and crossfade are over. After that the selected node processes the
 * buffers directly and the old one is reset. Requests made meanwhile stay in requested, which
 * processSelected compares with selected once the switch has ended.
 */
#include "dsp/framework/SwitchableNodes.h"

AudioNodeSwitcher::AudioNodeSwitcher()
    : scratchLeft(static_cast<size_t>(frameSize)), scratchRight(static_cast<size_t>(frameSize))
{
}

void AudioNodeSwitcher::setSampleRate(float rate) noexcept
{
    if (crossfade.setSampleRate(rate))
        holdLength = static_cast<int>(0.1f * rate);
}

void AudioNodeSwitcher::start(AmpProcessor* incoming, AmpProcessor* outgoing) noexcept
{
    incomingNode = incoming;
    outgoingNode = outgoing;
    holdPosition.store(0);
    // The crossfade is started now but advances only once fadeSamples reports samples past the
    // hold; until then it keeps its position.
    crossfade.start();
}

int AudioNodeSwitcher::fadeSamples(int numSamples) noexcept
{
    const int h = holdPosition.load();
    if (h < 0)
        return numSamples;
    // With a hold of 4410 and blocks of 512, h is 4096 after eight blocks and rest is 314: the
    // hold ends inside the ninth, whose last 198 samples are faded.
    const int rest = holdLength - h;
    if (rest > numSamples)
    {
        holdPosition.fetch_add(numSamples);
        return 0;
    }
    holdPosition.exchange(-1);
    return numSamples - rest;
}

void AudioNodeSwitcher::process(int numSamples, float* const* channels) noexcept
{
    float* scratch[2] = { scratchLeft.data(), scratchRight.data() };
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::copy(scratch[c], channels[c], numSamples);
    // Both nodes must see the same input, so the copy is made before the outgoing node overwrites
    // channels.
    incomingNode->process(numSamples, scratch);
    outgoingNode->process(numSamples, channels);
    const int r = fadeSamples(numSamples);
    if (r <= 0)
        return;
    const int start = numSamples - r;
    float* in[2] = { scratch[0] + start, scratch[1] + start };
    float* io[2] = { channels[0] + start, channels[1] + start };
    crossfade.process(r, in, io);
}

void AudioNodeSwitcher::process(int numSamples, float* channel) noexcept
{
    float* scratch = scratchLeft.data();
    juce::FloatVectorOperations::copy(scratch, channel, numSamples);
    incomingNode->process(numSamples, scratch);
    outgoingNode->process(numSamples, channel);
    const int r = fadeSamples(numSamples);
    if (r <= 0)
        return;
    juce::dsp::AudioBlock<float> in(&scratch, 1, static_cast<size_t>(numSamples));
    juce::dsp::AudioBlock<float> out(&channel, 1, static_cast<size_t>(numSamples));
    crossfade.processMono(in, out, numSamples - r);
}

SwitchableNodes::SwitchableNodes(const std::vector<AmpProcessor*>& list) : nodes(list) {}

void SwitchableNodes::selectNode(int e) noexcept
{
    if (!isNode(e))
        return;
    requested = e;
    // With no node selected yet there is nothing to fade from; previous becomes -1, so no reset
    // follows.
    if (!isNode(selected))
    {
        previous = selected;
        selected = e;
        return;
    }
    if (!switcher.isSwitching())
        beginSwitch();
}

void SwitchableNodes::beginSwitch() noexcept
{
    if (requested == selected)
        return;
    switcher.start(nodes[static_cast<size_t>(requested)], nodes[static_cast<size_t>(selected)]);
    // selected names the incoming node from the start of the switch; previous keeps the outgoing
    // one for its reset.
    previous = selected;
    selected = requested;
    resetDone = false;
}

void SwitchableNodes::resetPreviousOnce() noexcept
{
    if (!resetDone && isNode(previous))
    {
        nodes[static_cast<size_t>(previous)]->reset();
        resetDone = true;
    }
}

template <class Buffers> void SwitchableNodes::processSelected(int numSamples, Buffers buffers) noexcept
{
    if (!switcher.isSwitching() && requested != selected)
    {
        // A choice made during the switch that has just ended.
        resetPreviousOnce();
        // The reset above goes first because beginSwitch overwrites previous.
        beginSwitch();
    }
    if (switcher.isSwitching())
    {
        switcher.process(numSamples, buffers);
        return;
    }
    if (isNode(selected))
        nodes[static_cast<size_t>(selected)]->process(numSamples, buffers);
    resetPreviousOnce();
}

void SwitchableNodes::process(int numSamples, float* channel) noexcept
{
    processSelected(numSamples, channel);
}

void SwitchableNodes::process(int numSamples, float* const* channels) noexcept
{
    processSelected(numSamples, channels);
}

void SwitchableNodes::setSampleRate(float rate) noexcept
{
    for (auto* node : nodes)
        node->setSampleRate(rate);
    switcher.setSampleRate(rate);
}

void SwitchableNodes::reset() noexcept
{
    for (auto* node : nodes)
        node->reset();
}
