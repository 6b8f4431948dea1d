/*
 * Builds six amp faces and the panel that shows one of them at a time. A face creates its controls
 * in its constructor, in the order of its row in the face table, and places them by that order
 * when it is sized. User changes reach a face through the listener callbacks and go out as
 * parameter changes; change messages from its bound controls are fed through the same handlers.
 * The panel turns a step or selector click into a target face, swaps or slides to it, writes
 * `ampTypeIndex` and then asks the cabinet panel for the matching cabinet. A change of
 * `ampTypeIndex` made elsewhere swaps the face without a slide and without touching the cabinet.
 */
#include "gui/pages/amp/NXAmpHeadPanel.h"
#include "base/NXPluginExtAPI.h"
#include "gui/pages/amp/AmpFaceLayouts.h"
#include "gui/pages/amp/AmpPageControls.h"
#include "gui/pages/amp/NXAmpCabPanel.h"
#include "gui/pages/amp/NXAmpPanel.h"
#include "gui/toolkit/NXSliderAndKnobLabel.h"
#include "params/QOMParameterList.h"

namespace
{
namespace pid = QOMParamId;
using AmpFaceLayouts::faceHeight;
using AmpFaceLayouts::faceWidth;

// The index is not checked, so it must be a valid row of the face table. The constructors call
// this while building their base class, which is why it is a free function that needs no object.
juce::String nameOf(int face)
{
    return AmpFaceLayouts::faces()[static_cast<size_t>(face)].name;
}
} // namespace

// ------------------------------------------------------------------------------------------ AmpHead

AmpHead::AmpHead(const juce::String& name, const char* imageData, int imageSize, NXPluginExtAPI* api_,
                 QOMParameterList* list_, NXSliderAndKnobLabel* valueLabel_)
    : api(api_), list(list_), valueLabel(valueLabel_)
{
    setName(name);
    // Faces that load their picture in their own constructor pass null here and assign `faceImage`
    // afterwards.
    if (imageData != nullptr)
        faceImage = juce::ImageCache::getFromMemory(imageData, imageSize);
}

void AmpHead::paint(juce::Graphics& g)
{
    // The picture is drawn unscaled from the top left corner, so the table's control positions are
    // picture pixels.
    if (faceImage.isValid() && !g.getClipBounds().isEmpty())
        g.drawImageAt(faceImage, 0, 0);
}

// The knob is owned by `knobs`, while `placed` keeps a plain pointer that fixes its row in the
// face table. The returned reference stays good when the vector grows, because only the owning
// pointers move.
NXKnob& AmpHead::addKnob(const char* picture, double interval, int id)
{
    const auto strip = AmpPageControls::embedded(picture);
    knobs.push_back(std::make_unique<NXKnob>(this, interval, strip.data, strip.size, list, id));
    addAndMakeVisible(*knobs.back());
    placed.push_back(knobs.back().get());
    return *knobs.back();
}

NXStateButton& AmpHead::addSwitch(const char* picture, int id)
{
    const auto strip = AmpPageControls::embedded(picture);
    auto button = std::make_unique<NXStateButton>(this, strip.data, strip.size, list, id, nullptr, juce::String());
    // The reference is taken before the owning pointer is moved into `switches`; the move empties
    // `button` but leaves the object where it is.
    auto& added = *button;
    addAndMakeVisible(added);
    placed.push_back(&added);
    switches.push_back(std::move(button));
    return added;
}

NXStateIndicator& AmpHead::addLamp(const char* picture)
{
    const auto strip = AmpPageControls::embedded(picture);
    channelLamps.push_back(std::make_unique<NXStateIndicator>(strip.data, strip.size));
    addAndMakeVisible(*channelLamps.back());
    placed.push_back(channelLamps.back().get());
    return *channelLamps.back();
}

// Has to run before addAmpSwitch on a face with a lamp, because the switch is given the `ampLamp`
// pointer as it stands at that moment.
void AmpHead::addAmpLamp(const char* picture)
{
    const auto strip = AmpPageControls::embedded(picture);
    ampLamp = std::make_unique<NXStateIndicator>(strip.data, strip.size);
    addAndMakeVisible(*ampLamp);
    placed.push_back(ampLamp.get());
}

// The amp switch is kept out of `switches`, so buttonClicked and changeListenerCallback can treat
// it apart from the face's other switches.
void AmpHead::addAmpSwitch(const char* picture, NXStateIndicator* lamp)
{
    const auto strip = AmpPageControls::embedded(picture);
    ampSwitch =
        std::make_unique<NXStateButton>(this, strip.data, strip.size, list, pid::ampEnabled, lamp, juce::String());
    addAndMakeVisible(*ampSwitch);
    placed.push_back(ampSwitch.get());
    // Gives the lamp its starting state from the switch, as no click has happened yet to set it.
    if (lamp != nullptr)
        lamp->lit_ = ampSwitch->getToggleState();
}

void AmpHead::finishFace()
{
    // The component starts with no size, so this call triggers resized() and thereby
    // placeControls. It must come last in a constructor: placeHead later keeps the same size, so a
    // control added afterwards would not be placed by it.
    setSize(faceWidth, faceHeight);
}

// The k-th control created gets the k-th row. On the JC120 face the bright switch takes row 0, the
// lamp row 1, the amp switch row 2 and the knobs follow from row 3. Adding or reordering a control
// therefore means changing the table as well.
void AmpHead::placeControls(int face)
{
    const auto& rows = AmpFaceLayouts::faces()[static_cast<size_t>(face)].controls;
    jassert(rows.size() == placed.size());
    // With unequal counts a release build stops at the shorter list, and surplus controls keep
    // their empty bounds.
    for (size_t k = 0; k < placed.size() && k < rows.size(); ++k)
        placed[k]->setBounds(rows[k].bounds);
}

void AmpHead::updateAmpSwitchStatus()
{
    if (ampSwitch != nullptr)
    {
        // Exactly 0.5 counts as off. No notification is sent, so bringing the switch into line
        // does not come back through buttonClicked as a new change.
        ampSwitch->setToggleState(list->getParameter(pid::ampEnabled) > 0.5f, juce::dontSendNotification);
        ampSwitch->buttonStateChanged();
    }
}

void AmpHead::buttonClicked(juce::Button* button)
{
    if (button == ampSwitch.get())
    {
        api->setParameterFromGUI(pid::ampEnabled, AmpPageControls::switchValue(button->getToggleState()));
        // The page's own switch and the other faces follow; the page's meter timer does not.
        if (auto* page = findParentComponentOfClass<NXAmpPanel>())
            page->syncAmpSwitches();
        return;
    }
    for (auto& b : switches)
        if (b.get() == button)
        {
            // `switches` holds plain JUCE buttons, so the parameter id has to be fetched through
            // the automation interface.
            if (auto* bound = dynamic_cast<NXAutomationControl*>(button))
                api->setParameterFromGUI(bound->getParamId(), AmpPageControls::switchValue(button->getToggleState()));
            return;
        }
    for (auto& b : modeButtons)
        if (b.get() == button)
        {
            // A mode button sends its current position as the value, not an on/off state.
            api->setParameterFromGUI(b->getParamId(), static_cast<float>(b->index_));
            return;
        }
}

void AmpHead::sliderValueChanged(juce::Slider* slider)
{
    if (auto* knob = dynamic_cast<NXKnob*>(slider))
        AmpPageControls::sendKnobValue(*api, *list, *knob);
}

void AmpHead::sliderDragStarted(juce::Slider* slider)
{
    if (auto* knob = dynamic_cast<NXKnob*>(slider))
        AmpPageControls::knobDragStarted(*api, *list, *knob, valueLabel);
}

void AmpHead::sliderDragEnded(juce::Slider* slider)
{
    if (auto* knob = dynamic_cast<NXKnob*>(slider))
        AmpPageControls::knobDragEnded(*api, *list, *knob);
}

void AmpHead::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // A knob's change message takes the same path as a user's move, and its update flag is cleared
    // only after the value has been sent.
    if (auto* knob = dynamic_cast<NXKnob*>(source))
    {
        sliderValueChanged(knob);
        knob->setNeedsUpdate(false);
        return;
    }
    auto* button = dynamic_cast<juce::Button*>(source);
    // The amp switch is left out here; its display is refreshed by updateAmpSwitchStatus instead.
    if (button == nullptr || button == ampSwitch.get())
        return;
    // The parameter is generic because the two vectors hold different button types.
    const auto owned = [button](const auto& row)
    { return std::any_of(row.begin(), row.end(), [button](const auto& b) { return b.get() == button; }); };
    // The call is virtual, so on a three-channel face a radio's message reaches AmpHeadMetal's
    // handler first.
    if (owned(switches) || owned(modeButtons))
        buttonClicked(button);
}

// ------------------------------------------------------------------------------------------ the faces

AmpHead57::AmpHead57(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* label)
    : AmpHead(nameOf(0), nullptr, 0, api, list, label)
{
    faceImage = AmpPageControls::pictureOf("AmpFace57D_png");
    addSwitch("Amp57DSwitch_png", pid::tweedPreODEnabled);
    addAmpLamp("Amp57DLamp_png");
    addAmpSwitch("Amp57DSwitch_png", ampLamp.get());
    // The ids are listed in the order of the table's rows, so rearranging them would swap the
    // knobs' places.
    for (int id : { pid::tweedTone, pid::tweedGain, pid::tweedMaster })
        addKnob("Amp57DKnob_png", 0.1, id);
    finishFace();
}

void AmpHead57::resized()
{
    placeControls(0);
}

AmpHeadTwin::AmpHeadTwin(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* label)
    : AmpHead(nameOf(1), nullptr, 0, api, list, label)
{
    faceImage = AmpPageControls::pictureOf("AmpFace65T_png");
    addSwitch("Amp65TSwitch_png", pid::twangBright);
    addSwitch("Amp65TSwitch_png", pid::twangPreODEnabled);
    addAmpLamp("Amp65TLamp_png");
    addAmpSwitch("Amp65TSwitch_png", ampLamp.get());
    for (int id : { pid::twangVolume, pid::twangTreble, pid::twangMid, pid::twangBass, pid::twangPreODDrive,
                    pid::twangPreODLevel, pid::twangMaster })
        addKnob("Amp65TKnob_png", 0.1, id);
    finishFace();
}

void AmpHeadTwin::resized()
{
    placeControls(1);
}

AmpHeadJC120::AmpHeadJC120(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* label)
    : AmpHead(nameOf(2), nullptr, 0, api, list, label)
{
    faceImage = AmpPageControls::pictureOf("AmpFaceJazz120_png");
    addSwitch("AmpJazz120Bright_png", pid::jazzBright);
    addAmpLamp("AmpJazz120Lamp_png");
    addAmpSwitch("AmpJazz120Switch_png", ampLamp.get());
    // Relies on the ids from `jazzVolume` to `jazzDepth` being consecutive and in the order of the
    // table's rows.
    for (int id = pid::jazzVolume; id <= pid::jazzDepth; ++id)
        addKnob("AmpJazz120Knob_png", 0.1, id);
    // A two-position switch drawn from the knob strip: the knob shows it by this name.
    addKnob("AmpJazz120Knob_png", 1.0, pid::jazzChorus).setName("JC120 Chorus Knob");
    finishFace();
}

void AmpHeadJC120::resized()
{
    placeControls(2);
}

AmpHeadJCM800::AmpHeadJCM800(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* label)
    : AmpHead(nameOf(3), nullptr, 0, api, list, label)
{
    faceImage = AmpPageControls::pictureOf("AmpFaceLead800_png");
    // This face has no amp lamp, hence the null. Its amp switch is created first and so takes row
    // 0, unlike on the faces before it.
    addAmpSwitch("AmpLead800Switch_png", nullptr);
    addSwitch("AmpLead800Switch_png", pid::lead800PreODEnabled);
    // Needs consecutive ids from `lead800Presence` to `lead800Preamp`, in row order.
    for (int id = pid::lead800Presence; id <= pid::lead800Preamp; ++id)
        addKnob("AmpLead800Knob_png", 0.1, id);
    finishFace();
}

void AmpHeadJCM800::resized()
{
    placeControls(3);
}

// The table row must hold 29 places: lamp and amp switch (2), a light and a radio for each channel
// (6), three mode buttons and 18 knobs.
AmpHeadMetal::AmpHeadMetal(int face_, const char* imageData, int imageSize, int channelId, int firstKnobId,
                           int firstModeId, NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* label)
    : AmpHead(nameOf(face_), imageData, imageSize, api, list, label), face(face_)
{
    addAmpLamp("AmpMetalLamp_png");
    addAmpSwitch("AmpMetalSwitch_png", ampLamp.get());
    const auto radio = AmpPageControls::embedded("AmpMetalChannelRadio_png");
    for (int c = 0; c < 3; ++c)
    {
        // The temporary string lives until the end of this statement, so its raw pointer is valid
        // throughout the addLamp call.
        auto& light = addLamp(("AmpMetalChannelLight" + juce::String(c) + "_png").toRawUTF8());
        auto button = std::make_unique<NXRadioButton>(this, &channelGroup, c, radio.data, radio.size, list, channelId,
                                                      juce::String(), &light);
        light.lit_ = button->getToggleState();
        addAndMakeVisible(*button);
        placed.push_back(button.get());
        // The radios are the first entries of `switches`, at positions 0 to 2; buttonClicked
        // recognises them by that.
        switches.push_back(std::move(button));
    }
    for (int m = 0; m < 3; ++m)
    {
        const auto strip = AmpPageControls::embedded(m < 2 ? "AmpMetalMode3_png" : "AmpMetalMode2_png");
        modeButtons.push_back(
            std::make_unique<NXIndexButton>(this, strip.data, strip.size, list, firstModeId + m, nullptr, true));
        addAndMakeVisible(*modeButtons.back());
        placed.push_back(modeButtons.back().get());
    }
    // Binds the 18 consecutive parameters from `firstKnobId` to `firstKnobId` + 17.
    for (int j = 0; j < 18; ++j)
        addKnob("AmpMetalKnob_png", 0.1, firstKnobId + j);
    finishFace();
}

AmpHeadMetal::~AmpHeadMetal()
{
    // `switches` belongs to the base class, which is destroyed after this class's members. Without
    // this line the radios would outlive `channelGroup`.
    switches.clear();
}

void AmpHeadMetal::resized()
{
    placeControls(face);
}

// The radios have to be caught before the base handler, which would send their on/off state
// instead of the channel number.
void AmpHeadMetal::buttonClicked(juce::Button* button)
{
    for (size_t c = 0; c < 3 && c < switches.size(); ++c)
        if (switches[c].get() == button)
        {
            // The radio that the new choice turned off reports too; the one turned on speaks for both.
            if (!button->getToggleState())
                return;
            // The cast holds because the constructor put only NXRadioButton objects in the first
            // three places.
            auto* radio = static_cast<NXRadioButton*>(button);
            api->setParameterFromGUI(radio->getParamId(), static_cast<float>(channelGroup.selected_));
            return;
        }
    AmpHead::buttonClicked(button);
}

// The picture is looked up twice because base class arguments leave no room for a local variable.
// Apart from the face row and the picture, only the parameter ids set this face apart from
// AmpHeadDouble.
AmpHeadTriple::AmpHeadTriple(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* label)
    : AmpHeadMetal(4, AmpPageControls::embedded("AmpFaceMetalTreble_png").data,
                   AmpPageControls::embedded("AmpFaceMetalTreble_png").size, pid::tripleChannelIndex,
                   pid::tripleFirstKnob, pid::tripleCh3Mode, api, list, label)
{
}

AmpHeadDouble::AmpHeadDouble(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* label)
    : AmpHeadMetal(5, AmpPageControls::embedded("AmpFaceMetalDouble_png").data,
                   AmpPageControls::embedded("AmpFaceMetalDouble_png").size, pid::doubleChannelIndex,
                   pid::doubleFirstKnob, pid::doubleCh3Mode, api, list, label)
{
}

// ------------------------------------------------------------------------------------------ NXAmpHeadPanel

NXAmpHeadPanel::NXAmpHeadPanel(NXPluginExtAPI* api, QOMParameterList* list_, NXSliderAndKnobLabel* valueLabel,
                               NXAmpCabPanel* cabPanel_)
    : list(list_), cabPanel(cabPanel_)
{
    // The order is the meaning of `ampTypeIndex`: it also matches the selector buttons and the
    // positions in `defaultCabMap_`. There must be exactly `numHeads` entries, as the loop below
    // indexes by that count.
    heads.push_back(std::make_unique<AmpHead57>(api, list, valueLabel));
    heads.push_back(std::make_unique<AmpHeadTwin>(api, list, valueLabel));
    heads.push_back(std::make_unique<AmpHeadJC120>(api, list, valueLabel));
    heads.push_back(std::make_unique<AmpHeadJCM800>(api, list, valueLabel));
    heads.push_back(std::make_unique<AmpHeadTriple>(api, list, valueLabel));
    heads.push_back(std::make_unique<AmpHeadDouble>(api, list, valueLabel));
    // The value is cut to a whole number and held within 0 to 5, so a stored 7 would show face 5.
    currentHead = juce::jlimit(0, numHeads - 1, static_cast<int>(list->getParameter(pid::ampTypeIndex)));

    const auto selector = AmpPageControls::embedded("AmpHeadSelector_png");
    for (int k = 0; k < numHeads; ++k)
    {
        auto& head = *heads[static_cast<size_t>(k)];
        // Adds the face hidden, so that only the current one is made visible.
        addChildComponent(head);
        head.setVisible(k == currentHead);
        selectorButtons.push_back(std::make_unique<NXRadioButton>(this, &selectorGroup, k, selector.data, selector.size,
                                                                  list, pid::ampTypeIndex, juce::String(), nullptr));
        selectorButtons.back()->setTooltip(head.getName());
        addAndMakeVisible(*selectorButtons.back());
    }
    const auto prev = AmpPageControls::embedded("AmpHeadPrev_png"), next = AmpPageControls::embedded("AmpHeadNext_png");
    prevButton = std::make_unique<NXClickButton>(this, prev.data, prev.size, juce::String());
    nextButton = std::make_unique<NXClickButton>(this, next.data, next.size, juce::String());
    addAndMakeVisible(*prevButton);
    addAndMakeVisible(*nextButton);
}

NXAmpHeadPanel::~NXAmpHeadPanel()
{
    // A slide still running would hold proxies of faces that are going away.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // The false leaves a face where the slide had brought it instead of jumping it to its end
    // position.
    for (auto& head : heads)
        animator.cancelAnimation(head.get(), false);
}

void NXAmpHeadPanel::placeHead(AmpHead& head)
{
    // Faces stand on the panel's bottom edge and keep their own size, so this moves a face without
    // laying out its controls again.
    head.setBounds(60, getHeight() - faceHeight, head.getWidth(), head.getHeight());
}

void NXAmpHeadPanel::resized()
{
    const int h = getHeight();
    // The first face's y is 0 until it has been placed. Once it is elsewhere, later resizes leave
    // the faces alone, including one in the middle of a slide.
    if (heads.front()->getY() == 0)
        for (auto& head : heads)
            placeHead(*head);
    // The six buttons touch, running from x = 1121 to x = 1206 in steps of 17. Heights are
    // measured from the bottom edge, as for the faces.
    for (int i = 0; i < static_cast<int>(selectorButtons.size()); ++i)
        selectorButtons[static_cast<size_t>(i)]->setBounds(1121 + 17 * i, h - 509, 17, 17);
    prevButton->setBounds(54, h - 290, 22, 38);
    nextButton->setBounds(1174, h - 290, 22, 38);
}

void NXAmpHeadPanel::moveTo(int target, int direction)
{
    auto& shown = *heads[static_cast<size_t>(currentHead)];
    auto& next = *heads[static_cast<size_t>(target)];
    // Direction 0 means the target is already showing, so nothing is moved.
    if (direction != 0)
    {
        if (list->animationOff)
        {
            shown.setVisible(false);
            currentHead = target;
            // A face that slid out earlier may still stand beyond the panel's edge, so it is put
            // back before it is shown.
            placeHead(next);
            next.setVisible(true);
        }
        else
        {
            // Going forward, the old face leaves to the left and the new one enters from the
            // right; going backward, the sides are swapped.
            const int outX = direction > 0 ? -shown.getWidth() : getWidth();
            AmpPageControls::slide(shown, shown.getBounds().withX(outX), true);
            // The new face is set outside the panel before it becomes visible, so it does not
            // flash up at its resting place.
            next.setBounds(next.getBounds().withX(direction > 0 ? getWidth() : -next.getWidth()));
            currentHead = target;
            next.setVisible(true);
            AmpPageControls::slide(next, { 60, getHeight() - faceHeight, next.getWidth(), next.getHeight() }, false);
        }
    }
}

void NXAmpHeadPanel::buttonClicked(juce::Button* button)
{
    int target = currentHead, direction = 0;
    const bool stepButton = button == prevButton.get() || button == nextButton.get();
    if (button == prevButton.get())
    {
        // Adding `numHeads` - 1 instead of subtracting 1 keeps the remainder from going negative:
        // from face 0 this gives 5 % 6 = 5.
        target = (currentHead + numHeads - 1) % numHeads;
        direction = -1;
    }
    else if (button == nextButton.get())
    {
        // Wraps from face 5 to face 0. The slide still runs forward, whereas choosing face 0 with
        // its selector from face 5 slides backward.
        target = (currentHead + 1) % numHeads;
        direction = 1;
    }
    else
    {
        const auto found = std::find_if(selectorButtons.begin(), selectorButtons.end(),
                                        [button](const auto& b) { return b.get() == button; });
        // The selector that the new choice turned off reports too; only the one turned on counts.
        if (found == selectorButtons.end() || !button->getToggleState())
            return;
        target = (*found)->getValue();
        // Choosing the head already shown gives direction 0: no slide, but the parameter and the
        // default cabinet are still set below.
        direction = target < currentHead ? -1 : (target > currentHead ? 1 : 0);
    }
    moveTo(target, direction);
    // A step button bypasses the radios, so the group and the matching selector are brought into
    // line by hand. No notification is sent, or the selector would report the same choice as a
    // second click.
    if (stepButton)
    {
        selectorGroup.selected_ = currentHead;
        selectorButtons[static_cast<size_t>(currentHead)]->setToggleState(true, juce::dontSendNotification);
    }
    // `currentHead` already equals the target here. A change message following this write
    // therefore finds no difference in changeListenerCallback and does not cut the slide short.
    list->setParameter(pid::ampTypeIndex, static_cast<float>(currentHead));

    // The head brings its own cabinet: the cabinet panel takes it as a choice in its list.
    const int p = currentHead < NXAmpCabPanel::defaultCabMap_.size() ? NXAmpCabPanel::defaultCabMap_[currentHead] : 0;
    if (cabPanel != nullptr)
    {
        // Entry 2 of the cabinet panel's selectors is its cabinet list. `p` is a position in that
        // list, so it is translated to an item id first. The list's listeners hear of the choice
        // asynchronously, after this click has been handled.
        auto& cabinetList = *cabPanel->selectors[2];
        cabinetList.setSelectedId(cabinetList.getItemId(p), juce::sendNotificationAsync);
    }
}

void NXAmpHeadPanel::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // The selectors share one parameter, so a message from whichever of them leads to the same
    // refresh.
    const bool fromSelector = std::any_of(selectorButtons.begin(), selectorButtons.end(),
                                          [source](const auto& b) { return b.get() == source; });
    if (!fromSelector)
        return;
    const int index = juce::jlimit(0, numHeads - 1, static_cast<int>(list->getParameter(pid::ampTypeIndex)));
    if (index != currentHead)
    {
        // The cabinet list is left alone here, unlike after a click, so a head change from
        // elsewhere does not replace the cabinet with the head's default.
        heads[static_cast<size_t>(currentHead)]->setVisible(false);
        currentHead = index;
        // Needed before showing the face, since an earlier slide may have left it outside the
        // panel.
        placeHead(*heads[static_cast<size_t>(currentHead)]);
        heads[static_cast<size_t>(currentHead)]->setVisible(true);
    }
    selectorButtons.back()->setNeedsUpdate(false);
}
