#pragma once
// The loading animation: twelve petals in a circle and a highlight that travels from petal to petal
// every 75 ms, each highlight fading out over 500 ms through the desktop's animator. Its timer runs
// only while it is visible. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class NXSpinner : public juce::Component, private juce::Timer
{
public:
    /** One highlight: lives for one timer tick; its destructor hands it to the animator to fade. */
    class ProgressPetal : public juce::Component
    {
    public:
        ~ProgressPetal() override;
        void paint(juce::Graphics& g) override;

        juce::AffineTransform transform_;
        juce::Path path_;
    };

    NXSpinner();
    ~NXSpinner() override;

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void timerCallback() override;

    /** The rotation of the petal at a fraction of a turn about the pivot of the last paint. */
    juce::AffineTransform rotationAt(float turn) const;
    int timerInterval() const { return getTimerInterval(); }

    float petalWidth_ = 0.0f, petalHeight_ = 0.0f, petalX_ = 0.0f, petalY_ = 0.0f;
    juce::Path petalPath_;
    int highlight_ = 0;
    std::vector<float> angles_;

    static constexpr int tickMs = 75;
};
