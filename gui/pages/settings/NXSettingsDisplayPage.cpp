// The Display page: dialogs on top, animations and OpenGL off, and the on-screen keyboard's skin,
// all kept in the settings file; the editor applies them on its next refresh tick or, for OpenGL,
// when it is next opened.
#include "gui/pages/settings/NXSettingsPanelV1.h"

#include "BinaryData.h"
#include "base/KRLocalPluginController.h"
#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXSimpleStateButton.h"
#include "music/NXConstants.h"
#include "params/QOMParameterList.h"

// Expands to two arguments, the picture's bytes and their size, so one use fills two parameters of
// a constructor.
#define DISPLAY_PICTURE(name) BinaryData::name##_png, BinaryData::name##_pngSize

// The list is stored before the body runs, so params() already works here. Where it yields null
// the page falls back to fixed choices: dialogs on top, animations running and skin index 2.
NXSettingsPanelV1::DisplayPage::DisplayPage(juce::Component* window, NXParameterList* list_,
                                            NXPluginController* controller_)
    : NXSettingsPageBase(window), list(list_), controller(controller_)
{
    auto* p = params();
    // The state is set without notification, so building the page does not run buttonClicked() and
    // write the settings back.
    auto toggle = [this](std::unique_ptr<NXSimpleStateButton>& button, bool on, const juce::String& tip)
    {
        button = std::make_unique<NXSimpleStateButton>(this, DISPLAY_PICTURE(SettingsCheckBox));
        button->setToggleState(on, juce::dontSendNotification);
        addAndMakeVisible(*button);
        button->setTooltip(tip);
    };
    toggle(dialogsOnTopButton, p == nullptr || p->dialogsOnTop, "Set if pop up windows are always on top");
    toggle(disableAnimationButton, p != nullptr && p->animationOff, juce::translate("DisableAniC"));

    keyboardSkinBox = std::make_unique<NXSimpleComboBox>(this, DISPLAY_PICTURE(SaveDialogCombo200));
    addAndMakeVisible(*keyboardSkinBox);
    keyboardSkinBox->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    keyboardSkinBox->setJustificationType(juce::Justification::centredLeft);
    // Item ids start at 1 because a juce::ComboBox keeps id 0 for "nothing selected". Skin index 2
    // therefore has id 3, which is why the selection below adds one as well.
    for (size_t i = 0; i < KeyboardSkinNames.size(); ++i)
        keyboardSkinBox->addItem(KeyboardSkinNames[i], static_cast<int>(i) + 1);
    keyboardSkinBox->setSelectedId((p != nullptr ? p->keyboardSkinIndex : 2) + 1, juce::dontSendNotification);

    // OpenGL has no field in the parameter list here, so its state is read from the file. The key
    // says "enabled" while the box says "disable": the text "false", in any case, ticks the box,
    // and any other value leaves it clear.
    const auto gl = NXProperty::readKey("info", juce::String(LocalAppInfo::getInstance().getAppName()), "GLEnabled");
    toggle(disableOpenGLButton, gl.toString().equalsIgnoreCase("false"), juce::translate("DisableGLC"));
}

// The box lets go of the shared look-and-feel before it is deleted.
NXSettingsPanelV1::DisplayPage::~DisplayPage()
{
    keyboardSkinBox->setLookAndFeel(nullptr);
    keyboardSkinBox.reset();
    disableOpenGLButton.reset();
    disableAnimationButton.reset();
    dialogsOnTopButton.reset();
}

// Null when the list is missing or of another class, so callers test the result before using it.
QOMParameterList* NXSettingsPanelV1::DisplayPage::params() const
{
    return dynamic_cast<QOMParameterList*>(list);
}

void NXSettingsPanelV1::DisplayPage::paint(juce::Graphics& g)
{
    paintGround(g, { { 16.5f, 136.0f } });
    useCaptionFont(g);
    caption(g, NEEDS_TRANS("DlgOnTop"), 57, 22, 300, 30);
    caption(g, NEEDS_TRANS("DisableAni"), 57, 52, 200, 30);
    caption(g, NEEDS_TRANS("DisableGL"), 57, 82, 200, 30);
    caption(g, NEEDS_TRANS("KBSkin"), 32, 117, 200, 30);
}

void NXSettingsPanelV1::DisplayPage::resized()
{
    // Rows are 30 pixels apart, and the captions in paint() use fixed positions of their own.
    // Moving a control here means moving its caption there too.
    dialogsOnTopButton->setBounds(32, 29, 15, 15);
    disableAnimationButton->setBounds(32, 59, 15, 15);
    disableOpenGLButton->setBounds(32, 89, 15, 15);
    keyboardSkinBox->setBounds(120, 119, 200, 26);
}

void NXSettingsPanelV1::DisplayPage::buttonClicked(juce::Button* button)
{
    auto* p = params();
    const bool on = button->getToggleState();
    if (button == disableOpenGLButton.get())
    {
        // The stored sense is the reverse of the box: ticking "disable" writes "false".
        writeInfo("GLEnabled", on ? "false" : "true");
        if (controller != nullptr)
            controller->raiseRefreshFlag(KRLocalPluginController::openGLSwitchFlag);
    }
    else if (button == disableAnimationButton.get())
    {
        // The parameter holds "off" and the file holds "enabled", so a ticked box gives
        // animationOff true and the text "false".
        if (p != nullptr)
            p->animationOff = on;
        writeInfo("AnimationEnabled", on ? "false" : "true");
    }
    else if (button == dialogsOnTopButton.get())
    {
        if (p != nullptr)
            p->dialogsOnTop = on;
        writeInfo("DlgAlwaysOnTop", on ? "true" : "false");
        // The parent is the settings window itself, which changes at once; the flag raised below
        // tells the controller about the change.
        if (auto* window = getParentComponent())
            window->setAlwaysOnTop(on);
        if (controller != nullptr)
            controller->raiseRefreshFlag(KRLocalPluginController::onTopFlag);
    }
}

void NXSettingsPanelV1::DisplayPage::comboBoxChanged(juce::ComboBox* box)
{
    // An index of -1 means that no item is selected; returning here keeps it out of the parameter.
    if (box != keyboardSkinBox.get() || box->getSelectedItemIndex() < 0)
        return;
    if (auto* p = params())
        p->keyboardSkinIndex = box->getSelectedItemIndex();
    // The file gets the item's text while the parameter gets its zero-based index, so rewording an
    // entry of KeyboardSkinNames also changes what is stored.
    writeInfo("KBSkin", box->getText());
    if (controller != nullptr)
        controller->raiseRefreshFlag(KRLocalPluginController::keyboardSkinFlag);
}
