#include "gui/toolkit/NXKnob.h"
#include "params/NXParam.h"

NXKnob::NXKnob(juce::Slider::Listener* listener, double interval, const char* imageData, int imageSize,
               NXParameterList* list, int id)
    : NXSliderAndKnob(listener, interval, imageData, imageSize, list, id)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    lastValue = param_ != nullptr ? param_->defaultValue : 0.0;
}

int NXKnob::frameIndex(int frames) const
{
    const double value = getValue();
    if (getName() == "JC120 Chorus Knob")
    {
        // The chorus switch of that head shares the head's knob strip and shows only two of its frames.
        static constexpr int switchFrames[] = { 12, 18 };
        return juce::jlimit(0, juce::jmax(0, frames - 1), switchFrames[juce::jlimit(0, 1, static_cast<int>(value))]);
    }
    if (frames < 2)
        return 0;
    return static_cast<int>((frames - 1) * proportionOf(value, getMinimum(), getMaximum()));
}

void NXKnob::paint(juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    if (!image_.isValid() || height <= 0)
        return;
    const bool dimmed = isMouseOver() || !isEnabled();
    g.setOpacity(dimmed ? 0.75f : 1.0f);
    const int index = frameIndex(image_.getHeight() / height);
    g.drawImage(image_, 0, 0, width, height, 0, index * height, width, height);
}

void NXKnob::valueChanged()
{
    const double value = getValue();
    const double delta = value - lastValue;
    for (auto* linked : linkedKnobs)
    {
        const double target = linked->getValue() + delta;
        if (target < linked->getMinimum() || target > linked->getMaximum())
        {
            // Pull this knob back so that the most constrained linked knob just reaches its limit; the
            // synchronous notification re-enters here with the reduced delta.
            const double limit = target < linked->getMinimum() ? linked->getMinimum() : linked->getMaximum();
            setValue(lastValue + (limit - linked->getValue()), juce::sendNotificationSync);
            return;
        }
    }
    lastValue = value;
    for (auto* linked : linkedKnobs)
        linked->setValue(linked->getValue() + delta, juce::sendNotificationAsync);
    NXSliderAndKnob::valueChanged();
}
