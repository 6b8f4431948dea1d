#pragma once
// The body of every preset browser: the folder tree on the left, the table of one kind's presets on
// the right (the selected folder's, or every folder's while a search text is entered), a filter row
// below and the root-folder row above. A double click loads a preset; the stars of a row rewrite the
// file's rating. The manager's messages keep table and tree in step without a rescan here.
// A derived class per kind describes its columns once (what each shows, how it sorts and how a
// search finds it) and names its filter boxes; cells, order, search and filters all read that. What
// a kind loads comes from it, too. Message thread only.

#include "gui/toolkit/NXAlertWindow.h"
#include "gui/toolkit/NXTableListBoxV1.h"
#include "gui/toolkit/PresetTreeComponent.h"
#include "state/PresetInfo.h"
#include <array>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class NXPresetManager;
class QOMParameterList;
class NXSimpleComboBox;
class FXImageButton;
class FXClickButton;
class FXClickTextButton;
class FXLabelWhite;

/** One column of a browser's table: its header, width, minimum width and share of the table's width,
    and the field of a preset it shows, sorts by and searches. */
struct PresetColumn
{
    enum Field
    {
        name,
        time,
        author,
        rating,
        category,
        key,
        quantize,
        timeSignature,
        bpm,
        type,
        dist,
        lib
    };

    const char* title;
    Field field;
    int width;
    int minimumWidth;
    float share;
    /** A search finds a preset by this column only when the whole field equals its text (ignoring case);
        by the other columns, when the field contains it. */
    bool searchWhole = false;
    /** Text order ignoring case; the other text columns order by character code. */
    bool sortIgnoringCase = false;
};

class PresetContent : public WhiteComponent,
                      public NXTableListBoxModel,
                      public juce::ComboBox::Listener,
                      public juce::ChangeListener,
                      public juce::Button::Listener,
                      public juce::Label::Listener,
                      public juce::ActionListener,
                      public juce::DragAndDropContainer
{
public:
    PresetContent(juce::Component* owner, QOMParameterList* list, PresetType type, NXPresetManager& manager);
    ~PresetContent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged(juce::Component* child) override;

    juce::Component* refreshComponentForCell(int row, int columnId, bool isSelected,
                                             juce::Component* existing) override;
    int getNumRows() override { return static_cast<int>(shownPresets_.size()); }
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool isSelected) override;
    void onRowDoubleClicked(int row) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void labelTextChanged(juce::Label* label) override;
    void sortOrderChanged(int columnId, bool isForwards) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int>&) override { return {}; }
    void actionListenerCallback(const juce::String& message) override;
    void returnKeyPressed(int row) override { onRowDoubleClicked(row); }

    /** Stable-sorts the shown presets by the kind's comparator for the chosen column, if one is chosen. */
    virtual void doSort();
    /** Loads the preset and makes it the manager's current one; true on success. */
    virtual bool loadPreset(const PresetInfo& info);
    /** The kind's order of two presets for `sortColumnId_` and `sortForwards_`, by its columns. */
    virtual bool sortPresetFiles(const PresetInfo& a, const PresetInfo& b) const;
    /** The id of the column of rating stars. */
    virtual int getRatingColumnID() const;
    /** A shown row's cell text; empty beyond the rows or columns and for the stars. */
    virtual juce::String getColumnString(int row, int columnId);
    /** Shows the presets of source that pass the kind's filter boxes and, while searching, have the
        search text in a column; then sorts and refreshes the table. */
    virtual void filterList(const std::vector<PresetInfo>& source);

    /** The kind's table with its columns, the folder tree with its resizable edge, the title and the
        kind icon, as every browser body has them. */
    void furnish(std::vector<PresetColumn> columns, const char* iconData, int iconSize);
    /** A visible white filter box with "All" (id 1, selected) and then the items from id 2. */
    std::unique_ptr<NXSimpleComboBox> makeFilterBox(const juce::StringArray& items);
    template <std::size_t N> std::unique_ptr<NXSimpleComboBox> makeFilterBox(const std::array<const char*, N>& items)
    {
        return makeFilterBox(juce::StringArray(items.data(), static_cast<int>(N)));
    }
    /** Lists the selected folder, or every folder while a search text is entered. */
    void doFiltering();
    /** Selects the row of the manager's current preset when its folder is shown. */
    void selectItem();

    /** The text of a preset file's modification time as the table shows it ("%m/%d/%Y %H:%M"). */
    static juce::String timeText(juce::int64 milliseconds);
    /** The stars a stored rating shows: truncated, 0..5. */
    static int starsFor(float rating) noexcept;
    /** Writes a rating into a preset file's root, through a temporary file; false when the file is not
        a readable preset or the write failed (the file then stays as it was). */
    static bool writeRating(const juce::File& file, int rating);
    /** The code and argument of a manager message ("4:/path"). */
    static std::pair<int, juce::String> parseMessage(const juce::String& message);

    NXPresetManager& manager_;
    PresetTreeComponent presetTree_;
    QOMParameterList* parameterList_ = nullptr;
    juce::ComponentBoundsConstrainer treeConstrainer_;
    juce::String title_;
    std::unique_ptr<NXTableListBoxV1> table_;
    std::unique_ptr<juce::ResizableEdgeComponent> treeResizer_;
    std::unique_ptr<NXSimpleComboBox> categoryBox_;
    std::unique_ptr<FXImageButton> kindIcon_;
    std::unique_ptr<FXClickButton> searchButton_;
    std::unique_ptr<FXLabelWhite> searchLabel_;
    std::unique_ptr<FXClickButton> refreshButton_;
    std::unique_ptr<FXClickTextButton> pathButton_;
    PresetType presetType_;
    int sortColumnId_ = -1;
    bool sortForwards_ = true;
    int treeWidth_ = 190;
    std::vector<float> columnRatios_;
    /** The kind's columns, ids from 1 in order. */
    std::vector<PresetColumn> columns_;
    std::vector<PresetInfo> shownPresets_;
    int minTreeWidth_ = 190;
    int selectedRow_ = -1;

protected:
    /** A filter box and the field it filters. */
    struct BoxFilter
    {
        const NXSimpleComboBox* box;
        PresetColumn::Field field;
    };
    /** The kind's filter boxes; the base's is the category box. */
    virtual std::vector<BoxFilter> boxFilters() const;
    /** The kind's filter boxes compare their text with a field exactly; otherwise ignoring case. */
    bool boxesMatchExactly_ = false;

    /** The text of a preset's field as a cell shows it; empty for the rating (stars). */
    static juce::String fieldText(const PresetInfo& info, PresetColumn::Field field);

    /** The text font of the interface language. */
    static juce::Font textFont();
    /** The width of a (translated) label in the text font, rounded up. */
    static int labelWidth(const juce::String& text);
    /** Paints a (translated) label left of a box. */
    void paintBoxLabel(juce::Graphics& g, const juce::String& text, const juce::Component& box) const;
    /** The closing steps of a filter pass: sort, refresh the table, select the current preset. */
    void finishFiltering();
    /** The search field's text when it searches: empty for none and for "*", which lists everything. */
    juce::String searchText() const;
    /** Two sort keys in order, forwards or backwards. */
    template <typename Key> static bool ordered(const Key& a, const Key& b, bool forwards)
    {
        return forwards ? a < b : b < a;
    }
    static bool orderedText(const juce::String& a, const juce::String& b, bool forwards, bool ignoreCase = false);
    /** Refreshes the table from the rows, then selects the current preset's row. */
    void showRows();
    void placeTableAndPath(int treeHeight);

private:
    bool passesBoxes(const PresetInfo& info, const std::vector<BoxFilter>& filters) const;
    bool matchesSearch(const PresetInfo& info, const juce::String& text) const;
    void resetTable();
    void selectRow(int row);
    void rateRow(int row, int rating);
};
