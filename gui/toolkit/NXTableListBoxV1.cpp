/*
 * Replaces the row component of JUCE's table with one that draws zebra, selection and hover
 * colours itself and passes mouse gestures on to the model. The list box calls
 * refreshComponentForRow for its rows; that reuses or creates a TableRowComp, whose update stores
 * row number and selection and then refreshes the cell components. Cells without a component are
 * painted by the model from paint. Row components are reused for other rows while scrolling, so
 * the mouse handlers depend on what update stored last.
 */
#include "gui/toolkit/NXTableListBoxV1.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPalette.h"
#include "gui/toolkit/NXPointer.h"

namespace
{
// Set on each cell component to remember the column it was made for, so that update notices when a
// slot has come to show another column.
const juce::Identifier columnIdProperty("_tableColumnId");
}

TableRowComp::TableRowComp(NXTableListBoxV1& table) : owner(&table) {}

// Null when the table has no model, or one that is not an NXTableListBoxModel; callers must check.
NXTableListBoxModel* TableRowComp::model() const
{
    return dynamic_cast<NXTableListBoxModel*>(owner->getModel());
}

juce::Colour TableRowComp::backgroundFor(int rowNumber, bool selected, bool hovered) noexcept
{
    if (hovered)
        return juce::Colour(selected ? NXPalette::White::rowHoverSelected : NXPalette::White::rowHover);
    if (selected)
        return juce::Colour(NXPalette::White::rowSelected);
    return juce::Colour(rowNumber % 2 == 0 ? NXPalette::White::field : NXPalette::White::page);
}

void TableRowComp::paint(juce::Graphics& g)
{
    // Hover is asked for at paint time and not stored, which is why mouseEnter and mouseExit need
    // only repaint.
    g.setColour(backgroundFor(row, isSelected, NXPointer::isInside(*this)));
    g.fillRect(0, 0, getWidth(), getHeight() - 1); // the bottom row of pixels separates the rows
    auto* tableModel = owner->getModel();
    if (tableModel == nullptr)
        return;
    tableModel->paintRowBackground(g, row, getWidth(), getHeight(), isSelected);
    auto& header = owner->getHeader();
    const int columns = header.getNumColumns(true);
    const auto clip = g.getClipBounds();
    for (int i = 0; i < columns; ++i)
    {
        if (static_cast<size_t>(i) < cellComponents.size() && cellComponents[static_cast<size_t>(i)] != nullptr)
            continue;
        const auto area = header.getColumnPosition(i).withHeight(getHeight());
        if (!area.intersects(clip))
            continue;
        // The saved state undoes clip and origin after each cell. For a column at x 80 that is 60
        // wide, the model paints from 0 to 60 and cannot draw over the neighbouring cells.
        juce::Graphics::ScopedSaveState saved(g);
        if (g.reduceClipRegion(area))
        {
            g.setOrigin(area.getX(), 0);
            tableModel->paintCell(g, row, header.getColumnIdOfIndex(i, true), area.getWidth(), area.getHeight(),
                                  isSelected);
        }
    }
}

void TableRowComp::update(int newRow, bool nowSelected)
{
    if (newRow != row || nowSelected != isSelected)
    {
        row = newRow;
        isSelected = nowSelected;
        repaint();
    }
    auto* tableModel = owner->getModel();
    // The list box may keep row components past the last entry to fill its height; these give up
    // their cell components.
    if (tableModel == nullptr || row >= owner->getNumRows())
    {
        cellComponents.clear();
        return;
    }
    auto& header = owner->getHeader();
    const int columns = header.getNumColumns(true);
    // Shrinking deletes the components of columns that are gone; growing adds empty slots.
    cellComponents.resize(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i)
    {
        auto& slot = cellComponents[static_cast<size_t>(i)];
        const int columnId = header.getColumnIdOfIndex(i, true);
        if (slot != nullptr && static_cast<int>(slot->getProperties()[columnIdProperty]) != columnId)
            slot.reset();
        // The model either hands the same component back, a new one (the old one is then its to
        // delete, as with JUCE's own rows) or none.
        auto* existing = slot.release();
        slot.reset(tableModel->refreshComponentForCell(row, columnId, isSelected, existing));
        if (slot != nullptr)
        {
            slot->getProperties().set(columnIdProperty, columnId);
            addAndMakeVisible(*slot);
            placeCell(static_cast<size_t>(i));
        }
    }
}

void TableRowComp::placeCell(size_t index)
{
    if (auto& c = cellComponents[index])
        c->setBounds(owner->getHeader().getColumnPosition(static_cast<int>(index)).withY(0).withHeight(getHeight()));
}

void TableRowComp::resized()
{
    for (size_t i = 0; i < cellComponents.size(); ++i)
        placeCell(i);
}

void TableRowComp::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void TableRowComp::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

// A press on an unselected row selects it and reports the click at once. On a selected row both
// wait for mouseUp.
void TableRowComp::mouseDown(const juce::MouseEvent& e)
{
    isDragging = false;
    selectRowOnMouseUp = false;
    if (!isEnabled())
        return;
    if (isSelected)
    {
        selectRowOnMouseUp = true; // a press on the selected row may start a drag of it
        return;
    }
    owner->selectRowsBasedOnModifierKeys(row, e.mods, false);
    // Column id 0 means that no column lies at this x: a press right of the last column selects
    // the row but reports no cell click.
    if (const int columnId = owner->getHeader().getColumnIdAtX(e.x); columnId != 0)
        if (auto* m = owner->getModel())
            m->cellClicked(row, columnId, e);
}

void TableRowComp::mouseDrag(const juce::MouseEvent& e)
{
    auto* m = owner->getModel();
    // isDragging lets one press start at most one drag; mouseDown clears it.
    if (!isEnabled() || m == nullptr || !e.mouseWasDraggedSinceMouseDown() || isDragging)
        return;
    juce::SparseSet<int> rows;
    if (owner->isRowSelected(row))
        rows = owner->getSelectedRows();
    else
        rows.addRange(juce::Range<int>::withStartAndLength(row, 1));
    const auto description = m->getDragSourceDescription(rows);
    // With a void or empty description the model declines the drag. isDragging stays false, so it
    // is asked again at the next movement.
    if (description.isVoid() || (description.isString() && description.toString().isEmpty()))
        return;
    isDragging = true;
    owner->startDragAndDrop(e, rows, description, true);
}

void TableRowComp::mouseUp(const juce::MouseEvent& e)
{
    // mouseWasClicked is false once the press has become a drag, so dragging a selected row leaves
    // the selection alone.
    if (!selectRowOnMouseUp || !e.mouseWasClicked() || !isEnabled())
        return;
    owner->selectRowsBasedOnModifierKeys(row, e.mods, true);
    if (const int columnId = owner->getHeader().getColumnIdAtX(e.x); columnId != 0)
        if (auto* m = owner->getModel())
            m->cellClicked(row, columnId, e);
}

void TableRowComp::mouseDoubleClick(const juce::MouseEvent& e)
{
    // The whole row answers, also right of the last column.
    if (auto* m = model())
        m->onRowDoubleClicked(row);
    if (const int columnId = owner->getHeader().getColumnIdAtX(e.x); columnId != 0)
        if (auto* m = owner->getModel())
            m->cellDoubleClicked(row, columnId, e);
}

juce::String TableRowComp::getTooltip()
{
    // A tooltip request brings no mouse event, so the pointer's screen position is converted to
    // row coordinates to find the column.
    const auto at = getLocalPoint(nullptr, NXPointer::screenPosition()());
    if (const int columnId = owner->getHeader().getColumnIdAtX(at.x); columnId != 0)
        if (auto* m = owner->getModel())
            return m->getCellTooltip(row, columnId);
    return {};
}

NXTableListBoxV1::NXTableListBoxV1(const juce::String& name, NXTableListBoxModel* model)
    : juce::TableListBox(name, model)
{
    setWantsKeyboardFocus(true);
    // JUCE asks key listeners before the component's own keyPressed, so listening to itself lets
    // the table take Return ahead of the list box.
    addKeyListener(this);
    setColour(juce::ListBox::backgroundColourId, juce::Colour(NXPalette::transparentWhite));
    setRowHeight(26);
    getViewport()->setSingleStepSizes(20, 26);
    setHeaderHeight(26);
    setMultipleSelectionEnabled(false);
    setAutoSizeMenuOptionShown(false);
    getViewport()->setScrollBarsShown(true, false, true, false);
    setLookAndFeel(&NXLookAndFeelWhite::getDefault());
}

NXTableListBoxV1::~NXTableListBoxV1()
{
    removeKeyListener(this);
    setLookAndFeel(nullptr);
}

juce::Component* NXTableListBoxV1::refreshComponentForRow(int rowNumber, bool isRowSelected, juce::Component* existing)
{
    auto* rowComp = dynamic_cast<TableRowComp*>(existing);
    if (rowComp == nullptr)
    {
        // A component that cannot be reused must be deleted here; deleting null is harmless.
        delete existing;
        rowComp = new TableRowComp(*this);
    }
    rowComp->update(rowNumber, isRowSelected);
    return rowComp;
}

bool NXTableListBoxV1::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // The key that arrives is the one held down: asking the keyboard state instead would need a display.
    if (key.getKeyCode() != juce::KeyPress::returnKey || getNumSelectedRows() != 1)
        return false;
    if (auto* m = dynamic_cast<NXTableListBoxModel*>(getModel()))
        m->onRowDoubleClicked(getSelectedRow());
    return true;
}
