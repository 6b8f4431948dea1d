#pragma once

/** The amp chain as the output stage sees it: processes the output channels in place. */
class SwitchableAmpProcessor
{
public:
    virtual ~SwitchableAmpProcessor() = default;
    virtual void process(float** channels, int numChannels, int numFrames) noexcept = 0;
    virtual void reset() = 0;
};
