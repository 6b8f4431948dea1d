/*
 * Shows a strum pattern as a grid, one row per note and one column per step, and edits it with the
 * mouse. mouseMove() keeps the cell under the pointer in hoverStep and hoverRow, and presses and
 * double clicks act on that cell. A press finds or adds an event and keeps its index in editEvent,
 * drags change its end and velocity, and the release lets it go. Changes are announced through
 * edited(). beforePress and addedByPress let a double click undo what its first press did.
 */
#include "gui/toolkit/NXStrumSEQMap.h"
#include "gui/toolkit/NXPalette.h"
#include "music/NXSequencer.h"
#include <BinaryData.h>
#include <algorithm>

// The position in this list is the grid row counted from the top, so note 79 is row 2; rowOfNote()
// does the reverse lookup.
const std::array<int, NXStrumSEQMap::rows> NXStrumSEQMap::strumSEQNotes_ { 83, 81, 79, 78, 77, 76, 74,
                                                                           72, 71, 69, 67, 65, 64, 62 };
const std::map<int32_t, juce::String> NXStrumSEQMap::artNames_ {
    { 83, "U.Stroke" }, { 81, "D.Stroke" }, { 79, "D.Stroke" }, { 78, "Mute" },   { 77, "Mute" },
    { 76, "U.Stroke" }, { 74, "D.Stroke" }, { 72, "D.Stroke" }, { 71, "Single" }, { 69, "Single" },
    { 67, "Single" },   { 65, "Single" },   { 64, "Single" },   { 62, "Single" },
};

namespace
{
/** Bar lines per time signature: how many, and how many pixels apart. */
constexpr std::array<std::pair<int, int>, 6> barLines {
    { { 2, 72 }, { 3, 72 }, { 3, 72 }, { 3, 72 }, { 4, 54 }, { 3, 54 } }
};
const juce::Colour litColour = juce::Colour(NXPalette::Image::mark).withAlpha(static_cast<juce::uint8>(179));

int rowOfNote(int note)
{
    const auto& notes = NXStrumSEQMap::strumSEQNotes_;
    const auto it = std::find(notes.begin(), notes.end(), note);
    return it == notes.end() ? -1 : static_cast<int>(it - notes.begin());
}
} // namespace

NXStrumSEQMap::NXStrumSEQMap(juce::ChangeListener* listener, NXSequencer& seq, NXSEQPattern& edited, int* velocity,
                             juce::Label* label, std::function<void()> afterEdit)
    : sequencer(seq), pattern(edited), defaultVelocity(velocity), infoLabel(label), onEdit(std::move(afterEdit))
{
    if (listener != nullptr)
        addChangeListener(listener);
    separatorImage = juce::ImageCache::getFromMemory(BinaryData::SeqBarLine_png, BinaryData::SeqBarLine_pngSize);
    fitToSequencer();
}

NXStrumSEQMap::~NXStrumSEQMap() = default;

bool NXStrumSEQMap::isSingleStringNote(int note) noexcept
{
    // These are the six lowest rows of the grid, whose events may overlap one another across rows.
    switch (note)
    {
    case 62:
    case 64:
    case 65:
    case 67:
    case 69:
    case 71:
        return true;
    default:
        return false;
    }
}

int NXStrumSEQMap::stepCount() const
{
    return std::max(1, sequencer.stepCount);
}

void NXStrumSEQMap::fitToSequencer()
{
    // The width depends on the step count, so this has to run again whenever the sequencer's count
    // changes.
    setSize(stepCount() * stepWidth, gridHeight);
    repaint();
}

bool NXStrumSEQMap::editable() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return false;
    return true;
}

int NXStrumSEQMap::eventCovering(int note, int step) const
{
    for (size_t i = 0; i < pattern.notes.size(); ++i)
    {
        const auto& event = pattern.notes[i];
        // Both ends count: an event from step 2 to step 4 covers 2, 3 and 4.
        if (event.note == note && event.firstStep <= step && step <= event.lastStep)
            return static_cast<int>(i);
    }
    return -1;
}

juce::String NXStrumSEQMap::infoText(int row, int step) const
{
    const int note = strumSEQNotes_[static_cast<size_t>(row)];
    const auto name = artNames_.find(note);
    auto text = name != artNames_.end() ? name->second : juce::String();
    if (const int covering = eventCovering(note, step); covering >= 0)
        text << " | Vel: " << pattern.notes[static_cast<size_t>(covering)].velocity;
    return text;
}

void NXStrumSEQMap::edited()
{
    repaint();
    // The owner's callback runs at once, whereas the change message is delivered later, so its
    // listeners see the pattern after onEdit has finished.
    if (onEdit)
        onEdit();
    sendChangeMessage();
}

void NXStrumSEQMap::mouseMove(const juce::MouseEvent& e)
{
    // While an event is held the hover cell stays under the control of mouseDrag(), which moves
    // the step but keeps the row.
    if (editEvent >= 0)
        return;
    // Negative positions are handled apart because integer division rounds towards zero and would
    // put -1 in the first column.
    const int step = e.x < 0 ? -1 : e.x / stepWidth;
    int row = e.y < 0 ? -1 : e.y / rowHeight;
    if (row >= rows)
        row = -1;
    if (step != hoverStep || row != hoverRow)
    {
        hoverStep = step;
        hoverRow = row;
        repaint();
    }
}

void NXStrumSEQMap::mouseExit(const juce::MouseEvent&)
{
    if (editEvent >= 0)
        return;
    hoverStep = hoverRow = -1;
    repaint();
}

void NXStrumSEQMap::mouseDown(const juce::MouseEvent& e)
{
    // Runs before the pattern is touched, and also for a press that then edits nothing.
    if (beforeEdit)
        beforeEdit();
    // The second press of a double click keeps the index, since mouseDoubleClick() needs it to
    // recognise the event that the first press added.
    if (e.getNumberOfClicks() < 2)
        addedByPress = -1;
    if (hoverStep < 0 || hoverRow < 0 || !editable())
        return;
    const int s = hoverStep;
    const int note = strumSEQNotes_[static_cast<size_t>(hoverRow)];
    const bool singleRow = isSingleStringNote(note);
    int grabbed = eventCovering(note, s);
    if (grabbed < 0)
    {
        auto& notes = pattern.notes;
        // Copied before the loop below erases or shortens other events, so that a double click can
        // bring them back.
        beforePress = notes;
        for (auto it = notes.begin(); it != notes.end();)
        {
            // Single-string events of different rows may sound together, never with a strum or mute.
            const bool spared = singleRow && isSingleStringNote(it->note);
            // For a strum added at step 4, an event starting at 4 is erased and one running from 2
            // to 6 is cut to 2 to 3; its part after the new event is not kept.
            if (!spared && it->firstStep == s)
            {
                it = notes.erase(it);
                continue;
            }
            if (!spared && it->firstStep < s && it->lastStep >= s)
                it->lastStep = s - 1;
            ++it;
        }
        // A new event is one step long, with velocity 90 when no default was supplied.
        notes.push_back({ note, defaultVelocity != nullptr ? *defaultVelocity : 90, s, s });
        grabbed = static_cast<int>(notes.size()) - 1;
        addedByPress = grabbed;
        edited();
    }
    editEvent = grabbed;
    dragStartY = e.y;
    dragStartVelocity = pattern.notes[static_cast<size_t>(grabbed)].velocity;
}

void NXStrumSEQMap::mouseDrag(const juce::MouseEvent& e)
{
    // The index is checked on each drag because the pattern belongs to the owner and may have
    // become shorter since the press.
    if (editEvent < 0 || editEvent >= static_cast<int>(pattern.notes.size()))
        return;
    const int n = stepCount();
    if (e.x < 0 || e.x / stepWidth >= n || !editable())
        return;
    const int t = e.x / stepWidth;
    auto& event = pattern.notes[static_cast<size_t>(editEvent)];
    const NXSEQNote before = event;
    // Growing needs free steps, shrinking does not. A pointer left of firstStep moves neither end,
    // so the event keeps at least its first step.
    if (t > event.lastStep)
    {
        const bool blocked = std::any_of(pattern.notes.begin(), pattern.notes.end(),
                                         [&](const NXSEQNote& other)
                                         {
                                             // Only events that start after this one and no later
                                             // than the new end can block. For an event at step 2
                                             // dragged to 6, a strum at 5 blocks and one at 7 does
                                             // not; a blocked end stays where it was.
                                             if (other.firstStep <= event.firstStep || other.firstStep > t)
                                                 return false;
                                             // Events on two different single-string rows may
                                             // overlap, but two on the same row may not.
                                             const bool otherSingleRow = isSingleStringNote(other.note) &&
                                                                         isSingleStringNote(event.note) &&
                                                                         other.note != event.note;
                                             return !otherSingleRow;
                                         });
        if (!blocked)
            event.lastStep = t;
    }
    else if (t >= event.firstStep)
        event.lastStep = t;
    const int divisor = e.mods.isShiftDown() ? 5 : 1;
    // Upward drags raise the velocity because y grows downwards. From 90, 25 pixels up gives 115,
    // or 95 with Shift; 60 pixels up would give 150 and is held to 127.
    event.velocity = std::clamp(dragStartVelocity + (dragStartY - e.y) / divisor, 1, 127);
    hoverStep = t;
    // A dragged event is the user's: a double click takes it away alone.
    if (!(event == before))
        addedByPress = -1;
    edited();
}

void NXStrumSEQMap::mouseUp(const juce::MouseEvent& e)
{
    // Cleared first, because mouseMove() returns at once while an event is held and the hover cell
    // would not catch up with the pointer.
    editEvent = -1;
    mouseMove(e);
}

void NXStrumSEQMap::mouseDoubleClick(const juce::MouseEvent&)
{
    if (hoverStep < 0 || hoverRow < 0 || !editable())
        return;
    const int covering = eventCovering(strumSEQNotes_[static_cast<size_t>(hoverRow)], hoverStep);
    if (covering < 0)
        return;
    // If the first press added this event, the whole earlier pattern returns, including events it
    // erased or shortened; otherwise only the covering event is removed.
    if (covering == addedByPress)
        pattern.notes = beforePress;
    else
        pattern.notes.erase(pattern.notes.begin() + covering);
    editEvent = -1;
    addedByPress = -1;
    edited();
}

void NXStrumSEQMap::paint(juce::Graphics& g)
{
    const int n = stepCount();
    // Faint cells, and a stronger line where the mutes, the open strokes and the single strings begin.
    for (int r = 0; r < rows; r += 2)
    {
        g.setColour(juce::Colour(NXPalette::Image::mark).withAlpha(0.035f));
        g.fillRect(0, r * rowHeight, n * stepWidth, rowHeight);
    }
    g.setColour(juce::Colour(NXPalette::Image::mark).withAlpha(0.05f));
    for (int step = 1; step < n; ++step)
        g.fillRect(step * stepWidth, 0, 1, gridHeight);
    g.setColour(juce::Colour(NXPalette::Image::mark).withAlpha(0.14f));
    for (const int firstOfGroup : { 3, 5, 8 })
        g.fillRect(0, firstOfGroup * rowHeight, n * stepWidth, 1);
    const int signature = sequencer.timeSignature;
    if (signature >= 0 && signature < static_cast<int>(barLines.size()) && separatorImage.isValid())
    {
        const auto [count, width] = barLines[static_cast<size_t>(signature)];
        // A width of 72 with a count of 2 puts the lines at x = 71 and x = 143.
        for (int k = 1; k <= count; ++k)
            g.drawImageAt(separatorImage, k * width - 1, 0);
    }
    // The two atomics only choose a colour here, so no ordering between them is needed.
    const bool running = sequencer.on.load(std::memory_order_relaxed);
    const int sounded = sequencer.soundedStep.load(std::memory_order_relaxed);
    for (const auto& event : pattern.notes)
    {
        const int r = rowOfNote(event.note);
        const int f = event.firstStep;
        // Events of unlisted notes or beyond the current step count are not drawn, but they stay
        // in the pattern.
        if (r < 0 || f < 0 || f >= n)
            continue;
        // The end is cut for drawing only; the stored event keeps its length.
        const int l = std::min(event.lastStep, n - 1);
        const int s = l - f;
        g.setColour(juce::Colour(NXPalette::Image::ink));
        g.drawRect(stepWidth * f + 4, rowHeight * r + 3, stepWidth * s + 9, 9, 1);
        g.drawRect(stepWidth * f + 5, rowHeight * r + 4, stepWidth * s + 9, 9, 1);
        const bool lit = running && sounded >= 0 && f <= sounded && sounded <= event.lastStep;
        // Velocities 1 to 127 give red 2 to 254 and blue 253 to 1, so soft events look blue and
        // loud ones red.
        const int red = (2 * event.velocity) % 256;
        g.setColour(lit ? litColour
                        : juce::Colour(static_cast<juce::uint8>(red), 0, static_cast<juce::uint8>(255 - red),
                                       static_cast<juce::uint8>(212)));
        g.fillRect(stepWidth * f + 5, rowHeight * r + 4, stepWidth * s + 7, 7);
    }
    // The label is filled during painting, so each repaint after a hover change or an edit also
    // refreshes its text; with no cell hovered, the last text stays.
    if (hoverStep >= 0 && hoverRow >= 0 && hoverStep < n && infoLabel != nullptr)
        infoLabel->setText(infoText(hoverRow, hoverStep), juce::dontSendNotification);
}
