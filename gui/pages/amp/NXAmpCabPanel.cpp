/*
 * Shows the cabinet with its two microphones and a five-column mixer: left microphone, right
 * microphone, room, DI and master. User actions arrive in the button, slider and combo box
 * callbacks, which send most values through the plugin API, while the cabinet choice is written to
 * the parameter list. Changes coming from the parameters arrive through changeListenerCallback and
 * update, which bring the widgets into line. currentCab ties the visible picture, the cabinet
 * selector and the parameter together, and the rows of widgets share one column index, so their
 * order must stay the same.
 */
#include "gui/pages/amp/NXAmpCabPanel.h"
#include "base/NXPluginExtAPI.h"
#include "dsp/stage/AmpCabinet.h"
#include "dsp/stage/NXGuitarAmpModule.h"
#include "gui/pages/amp/AmpPageControls.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXSliderAndKnobLabel.h"
#include "params/QOMParameterList.h"

// Maps a place in the microphone list to the model number the parameter holds: place 2 is model 5.
// Each model stands here once, so micPositionOf can search the map backwards.
const juce::Array<int> NXAmpCabPanel::micMap_ { 0, 1, 5, 2, 4, 3, 6, 7 };
const juce::Array<int> NXAmpCabPanel::defaultCabMap_ { 0, 1, 2, 3, 5, 6 };

namespace
{
namespace id = QOMParamId;
// The first four columns are sources and the fifth is the master, which has no invert or link
// button and takes no part in linked fader moves.
constexpr int cabinetColumns = 5;
constexpr int cabinetSources = 4;
/** How far the mixer stands from the table's places, to lie wholly inside the page above its bar. */
constexpr juce::Point<int> mixerShift { -14, -24 };
using AmpPageControls::embedded;
using AmpPageControls::Embedded;
using AmpPageControls::imageComponent;
using AmpPageControls::pictureOf;
} // namespace

// The panel is itself the control bound to the cabinet parameter, which is why update handles that
// one value. Children are added from back to front: cabinet pictures first, so that the mixer,
// microphones and buttons lie over them, even while a cabinet slides.
NXAmpCabPanel::NXAmpCabPanel(NXPluginExtAPI* api_, QOMParameterList* list_, NXSliderAndKnobLabel* valueLabel_)
    : NXAutomationControl(nullptr, list_, id::cabinetTypeIndex), api(api_), list(list_), valueLabel(valueLabel_)
{
    // Limited to the existing pictures, because currentCab indexes cabImages without a further
    // check.
    currentCab = juce::jlimit(0, numCabinets - 1, static_cast<int>(list->getParameter(id::cabinetTypeIndex)));

    for (int i = 0; i < numCabinets; ++i)
    {
        cabImages.push_back(imageComponent("AmpCab" + juce::String(i) + "_png"));
        addChildComponent(*cabImages.back());
    }
    cabImages[static_cast<size_t>(currentCab)]->setVisible(true);

    mixerBackground = imageComponent("AmpMixerBackground_png");
    roomIcon = imageComponent("AmpRoomIcon_png");
    diIcon = imageComponent("AmpDIIcon_png");
    for (auto* c : { mixerBackground.get(), roomIcon.get(), diIcon.get() })
        addAndMakeVisible(*c);

    // Pictures are stored as left, right, left, right: position p and side s stand at index 2 * p
    // + s, so position 3 on the right is index 7. showMicPictures and resized depend on this.
    for (int p = 0; p < numMicPositions; ++p)
        for (const char* side : { "L", "R" })
        {
            micImages.push_back(imageComponent("AmpMic" + juce::String(p) + side + "_png"));
            addChildComponent(*micImages.back());
        }

    const auto prev = embedded("AmpCabPrev_png"), next = embedded("AmpCabNext_png");
    prevCabButton = std::make_unique<NXClickButton>(this, prev.data, prev.size, juce::String());
    nextCabButton = std::make_unique<NXClickButton>(this, next.data, next.size, juce::String());
    addAndMakeVisible(*prevCabButton);
    addAndMakeVisible(*nextCabButton);

    const juce::String selectorTips[] = { juce::translate("LMicSelect"), juce::translate("RMicSelect"),
                                          juce::translate("CabSelect") };
    // Selectors 0 and 1 are the left and right microphone and 2 is the cabinet. The ids are
    // counted up from cabinetMic1Index, so the three parameters have to stay consecutive in this
    // order.
    for (int s = 0; s < 3; ++s)
    {
        auto box = std::make_unique<NXComboBoxV1>(this, list, id::cabinetMic1Index + s);
        if (s == 2)
        {
            for (int c = 0; c < numCabinets; ++c)
            {
                // Item ids are the index plus one, because a JUCE combo box keeps id 0 for
                // "nothing selected".
                box->addItem(AmpCabinet::cabTypeStrings_[c], c + 1);
                box->itemImages.push_back(pictureOf("AmpCabItem" + juce::String(c) + "_png"));
            }
            box->setSelectedId(currentCab + 1, juce::dontSendNotification);
        }
        else
            for (int p = 0; p < numMicPositions; ++p)
            {
                // The text is looked up by model through micMap_, while the item picture is
                // numbered by list position.
                box->addItem(AmpCabinet::micTypeStrings_[micMap_[p]], p + 1);
                box->itemImages.push_back(pictureOf("AmpMicItem" + juce::String(p) + "_png"));
            }
        box->setTooltip(selectorTips[s]);
        addAndMakeVisible(*box);
        selectors.push_back(std::move(box));
        // Has to follow the push_back, since showMicrophone reaches the box through selectors; the
        // microphone pictures it switches exist by then too.
        if (s < 2)
            showMicrophone(s);
    }

    for (int i = 0; i < cabinetColumns; ++i)
    {
        auto label = std::make_unique<juce::Label>();
        label->setJustificationType(juce::Justification::centred);
        label->setFont(NXLookAndFeelV1::widgetFontInfo().getFont());
        addAndMakeVisible(*label);
        channelLabels.push_back(std::move(label));
    }
    channelLabels[0]->setText(selectors[0]->getText(), juce::sendNotification);
    channelLabels[1]->setText(selectors[1]->getText(), juce::sendNotification);
    channelLabels[2]->setText("ROOM", juce::dontSendNotification);
    channelLabels[3]->setText("DI", juce::dontSendNotification);
    auto* master = channelLabels[4].get();
    // Shortens each cabinet name the label is given. The inner setText does not notify, or the
    // handler would call itself. It is installed before the first name is set, so that one is
    // shortened as well.
    master->onTextChange = [master]
    { master->setText(shortCabinetName(master->getText()), juce::dontSendNotification); };
    master->setText(selectors[2]->getText(), juce::sendNotification);

    const auto pan = embedded("AmpPanKnob_png");
    auto makePan = [&](int id, double interval, const juce::String& tip)
    {
        auto knob = std::make_unique<NXKnob>(this, interval, pan.data, pan.size, list, id);
        knob->setTooltip(tip);
        return knob;
    };
    leftMicPan = makePan(id::firstChannelPan, 1.0, juce::translate("LMicPanC"));
    rightMicPan = makePan(id::firstChannelPan + 1, 1.0, juce::translate("RMicPanC"));
    roomPan = makePan(id::firstChannelPan + 2, 1.0, juce::translate("RoomMicPanC"));
    // Column 3 carries the DI delay where the others have a pan, so firstChannelPan + 3 gets no
    // knob here and the master takes + 4.
    diDelay = makePan(id::diDelay, 0.1, juce::translate("DIDelayC"));
    diDelay->setTextValueSuffix("ms");
    masterPan = makePan(id::firstChannelPan + 4, 1.0, juce::translate("MasterPanC"));

    const auto bar = pictureOf("AmpChannelMeterBar_png");
    for (int i = 0; i < cabinetColumns; ++i)
    {
        meters.push_back(std::make_unique<FXMeter>(bar, -70.0f, -60.0f, 0.0f));
        addAndMakeVisible(*meters.back());
    }

    const auto fader = embedded("AmpGainFader_png");
    auto makeGain = [&](int column, const juce::String& tip)
    {
        auto knob = std::make_unique<NXKnob>(this, 0.01, fader.data, fader.size, list, id::firstChannelGain + column);
        knob->setSliderStyle(juce::Slider::LinearVertical);
        knob->setTooltip(tip);
        return knob;
    };
    leftMicGain = makeGain(0, juce::translate("LMicGainC"));
    rightMicGain = makeGain(1, juce::translate("RMicGainC"));
    roomGain = makeGain(2, juce::translate("RoomMicGainC"));
    diGain = makeGain(3, juce::translate("DIC"));
    masterGain = makeGain(4, juce::translate("MasterGainC"));

    // Plain pointers in column order; the unique_ptr members keep ownership. A position in gainRow
    // is also the position of that fader's link button.
    panRow = { leftMicPan.get(), rightMicPan.get(), roomPan.get(), diDelay.get(), masterPan.get() };
    gainRow = { leftMicGain.get(), rightMicGain.get(), roomGain.get(), diGain.get(), masterGain.get() };
    for (auto* knob : panRow)
        addAndMakeVisible(*knob);
    for (auto* knob : gainRow)
        addAndMakeVisible(*knob);

    const auto mute = embedded("AmpMuteButton_png"), solo = embedded("AmpSoloButton_png");
    const auto invert = embedded("AmpInvertButton_png"), link = embedded("AmpLinkButton_png");
    auto makeSwitch =
        [&](std::vector<std::unique_ptr<NXStateButton>>& row, Embedded picture, int id, const juce::String& tip)
    {
        // A negative id means no parameter: the button gets no list, and its state lives in the
        // button alone. The link buttons are made this way.
        row.push_back(std::make_unique<NXStateButton>(this, picture.data, picture.size, id >= 0 ? list : nullptr, id,
                                                      nullptr, juce::String()));
        row.back()->setTooltip(tip);
        addAndMakeVisible(*row.back());
    };
    for (int i = 0; i < cabinetColumns; ++i)
    {
        makeSwitch(muteButtons, mute, id::firstChannelMute + i, juce::translate("MuteChannelC"));
        makeSwitch(soloButtons, solo, id::firstChannelSolo + i, juce::translate("SoloChannelC"));
        if (i < cabinetSources)
        {
            makeSwitch(invertButtons, invert, id::firstChannelInverted + i, juce::translate("InvertC"));
            makeSwitch(linkButtons, link, -1, juce::translate("LinkGainC"));
        }
    }

    if (valueLabel != nullptr)
        valueLabel->addListener(this);
}

NXAmpCabPanel::~NXAmpCabPanel()
{
    // The metering flags sit in the amp module's channels, not in this panel, so they would stay
    // on after the panel is gone.
    setChannelMetering(false);
    // A slide still running would go on moving pictures that are going away.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (auto& picture : cabImages)
        animator.cancelAnimation(picture.get(), false);
}

juce::String NXAmpCabPanel::shortCabinetName(const juce::String& name)
{
    // Keeps what follows the last dash, so "A-B-C" gives "C"; a name without a dash stays whole.
    return name.contains("-") ? name.fromLastOccurrenceOf("-", false, false) : name;
}

int NXAmpCabPanel::micPositionOf(int model)
{
    // The reverse of micMap_: model 5 gives place 2, and a model the map does not hold gives -1.
    return micMap_.indexOf(model);
}

void NXAmpCabPanel::showMicPictures(int side)
{
    const int selected = selectors[static_cast<size_t>(side)]->getSelectedItemIndex();
    // Starting at side and stepping by 2 visits this side's pictures only, and i / 2 is the list
    // position. With nothing selected the index is -1, no position equals it, and the whole side
    // is hidden.
    for (int i = side; i < static_cast<int>(micImages.size()); i += 2)
        micImages[static_cast<size_t>(i)]->setVisible(i / 2 == selected);
}

void NXAmpCabPanel::showMicrophone(int side)
{
    auto& box = *selectors[static_cast<size_t>(side)];
    // The parameter holds a model, not a list position: 5 leads to position 2 and so to item id 3.
    // A model without a position clears the selection. Neither case notifies, so reading the
    // parameter does not write it back through comboBoxChanged.
    const int p = micPositionOf(static_cast<int>(list->getParameter(id::cabinetMic1Index + side)));
    if (p >= 0)
        box.setSelectedId(p + 1, juce::dontSendNotification);
    else
        box.setSelectedId(0, juce::dontSendNotification);
    showMicPictures(side);
}

void NXAmpCabPanel::placeCabinet(int i)
{
    auto& picture = *cabImages[static_cast<size_t>(i)];
    // The picture is 495 high and stands on the panel's bottom edge, whatever the panel's height.
    picture.setBounds(162, getHeight() - 495, 596, 495);
}

void NXAmpCabPanel::resized()
{
    const int H = getHeight();
    // The first picture's top is 0 before the first layout. Once placed it is getHeight() - 495,
    // so later calls leave the pictures, and any slide, alone unless the height is exactly 495.
    if (cabImages.front()->getY() == 0)
        for (int i = 0; i < numCabinets; ++i)
            placeCabinet(i);
    for (size_t i = 0; i < micImages.size(); ++i)
        micImages[i]->setBounds(i % 2 == 0 ? 57 : 553, H - 345, 309, 356);
    prevCabButton->setBounds(57, H - 275, 22, 38);
    nextCabButton->setBounds(841, prevCabButton->getY(), 22, 38);
    mixerBackground->setBounds(910, H - 424, 347, 384);
    roomIcon->setBounds(1056, H - 414, 56, 56);
    diIcon->setBounds(1121, roomIcon->getY(), 56, 56);
    // Columns are 65 apart. The cabinet selector stands over the master column at 926 + 4 * 65 =
    // 1186, and the room and DI icons fill the two columns between.
    static const int selectorX[] = { 926, 991, 1186 };
    for (size_t s = 0; s < selectors.size(); ++s)
        selectors[s]->setBounds(selectorX[s], roomIcon->getY(), 56, 56);
    // From here down each row takes its y from a row placed before it, so the order of these
    // blocks matters. With the selectors at H - 414, the labels come to H - 356, the pans to H -
    // 321 and the meters to H - 253.
    for (int i = 0; i < cabinetColumns; ++i)
        channelLabels[static_cast<size_t>(i)]->setBounds(925 + 65 * i, selectors[0]->getY() + 58, 56, 20);
    static const int panX[] = { 928, 993, 1058, 1123, 1188 };
    static const int gainX[] = { 947, 1012, 1077, 1142, 1207 };
    for (size_t i = 0; i < panRow.size(); ++i)
        panRow[i]->setBounds(panX[i], channelLabels[0]->getY() + 35, 52, 59);
    for (int i = 0; i < cabinetColumns; ++i)
        meters[static_cast<size_t>(i)]->setBounds(932 + 65 * i, leftMicPan->getY() + 68, 43, 129);
    for (size_t i = 0; i < gainRow.size(); ++i)
        gainRow[i]->setBounds(gainX[i], meters[0]->getY() - 6, 13, 142);
    for (int i = 0; i < cabinetColumns; ++i)
    {
        muteButtons[static_cast<size_t>(i)]->setBounds(927 + 65 * i, leftMicGain->getY() + 157, 26, 26);
        soloButtons[static_cast<size_t>(i)]->setBounds(955 + 65 * i, muteButtons[0]->getY(), 26, 26);
    }
    for (int i = 0; i < cabinetSources; ++i)
    {
        invertButtons[static_cast<size_t>(i)]->setBounds(927 + 65 * i, soloButtons[0]->getY() + 27, 26, 26);
        linkButtons[static_cast<size_t>(i)]->setBounds(955 + 65 * i, invertButtons[0]->getY(), 26, 26);
    }
    // Where the table puts it, the mixer reaches past the page's right edge and under the bottom
    // bar: it stands a little up and to the left, all of it together. Its rows stand a little
    // closer above the knobs and further apart below the faders, to leave room for their captions.
    std::vector<juce::Component*> mixer { mixerBackground.get(), roomIcon.get(), diIcon.get() };
    for (const auto* row : { &panRow, &gainRow })
        mixer.insert(mixer.end(), row->begin(), row->end());
    const auto add = [&mixer](const auto& row)
    {
        for (const auto& c : row)
            mixer.push_back(c.get());
    };
    add(selectors);
    add(channelLabels);
    add(meters);
    add(muteButtons);
    add(soloButtons);
    add(invertButtons);
    add(linkButtons);
    // Runs last, because the rows above read each other's unshifted positions. Every mixer part
    // was given fresh bounds in this call, so the shift does not add up over repeated resizes. A
    // new mixer widget has to join this list or it stays behind by (14, 24).
    for (auto* c : mixer)
        c->setTopLeftPosition(c->getPosition() + mixerShift);
}

std::vector<NXCaptions::Caption> NXAmpCabPanel::captions() const
{
    using NXCaptions::Place;
    std::vector<NXCaptions::Caption> all;
    for (const auto* knob : panRow)
        all.push_back({ knob, knob == diDelay.get() ? "Delay" : "Pan" });
    for (const auto* fader : gainRow)
        all.push_back({ fader, fader == masterGain.get() ? "Master" : "Gain", Place::below });
    return all;
}

void NXAmpCabPanel::paintOverChildren(juce::Graphics& g)
{
    // Over the children: the mixer's own picture is one of them.
    NXCaptions::paint(g, captions());
}

void NXAmpCabPanel::stepCabinet(int direction)
{
    // Adding numCabinets keeps the remainder from going negative: from cabinet 0, direction -1
    // leads to numCabinets - 1, and a step past the last returns to 0.
    const int target = (currentCab + direction + numCabinets) % numCabinets;
    auto* shown = cabImages[static_cast<size_t>(currentCab)].get();
    auto* next = cabImages[static_cast<size_t>(target)].get();
    if (list->animationOff)
    {
        shown->setVisible(false);
        currentCab = target;
        // An earlier slide may have left this picture outside the panel, so it is put back in
        // place before it shows.
        placeCabinet(currentCab);
        next->setVisible(true);
    }
    else
    {
        // Going forward, the old picture leaves by the left edge and the new one enters from the
        // right; going back, both directions are reversed. For a 596 wide picture the place beyond
        // the left edge is x = -596.
        const int outX = direction > 0 ? -shown->getWidth() : getWidth();
        AmpPageControls::slide(*shown, shown->getBounds().withX(outX), true);
        currentCab = target;
        next->setBounds(next->getBounds().withX(direction > 0 ? getWidth() : -next->getWidth()));
        next->setVisible(true);
        AmpPageControls::slide(*next, { 162, getHeight() - 495, next->getWidth(), next->getHeight() }, false);
    }
    // currentCab already holds the new index here, so an update that reads this value back finds
    // no difference and does not disturb the slide.
    list->setParameter(id::cabinetTypeIndex, static_cast<float>(currentCab));
    // Not notified, because comboBoxChanged would put the picture in place at once and cut the
    // slide short. The label below is notified, since its handler shortens the name.
    selectors[2]->setSelectedId(currentCab + 1, juce::dontSendNotification);
    channelLabels[4]->setText(selectors[2]->getText(), juce::sendNotification);
}

void NXAmpCabPanel::buttonClicked(juce::Button* b)
{
    if (b == prevCabButton.get() || b == nextCabButton.get())
    {
        stepCabinet(b == nextCabButton.get() ? 1 : -1);
        return;
    }
    for (auto* row : { &muteButtons, &soloButtons, &invertButtons })
        for (auto& button : *row)
            if (button.get() == b)
            {
                api->setParameterFromGUI(button->getParamId(), AmpPageControls::switchValue(b->getToggleState()));
                return;
            }
    for (auto& button : linkButtons)
        if (button.get() == b)
        {
            // Link state is read when a drag starts, so a click rebuilds the links of the knob
            // that owns the read-out now. Other faders pick the change up at their next drag.
            if (valueLabel != nullptr)
                if (auto* owner = dynamic_cast<NXKnob*>(valueLabel->getOwner()))
                    updateLinkedSliders(owner);
            return;
        }
}

void NXAmpCabPanel::sliderValueChanged(juce::Slider* s)
{
    // The DI delay is applied once per move, when it ends.
    if (s == diDelay.get())
        return;
    // Covers the pans and faders. The value goes out only if the gesture rule in sendKnobValue
    // lets it.
    if (auto* knob = dynamic_cast<NXKnob*>(s))
        AmpPageControls::sendKnobValue(*api, *list, *knob);
}

void NXAmpCabPanel::sliderDragStarted(juce::Slider* s)
{
    auto* knob = dynamic_cast<NXKnob*>(s);
    if (knob == nullptr)
        return;
    // The links and their starting points have to stand before the first move of the drag.
    updateLinkedSliders(knob);
    AmpPageControls::knobDragStarted(*api, *list, *knob, valueLabel);
}

void NXAmpCabPanel::sliderDragEnded(juce::Slider* s)
{
    auto* knob = dynamic_cast<NXKnob*>(s);
    if (knob == nullptr)
        return;
    // Sent before knobDragEnded closes the gesture, as a VST3 host takes values only inside one.
    if (knob == diDelay.get())
        api->setParameterFromGUI(id::diDelay, static_cast<float>(knob->getValue()));
    AmpPageControls::knobDragEnded(*api, *list, *knob);
}

void NXAmpCabPanel::updateLinkedSliders(NXKnob* knob)
{
    knob->linkedKnobs.clear();
    // The point the linked faders move from is where this one stands now.
    knob->lastValue = knob->getValue();
    // Searches the four source faders only, so a pan, the delay or the master ends here with no
    // links.
    const auto found = std::find(gainRow.begin(), gainRow.begin() + cabinetSources, knob);
    if (found == gainRow.begin() + cabinetSources)
        return;
    const auto c = static_cast<size_t>(found - gainRow.begin());
    if (!linkButtons[c]->getToggleState())
        return;
    // Links this fader to every other source whose link button is on. With buttons 0, 1 and 3 on,
    // dragging fader 0 links faders 1 and 3.
    for (size_t i = 0; i < static_cast<size_t>(cabinetSources); ++i)
        if (i != c && linkButtons[i]->getToggleState())
        {
            knob->linkedKnobs.push_back(gainRow[i]);
            // The followers lose their own links, so the relation runs one way, from the dragged
            // fader. Their lastValue is set to where they stand now, which gives them a current
            // starting point too.
            gainRow[i]->linkedKnobs.clear();
            gainRow[i]->lastValue = gainRow[i]->getValue();
        }
}

void NXAmpCabPanel::comboBoxChanged(juce::ComboBox* c)
{
    const int index = c->getSelectedItemIndex();
    // A list left with no entry chosen names no cabinet or microphone: there is nothing to apply.
    if (index < 0)
        return;
    if (c == selectors[2].get())
    {
        channelLabels[4]->setText(c->getText(), juce::sendNotification);
        // Hides the old picture while currentCab still names it; after the next line its index
        // would be lost.
        cabImages[static_cast<size_t>(currentCab)]->setVisible(false);
        currentCab = juce::jmin(index, numCabinets - 1);
        list->setParameter(id::cabinetTypeIndex, static_cast<float>(currentCab));
        placeCabinet(currentCab);
        cabImages[static_cast<size_t>(currentCab)]->setVisible(true);
        return;
    }
    for (int side = 0; side < 2; ++side)
        if (c == selectors[static_cast<size_t>(side)].get())
        {
            channelLabels[static_cast<size_t>(side)]->setText(c->getText(), juce::sendNotification);
            showMicPictures(side);
            // Sends the model for the chosen position, so the third entry, index 2, sends 5.
            // showMicrophone makes the opposite step.
            api->setParameterFromGUI(id::cabinetMic1Index + side, static_cast<float>(micMap_[index]));
        }
}

void NXAmpCabPanel::labelTextChanged(juce::Label* l)
{
    // The read-out is shared by the page, and the text is applied to whichever knob owns it.
    if (valueLabel != nullptr && l == valueLabel)
        AmpPageControls::applyTypedValue(*api, *valueLabel);
}

void NXAmpCabPanel::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (auto* button = dynamic_cast<juce::Button*>(source))
    {
        buttonClicked(button);
        return;
    }
    if (auto* knob = dynamic_cast<NXKnob*>(source))
    {
        sliderValueChanged(knob);
        knob->setNeedsUpdate(false);
        return;
    }
    // The microphone selectors are handled before the general combo box case: here the parameter
    // is the source and the box follows it. comboBoxChanged would instead send the box's old
    // choice back over the new value.
    for (int side = 0; side < 2; ++side)
        if (source == selectors[static_cast<size_t>(side)].get())
        {
            auto& box = *selectors[static_cast<size_t>(side)];
            showMicrophone(side);
            channelLabels[static_cast<size_t>(side)]->setText(box.getText(), juce::sendNotification);
            box.setNeedsUpdate(false);
            return;
        }
    if (auto* box = dynamic_cast<FXComboBox*>(source))
    {
        comboBoxChanged(box);
        box->setNeedsUpdate(false);
    }
}

void NXAmpCabPanel::update()
{
    const int index = static_cast<int>(list->getParameter(id::cabinetTypeIndex));
    // An index equal to the current one or outside the pictures changes nothing; the update flag
    // is cleared in either case.
    if (index != currentCab && index >= 0 && index < numCabinets)
    {
        currentCab = index;
        // Hides all of them, not just the last one, because a slide can have two pictures visible
        // at once.
        for (auto& picture : cabImages)
            picture->setVisible(false);
        cabImages[static_cast<size_t>(currentCab)]->setVisible(true);
        selectors[2]->setSelectedId(currentCab + 1, juce::dontSendNotification);
    }
    setNeedsUpdate(false);
}

void NXAmpCabPanel::setChannelMetering(bool on)
{
    auto* module = list->ampModule;
    if (module == nullptr)
        return;
    // The casts bring the channels to their common AmpHistory base, so that one list can hold
    // them. These are the four sources; the master is not among them.
    for (AmpHistory* channel :
         { static_cast<AmpHistory*>(&module->micChannel1_), static_cast<AmpHistory*>(&module->micChannel2_),
           static_cast<AmpHistory*>(&module->roomChannel_), static_cast<AmpHistory*>(&module->diChannel_) })
    {
        channel->meteringOn = on;
        // Switching off also resets the channel's metering, so old levels are not kept for the
        // next time it is shown.
        if (!on)
            channel->resetMetering();
    }
}

void NXAmpCabPanel::visibilityChanged()
{
    // Shown means shown on a page that shows: a panel made visible inside a hidden page meters nothing.
    const bool shown = isVisible() && (getParentComponent() == nullptr || getParentComponent()->isVisible());
    // Metering also needs the amp switched on. The page's on/off parameters are 1 or -1, so 0.5
    // separates the two.
    setChannelMetering(shown && list->getParameter(id::ampEnabled) > 0.5f);
}
