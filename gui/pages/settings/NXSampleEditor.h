#pragma once
// The sample editor: a table of the playing set's tunable samples whose Tune and Gain cells are
// drag-and-type number fields, three filters (string, articulation, pitch), select and deselect
// all, and the tune-file bar that saves and loads tune files. An edit of a selected row moves every
// selected row by the same whole number of steps, each clamped to its range. Edits go straight into
// the samples (relaxed atomics the audio thread reads) and into the same position of every linked
// set that has one; they mark the tune file unsaved, and closing then asks first.
// Message thread only.

#include "engine/NXSampleInfo.h"
#include "gui/toolkit/NXAlertWindow.h"
#include "gui/toolkit/NXTableListBoxV1.h"
#include "gui/toolkit/NXTextSlider.h"
#include <array>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class FXImageButton;
class NXDStateButton;
class NXInstrument;
class NXSample;
class NXSimpleComboBox;
class QOMParameterList;
class SamplesComponent;

/** A Tune or Gain cell: a number field bound to no parameter that knows its row and column. */
class RowTextSlider : public NXTextSlider
{
public:
    RowTextSlider(juce::Slider::Listener* listener, double step);
    ~RowTextSlider() override;

    int row = 0;
    int columnId = 0;
};

class NXSampleEditor : public WhiteComponent,
                       public juce::Button::Listener,
                       public NXTableListBoxModel,
                       public juce::ComboBox::Listener,
                       public juce::Slider::Listener,
                       public juce::ChangeListener
{
public:
    enum Column
    {
        articulationColumn = 1,
        pitchColumn,
        stringColumn,
        fretColumn,
        layerColumn,
        cycleColumn,
        tuneColumn,
        gainColumn
    };
    using Row = std::pair<int, NXSample*>;

    NXSampleEditor(juce::Component* owner, QOMParameterList* list, NXInstrument* instrument);
    ~NXSampleEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    int getNumRows() override;
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int columnId, bool selected, juce::Component* existing) override;
    void sortOrderChanged(int columnId, bool forwards) override;
    void onRowDoubleClicked(int) override {}
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    void initArticulationBox();
    void filterList();
    void doSort();
    bool sortSamples(const Row& a, const Row& b) const;
    void recordMouseDownValues(int row, int columnId);
    /** A value change of a row's cell: the edited row takes value, the other selected rows move by
        change rounded to whole steps. */
    void applyEdit(int row, int columnId, double value, double change, double step);
    void setSampleInfo(double value, int row, int columnId);
    /** Selects the row of a sample and scrolls it into view; nothing when no row shows it. */
    void showSample(const NXSample* sample);
    /** Every listed sample (and its linked twins) takes the tune and gain of the saved tune file
        again: the values in force when the first edit after a save or load began. */
    void discardEdits();

    /** What a sample's group says: articulation index (0 sustain, 1 harmonic, 2 palm mute, -1 none),
        string number (-1 none) and fret (-1 none). */
    static int articulationOf(int groupId) noexcept;
    static int stringOf(int groupId) noexcept;
    static int fretOf(int groupId, int rootNote) noexcept;
    /** The text of a value column (1 to 6) for a sample. */
    static juce::String cellText(const NXSample& sample, int columnId);

    QOMParameterList* list;
    NXInstrument* instrument;
    std::unique_ptr<NXTableListBoxV1> table;
    std::unique_ptr<SamplesComponent> tuneFileBar;
    std::unique_ptr<NXSimpleComboBox> stringBox, articulationBox, pitchBox;
    std::unique_ptr<NXDStateButton> selectAllButton, deselectAllButton;
    std::unique_ptr<FXImageButton> icon;
    std::vector<std::vector<NXSample*>> linkedLists;
    const std::pair<double, double> tuneRange { -NXSampleInfo::userTuneLimit, NXSampleInfo::userTuneLimit };
    const std::pair<double, double> gainRange { 0.0, NXSampleInfo::userGainLimit };
    std::vector<Row> rows;
    juce::String stringFilter, articulationFilter, pitchFilter;
    int linkCount = 0;
    std::vector<std::pair<int, double>> editStartValues;
    /** Tune and gain of every listed sample as saved, by position in the sample list. */
    std::vector<std::pair<int, float>> savedValues;
    int sortColumn = 0;
    bool sortForwards = true;
    const std::array<float, 7> columnProportions { 0.1814f, 0.12442f, 0.107f, 0.10116f, 0.1174f, 0.1058f, 0.115f };
    const juce::StringArray filterLabels { NEEDS_TRANS("String"), NEEDS_TRANS("Articulation"), NEEDS_TRANS("Pitch") };

private:
    const std::vector<NXSample*>& samples() const;
    /** Writes into the sample at a position of the sample list and into its linked twins. */
    void writeWithTwins(int position, NXSample& sample, const std::function<void(NXSample&)>& write);
    double valueOf(const NXSample& sample, int columnId) const;
    int filterLeft() const;
};

class NXSampleEditorWindowV1 : public NXWindowWhite, public juce::ChangeBroadcaster
{
public:
    NXSampleEditorWindowV1(QOMParameterList* list, NXInstrument* instrument);
    ~NXSampleEditorWindowV1() override;

    void closeButtonPressed() override { requestClose({}); }
    /** With unsaved edits it asks first: "Discard" returns the samples to the saved tune and closes,
        "Cancel" keeps the window and the edits; done (when given) hears whether it closed. */
    void requestClose(std::function<void(bool closed)> done);

    QOMParameterList* list;
    std::unique_ptr<NXSampleEditor> editor;
};
