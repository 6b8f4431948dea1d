#pragma once
// Two small editors of the riff page. NXBendMap edits the bend curve of one riff note: the user
// drags its points along the level rows. NXCircle is the dice panel's ring of twelve pitch classes
// that switch the notes of the dice scale on and off. Message thread only.
//
// The bend editor edits its own copy of the curve and hands every change to onChange (the riff
// page passes it to the grid, which publishes the riff): the note it came from may be replaced or
// removed at any time, so the editor never points into a riff. Closing itself, it hides at once and
// leaves its deletion to the message loop: it is never deleted inside its own button callback.

#include "music/NXBendPoint.h"
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class FXClickButton;

class NXBendMap : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int editorWidth = 390;
    static constexpr int editorHeight = 192;

    /** owner: the page's holder of the open editor, reset (later, asynchronously) when the editor
        closes itself; may be null. */
    NXBendMap(std::unique_ptr<NXBendMap>* owner, std::vector<NXBendPoint> points, int bendType);
    ~NXBendMap() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    /** Shows another note's curve (the page, when the selection changes) or none (empty list). */
    void setCurve(std::vector<NXBendPoint> points, int bendType);
    const std::vector<NXBendPoint>& getPoints() const noexcept { return points; }
    int getGrabbedPoint() const noexcept { return grabbedPoint; }

    static float xOf(double position) noexcept { return static_cast<float>(34.0 + 340.0 * position); }
    static float yOf(int level) noexcept { return static_cast<float>(151 - 26 * level); }

    /** Runs after every change of the points. */
    std::function<void(const std::vector<NXBendPoint>&)> onChange;
    /** Runs once a drag that changed the points ends: one edit of the curve. */
    std::function<void()> onEditEnd;

    juce::Image background;
    std::unique_ptr<FXClickButton> closeButton;

private:
    std::unique_ptr<NXBendMap>* owner;
    std::vector<NXBendPoint> points;
    int bendType = 0;
    int grabbedPoint = -1;
    bool windowDrag = false;
    bool pointsMoved = false;
    juce::ComponentDragger dragger;
};

class NXCircle : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int size = 148;

    NXCircle(juce::ChangeListener* listener, bool* flags);
    ~NXCircle() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    /** The segment a point of the component falls in: 0 (C) at twelve o'clock, clockwise. */
    int segmentAt(int x, int y) const noexcept;

    juce::Image background;
    juce::Image segments;
    int segmentCount = 12;
    bool* flags;
    double segmentAngle = 30.0;
};
