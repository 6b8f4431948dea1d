/*
 * Loads embedded pictures, slides components and carries knob values between the page, the shared
 * read-out and the processor. A drag runs through knobDragStarted, sendKnobValue for each move,
 * and knobDragEnded, so that values fall inside the gesture. knobDragStarted also makes the knob
 * the read-out's owner, and applyTypedValue later relies on that owner to know where typed text
 * goes.
 */
#include "gui/pages/amp/AmpPageControls.h"
#include "base/NXPluginExtAPI.h"
#include "gui/pages/ParameterGesture.h"
#include "gui/pages/amp/AmpFaceLayouts.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXSliderAndKnobLabel.h"
#include "params/NXParameterList.h"
#include "params/QOMParameterUnits.h"

#include <BinaryData.h>

namespace
{
NXParam* knobParamOf(NXParameterList& list, const NXKnob& knob)
{
    const int id = knob.getParamId();
    // The id is checked before it indexes the array; one that is no parameter id gives null, and
    // sendKnobValue then sends nothing.
    return NXParameterList::isParameterId(id) ? list.params[static_cast<size_t>(id)] : nullptr;
}
} // namespace

namespace AmpPageControls
{
Embedded embedded(const juce::String& name)
{
    Embedded e;
    e.data = BinaryData::getNamedResource(name.toRawUTF8(), e.size);
    return e;
}

juce::Image pictureOf(const juce::String& name)
{
    const auto e = embedded(name);
    return e.data != nullptr ? juce::ImageCache::getFromMemory(e.data, e.size) : juce::Image();
}

std::unique_ptr<juce::ImageComponent> imageComponent(const juce::String& name)
{
    auto c = std::make_unique<juce::ImageComponent>();
    c->setImage(pictureOf(name), juce::RectanglePlacement::stretchToFit);
    c->setInterceptsMouseClicks(false, false);
    return c;
}

void slide(juce::Component& component, juce::Rectangle<int> destination, bool leaving)
{
    const bool proxy = leaving && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    juce::Desktop::getInstance().getAnimator().animateComponent(&component, destination, 1.0f, 500, proxy, 1.0, 1.0);
}

void sendKnobValue(NXPluginExtAPI& api, NXParameterList& list, const NXKnob& knob)
{
    auto* param = knobParamOf(list, knob);
    if (param == nullptr)
        return;
    if (!ParameterGesture::passesOn(api, param))
        return;
    api.setParameterFromGUI(knob.getParamId(), static_cast<float>(knob.getValue()));
}

void knobDragStarted(NXPluginExtAPI& api, NXParameterList& list, NXKnob& knob, NXSliderAndKnobLabel* label)
{
    // The gesture opens before the label is looked at, so a page without a read-out still gets
    // one.
    ParameterGesture::begin(api, knobParamOf(list, knob), knob.getParamId());
    if (label == nullptr)
        return;
    // The read-out says which control it shows, and in what unit.
    label->prefix_ = AmpFaceLayouts::parameterName(knob.getParamId()) + "  ";
    label->setOwner(&knob);
    if (const juce::String unit = QOMParameterUnits::unitOf(knob.getParamId()); unit.isNotEmpty())
    {
        label->suffix_ = " " + unit;
        // Writes the value again now that the suffix is set. It does not notify, or listeners
        // would take this text for typed input.
        label->setText(label->valueText_, juce::dontSendNotification);
    }
}

void knobDragEnded(NXPluginExtAPI& api, NXParameterList& list, const NXKnob& knob)
{
    ParameterGesture::end(api, knobParamOf(list, knob), knob.getParamId());
}

void applyTypedValue(NXPluginExtAPI& api, NXSliderAndKnobLabel& label)
{
    auto* owner = dynamic_cast<NXKnob*>(label.getOwner());
    if (owner == nullptr)
        return;
    // setValue limits and snaps, so the value is read back from the knob below. With interval 1
    // and a range starting on a whole number, 12.6 is shown and sent as 13.
    owner->setValue(label.getText().getDoubleValue(), juce::dontSendNotification);
    // The knob's own notification did not run, so the point its linked knobs move from follows here.
    owner->lastValue = owner->getValue();
    label.setText(NXSliderAndKnob::formatValue(owner->getValue(), owner->getInterval()), juce::dontSendNotification);
    api.setParameterFromGUI(owner->getParamId(), static_cast<float>(owner->getValue()));
}
} // namespace AmpPageControls
