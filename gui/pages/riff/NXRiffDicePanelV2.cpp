/*
 * Shows a small draggable panel for setting up and rolling random riffs. Four combos are bound to
 * plugin parameters and pass their item index to the plugin API, while the template combo and the
 * circle work on the riffer's diceScale directly. A riffer with a strummer switches the panel to
 * chord templates, guitar styles and a disabled circle. The dice button only queues a command for
 * the controller, and closing hands the panel's ownership to a later message so that it is not
 * destroyed inside its own click.
 */
#include "gui/pages/riff/NXRiffDicePanelV2.h"
#include "base/KRLocalPluginController.h"
#include "base/NXCtrlMsg.h"
#include "base/NXPluginExtAPI.h"
#include "gui/toolkit/NXCaptions.h"
#include "gui/toolkit/NXPalette.h"
#include "music/NXConstants.h"
#include "music/NXRiffer.h"
#include "music/NXScale.h"
#include "params/NXParameterList.h"
#include "params/QOMParamIds.h"
#include <BinaryData.h>

namespace
{
// Includes both ends when the step meets them: counted(0, 50, 5) gives 11 names from "0" to "50".
// The step must be positive, or the loop would not end.
juce::StringArray counted(int from, int to, int step)
{
    juce::StringArray names;
    for (int v = from; v <= to; v += step)
        names.add(juce::String(v));
    return names;
}

/** Scale records [first, last] of the preset table as items whose id is the record's position + 1. */
void addRecords(juce::ComboBox& box, size_t first, size_t last)
{
    // Also stops at the end of the table, so a shorter table gives fewer items instead of a read
    // past its end.
    for (size_t i = first; i <= last && i < NXScale::scalePresets_.size(); ++i)
        box.addItem(NXScale::scalePresets_[i].name, static_cast<int>(i) + 1);
}
} // namespace

// The item's index is the parameter value: 0 stands for "1", 15 for "16" and 16 for "Random".
// Reordering the names would change what a stored value means.
const juce::StringArray NXRiffDicePanelV2::numberNames_ = []
{
    auto names = counted(1, 16, 1);
    names.add("Random");
    return names;
}();
const juce::StringArray NXRiffDicePanelV2::styleNames_ { "Default", "Blues", "Funk", "Metal", "Pop" };
// Shares one parameter with styleNames_, so a value depends on the list shown: 2 is "Funk" there
// and "Strum1" here.
const juce::StringArray NXRiffDicePanelV2::styleNamesGuitar_ { "Arp1", "Arp2", "Strum1", "Strum2" };
// The parameter holds the index, not the number shown: index 3 is "15".
const juce::StringArray NXRiffDicePanelV2::velVarNames_ = counted(0, 50, 5);

NXRiffDicePanelV2::NXRiffDicePanelV2(std::unique_ptr<NXRiffDicePanelV2>* ownerRef, NXPluginExtAPI* api,
                                     NXParameterList* list, NXRiffer* r, juce::Component* focus,
                                     NXPluginController* ctrl)
    : owner(ownerRef), pluginApi(api), paramList(list), riffer(r), focusTarget(focus), controller(ctrl)
{
    namespace pid = QOMParamId;
    background = juce::ImageCache::getFromMemory(BinaryData::RiffDicePanel_png, BinaryData::RiffDicePanel_pngSize);
    const bool withStrummer = riffer != nullptr && riffer->strummer != nullptr;

    const auto combo = [this](const char* data, int size, int id)
    {
        auto box = std::make_unique<FXComboBox>(this, data, size, paramList, id);
        addAndMakeVisible(*box);
        return box;
    };
    numberCombo = combo(BinaryData::RiffDiceCombo150_png, BinaryData::RiffDiceCombo150_pngSize, pid::diceNumbers);
    numberCombo->addItemList(numberNames_, 1);
    keyCombo = combo(BinaryData::RiffDiceCombo60_png, BinaryData::RiffDiceCombo60_pngSize, pid::diceKey);
    for (size_t i = 0; i < NOTE_NAMES.size(); ++i)
        keyCombo->addItem(NOTE_NAMES[i], static_cast<int>(i) + 1);

    // The id -1 marks a combo without a parameter; its choice goes into the riffer's diceScale
    // instead.
    templateCombo = combo(BinaryData::RiffDiceCombo150_png, BinaryData::RiffDiceCombo150_pngSize, -1);
    fillTemplates();
    templateCombo->setColour(juce::ComboBox::textColourId, juce::Colour(NXPalette::Image::lightText));
    templateCombo->setTooltip(withStrummer ? juce::translate("Select a chord template")
                                           : juce::translate("Select a chord or scale template"));

    styleCombo = combo(BinaryData::RiffDiceCombo150_png, BinaryData::RiffDiceCombo150_pngSize, pid::diceStyle);
    styleCombo->addItemList(withStrummer ? styleNamesGuitar_ : styleNames_, 1);
    velocityCombo =
        combo(BinaryData::RiffDiceCombo60_png, BinaryData::RiffDiceCombo60_pngSize, pid::diceVelocityVariation);
    velocityCombo->addItemList(velVarNames_, 1);
    // Restores the stored indices without notification, so that opening the panel does not write
    // the parameters back.
    for (auto* box : { numberCombo.get(), keyCombo.get(), styleCombo.get(), velocityCombo.get() })
        if (paramList != nullptr)
            box->setSelectedItemIndex(static_cast<int>(paramList->getParameter(box->getParamId())),
                                      juce::dontSendNotification);

    // The circle receives a pointer to the riffer's own flags, not a copy, so the riffer has to
    // outlive it. After the flags change here, a repaint is enough to show them.
    circle = std::make_unique<NXCircle>(this, riffer != nullptr ? riffer->diceScale.semitones.data() : nullptr);
    // With a strummer the dice plays chords: the circle only shows the template's notes.
    circle->setEnabled(!withStrummer);
    addAndMakeVisible(*circle);

    diceButton = std::make_unique<FXClickButton>(this, BinaryData::RiffDiceButton_png,
                                                 BinaryData::RiffDiceButton_pngSize, false);
    diceButton->setTooltip(juce::translate("Generate a random riff"));
    addAndMakeVisible(*diceButton);
    closeButton = std::make_unique<FXClickButton>(this, BinaryData::WindowCloseDark_png,
                                                  BinaryData::WindowCloseDark_pngSize, false);
    addAndMakeVisible(*closeButton);

    // Clicks on the panel itself leave the keyboard focus where it was.
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    // Comes last because it triggers resized(), which uses every child without a null check.
    setSize(panelWidth, panelHeight);
}

NXRiffDicePanelV2::~NXRiffDicePanelV2()
{
    if (circle != nullptr)
        circle->removeChangeListener(this);
}

// Offers 30 chord records with a strummer, otherwise two groups of chords and scales plus "User".
// Ids are record positions plus 1, so record 47 has id 48.
void NXRiffDicePanelV2::fillTemplates()
{
    auto& box = *templateCombo;
    if (riffer != nullptr && riffer->strummer != nullptr)
    {
        // This instrument's chord set: the alternative one (records 30..46) is never chosen here.
        addRecords(box, 0, 29);
    }
    else
    {
        addRecords(box, 47, 80);
        box.addSeparator();
        addRecords(box, 81, 119);
        box.addSeparator();
        // This id has to lie above the number of records, because comboBoxChanged() takes any id
        // up to that number for a preset.
        box.addItem("User", userTemplateId);
    }
    // diceScale.id counts from 0 and item ids from 1. No notification is sent, since reloading the
    // preset would overwrite the riffer's present flags.
    if (riffer != nullptr)
        box.setSelectedId(riffer->diceScale.id + 1, juce::dontSendNotification);
}

// Only a press on the panel's own surface starts a drag, not one that belongs to a child.
void NXRiffDicePanelV2::mouseDown(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        dragger.startDraggingComponent(this, e);
}

void NXRiffDicePanelV2::mouseDrag(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        dragger.dragComponent(this, e, nullptr);
}

// Children are painted after their parent, so these fields lie behind the combos.
void NXRiffDicePanelV2::paint(juce::Graphics& g)
{
    g.drawImage(background, getLocalBounds().toFloat());
    // The combos' pictures show only under the pointer: a sunken field marks each one at rest.
    for (auto* box : { keyCombo.get(), velocityCombo.get(), numberCombo.get(), styleCombo.get(), templateCombo.get() })
    {
        // Half a pixel inwards puts the one-pixel outline on whole pixels, which keeps it sharp.
        const auto field = box->getBounds().toFloat().reduced(0.5f);
        g.setColour(juce::Colour(NXPalette::Image::diceField));
        g.fillRoundedRectangle(field, 3.0f);
        g.setColour(juce::Colour(NXPalette::Image::diceFieldEdge));
        g.drawRoundedRectangle(field, 3.0f, 1.0f);
    }
    using NXCaptions::Place;
    NXCaptions::paint(g,
                      { { keyCombo.get(), "Key", Place::left },
                        { velocityCombo.get(), "Vel", Place::left },
                        { numberCombo.get(), "Notes", Place::left },
                        { styleCombo.get(), "Style", Place::left },
                        { templateCombo.get(), "Chord", Place::left } },
                      juce::Colour(NXCaptions::colour), 9.0f);
}

void NXRiffDicePanelV2::resized()
{
    keyCombo->setBounds(41, 10, 60, 26);
    velocityCombo->setBounds(131, 10, 60, 26);
    numberCombo->setBounds(41, 39, 150, 26);
    styleCombo->setBounds(41, 68, 150, 26);
    templateCombo->setBounds(41, 97, 150, 26);
    circle->setBounds(28, 128, 148, 148);
    // Sits in the middle of the circle: its centre is (103, 203), the circle's (102, 202). It was
    // added after the circle, so it lies on top and gets the clicks there.
    diceButton->setBounds(80, 179, 46, 48);
    closeButton->setBounds(166, 270, 26, 26);
}

void NXRiffDicePanelV2::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == circle.get())
    {
        if (riffer == nullptr)
            return;
        // The root always belongs to the scale.
        auto& root = riffer->diceScale.semitones[static_cast<size_t>(juce::jlimit(0, 11, riffer->diceKey))];
        // The key is limited to 0..11 above, so the index stays within the twelve semitones.
        // Switching the root off is undone here and shown by the repaint.
        if (!root)
        {
            root = true;
            circle->repaint();
        }
        // A scale edited by hand is no longer a preset. The selection change reaches
        // comboBoxChanged() later, where the "User" branch changes the id and leaves the edited
        // flags alone.
        templateCombo->setSelectedId(userTemplateId, juce::sendNotificationAsync);
        return;
    }
    // A change message from a bound combo takes the same path as a combo callback. The cast gives
    // both sides of the comparison the same base type.
    for (auto* box : { numberCombo.get(), keyCombo.get(), styleCombo.get(), velocityCombo.get() })
        if (source == static_cast<juce::ChangeBroadcaster*>(box))
            return comboBoxChanged(box);
}

void NXRiffDicePanelV2::comboBoxChanged(juce::ComboBox* box)
{
    const int id = box->getSelectedId();
    // Id 0 means that nothing is selected, so there is no value to pass on.
    if (id < 1)
        return;
    if (box == templateCombo.get())
    {
        if (riffer == nullptr)
            return;
        if (id <= static_cast<int>(NXScale::scalePresets_.size()))
        {
            // The preset's flags are stored for C: take them at key 0, then turn them to the key.
            const int key = riffer->diceKey;
            // Otherwise diceKey would still name the old key while the flags just copied are those
            // for C.
            riffer->diceKey = 0;
            riffer->diceScale = NXScale::scalePresets_[static_cast<size_t>(id - 1)];
            riffer->setDiceScaleKey(key);
        }
        else
        {
            // Only the id changes: the user scale consists of the flags already in the riffer.
            riffer->diceScale.id = id - 1;
        }
        circle->repaint();
        return;
    }
    auto* bound = dynamic_cast<FXComboBox*>(box);
    if (bound == nullptr || bound->getParamId() < 0)
        return;
    // Sends the index, not the id: the first item has id 1 but value 0. The constructor reads the
    // parameter back in the same way.
    if (pluginApi != nullptr)
        pluginApi->setParameterFromGUI(bound->getParamId(), static_cast<float>(box->getSelectedItemIndex()));
    if (box == keyCombo.get())
        circle->repaint();
}

void NXRiffDicePanelV2::buttonClicked(juce::Button* button)
{
    if (button == diceButton.get())
    {
        // The roll is only queued here; the controller carries it out. Without a controller the
        // button just returns the focus.
        if (controller != nullptr)
        {
            NXCtrlMsg roll;
            roll.type = KRLocalPluginController::diceCommand;
            controller->queueCommand(roll);
        }
        // The page's shortcuts work again after a roll.
        if (focusTarget != nullptr && focusTarget->isShowing())
            focusTarget->grabKeyboardFocus();
    }
    else if (button == closeButton.get())
    {
        closePanel();
    }
}

// The panel disappears at once, but it is deleted only if the owner's pointer really holds this
// panel; otherwise it is just hidden.
void NXRiffDicePanelV2::closePanel()
{
    setVisible(false);
    if (owner == nullptr || owner->get() != this)
        return;
    // The page sees no panel from now on; the panel itself goes once this click has been handled.
    auto holder = std::make_shared<std::unique_ptr<NXRiffDicePanelV2>>(std::move(*owner));
    // The callback is stored as a std::function, which must be copyable. A unique_ptr is not, so a
    // shared_ptr carries it.
    juce::MessageManager::callAsync([holder] { holder->reset(); });
}
