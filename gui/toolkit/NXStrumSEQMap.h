#pragma once
// The strum page's step grid: fourteen rows of strum, mute and single-string key-switch notes
// against the steps of the current pattern. A click puts an event into a cell (clearing what may not
// sound with it), a drag lengthens or shortens it and changes its velocity, a double click removes
// it. The grid edits the page's own copy of the pattern and calls `onEdit` after every change, so
// the page hands the whole edited pattern to the sequencer; it never touches the pattern the audio
// thread plays. While the sequencer runs, the events of the step that sounded last are lit (the
// sequencer publishes that step as an atomic). Message thread only.

#include "music/NXSEQPattern.h"
#include <array>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <vector>

class NXSequencer;

class NXStrumSEQMap : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int rows = 14;
    static constexpr int stepWidth = 18;
    static constexpr int rowHeight = 16;
    static constexpr int gridHeight = 224;
    /** Row r plays note strumSEQNotes_[r]. */
    static const std::array<int, rows> strumSEQNotes_;
    /** The articulation name of each row note. */
    static const std::map<int32_t, juce::String> artNames_;

    /** pattern: the page's copy being edited; defaultVelocity: the velocity of new events;
        infoLabel receives the hover text (may be null); onEdit runs after every change. */
    NXStrumSEQMap(juce::ChangeListener* listener, NXSequencer& sequencer, NXSEQPattern& pattern, int* defaultVelocity,
                  juce::Label* infoLabel, std::function<void()> onEdit);
    ~NXStrumSEQMap() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    /** Steps of one loop: the sequencer's current step count (at least 1). */
    int stepCount() const;
    /** Takes the width of the sequencer's steps and repaints. */
    void fitToSequencer();
    /** The hover text of a cell: the row's name, then " | Vel: " and the velocity of the first event
        of the row that covers the step. */
    juce::String infoText(int row, int step) const;
    static bool isSingleStringNote(int note) noexcept;

    NXSequencer& sequencer;
    NXSEQPattern& pattern;
    int hoverStep = -1;
    int hoverRow = -1;
    int* defaultVelocity;
    /** Index into pattern.notes of the event being dragged; -1 for none. */
    /** Runs before a press edits the pattern: the page first takes a pattern loaded since it last
        looked, so the press never writes the old one back. */
    std::function<void()> beforeEdit;
    int editEvent = -1;
    int dragStartY = -1;
    int dragStartVelocity = -1;
    juce::Image separatorImage;
    juce::Label* infoLabel;

private:
    bool editable() const;
    /** The first event with a note that covers a step, or -1. */
    int eventCovering(int note, int step) const;
    void edited();

    std::function<void()> onEdit;
    /** A double click on an empty cell is no edit at all: the event its first click added goes
        again and what that click cleared or cut to make room comes back. */
    int addedByPress = -1;
    std::vector<NXSEQNote> beforePress;
};
