#pragma once
// Tools for headless widget tests: synthetic picture strips whose frames one pixel tells apart,
// pixel probes on component snapshots, message pumping, and fakes that record what widgets and
// pages do (slider listener calls, change messages, prompts). Nothing here opens a window.

#include "gui/toolkit/NXPointer.h"
#include "gui/toolkit/NXPrompter.h"
#include "params/NXParameterList.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace zorvtest
{
/** The solid colour of frame k of a synthetic strip (distinct for k < 4096). */
juce::Colour stripColour(int frame);
/** A vertical strip of frames, frame k filled with stripColour(k), as PNG bytes. */
juce::MemoryBlock syntheticStripPng(int width, int frameHeight, int frames);
/** The frame whose colour a pixel shows, or -1 when it is none of them (within +-3 per channel). */
int frameOfColour(juce::Colour colour, int frames);
/** The component painted off screen, its pixel at (x, y). */
juce::Colour probe(juce::Component& component, int x, int y);
/** Whether two colours match within a tolerance per channel. */
bool near(juce::Colour a, juce::Colour b, int tolerance = 3);

/** An image of width x height, transparent, painted by `paint` with the software renderer. */
juce::Image render(int width, int height, const std::function<void(juce::Graphics&)>& paint);

/** Delivers queued messages (async slider notifications, change messages) until none is left. */
void pumpMessages();

/** A mouse event on a component with the given modifiers, at its centre. */
juce::MouseEvent mouseEvent(juce::Component& target, juce::ModifierKeys modifiers);
/** The same at a point of the component. */
juce::MouseEvent mouseEventAt(juce::Component& target, juce::Point<int> position, juce::ModifierKeys modifiers);

/** Puts the pointer where a test says, for the widgets that read its live position; away at first. */
struct FakePointer
{
    FakePointer() : previous(NXPointer::screenPosition())
    {
        NXPointer::screenPosition() = [this] { return at; };
    }
    ~FakePointer() { NXPointer::screenPosition() = previous; }
    void over(const juce::Component& c) { at = c.getScreenBounds().getCentre(); }
    void away() { at = { -1000, -1000 }; }

    juce::Point<int> at { -1000, -1000 };
    std::function<juce::Point<int>()> previous;
};

/** A parameter list with plain float records and stored values, for widgets without a processor. */
class FakeParameterList : public NXParameterList
{
public:
    FakeParameterList();
    void setParameter(int id, float value) override;
    float getParameter(int id) const override;
    void initParams() override {}
    void initParamsThatNeedSR() override {}
    void loadState(const juce::XmlElement&) override {}
    bool loadFXPreset(const juce::String&, PresetType) override { return false; }
    bool loadAmpPreset(const juce::String&) override { return false; }

    /** Gives an id a record: range, default, flags. */
    NXParam& define(int id, float minimum, float maximum, float defaultValue, bool automatable = true,
                    bool resettable = true);

private:
    std::vector<std::unique_ptr<NXParam>> records;
    std::array<float, numParameters> values {};
};

/** The owner of a widget: records slider listener calls and change messages. */
struct RecordingOwner : juce::Slider::Listener, juce::ChangeListener
{
    void sliderValueChanged(juce::Slider* slider) override { values.push_back(slider->getValue()); }
    void sliderDragStarted(juce::Slider*) override { ++dragStarts; }
    void sliderDragEnded(juce::Slider*) override { ++dragEnds; }
    void changeListenerCallback(juce::ChangeBroadcaster* source) override { changes.push_back(source); }

    std::vector<double> values;
    std::vector<juce::ChangeBroadcaster*> changes;
    int dragStarts = 0;
    int dragEnds = 0;
};

/** The owner of a button: records its clicks besides the change messages. */
struct ClickRecordingOwner : RecordingOwner, juce::Button::Listener
{
    void buttonClicked(juce::Button* button) override { clicks.push_back(button); }
    std::vector<juce::Button*> clicks;
};

/** What a processor tells the host: values and gesture brackets, in order ("begin 7", "value 7", "end 7"). */
struct HostLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        events.add("value " + juce::String(index));
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        events.add("begin " + juce::String(index));
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.add("end " + juce::String(index));
    }
    juce::StringArray events;
};

/** A prompter that records every request and answers only when the test says so, in order. */
class ScriptedPrompter : public NXPrompter
{
public:
    struct Request
    {
        juce::String kind; // "ask", "tell", "file", "menu"
        juce::String title;
        juce::String message;
        juce::StringArray choices;
        std::function<void(int)> answerIndex;
        std::function<void(juce::File)> answerFile;
        juce::PopupMenu menu; // a menu request's menu: ids, enabled and ticked items
        int itemHeight = 0;   // its options' standard item height (0: the skin's)
        juce::Component* target = nullptr;
        NXPrompter::FileRequest fileRequest; // a file request as asked
    };

    void ask(const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
             std::function<void(int)> then) override;
    void tell(const juce::String& title, const juce::String& message, std::function<void()> then) override;
    void chooseFile(const FileRequest& request, std::function<void(juce::File)> then) override;
    void showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                  std::function<void(int)> then) override;
    using NXPrompter::showMenu;

    /** Answers the oldest open request with a button index or menu id. */
    void answer(int choice);
    /** Answers the oldest open request, a file request, with a file (a default File cancels). */
    void answer(const juce::File& file);

    std::deque<Request> open;
    std::vector<Request> history;

private:
    Request take();
    ScopedOverride installed { *this };
};
} // namespace zorvtest
