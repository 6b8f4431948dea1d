/*
 * Lists the samples of the current tune set in a table and lets the user change tune and gain for
 * one row or a whole selection. The tune bar owns the sample list; filterList picks rows from it,
 * doSort orders them, and each row keeps the sample's position in that list. Edits arrive from the
 * cell sliders through applyEdit and are written at once to the sample and to the samples at the
 * same position in the linked sets. The first edit after a save takes a snapshot of all values and
 * clears the list's tuneFileSaved flag. Closing the window with that flag cleared asks first, and
 * discarding writes the snapshot back.
 */
#include "gui/pages/settings/NXSampleEditor.h"

#include "BinaryData.h"
#include "base/LocalAppInfo.h"
#include "base/NXLocalisedStrings.h"
#include "base/NXProperty.h"
#include "engine/NXInstrument.h"
#include "engine/NXSample.h"
#include "engine/NXSamplePool.h"
#include "gui/pages/presets/PresetBar.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPrompter.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXSimpleStateButton.h"
#include "guitar/NXLocalGroupUtility.h"
#include "music/NXUtility.h"
#include "params/QOMParameterList.h"
#include "state/NXPresetManager.h"

#include <algorithm>
#include <cmath>

// Expands to two arguments, the picture's data and its size, so one name fills both parameters of
// a call.
#define EDITOR_PICTURE(name) BinaryData::name##_png, BinaryData::name##_pngSize

namespace
{
/** The open-string notes from string 6 to string 1. */
constexpr std::array<int, 6> openStringNotes { 40, 45, 50, 55, 59, 64 };

/** A group's articulation range: its first id (string 1) and its articulation index. */
struct ArticulationRange
{
    int first;
    int index;
};
constexpr ArticulationRange articulationRanges[] = { { 83, 0 }, { 13, 1 }, { 25, 2 } };

// Each range spans six consecutive group ids, one per string: 83 to 88, 13 to 18 and 25 to 30. Id
// 15 falls in the second range; id 20 falls in none and gives null, which the callers turn into
// -1.
const ArticulationRange* rangeOf(int groupId) noexcept
{
    for (const auto& range : articulationRanges)
        if (groupId >= range.first && groupId <= range.first + 5)
            return &range;
    return nullptr;
}

/** The leading integer of a text, 0 when it starts with none. */
int leadingInt(const juce::String& text)
{
    return text.trimStart().getIntValue();
}

/** The filter labels' font, by the interface language. */
juce::Font labelFont()
{
    return (NXLocalisedStrings::langType_ == 1 ? NXLookAndFeelWhite::textCNFontInfo()
                                               : NXLookAndFeelWhite::textENFontInfo())
        .getFont();
}

// For note 40 this gives "E1(40)": 40 % 12 is 4, and 40 / 12 - 2 is 1. filterList reads the number
// back from between the brackets, so the two must change together.
juce::String noteItemName(int note)
{
    static const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return juce::String(names[note % 12]) + juce::String(note / 12 - 2) + "(" + juce::String(note) + ")";
}
} // namespace

// The slider and its edit label each get the look and feel, and the destructor has to clear both
// before they go.
RowTextSlider::RowTextSlider(juce::Slider::Listener* listener, double step)
    : NXTextSlider(listener, step, nullptr, 0, nullptr, -1, juce::String(), false)
{
    setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    editLabel.setLookAndFeel(&NXLookAndFeelWhite::getDefault());
}

RowTextSlider::~RowTextSlider()
{
    editLabel.setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
}

// ---- what a sample's group says ---------------------------------------------------------------------

int NXSampleEditor::articulationOf(int groupId) noexcept
{
    const auto* range = rangeOf(groupId);
    return range != nullptr ? range->index : -1;
}

int NXSampleEditor::stringOf(int groupId) noexcept
{
    // The first id of a range is string 1 and the last is string 6, so id 83 gives 1 and id 88
    // gives 6.
    const auto* range = rangeOf(groupId);
    return range != nullptr ? groupId - range->first + 1 : -1;
}

int NXSampleEditor::fretOf(int groupId, int rootNote) noexcept
{
    const auto* range = rangeOf(groupId);
    if (range == nullptr)
        return -1;
    // The note table runs from string 6 to string 1, opposite to the ids, hence the reversed
    // index. For id 85 (string 3) it is 83 + 5 - 85 = 3, note 55, so a root note of 60 lies on
    // fret 5.
    const int open = openStringNotes[static_cast<size_t>(range->first + 5 - groupId)];
    const int d = rootNote - open;
    if (range->index != 1)
        return d;
    // A natural harmonic sounds above the fret that makes it.
    switch (d)
    {
    // The differences are twelve less than the intervals at which these harmonics sound. The one
    // at fret 12 sounds 12 semitones above the open string and is matched by 0; the one at fret 7
    // sounds 19 above and is matched by 7. Any other difference has no fret here and gives -1.
    case 0:
        return 12;
    case 7:
        return 7;
    case 12:
        return 5;
    case 16:
        return 9;
    case 19:
        return 3;
    default:
        return -1;
    }
}

// Layers and cycles count from 0 in the sample and from 1 on screen. Tune and gain give an empty
// text, since sliders show them. A group outside the known ranges would show -1 as string and
// fret, but filterList keeps such samples out of the rows.
juce::String NXSampleEditor::cellText(const NXSample& sample, int columnId)
{
    switch (columnId)
    {
    case articulationColumn:
    {
        const int index = articulationOf(sample.groupID);
        return index < 0 ? juce::String()
                         : juce::String(
                               std::string(NXLocalGroupUtility::articulationGroupNames_[static_cast<size_t>(index)]));
    }
    case pitchColumn:
        return juce::String(NXUtility::getNoteName(sample.rootNote));
    case stringColumn:
        return juce::String(stringOf(sample.groupID));
    case fretColumn:
        return juce::String(fretOf(sample.groupID, sample.rootNote));
    case layerColumn:
        return juce::String(sample.velLayer + 1);
    case cycleColumn:
        return juce::String(sample.cycle + 1);
    default:
        return {};
    }
}

// ---- construction ------------------------------------------------------------------------------------

NXSampleEditor::NXSampleEditor(juce::Component* owner, QOMParameterList* list_, NXInstrument* instrument_)
    : WhiteComponent(owner, false), list(list_), instrument(instrument_)
{
    icon = std::make_unique<FXImageButton>(nullptr, EDITOR_PICTURE(SampleEditorIcon));
    addAndMakeVisible(*icon);
    selectAllButton = std::make_unique<NXDStateButton>(this, EDITOR_PICTURE(SampleEditorSelectAll));
    selectAllButton->setTooltip(juce::translate("SelAll"));
    addAndMakeVisible(*selectAllButton);
    deselectAllButton = std::make_unique<NXDStateButton>(this, EDITOR_PICTURE(SampleEditorDeselectAll));
    deselectAllButton->setTooltip(juce::translate("DeselAll"));
    addAndMakeVisible(*deselectAllButton);

    const auto& app = LocalAppInfo::getInstance();
    const auto setName = instrument != nullptr ? instrument->name : std::string();
    const auto numComs = NXProperty::readKey("info", app.getAppName(), "NumComs").toString();
    // A missing key is reported as the text "KeyNotFound" and means no linked sets; a negative
    // number is treated the same way.
    linkCount = numComs.equalsIgnoreCase("KeyNotFound") ? 0 : juce::jmax(0, leadingInt(numComs));
    // Linked sets are named after the instrument's set with "Com" and a number from 1, so a count
    // of 2 loads "...Com1" and "...Com2". They are loaded once, here, and paired with the listed
    // samples by position only.
    for (int n = 1; n <= linkCount; ++n)
        linkedLists.push_back(
            NXSamplePool::getInstance()->getTuneEnabledSamples({ setName + "Com" + std::to_string(n) }));

    tuneFileBar = std::make_unique<SamplesComponent>(list, instrument);
    tuneFileBar->addChangeListener(this);
    // The bar's list must be filled before initArticulationBox and filterList run below, because
    // both read it through samples().
    tuneFileBar->samples_ = NXSamplePool::getInstance()->getTuneEnabledSamples(tuneFileBar->tuneSets());
    if (list != nullptr && tuneFileBar->presetManager_ != nullptr)
        tuneFileBar->presetManager_->usePreset(list->tuneFilePath, true);
    tuneFileBar->updateDisplayedPresetName();
    addAndMakeVisible(*tuneFileBar);

    table = std::make_unique<NXTableListBoxV1>("samples list", this);
    const std::pair<const char*, int> columns[] = {
        { NEEDS_TRANS("Articulation"), 100 }, { NEEDS_TRANS("Pitch"), 100 },    { NEEDS_TRANS("String"), 80 },
        { NEEDS_TRANS("Fret"), 80 },          { NEEDS_TRANS("VelLayer"), 100 }, { NEEDS_TRANS("Cycle"), 92 },
        { NEEDS_TRANS("Tune"), 102 },         { NEEDS_TRANS("Gain"), 102 }
    };
    // Column ids are the array index plus one and have to agree with the column constants that
    // cellText, sortSamples and resized use. The widths are only starting values; resized sets new
    // ones.
    for (int c = 0; c < 8; ++c)
        table->getHeader().addColumn(columns[c].first, c + 1, columns[c].second, 40, -1,
                                     juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                                         juce::TableHeaderComponent::sortable);
    table->setMultipleSelectionEnabled(true);
    addAndMakeVisible(*table);

    // Makes one filter box with this editor as its listener. The first selections are made without
    // notification, so no filter runs before the table and all boxes are ready.
    auto box = [this]
    {
        auto b = std::make_unique<NXSimpleComboBox>(this, EDITOR_PICTURE(SampleEditorFilter));
        b->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
        addAndMakeVisible(*b);
        return b;
    };
    stringBox = box();
    stringBox->addItem("All", 1);
    for (int s = 1; s <= 6; ++s)
        stringBox->addItem(juce::String(s), s + 1);
    stringBox->setSelectedId(1, juce::dontSendNotification);
    articulationBox = box();
    initArticulationBox();
    pitchBox = box();
    pitchBox->addItem("All", 1);
    // Notes 40 to 88 reach from the open string 6 to 24 semitones above the open string 1. Id 1 is
    // taken by "All", so the ids run from 2 (40 - 38) to 50 (88 - 38).
    for (int note = 40; note <= 88; ++note)
        pitchBox->addItem(noteItemName(note), note - 38);
    pitchBox->setSelectedId(1, juce::dontSendNotification);

    // An empty filter text lets everything through, just as "All" does.
    stringFilter = articulationFilter = pitchFilter = {};
    filterList();
    setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    // Fits a screen 768 pixels high with room for the desktop's own bars; the table takes what is left.
    setSize(916, 680);
}

NXSampleEditor::~NXSampleEditor()
{
    for (auto* b : { stringBox.get(), articulationBox.get(), pitchBox.get() })
        b->setLookAndFeel(nullptr);
    // The table goes while the rest of the editor still exists: it uses the editor as its model,
    // and its cell sliders have the editor as their listener.
    table.reset();
    tuneFileBar->removeChangeListener(this);
    setLookAndFeel(nullptr);
}

const std::vector<NXSample*>& NXSampleEditor::samples() const
{
    // The order of this list matters beyond display: linkedLists and savedValues are both matched
    // to it by index.
    return tuneFileBar->samples_;
}

// ---- filters and sorting -----------------------------------------------------------------------------

void NXSampleEditor::initArticulationBox()
{
    articulationBox->clear(juce::dontSendNotification);
    articulationBox->addItem("All", 1);
    // Offers only articulations that occur in the samples, in order of first appearance. Their ids
    // therefore depend on the sample set, which is why the filter works with the item's text.
    std::vector<int> seen;
    for (auto* sample : samples())
    {
        const int index = articulationOf(sample->groupID);
        if (index >= 0 && std::find(seen.begin(), seen.end(), index) == seen.end())
        {
            seen.push_back(index);
            articulationBox->addItem(
                juce::String(std::string(NXLocalGroupUtility::articulationGroupNames_[static_cast<size_t>(index)])),
                articulationBox->getNumItems() + 1);
        }
    }
    articulationBox->setSelectedId(1, juce::dontSendNotification);
    articulationFilter = {};
}

void NXSampleEditor::filterList()
{
    const auto active = [](const juce::String& text) { return text.isNotEmpty() && !text.equalsIgnoreCase("All"); };
    const int wantedString = leadingInt(stringFilter);
    // The filter text is matched by name, so these words have to agree with the group names put in
    // the box. A text that matches none gives -1, which no listed sample has, and the table would
    // be empty.
    const int wantedArticulation = articulationFilter.equalsIgnoreCase("sustain")     ? 0
                                   : articulationFilter.equalsIgnoreCase("harmonic")  ? 1
                                   : articulationFilter.equalsIgnoreCase("palm mute") ? 2
                                                                                      : -1;
    // Takes the number between the brackets: "E1(40)" gives 40. With "All" there are no brackets
    // and the result goes unused.
    const int wantedNote =
        leadingInt(pitchFilter.fromFirstOccurrenceOf("(", false, false).upToLastOccurrenceOf(")", false, false));
    rows.clear();
    const auto& list_ = samples();
    for (size_t p = 0; p < list_.size(); ++p)
    {
        auto* sample = list_[p];
        if (articulationOf(sample->groupID) < 0)
            continue;
        if (active(stringFilter) && stringOf(sample->groupID) != wantedString)
            continue;
        if (active(articulationFilter) && articulationOf(sample->groupID) != wantedArticulation)
            continue;
        if (active(pitchFilter) && sample->rootNote != wantedNote)
            continue;
        // The position stored is the one in the full sample list. It stays right when filtering
        // and sorting change the row number, and writeWithTwins depends on it.
        rows.emplace_back(static_cast<int>(p), sample);
    }
    doSort();
    table->updateContent();
    // Selection is kept by row number, and after filtering the same numbers stand for other
    // samples.
    table->deselectAllRows();
    table->repaint();
}

double NXSampleEditor::valueOf(const NXSample& sample, int columnId) const
{
    // Any column other than gain is read as tune, so callers pass only these two.
    return columnId == gainColumn ? static_cast<double>(sample.gain.load()) : static_cast<double>(sample.tune.load());
}

bool NXSampleEditor::sortSamples(const Row& a, const Row& b) const
{
    const auto key = [this](const NXSample& s) -> double
    {
        switch (sortColumn)
        {
        case pitchColumn:
            return s.rootNote;
        case stringColumn:
            return stringOf(s.groupID);
        case fretColumn:
            return fretOf(s.groupID, s.rootNote);
        case layerColumn:
            return s.velLayer;
        case cycleColumn:
            return s.cycle;
        case tuneColumn:
            return s.tune.load();
        case gainColumn:
            return s.gain.load();
        default:
            return 0.0;
        }
    };
    if (sortColumn < 1 || sortColumn > gainColumn)
        return false;
    // Descending order swaps the two samples instead of negating the result. Equal samples then
    // compare false both ways, which std::stable_sort requires of its comparison.
    const NXSample& x = sortForwards ? *a.second : *b.second;
    const NXSample& y = sortForwards ? *b.second : *a.second;
    // Sorts by the sample's own group name, which is not the text that cellText shows in this
    // column.
    if (sortColumn == articulationColumn)
        return x.groupName < y.groupName;
    return key(x) < key(y);
}

void NXSampleEditor::doSort()
{
    // A stable sort keeps the previous order among equals: sorting by pitch and then by string
    // leaves each string's rows in pitch order. That lasts until filterList rebuilds the rows,
    // after which only the latest column applies. Column 0 means no sorting.
    if (sortColumn > 0)
        std::stable_sort(rows.begin(), rows.end(), [this](const Row& a, const Row& b) { return sortSamples(a, b); });
}

void NXSampleEditor::sortOrderChanged(int columnId, bool forwards)
{
    // Column and direction are remembered because filterList sorts its new rows by them too.
    sortColumn = columnId;
    sortForwards = forwards;
    doSort();
    table->updateContent();
    table->repaint();
}

// ---- the table ----------------------------------------------------------------------------------------

int NXSampleEditor::getNumRows()
{
    return static_cast<int>(rows.size());
}

void NXSampleEditor::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    // The table may ask for a row beyond the last one, so the number is checked before use.
    // Columns after the cycle column are covered by sliders and need no text.
    if (row < 0 || row >= getNumRows() || columnId > cycleColumn)
        return;
    const auto text = cellText(*rows[static_cast<size_t>(row)].second, columnId);
    if (text.isEmpty())
        return;
    g.setColour(juce::Colour(NXLookAndFeelWhite::textColour_));
    g.setFont(NXLookAndFeelWhite::textENFontInfo().getFont());
    g.drawText(text, 0, 0, width, height, juce::Justification::centred, false);
}

// The table hands over the cell's present component and expects it to be either returned or
// deleted here. Columns without a slider therefore delete it and return null.
juce::Component* NXSampleEditor::refreshComponentForCell(int row, int columnId, bool, juce::Component* existing)
{
    if (columnId != tuneColumn && columnId != gainColumn)
    {
        delete existing;
        return nullptr;
    }
    auto* slider = dynamic_cast<RowTextSlider*>(existing);
    if (slider == nullptr)
    {
        delete existing;
        const bool tune = columnId == tuneColumn;
        // The step given here is the one applyEdit later gets from getInterval to round changes:
        // whole numbers for tune, tenths for gain.
        slider = new RowTextSlider(this, tune ? 1.0 : static_cast<double>(0.1f));
        const auto range = tune ? tuneRange : gainRange;
        slider->setRange(range.first, range.second, tune ? 1.0 : static_cast<double>(0.1f));
    }
    // The table reuses sliders for other rows while scrolling, so the row is set anew each time.
    // The slider callbacks rely on it to find the sample.
    slider->row = row;
    slider->columnId = columnId;
    // Filling in the value must not notify, or merely scrolling would count as an edit and mark
    // the tune as unsaved.
    if (row >= 0 && row < getNumRows())
        slider->setValue(valueOf(*rows[static_cast<size_t>(row)].second, columnId), juce::dontSendNotification);
    return slider;
}

// ---- value edits --------------------------------------------------------------------------------------

void NXSampleEditor::recordMouseDownValues(int row, int columnId)
{
    // Remembers where the other selected rows start, so that a drag can move them all by the same
    // amount. The dragged row is left out because its slider supplies its value directly.
    editStartValues.clear();
    const auto selected = table->getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
    {
        const int r = selected[i];
        if (r != row && r >= 0 && r < getNumRows())
            editStartValues.emplace_back(r, valueOf(*rows[static_cast<size_t>(r)].second, columnId));
    }
}

// Gives the edited row its slider's value and moves the other selected rows by the change. If the
// edited row is not part of the selection, only that row changes.
void NXSampleEditor::applyEdit(int row, int columnId, double value, double change, double step)
{
    // Must come before any value is written, as this is what discardEdits restores. It covers the
    // whole sample list, including samples the filters hide, and is skipped while earlier edits
    // are still unsaved.
    if (list != nullptr && list->tuneFileSaved)
    {
        savedValues.clear();
        for (const NXSample* sample : samples())
            savedValues.emplace_back(sample->tune.load(), sample->gain.load());
    }
    if (table->isRowSelected(row))
    {
        const double steps = change / step;
        // Rounds to whole steps, with halves away from zero, so up and down behave alike. A gain
        // change of -0.26 at step 0.1 is -2.6 steps, which becomes -3 steps or -0.3.
        const double rounded = (steps < 0.0 ? -std::floor(-steps + 0.5) : std::floor(steps + 0.5)) * step;
        const auto range = columnId == tuneColumn ? tuneRange : gainRange;
        const auto clampToRange = [range](double v) { return juce::jlimit(range.first, range.second, v); };
        // During a drag the change is added to the recorded start, not to the current value.
        // Repeated callbacks therefore do not add up, and a row held at the end of its range
        // returns to its old distance when the slider is dragged back.
        if (!editStartValues.empty())
            for (const auto& [r, start] : editStartValues)
                setSampleInfo(clampToRange(start + rounded), r, columnId);
        else
        {
            // Without recorded starts the change is added to each row's present value.
            const auto selected = table->getSelectedRows();
            for (int i = 0; i < selected.size(); ++i)
                if (const int r = selected[i]; r != row && r >= 0 && r < getNumRows())
                    setSampleInfo(clampToRange(valueOf(*rows[static_cast<size_t>(r)].second, columnId) + rounded), r,
                                  columnId);
        }
    }
    setSampleInfo(value, row, columnId);
    // Only the first edit after a save gets here, so the displayed name is refreshed once and not
    // at every slider movement.
    if (list != nullptr && list->tuneFileSaved)
    {
        list->tuneFileSaved = false;
        tuneFileBar->updateDisplayedPresetName();
    }
}

void NXSampleEditor::sliderDragStarted(juce::Slider* slider)
{
    if (auto* cell = dynamic_cast<RowTextSlider*>(slider))
    {
        recordMouseDownValues(cell->row, cell->columnId);
        // Every edit starts from no change: a wheel step, which sets none, then moves only its row.
        cell->lastDelta = 0.0;
    }
}

void NXSampleEditor::sliderValueChanged(juce::Slider* slider)
{
    if (auto* cell = dynamic_cast<RowTextSlider*>(slider))
        applyEdit(cell->row, cell->columnId, cell->getValue(), cell->lastDelta, cell->getInterval());
}

void NXSampleEditor::sliderDragEnded(juce::Slider*)
{
    // Recorded starts belong to one drag. Left in place, they would make a later change without a
    // drag jump back to old values.
    editStartValues.clear();
}

// Writes one value to the sample behind a row and to its twins, then brings the visible cell in
// line. A row outside the table is ignored.
void NXSampleEditor::setSampleInfo(double value, int row, int columnId)
{
    if (row < 0 || row >= getNumRows())
        return;
    const auto [position, sample] = rows[static_cast<size_t>(row)];
    writeWithTwins(position, *sample,
                   [columnId, value](NXSample& s)
                   {
                       if (columnId == gainColumn)
                           s.gain = static_cast<float>(value);
                       else if (columnId == tuneColumn)
                           s.tune = static_cast<int>(value);
                   });
    const int column = table->getHeader().getIndexOfColumnId(columnId, true);
    // A row scrolled out of view has no cell component; its slider gets the value from
    // refreshComponentForCell when it appears. The value is set without notification, since
    // otherwise this would call applyEdit again.
    if (auto* cell = dynamic_cast<RowTextSlider*>(table->getCellComponent(columnId, row));
        cell != nullptr && column >= 0)
        cell->setValue(value, juce::dontSendNotification);
}

// Both edits and discardEdits write through here, so linked samples follow in either direction.
// The position is an index into samples(), not a table row: position 4 also writes element 4 of
// each linked set.
void NXSampleEditor::writeWithTwins(int position, NXSample& sample, const std::function<void(NXSample&)>& write)
{
    write(sample);
    // A linked set that is shorter, or not loaded, has no twin at this position: it is left alone.
    for (auto& linked : linkedLists)
        if (position >= 0 && static_cast<size_t>(position) < linked.size() &&
            linked[static_cast<size_t>(position)] != nullptr)
            write(*linked[static_cast<size_t>(position)]);
}

void NXSampleEditor::discardEdits()
{
    const auto& listed = samples();
    // Values go back by position in the full list, whatever the filters show now. With no snapshot
    // taken the loop does nothing.
    for (size_t p = 0; p < listed.size() && p < savedValues.size(); ++p)
        writeWithTwins(static_cast<int>(p), *listed[p],
                       [saved = savedValues[p]](NXSample& s)
                       {
                           s.tune = saved.first;
                           s.gain = saved.second;
                       });
    // Makes the table ask for its cells again, which loads the restored values into the sliders.
    table->updateContent();
    table->repaint();
}

// ---- controls -------------------------------------------------------------------------------------------

void NXSampleEditor::buttonClicked(juce::Button* button)
{
    // An empty table would otherwise be asked to select the range from 0 to -1.
    if (button == selectAllButton.get() && getNumRows() > 0)
        table->selectRangeOfRows(0, getNumRows() - 1);
    else if (button == deselectAllButton.get())
        table->deselectAllRows();
}

void NXSampleEditor::showSample(const NXSample* sample)
{
    // Looks for the very same sample object among the filtered rows. One that the filters hide, or
    // a null pointer, leaves selection and scroll position as they are.
    const auto row = std::find_if(rows.begin(), rows.end(), [sample](const Row& r) { return r.second == sample; });
    if (sample == nullptr || row == rows.end())
        return;
    const int index = static_cast<int>(row - rows.begin());
    table->selectRow(index);
    // Selecting the row already selected scrolls nowhere: the musician may have scrolled away since.
    table->scrollToEnsureRowIsOnscreen(index);
}

void NXSampleEditor::comboBoxChanged(juce::ComboBox* box)
{
    // The boxes hand over their text, not their id, because filterList interprets texts. Any other
    // box returns before the rows are rebuilt.
    if (box == stringBox.get())
        stringFilter = box->getText();
    else if (box == articulationBox.get())
        articulationFilter = box->getText();
    else if (box == pitchBox.get())
        pitchFilter = box->getText();
    else
        return;
    filterList();
}

void NXSampleEditor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != tuneFileBar.get())
        return;
    // A change in the tune bar may bring other samples, so the articulation choices are rebuilt
    // before filtering. That puts the articulation filter back to "All", while the string and
    // pitch filters stay in force.
    initArticulationBox();
    filterList();
    table->updateContent();
}

// ---- layout -------------------------------------------------------------------------------------------------

int NXSampleEditor::filterLeft() const
{
    int labels = 0;
    const auto font = labelFont();
    for (auto& label : filterLabels)
        labels += static_cast<int>(std::ceil(font.getStringWidthFloat(juce::translate(label))));
    // Centres the row of three labels and boxes. Each group takes its label's width plus 130: 10
    // before the label, 10 after it, the box of 100 and 10 behind, so 390 in all. With a width of
    // 916 and labels of 126 together, the row starts at 200.
    return (getWidth() - labels - 390) >> 1;
}

void NXSampleEditor::paint(juce::Graphics& g)
{
    WhiteComponent::paint(g);
    const auto font = labelFont();
    g.setFont(font);
    g.setColour(juce::Colour(NXLookAndFeelWhite::textColour_));
    int x = filterLeft() + 10;
    for (auto& label : filterLabels)
    {
        const auto text = juce::translate(label);
        const int w = static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
        g.drawText(text, x, getHeight() - 46, w, 26, juce::Justification::centred, false);
        // The same 130 pixels separate the boxes in resized. If the two differ, labels and boxes
        // drift apart.
        x += w + 130;
    }
}

void NXSampleEditor::resized()
{
    WhiteComponent::resized();
    const int w = getWidth(), h = getHeight();
    const auto font = labelFont();
    // Label widths are measured with the font and rounding that paint and filterLeft use, so they
    // fit translated texts of any length.
    int widths[3];
    for (int i = 0; i < 3; ++i)
        widths[i] = static_cast<int>(std::ceil(font.getStringWidthFloat(juce::translate(filterLabels[i]))));
    const int s = filterLeft();
    icon->setBounds(22, 21, 27, 27);
    stringBox->setBounds(s + widths[0] + 20, h - 49, 100, 26);
    articulationBox->setBounds(stringBox->getX() + 130 + widths[1], h - 49, 100, 26);
    pitchBox->setBounds(articulationBox->getX() + 130 + widths[2], h - 49, 100, 26);
    tuneFileBar->setBounds(((w - 310) >> 1) + 10, 22, 290, 27);
    table->setBounds(11, 60, w - 22, h - 120);
    selectAllButton->setBounds(77, 22, 26, 26);
    deselectAllButton->setBounds(107, 22, 26, 26);
    const int tableWidth = table->getWidth();
    int used = 0;
    for (int c = 0; c < 7; ++c)
    {
        // Cutting to whole pixels loses a little in each column. The gain column takes what
        // remains after the first seven, less 20 pixels, so the columns together stay 20 short of
        // the table's width.
        const int width = static_cast<int>(columnProportions[static_cast<size_t>(c)] * static_cast<float>(tableWidth));
        table->getHeader().setColumnWidth(c + 1, width);
        used += width;
    }
    table->getHeader().setColumnWidth(gainColumn, tableWidth - used - 20);
}

// ---- the window -----------------------------------------------------------------------------------------------

NXSampleEditorWindowV1::NXSampleEditorWindowV1(QOMParameterList* list_, NXInstrument* instrument)
    : NXWindowWhite("Edit"), list(list_)
{
    editor = std::make_unique<NXSampleEditor>(this, list, instrument);
    // The window only shows the editor, which the unique_ptr owns, and takes on its size. The
    // destructor therefore detaches the content before deleting it.
    setContentNonOwned(editor.get(), true);
}

NXSampleEditorWindowV1::~NXSampleEditorWindowV1()
{
    clearContentComponent();
    editor.reset();
}

// Calls done with true once the window is hidden and with false when the user keeps it open; done
// may be empty. With unsaved edits the answer comes later, through the prompter, so the method can
// return before anything is decided.
void NXSampleEditorWindowV1::requestClose(std::function<void(bool)> done)
{
    auto close = [this, done]
    {
        // Marks the tune as saved. On the way through "Discard" the old values are already back by
        // then, so the flag matches them.
        if (list != nullptr)
            list->tuneFileSaved = true;
        setVisible(false);
        if (done)
            done(true);
        // The change message is delivered asynchronously, so listeners hear of the close after
        // done has run.
        sendChangeMessage();
    };
    if (list == nullptr || list->tuneFileSaved)
    {
        close();
        return;
    }
    // The answer says what it does: the edits go and the saved tune comes back, or the window stays.
    NXPrompter::get().ask({}, juce::translate("EditUnsavedWarning"), { "Discard", "Cancel" },
                          NXPrompter::whileAlive(this,
                                                 [this, close, done](int answer)
                                                 {
                                                     // Answer 0 is the first button, "Discard". The edits
                                                     // are undone before closing, while the editor still
                                                     // holds the snapshot; every other answer leaves both
                                                     // edits and window in place.
                                                     if (answer == 0)
                                                     {
                                                         editor->discardEdits();
                                                         return close();
                                                     }
                                                     if (done)
                                                         done(false);
                                                 }));
}
