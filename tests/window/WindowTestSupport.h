#pragma once
// What the window tests share: running the message loop for a while, and the screen as ImageMagick
// captures it (the only capture that sees every pixel the X server shows).
#include "GuiTestSupport.h"

#include <cstring>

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

/** Runs the message loop until `done` holds or `timeoutMs` have passed; whether it held. A loaded
    machine draws, times and answers late: tests wait for what they check, never for a fixed time. */
inline bool runUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        runFor(10);
    }
    return true;
}

/** The first window of that class on the desktop, or null. */
template <typename Window> Window* desktopWindowOf()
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

/** The area of the screen once it shows what `shows` looks for: captures until one does, or after
    `timeoutMs` the last, whatever it shows (the test's checks then say what is missing). For what
    the product itself must bring to the screen (a repaint it has to ask for), where nothing may
    help it along. */
inline juce::Image screenshotWhen(juce::Rectangle<int> area, const std::function<bool(const juce::Image&)>& shows,
                                  int timeoutMs = 20000)
{
    juce::Image shot;
    runUntil(
        [&]
        {
            shot = screenshot(area);
            return shot.isValid() && shows(shot);
        },
        timeoutMs);
    return shot;
}

/** Whether two captures hold the same pixels. */
inline bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData first(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second(b, juce::Image::BitmapData::readOnly);
    const auto rowBytes = static_cast<size_t>(first.width * first.pixelStride);
    for (int y = 0; y < first.height; ++y)
        if (std::memcmp(first.getLinePointer(y), second.getLinePointer(y), rowBytes) != 0)
            return false;
    return true;
}

/** The screen's area once it has stopped changing: two captures 100 ms apart agree. After `timeoutMs`
    the last capture, whatever it shows (the test's checks then say what is missing). */
inline juce::Image stillScreenshot(juce::Rectangle<int> area, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    auto shot = screenshot(area);
    for (bool still = false; !still && juce::Time::getMillisecondCounter() < end;)
    {
        runFor(100);
        auto next = screenshot(area);
        still = samePixels(shot, next);
        shot = std::move(next);
    }
    return shot;
}

/** The screen's area (the component's own when none is given) once the component has painted the
    whole of itself and the X server shows it, within `timeoutMs` as above. */
inline juce::Image screenshotOnceDrawn(juce::Component& shown, juce::Rectangle<int> area = {}, int timeoutMs = 20000)
{
    // A transparent child laid over the whole component: its arrival asks for a paint of all of it,
    // and the framework paints it whenever it paints the component.
    struct PaintCounter : juce::Component
    {
        void paint(juce::Graphics&) override { ++paints; }
        int paints = 0;
    } painted;
    painted.setInterceptsMouseClicks(false, false);
    painted.setBounds(shown.getLocalBounds());
    shown.juce::Component::addAndMakeVisible(painted); // also on a window that keeps children to its content
    const auto start = juce::Time::getMillisecondCounter();
    runUntil([&] { return painted.paints > 0; }, timeoutMs);
    const auto spent = static_cast<int>(juce::Time::getMillisecondCounter() - start);
    return stillScreenshot(area.isEmpty() ? shown.getScreenBounds() : area, juce::jmax(0, timeoutMs - spent));
}
} // namespace zorvtest
