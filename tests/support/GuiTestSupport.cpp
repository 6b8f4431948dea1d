/*
 * Gives GUI tests their images, pixel probes, mouse events, message pump, and fakes for the
 * parameter list and the prompter. A strip from syntheticStripPng() has a colour of its own per
 * frame, so a pixel read back through probe() or render() can be turned into a frame number by
 * frameOfColour(). ScriptedPrompter shows nothing: it queues each request with its callback until
 * a test answers, oldest first.
 */
#include "GuiTestSupport.h"

namespace juce
{
// JUCE's own message pump (defined in juce_events on every platform); the public loop that wraps it
// exists only when modal loops are compiled in, which this build does not do.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace zorvtest
{
// Writes the frame number in base 15, one digit per channel, lowest in red. Frame 17 has digits 2,
// 1, 0 and so the levels 40, 24, 8. Colours repeat after 15 * 15 * 15 = 3375 frames.
juce::Colour stripColour(int frame)
{
    // Channels step by 16 so that a probe's +-3 tolerance never confuses neighbours.
    const auto level = [](int v) { return static_cast<juce::uint8>(8 + 16 * (v % 15)); };
    return juce::Colour(level(frame), level(frame / 15), level(frame / 225));
}

// Frames are stacked downwards, frame k starting at row k * frameHeight. PNG is lossless, so the
// colours survive decoding exactly.
juce::MemoryBlock syntheticStripPng(int width, int frameHeight, int frames)
{
    juce::Image strip(juce::Image::ARGB, width, frameHeight * frames, true, juce::SoftwareImageType());
    juce::Graphics g(strip);
    for (int k = 0; k < frames; ++k)
    {
        g.setColour(stripColour(k));
        g.fillRect(0, k * frameHeight, width, frameHeight);
    }
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(strip, png);
    return png.getMemoryBlock();
}

// Compares red, green and blue separately and ignores alpha.
bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// Returns the lowest matching frame, or -1 when the colour belongs to none of the first frames.
int frameOfColour(juce::Colour colour, int frames)
{
    for (int k = 0; k < frames; ++k)
        if (near(colour, stripColour(k)))
            return k;
    return -1;
}

// Paints the whole component at scale 1, so x and y are its own coordinates. A point outside it
// gives transparent black.
juce::Colour probe(juce::Component& component, int x, int y)
{
    const auto snapshot = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
    return snapshot.getPixelAt(x, y);
}

// The image starts cleared, so pixels that paint leaves alone keep alpha 0.
juce::Image render(int width, int height, const std::function<void(juce::Graphics&)>& paint)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    paint(g);
    return image;
}

void pumpMessages()
{
    // Passing true returns at an empty queue instead of waiting. The limit ends the loop even if
    // handlers keep posting new messages.
    for (int guard = 0; guard < 10000 && juce::dispatchNextMessageOnSystemQueue(true); ++guard)
    {
    }
}

juce::MouseEvent mouseEvent(juce::Component& target, juce::ModifierKeys modifiers)
{
    return mouseEventAt(target, target.getLocalBounds().getCentre(), modifiers);
}

// The press position equals the current one, so the event carries no drag distance.
juce::MouseEvent mouseEventAt(juce::Component& target, juce::Point<int> position, juce::ModifierKeys modifiers)
{
    const auto at = position.toFloat();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, at, modifiers, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                            &target, &target, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
}

FakeParameterList::FakeParameterList() : NXParameterList(nullptr, nullptr) {}

// Stores the value as given, without clamping it to the defined range; ids that are not parameter
// ids are ignored.
void FakeParameterList::setParameter(int id, float value)
{
    if (isParameterId(id))
        values[static_cast<size_t>(id)] = value;
}

float FakeParameterList::getParameter(int id) const
{
    return isParameterId(id) ? values[static_cast<size_t>(id)] : 0.0f;
}

// The id indexes both tables unchecked, so it must be a valid parameter id. records owns the
// object while params keeps a plain pointer, which stays good when the unique_ptr moves.
NXParam& FakeParameterList::define(int id, float minimum, float maximum, float defaultValue, bool automatable,
                                   bool resettable)
{
    auto record = std::make_unique<NXParamFloat>();
    record->id = id;
    record->shortName = "P" + juce::String(id);
    record->fullText = "Parameter " + juce::String(id) + "\n*help";
    record->setRange(minimum, maximum);
    record->defaultValue = defaultValue;
    record->automatable = automatable;
    record->resettable = resettable;
    params[static_cast<size_t>(id)] = record.get();
    values[static_cast<size_t>(id)] = defaultValue;
    records.push_back(std::move(record));
    return *records.back();
}

void ScriptedPrompter::ask(const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
                           std::function<void(int)> then)
{
    open.push_back({ "ask", title, message, buttons, std::move(then), {} });
}

void ScriptedPrompter::tell(const juce::String& title, const juce::String& message, std::function<void()> then)
{
    // Wrapped to take a number like the other requests, so answer() can dismiss it with any
    // choice; an empty callback is allowed.
    open.push_back({ "tell",
                     title,
                     message,
                     { "OK" },
                     [then](int)
                     {
                         if (then)
                             then();
                     },
                     {} });
}

void ScriptedPrompter::chooseFile(const FileRequest& request, std::function<void(juce::File)> then)
{
    // The patterns sit in the message slot. With no index callback, answering by number just
    // removes the request.
    open.push_back({ "file", request.title, request.patterns, {}, {}, std::move(then) });
    open.back().fileRequest = request;
}

void ScriptedPrompter::showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                std::function<void(int)> then)
{
    Request request {
        "menu", {}, {}, {}, std::move(then), {}, menu, options.getStandardItemHeight(), options.getTargetComponent()
    };
    // The iterator also enters submenus, so choices is one flat list. answer() passes its number
    // on unchanged and does not turn a position in this list into an item ID.
    for (juce::PopupMenu::MenuItemIterator items(menu, true); items.next();)
        request.choices.add(items.getItem().text);
    open.push_back(std::move(request));
}

// Needs an open request. A copy stays in history, so tests can still inspect it after the answer.
ScriptedPrompter::Request ScriptedPrompter::take()
{
    jassert(!open.empty());
    auto request = std::move(open.front());
    open.pop_front();
    history.push_back(request);
    return request;
}

void ScriptedPrompter::answer(int choice)
{
    // The request has left the queue before its callback runs, so a callback may open another
    // prompt.
    if (auto request = take(); request.answerIndex)
        request.answerIndex(choice);
}

void ScriptedPrompter::answer(const juce::File& file)
{
    if (auto request = take(); request.answerFile)
        request.answerFile(file);
}
} // namespace zorvtest
