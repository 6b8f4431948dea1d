#pragma once
// The table of every list in the editor (MIDI-CC window, preset browser, chord, riff and pattern
// browsers, sample table, strum list): white skin, 26-pixel rows and header, single selection,
// zebra rows with a hover highlight, and one extra model hook, onRowDoubleClicked, which a double
// click on a row and the Return key both call. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class NXTableListBoxModel : public juce::TableListBoxModel
{
public:
    /** The row component paints the background itself. */
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
    /** A double click anywhere on the row, or Return with one row selected. */
    virtual void onRowDoubleClicked(int row) = 0;
};

class NXTableListBoxV1;

class TableRowComp : public juce::Component, public juce::TooltipClient
{
public:
    explicit TableRowComp(NXTableListBoxV1& owner);

    void paint(juce::Graphics& g) override;
    void update(int newRow, bool nowSelected);
    void resized() override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    juce::String getTooltip() override;

    /** The background of a row by its state. */
    static juce::Colour backgroundFor(int row, bool selected, bool hovered) noexcept;

    NXTableListBoxV1* owner;
    std::vector<std::unique_ptr<juce::Component>> cellComponents;
    int row = -1;
    bool isSelected = false;
    bool selectRowOnMouseUp = false;
    bool isDragging = false;

private:
    NXTableListBoxModel* model() const;
    void placeCell(size_t index);
};

class NXTableListBoxV1 : public juce::TableListBox, public juce::KeyListener
{
public:
    NXTableListBoxV1(const juce::String& name, NXTableListBoxModel* model);
    ~NXTableListBoxV1() override;

    juce::Component* refreshComponentForRow(int rowNumber, bool isRowSelected, juce::Component* existing) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originating) override;
    using juce::TableListBox::keyPressed;
};
