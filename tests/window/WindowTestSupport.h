#pragma once
// What the window tests share: running the message loop for a while, and the screen as ImageMagick
// captures it (the only capture that sees every pixel the X server shows).
#include "GuiTestSupport.h"

namespace zorvtest
{
/** Runs the message loop for a while: timers, repaints and the windows' own events. */
inline void runFor(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        pumpMessages();
        juce::Thread::sleep(10);
    }
}

/** The first window of that class on the desktop, or null. */
template <typename Window>
Window* desktopWindowOf()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<Window*>(desktop.getComponent(i)))
            return w;
    return nullptr;
}

/** A left press and release at a point of a desktop window, through its peer as the X server's
    events arrive: modal state and whatever covers the point decide who gets it. */
inline void clickThroughPeer(juce::Component& window, juce::Point<int> at)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;
    const auto where = at.toFloat();
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    const auto now = juce::Time::currentTimeMillis();
    using Source = juce::MouseInputSource::InputSourceType;
    peer->handleMouseEvent(Source::mouse, where, {}, juce::MouseInputSource::defaultPressure, 0.0f, now);
    peer->handleMouseEvent(Source::mouse, where, left, juce::MouseInputSource::defaultPressure, 0.0f, now + 1);
    peer->handleMouseEvent(Source::mouse, where, {}, juce::MouseInputSource::defaultPressure, 0.0f, now + 2);
    runFor(50);
}

/** The whole virtual screen, or the given area of it. */
inline juce::Image screenshot(juce::Rectangle<int> area = {})
{
    const auto file = juce::File::createTempFile(".png");
    juce::ChildProcess import;
    if (!import.start(juce::StringArray { ZORV_IMPORT, "-window", "root", file.getFullPathName() }))
        return {};
    import.waitForProcessToFinish(20000);
    auto image = juce::ImageFileFormat::loadFrom(file);
    file.deleteFile();
    return image.isValid() && !area.isEmpty() ? image.getClippedImage(area) : image;
}
} // namespace zorvtest
