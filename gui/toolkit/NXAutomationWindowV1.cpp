/*
 * Shows the MIDI source table for one bound widget and lets its buttons edit the parameter list's
 * controllerMap. Table row, map index and text index are the same number throughout, and a map
 * entry holds a parameter id or -1. open() creates the window, hands it to the control and blocks
 * the editor with a shield. A button click changes the map or the learn slot, then passes through
 * endModalState() to dismiss(), which frees the editor and defers the deletion. The content keeps
 * a plain pointer to the control, so the window must not outlive it.
 */
#include "gui/toolkit/NXAutomationWindowV1.h"
#include "base/NXLocalisedStrings.h"
#include "gui/toolkit/NXAutomationControl.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "params/NXParameterList.h"
#include <juce_audio_processors/juce_audio_processors.h>

#include <BinaryData.h>

namespace
{
// Slots 0 to 3 are the sources that are not controllers, and controller n sits at slot 4 + n:
// controller 1 is row 5 and controller 127 is row 131, the last of the 132. The order must match
// controllerMap, because the row number indexes both.
std::array<juce::String, NXAutomationContentV1::numRows> buildControllerTexts()
{
    std::array<juce::String, NXAutomationContentV1::numRows> texts;
    texts[0] = "Note On Velocity";
    texts[1] = "Note Off Velocity";
    texts[2] = "Aftertouch";
    texts[3] = "Bender";
    // Every controller first gets its bare number, so one without an entry in the table below,
    // such as 3, still has a text.
    for (int n = 0; n < 128; ++n)
        texts[static_cast<size_t>(4 + n)] = juce::String(n);
    // Controllers with a customary use; the unavailable ones are those the audio side never applies.
    const std::pair<int, const char*> named[] = {
        { 0, "0 - Bank Select" },
        { 1, "1 - Mod Wheel" },
        { 2, "2 - Breath" },
        { 4, "4 - Foot Pedal" },
        { 5, "5 - Portamento Time" },
        { 6, "6 - Data Entry(unavailable)" },
        { 7, "7 - Volume" },
        { 8, "8 - Balance" },
        { 10, "10 - Pan" },
        { 11, "11 - Expression" },
        { 12, "12 - Effect 1 Control" },
        { 13, "13 - Effect 2 Control" },
        { 16, "16 - General Purpose Slider" },
        { 17, "17 - General Purpose Slider" },
        { 18, "18 - General Purpose Slider" },
        { 19, "19 - General Purpose Slider" },
        { 33, "33 - Mod Wheel LSB" },
        { 34, "34 - Breath LSB" },
        { 35, "35 - LSB" },
        { 36, "36 - Foot LSB" },
        { 37, "37 - Portamento Time LSB" },
        { 38, "38 - Data Entry Slider LSB" },
        { 39, "39 - Volume LSB" },
        { 40, "40 - Balance LSB" },
        { 42, "42 - Pan LSB" },
        { 43, "43 - Expression" },
        { 44, "44 - Effect 1 LSB" },
        { 45, "45 - Effect 2 LSB" },
        { 48, "48 - General Purpose LSB" },
        { 49, "49 - General Purpose LSB" },
        { 50, "50 - General Purpose LSB" },
        { 51, "51 - General Purpose LSB" },
        { 64, "64 - Hold Pedal" },
        { 65, "65 - Portamento" },
        { 66, "66 - Sustenudo" },
        { 67, "67 - Soft Pedal" },
        { 68, "68 - Legato" },
        { 69, "69 - Hold 2 Pedal" },
        { 70, "70 - Sound Variation" },
        { 71, "71 - Sound Timbre" },
        { 72, "72 - Release Time" },
        { 73, "73 - Attack Time" },
        { 74, "74 - Sound Brightness" },
        { 75, "75 - Sound Control" },
        { 76, "76 - Sound Control" },
        { 77, "77 - Sound Control" },
        { 78, "78 - Sound Control" },
        { 79, "79 - Sound Control" },
        { 80, "80 - General Purpose Button" },
        { 81, "81 - General Purpose Button" },
        { 82, "82 - General Purpose Button" },
        { 83, "83 - General Purpose Button" },
        { 91, "91 - Effect Level" },
        { 92, "92 - Tremelo Level" },
        { 93, "93 - Chorus Level" },
        { 94, "94 - Celeste Level" },
        { 95, "95 - Phaser Level" },
        { 96, "96 - Data Button Increment" },
        { 97, "97 - Data Button Decrement" },
        { 98, "98(unavailable)" },
        { 99, "98/99 - NRPN(unavailable)" },
        { 100, "100(unavailable)" },
        { 101, "100/101 - RPN(unavailable)" },
        { 120, "120 - All Sounds Off" },
        { 121, "121 - All Controllers Off" },
        { 122, "122 - Local Keyboard On/Off" },
        { 123, "123 - All Notes Off" },
        { 124, "124 - Omni Off" },
        { 125, "125 - Omni On" },
        { 126, "126 - Monophonic" },
        { 127, "127 - Polyphonic" },
    };
    // The same offset of 4 as above; the named text replaces the bare number.
    for (const auto& [controller, text] : named)
        texts[static_cast<size_t>(4 + controller)] = text;
    return texts;
}

/** A parameter's short (host) name; empty for no parameter. */
juce::String shortNameOf(const NXParameterList* list, int id)
{
    // The id is checked before it becomes an unsigned index: an unassigned slot holds -1, which
    // the cast would turn into a huge index.
    if (list == nullptr || !NXParameterList::isParameterId(id) || list->params[static_cast<size_t>(id)] == nullptr)
        return {};
    return list->params[static_cast<size_t>(id)]->shortName;
}

std::unique_ptr<FXClickButton> makeButton(NXAutomationContentV1& content, const char* data, int size)
{
    // The caller's unique_ptr owns the button; adding it to the content only makes it a visible
    // child.
    auto button = std::make_unique<FXClickButton>(&content, data, size, true);
    content.addAndMakeVisible(*button);
    return button;
}
} // namespace

// Filled once during static initialisation; painting only reads it.
const std::array<juce::String, NXAutomationContentV1::numRows> NXAutomationContentV1::controllerTexts_ =
    buildControllerTexts();

NXAutomationContentV1::NXAutomationContentV1(NXAutomationControl* control, juce::Component* toDrag)
    : WhiteComponent(toDrag, true), control_(control)
{
    titleIcon_ = juce::ImageFileFormat::loadFrom(BinaryData::CPCTitleIcon_png, BinaryData::CPCTitleIcon_pngSize);

    // Column ids 1 and 2 are the ones resized() and paintCell() go by. The columns can be resized
    // but are neither sortable nor draggable, so a row always stands for the slot of its own
    // number.
    table_ = std::make_unique<NXTableListBoxV1>("CPC list", this);
    addAndMakeVisible(*table_, 0);
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    table_->getHeader().addColumn("MIDI CC", 1, 219, 40, -1, flags);
    table_->getHeader().addColumn("Controller", 2, 219, 40, -1, flags);

    assignButton_ = makeButton(*this, BinaryData::CPCAssign_png, BinaryData::CPCAssign_pngSize);
    learnButton_ = makeButton(*this, BinaryData::CPCLearn_png, BinaryData::CPCLearn_pngSize);
    clearButton_ = makeButton(*this, BinaryData::CPCClear_png, BinaryData::CPCClear_pngSize);
    // One cached hover image serves the three buttons.
    const auto hover =
        juce::ImageCache::getFromMemory(BinaryData::WindowButtonOverlay_png, BinaryData::WindowButtonOverlay_pngSize);
    for (auto* b : { assignButton_.get(), learnButton_.get(), clearButton_.get() })
        b->glowImage_ = hover;
    assignButton_->setTooltip(juce::translate("CPCAssign"));
    learnButton_->setTooltip(juce::translate("CPCLearn"));
    clearButton_->setTooltip(juce::translate("CPCClear"));

    // The row the parameter is on; with several, the highest stays selected.
    int selected = -1;
    if (auto* list = control_ != nullptr ? control_->getParameterList() : nullptr)
        for (int slot = 0; slot < numRows; ++slot)
            if (list->controllerMap[static_cast<size_t>(slot)] == control_->getParamId())
            {
                // Selected without scrolling, because the table gets its bounds only through
                // setSize() below.
                table_->selectRow(slot, true, true);
                selected = slot;
            }
    // The size change runs resized(), which uses the table and the buttons, so it comes after they
    // are all made.
    setSize(460, 600);
    // Scrolled once the table has its height. Showing only the row above the selected one would
    // leave the selected row itself just below the view when the list scrolls down: both show.
    if (selected >= 0)
    {
        table_->scrollToEnsureRowIsOnscreen(juce::jmax(0, selected - 1));
        table_->scrollToEnsureRowIsOnscreen(selected);
    }
}

NXAutomationContentV1::~NXAutomationContentV1()
{
    // The table is a member and is destroyed after this body; detaching the model first keeps it
    // from calling back into a content that is being torn down.
    table_->setModel(nullptr);
}

void NXAutomationContentV1::resized()
{
    WhiteComponent::resized();
    const int w = getWidth(), h = getHeight();
    // At the initial 460 by 600 the table covers x 11 to 449 and y 60 to 540, leaving the strip
    // below it to the buttons.
    table_->setBounds(11, 60, w - 22, h - 120);
    assignButton_->setBounds(w - 122, h - 44, 26, 26);
    learnButton_->setBounds(w - 89, h - 46, 26, 26);
    clearButton_->setBounds(w - 56, h - 46, 26, 26);
    // Both columns share the table's width: 460 gives (460 - 21) / 2 = 219 each, the width they
    // were created with. A width the user dragged is replaced at the next resize.
    auto& header = table_->getHeader();
    for (int columnId : { 1, 2 })
        header.setColumnWidth(columnId, (w - 21) / 2);
}

void NXAutomationContentV1::paint(juce::Graphics& g)
{
    WhiteComponent::paint(g);
    if (titleIcon_.isValid())
        g.drawImageAt(titleIcon_, 18, 22);
    const auto& title = NXLocalisedStrings::langType_ == 1 ? NXLookAndFeelWhite::titleCNFontInfo()
                                                           : NXLookAndFeelWhite::titleENFontInfo();
    g.setFont(title.getFont());
    g.setColour(juce::Colour(NXLookAndFeelWhite::titleColour_));
    g.drawText(juce::translate("CPC"), 55, 27, 200, 12, juce::Justification::topLeft, true);
    // Which control the sources are assigned to, between the title and the table.
    g.setFont(NXLookAndFeelWhite::textENFontInfo().getFont());
    g.setColour(juce::Colour(NXLookAndFeelWhite::textColour_));
    g.drawText(juce::translate("CPCControl") + " " + controlName(), 55, 42, getWidth() - 110, 14,
               juce::Justification::centredLeft, true);
}

juce::String NXAutomationContentV1::controlName() const
{
    // Looked up at each call, so a repaint follows the id the control has at that moment.
    return control_ != nullptr ? shortNameOf(control_->getParameterList(), control_->getParamId()) : juce::String();
}

void NXAutomationContentV1::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    // The row indexes two fixed-size arrays below, so anything outside 0 to 131 draws nothing.
    if (row < 0 || row >= numRows)
        return;
    juce::String text;
    // The second column reads the live map, so a repaint shows the current assignment; a slot
    // holding -1 comes out as empty text.
    if (columnId == 1)
        text = controllerTexts_[static_cast<size_t>(row)];
    else if (auto* list = control_ != nullptr ? control_->getParameterList() : nullptr)
        text = shortNameOf(list, list->controllerMap[static_cast<size_t>(row)]);
    g.setFont(NXLookAndFeelWhite::textENFontInfo().getFont());
    g.setColour(juce::Colour(NXLookAndFeelWhite::textColour_));
    g.drawText(text, 20, 0, width, height, juce::Justification::centredLeft, false);
}

void NXAutomationContentV1::buttonClicked(juce::Button* b)
{
    // Without an enclosing window or a parameter list the click changes nothing, so the map is
    // never half edited.
    auto* window = findParentComponentOfClass<juce::DocumentWindow>();
    auto* list = control_ != nullptr ? control_->getParameterList() : nullptr;
    if (window == nullptr || list == nullptr)
        return;
    const int id = control_->getParamId();
    auto& map = list->controllerMap;
    // All three buttons start by freeing the parameter's lowest slot. With the parameter on slots
    // 5 and 11, Clear leaves it on 11, while Assign with row 20 selected leaves it on 11 and 20.
    for (auto& slot : map)
        if (slot == id)
        {
            slot = -1; // the first assignment only: other sources keep driving the parameter
            break;
        }
    if (b == assignButton_.get())
        if (const int row = table_->getLastRowSelected(); row >= 0 && row < numRows)
        {
            // A slot drives one parameter, so whatever the selected source drove before is
            // replaced.
            map[static_cast<size_t>(row)] = id;
            endModalState(*window);
            return;
        }
    // Learn only posts the parameter's id here; the source is found later, when the audio thread
    // learns. Clear needs no branch, since the loop above has done its work.
    if (b == learnButton_.get())
        list->learnSlot.store(id, std::memory_order_relaxed);
    endModalState(*window);
}

void NXAutomationContentV1::endModalState(juce::DocumentWindow& window)
{
    // Only this file's own window type can be dismissed; inside another kind of DocumentWindow the
    // call does nothing.
    if (auto* own = dynamic_cast<NXAutomationWindowV1*>(&window))
        own->dismiss();
}

NXAutomationWindowV1::NXAutomationWindowV1(NXAutomationControl* control) : NXWindowWhite("CPC"), content_(control, this)
{
    // The content is a member, so the frame must not own it or it would be deleted twice. Passing
    // true makes the frame take its size from the content.
    setContentNonOwned(&content_, true);
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* here = displays.getDisplayForRect(getScreenBounds());
    // The largest size is the user area of the display the window is on, with 460 by 600 standing
    // in when no display is found. jmax keeps the maximum from falling below the minimum: an area
    // 300 wide still gives 380.
    const auto area = here != nullptr ? here->userArea : juce::Rectangle<int>(460, 600);
    setResizeLimits(380, 400, juce::jmax(380, area.getWidth()), juce::jmax(400, area.getHeight()));
    const auto* main = displays.getPrimaryDisplay();
    if (main != nullptr)
        setCentrePosition(main->userArea.getCentre());
    setAlwaysOnTop(true);
}

NXAutomationWindowV1::~NXAutomationWindowV1()
{
    clearContentComponent(); // the content goes before the frame that shows it
}

void NXAutomationWindowV1::open(NXAutomationControl& control)
{
    // No owner holds this pointer: the window ends through dismiss() or with the control, which is
    // told of it before it is shown.
    auto* window = new NXAutomationWindowV1(&control);
    control.keepAutomationWindow(window);
    // Modal to the widget's editor, not through the framework's global modal state (see
    // NXModalShield): with it, a VST2 host closing the window and then the plug-in crashed.
    if (auto* widget = dynamic_cast<juce::Component*>(&control))
    {
        // A widget outside a plug-in editor blocks its top-level component instead. A control that
        // is not a component gets no shield, and blocksEditor() is then false.
        auto* editor = widget->findParentComponentOfClass<juce::AudioProcessorEditor>();
        window->shield_ =
            std::make_unique<NXModalShield>(editor != nullptr ? *editor : *widget->getTopLevelComponent(), *window);
    }
    window->setVisible(true);
    window->toFront(true);
}

void NXAutomationWindowV1::dismiss()
{
    // The editor is unblocked and the window hidden at once, but deletion waits for the message
    // loop, because this runs inside a callback of the window or one of its buttons. The
    // SafePointer turns null if the window goes earlier, for example with its control or through a
    // second dismiss(), and deleting null does nothing.
    shield_.reset();
    setVisible(false);
    juce::MessageManager::callAsync([window = SafePointer<NXAutomationWindowV1>(this)]
                                    { delete window.getComponent(); });
}

void NXAutomationWindowV1::installAsOpener()
{
    // The opener is one shared function, so installing it again merely replaces it with an equal
    // one.
    NXAutomationControl::automationWindowOpener() = [](NXAutomationControl& control) { open(control); };
}
