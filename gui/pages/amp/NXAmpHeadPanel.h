#pragma once
// The amp page's head view: six amp faces, one per amp model (`ampTypeIndex`), of which one shows at
// a time, with six selector buttons and previous/next buttons that slide between them. Each face is
// a picture with bound knobs and switches at fixed places; choosing a head also chooses its default
// cabinet. Message thread only.

#include "gui/toolkit/NXClickButton.h"
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXStateButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class NXAmpCabPanel;
class NXPluginExtAPI;
class NXSliderAndKnobLabel;
class QOMParameterList;

/** The common part of the faces: the picture, the controls and what a control's change sends. */
class AmpHead : public juce::Component,
                public juce::Button::Listener,
                public juce::Slider::Listener,
                public juce::Label::Listener,
                public juce::ChangeListener
{
public:
    AmpHead(const juce::String& name, const char* imageData, int imageSize, NXPluginExtAPI* api, QOMParameterList* list,
            NXSliderAndKnobLabel* valueLabel);

    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    /** The page's read-out is handled once, by the cabinet panel; a face has nothing to add. */
    void labelTextChanged(juce::Label*) override {}
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    /** Shows the amp switch as `ampEnabled` stands. */
    virtual void updateAmpSwitchStatus();

    juce::Image faceImage;
    std::vector<std::unique_ptr<NXKnob>> knobs;
    std::vector<std::unique_ptr<juce::Button>> switches;
    std::vector<std::unique_ptr<NXStateIndicator>> channelLamps;
    std::vector<std::unique_ptr<NXIndexButton>> modeButtons;
    std::unique_ptr<NXStateButton> ampSwitch;
    std::unique_ptr<NXStateIndicator> ampLamp;

protected:
    /** The faces build their controls with these; each control is a visible child of the face. */
    NXKnob& addKnob(const char* picture, double interval, int id);
    NXStateButton& addSwitch(const char* picture, int id);
    NXStateIndicator& addLamp(const char* picture);
    /** The lamp the amp switch lights. */
    void addAmpLamp(const char* picture);
    /** The amp switch (`ampEnabled`), lighting the lamp when there is one. */
    void addAmpSwitch(const char* picture, NXStateIndicator* lamp);
    /** Gives the face its picture's size once its controls exist. */
    void finishFace();
    /** Places the controls, in creation order, where row `face` of the face table has them. */
    void placeControls(int face);
    /** Every control and lamp, in creation order: the order of the face table's rows. */
    std::vector<juce::Component*> placed;

    NXPluginExtAPI* api;
    QOMParameterList* list;
    NXSliderAndKnobLabel* valueLabel;
};

class AmpHead57 : public AmpHead
{
public:
    AmpHead57(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* valueLabel);
    void resized() override;
};

class AmpHeadTwin : public AmpHead
{
public:
    AmpHeadTwin(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* valueLabel);
    void resized() override;
};

class AmpHeadJC120 : public AmpHead
{
public:
    AmpHeadJC120(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* valueLabel);
    void resized() override;
};

class AmpHeadJCM800 : public AmpHead
{
public:
    AmpHeadJCM800(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* valueLabel);
    void resized() override;
};

/** The two three-channel faces share one layout: a channel radio, light and mode button per channel. */
class AmpHeadMetal : public AmpHead
{
public:
    /** The channel radios leave the group before the group goes. */
    ~AmpHeadMetal() override;
    void resized() override;
    /** A channel radio sends the channel the group now holds. */
    void buttonClicked(juce::Button* button) override;

    NXRadioButtonManager channelGroup;

protected:
    /** `face` is the face's row in the face table: its name and its controls' places. */
    AmpHeadMetal(int face, const char* imageData, int imageSize, int channelId, int firstKnobId, int firstModeId,
                 NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* valueLabel);

private:
    const int face;
};

class AmpHeadTriple : public AmpHeadMetal
{
public:
    AmpHeadTriple(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* valueLabel);
};

class AmpHeadDouble : public AmpHeadMetal
{
public:
    AmpHeadDouble(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* valueLabel);
};

class NXAmpHeadPanel : public juce::Component, public juce::Button::Listener, public juce::ChangeListener
{
public:
    static constexpr int numHeads = 6;

    NXAmpHeadPanel(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* valueLabel,
                   NXAmpCabPanel* cabPanel);
    ~NXAmpHeadPanel() override;

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    /** `ampTypeIndex` changed elsewhere (automation, preset, state): the face follows, at once. */
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    std::vector<std::unique_ptr<AmpHead>> heads;
    std::unique_ptr<NXClickButton> prevButton, nextButton;
    /** Declared before its buttons, which leave it as they go. */
    NXRadioButtonManager selectorGroup;
    std::vector<std::unique_ptr<NXRadioButton>> selectorButtons;
    int currentHead = 0;

private:
    /** Shows face `target`, sliding forward (+1), backward (-1) or not at all (0). */
    void moveTo(int target, int direction);
    void placeHead(AmpHead& head);

    QOMParameterList* list;
    NXAmpCabPanel* cabPanel;
};
