/*
 * Draws and runs the equaliser page: the controls of the selected band, the page frame with its
 * tabs and makeup gain, and a spectrum analyser behind the graph. An edit goes out as a parameter
 * write through the plugin API, after which the panel's points and total response curve are
 * rebuilt; parameter changes from elsewhere come back through update(), which rereads the bands.
 * The analyser takes a separate path: the timer pulls new spectra into the shared histories under
 * historyLock, asks for a frame when the picture would differ, and the frame draws from its own
 * copies. NXEQUIV1 joins these parts, places the children and starts or clears the display as the
 * EQ is switched or shown.
 */
#include "gui/pages/fx/NXEQUIV1.h"
#include "base/NXPluginExtAPI.h"
#include "dsp/effects/NXEQV1.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "gui/pages/ParameterGesture.h"
#include "gui/pages/fx/FXDisplayRule.h"
#include "gui/pages/fx/FXEditorTabs.h"
#include "gui/pages/presets/PresetBar.h"
#include "gui/toolkit/NXCaptions.h"
#include "gui/toolkit/NXFontInfo.h"
#include "gui/toolkit/NXPalette.h"
#include "params/NXParam.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <BinaryData.h>
#include <iostream>

namespace
{
namespace pid = QOMParamId;

const std::vector<NXImageIndexButton::Picture>& filterTypePictures()
{
    // The position in this list is the filter type number stored in the parameter, and
    // filterTypeTips follows the same order. Reordering one without the other would put the wrong
    // picture or tip on a type.
    static const std::vector<NXImageIndexButton::Picture> pictures = {
        { BinaryData::FXFilterLocut_png, BinaryData::FXFilterLocut_pngSize },
        { BinaryData::FXFilterLoshelf_png, BinaryData::FXFilterLoshelf_pngSize },
        { BinaryData::FXFilterPeak_png, BinaryData::FXFilterPeak_pngSize },
        { BinaryData::FXFilterHishelf_png, BinaryData::FXFilterHishelf_pngSize },
        { BinaryData::FXFilterHicut_png, BinaryData::FXFilterHicut_pngSize },
    };
    return pictures;
}

// NEEDS_TRANS merely marks the literals for translation; the lookup happens in the constructor
// through juce::translate.
const char* const filterTypeTips[5] = { NEEDS_TRANS("LCF"), NEEDS_TRANS("LSF"), NEEDS_TRANS("PF"), NEEDS_TRANS("HSF"),
                                        NEEDS_TRANS("HCF") };
} // namespace

// --- EQUICore: the band controls ----------------------------------------------------------------

EQUICore::EQUICore(NXPluginExtAPI* a, QOMParameterList* l, NXEQV1& e)
    : MultiParametersAutomationControl(l, pid::eqFirstType, pid::lastEq), api(a), list(l), eq(e)
{
    grid = std::make_unique<FrequencyLines>();
    panel = std::make_unique<EQControlPanel>(api, list, &eq);
    // Change messages from the panel end in updateControls(), so the row below the graph follows
    // the selected band.
    panel->addChangeListener(this);

    typeSelector = std::make_unique<NXImageIndexButton>("EQFilterType", filterTypePictures(), nullptr, -1, this);
    typeSelector->setVisible(false);
    typeSelector->setAlwaysOnTop(true);
    // The tips are read by choice index, so the selector may not hold more choices than the five
    // entries of filterTypeTips.
    for (size_t i = 0; i < typeSelector->choices_.size(); ++i)
        typeSelector->choices_[i]->setTooltip(juce::translate(filterTypeTips[i]));

    bandLabel = std::make_unique<FXLabel>(nullptr, 0, "EQBandLabel");
    bandLabel->setFont(juce::Font(14.0f, juce::Font::bold));
    bandLabel->setJustificationType(juce::Justification::centred);

    bandSwitch = std::make_unique<FXStateButton>(this, BinaryData::FXBandSwitch_png, BinaryData::FXBandSwitch_pngSize,
                                                 list, pid::eqFirstEnabled);
    bandSwitch->setTooltip(juce::translate("EQOnOff"));
    list->registerControl(pid::eqFirstEnabled, this);
    soloSwitch = std::make_unique<FXStateButton>(this, BinaryData::FXSoloSwitch_png, BinaryData::FXSoloSwitch_pngSize,
                                                 nullptr, -1);
    soloSwitch->setTooltip(juce::translate("EQSolo"));
    typeButton = std::make_unique<FXImageButton>(this, nullptr, 0);
    typeButton->setTooltip(juce::translate("EQFT"));

    // Builds a value field bound to the first band's parameter. The binding is provisional:
    // updateControls() adds the selected band's index to the same first id, which relies on the
    // bands' ids being consecutive.
    const auto readout = [this](double interval, int id, const char* name, bool logarithmic)
    {
        auto s = std::make_unique<NXTextSlider>(this, interval, BinaryData::FXValue60x26_png,
                                                BinaryData::FXValue60x26_pngSize, list, id, name, logarithmic);
        list->registerControl(id, this);
        return s;
    };
    freqReadout = readout(1.0, pid::eqFirstFrequency, "Frequency Slider", true);
    gainReadout = readout(0.1, pid::eqFirstGain, "Gain Slider", false);
    qReadout = readout(0.01, pid::eqFirstQ, "Q Slider", false);
    freqReadout->setTooltip(juce::translate("EQFreq"));
    gainReadout->setTooltip(juce::translate("EQGain"));
    qReadout->setTooltip(juce::translate("EQQ"));
    gainReadout->setRange(-18.0, 18.0, 0.1);
    qReadout->setRange(0.1, 40.0, 0.01);
    freqReadout->setTextValueSuffix("Hz");
    gainReadout->setTextValueSuffix("dB");
    // In juce::Slider's mapping a skew below 1 gives the low end of the range more of the travel,
    // so small Q values can be set finely although the range reaches 40.
    qReadout->setSkewFactor(0.1);

    slopeBox =
        std::make_unique<FXComboBox>(this, BinaryData::FXSlopeBox_png, BinaryData::FXSlopeBox_pngSize, nullptr, -1);
    // Item ids start at 1 because a JUCE combo box keeps 0 for "nothing selected". The id is also
    // the order value itself: choosing the second item writes order 2, and a band of order 2
    // selects that item again.
    for (size_t i = 0; i < EQParamsRange::lhpfilterGains_.size(); ++i)
        slopeBox->addItem(juce::String(EQParamsRange::lhpfilterGains_[i]), static_cast<int>(i) + 1);
    slopeBox->setTooltip(juce::translate("EQGain"));
    slopeBox->setVisible(false);

    removeButton =
        std::make_unique<FXClickButton>(this, BinaryData::FXRemoveButton_png, BinaryData::FXRemoveButton_pngSize, true);
    removeButton->setTooltip(juce::translate("EQRemove"));
}

EQUICore::~EQUICore()
{
    // Must come before panel.reset(), as it needs the panel alive.
    panel->removeChangeListener(this);
    typeSelector.reset();
    panel.reset();
    grid.reset();
    removeButton.reset();
    qReadout.reset();
    slopeBox.reset();
    gainReadout.reset();
    freqReadout.reset();
    typeButton.reset();
    soloSwitch.reset();
    bandSwitch.reset();
    bandLabel.reset();
}

// A type outside 0 to 4 gives an empty image instead of reading past the selector's pictures.
void EQUICore::setTypeButtonImage(int type)
{
    typeButton->image_ = type >= 0 && type < 5 ? typeSelector->images_[static_cast<size_t>(type)] : juce::Image();
    typeButton->repaint();
}

// Brings the whole control row in line with the selected band, or disables it when no band is
// selected. Values are read afresh from the parameter list, so it can be called after a change of
// selection, of parameters or of layout.
void EQUICore::updateControls()
{
    const int b = selectedBand();
    if (b < 0)
    {
        for (juce::Component* c :
             { static_cast<juce::Component*>(bandLabel.get()), static_cast<juce::Component*>(bandSwitch.get()),
               static_cast<juce::Component*>(soloSwitch.get()), static_cast<juce::Component*>(typeButton.get()),
               static_cast<juce::Component*>(removeButton.get()) })
            c->setEnabled(false);
        // Binding to -1 takes these controls off the band they last showed. The slider and gesture
        // handlers ignore negative ids, so moving a field without a selected band writes nothing.
        for (NXAutomationControl* c :
             { static_cast<NXAutomationControl*>(bandSwitch.get()), static_cast<NXAutomationControl*>(soloSwitch.get()),
               static_cast<NXAutomationControl*>(freqReadout.get()),
               static_cast<NXAutomationControl*>(gainReadout.get()),
               static_cast<NXAutomationControl*>(qReadout.get()) })
            c->rebind(-1);
        for (auto* r : { freqReadout.get(), gainReadout.get(), qReadout.get() })
        {
            r->isActive = false;
            r->repaint();
        }
        std::cerr << "EQUI, controls are disabled" << std::endl;
        return;
    }
    std::cerr << "EQUI, controls are enabled" << std::endl;
    const auto s = EQBandSettings::read(*list, b);
    const int solo = eq.getRequestedSolo();
    bandLabel->setEnabled(true);
    bandSwitch->setEnabled(true);
    // The binding moves to the new band before its value is shown, so that a later edit goes to
    // the band on display. Band 2 uses the first id plus 2.
    bandSwitch->rebind(pid::eqFirstEnabled + b);
    soloSwitch->setEnabled(true);
    typeButton->setEnabled(true);
    freqReadout->isActive = true;
    freqReadout->rebind(pid::eqFirstFrequency + b);
    // The gain of a soloed band is locked; buttonClicked() applies the same rule when solo is
    // toggled. The repaint follows in updateFilterGainSlider() if the band has a gain.
    gainReadout->isActive = b != solo;
    removeButton->setEnabled(true);
    // Bands count from 0 in the code and from 1 on screen: band 0 reads "Q1" and takes colour
    // entry 1.
    bandLabel->setText("Q" + juce::String(b + 1), juce::dontSendNotification);
    bandLabel->setColour(juce::Label::textColourId, FXPointImages::pointColors()[static_cast<size_t>(b + 1)]);
    // The states and values below are set without notification; otherwise showing a band would
    // come back through the listeners as a user's edit.
    bandSwitch->setToggleState(s.enabled, juce::dontSendNotification);
    soloSwitch->setToggleState(b == solo, juce::dontSendNotification);
    setTypeButtonImage(s.type);
    freqReadout->setValue(s.frequency, juce::dontSendNotification);
    freqReadout->repaint();
    updateFilterGainSlider(b);
    updateFilterQSlider(b);
}

// Gain and slope share one place on the page, so exactly one of the two is made visible here: the
// gain field for types that have a gain, the slope box for the others.
void EQUICore::updateFilterGainSlider(int b)
{
    const auto s = EQBandSettings::read(*list, b);
    if (EQBandSettings::isGainType(s.type))
    {
        gainReadout->rebind(pid::eqFirstGain + b);
        gainReadout->setVisible(true);
        slopeBox->setVisible(false);
        gainReadout->setValue(s.gain, juce::dontSendNotification);
        gainReadout->repaint();
    }
    else
    {
        gainReadout->setVisible(false);
        slopeBox->setVisible(true);
        // The stored order doubles as the item id, so no conversion is needed. Silent, or it would
        // write the order back through comboBoxChanged().
        slopeBox->setSelectedId(s.order, juce::dontSendNotification);
    }
}

void EQUICore::updateFilterQSlider(int b)
{
    const auto s = EQBandSettings::read(*list, b);
    qReadout->rebind(pid::eqFirstQ + b);
    qReadout->setValue(s.q, juce::dontSendNotification);
    // Whether Q can be edited depends on the order as well as the type, which is why
    // comboBoxChanged() and selectType() both call this method after their writes.
    qReadout->isActive = qEditable(s.type, s.order);
    qReadout->repaint();
}

// Writes a typed or dragged value for a bound field. The id test comes first because the id is
// used as an index into the parameter list; passesOn() may still hold the value back.
void EQUICore::sendSliderValue(NXTextSliderBase*, int id, float value)
{
    if (id >= 0 && ParameterGesture::passesOn(*api, list->params[static_cast<size_t>(id)]))
        api->setParameterFromGUI(id, value);
}

// Opens the edit of one parameter; gestureEnded() closes it with the same id. Unbound controls
// carry a negative id and are skipped in both, so the two calls stay paired.
void EQUICore::gestureStarted(int id)
{
    if (id >= 0)
        ParameterGesture::begin(*api, list->params[static_cast<size_t>(id)], id);
}

void EQUICore::gestureEnded(int id)
{
    if (id >= 0)
        ParameterGesture::end(*api, list->params[static_cast<size_t>(id)], id);
}

// Does nothing unless b is the band the EQ was asked to solo, so callers may pass whichever band
// they just changed. The test for b >= 0 keeps "no band" from matching "no solo", which is
// requested as -1.
void EQUICore::recomputeSoloIfSoloed(int b)
{
    if (b >= 0 && b == eq.getRequestedSolo())
        panel->computeSoloRectangle(b);
}

// The band's point is updated before the total curve, and the repaint comes last so that it shows
// both. To be called after the parameter write, not before it.
void EQUICore::refreshCurves(int b)
{
    panel->updatePoint(b);
    panel->updateFinalMagnitudeResponseCurve();
    panel->repaint();
}

void EQUICore::sliderValueChanged(juce::Slider* slider)
{
    auto* readout = dynamic_cast<NXTextSlider*>(slider);
    // For a slider of another class the cast gives null, which equals none of the three live
    // fields, so this one test also covers the failed cast.
    if (readout != freqReadout.get() && readout != gainReadout.get() && readout != qReadout.get())
        return;
    // The target comes from the field's own binding, not from the selection, so the write goes to
    // the parameter the field is showing.
    const int id = readout->getParamId();
    if (id < 0 || !ParameterGesture::passesOn(*api, list->params[static_cast<size_t>(id)]))
        return;
    api->setParameterFromGUI(id, static_cast<float>(readout->getValue()));
    const int b = selectedBand();
    // Frequency and Q changes redraw the solo rectangle; a gain change skips it, and the gain of a
    // soloed band is locked anyway.
    if ((readout == freqReadout.get() || readout == qReadout.get()) && soloSwitch->getToggleState() && b >= 0)
        recomputeSoloIfSoloed(b);
    refreshCurves(b);
}

void EQUICore::sliderDragStarted(juce::Slider* slider)
{
    // Sliders that carry no parameter binding fail the cast and start no gesture.
    if (auto* c = dynamic_cast<NXAutomationControl*>(slider))
        gestureStarted(c->getParamId());
}

void EQUICore::sliderDragEnded(juce::Slider* slider)
{
    if (auto* c = dynamic_cast<NXAutomationControl*>(slider))
        gestureEnded(c->getParamId());
}

void EQUICore::comboBoxChanged(juce::ComboBox* box)
{
    const int b = selectedBand();
    // An id of 0 means the box has no selection and must not be stored as an order.
    if (box != slopeBox.get() || b < 0 || box->getSelectedId() <= 0)
        return;
    api->setParameterFromGUI(pid::eqFirstOrder + b, float(box->getSelectedId()));
    refreshCurves(b);
    // A new order can lock or free the Q field for the same type, so the field is checked again
    // after the write.
    updateFilterQSlider(b);
}

void EQUICore::buttonClicked(juce::Button* button)
{
    const int b = selectedBand();
    if (b < 0)
        return;
    if (button == typeButton.get())
    {
        const int type = EQBandSettings::read(*list, b).type;
        // The selector opens on the band's present type. Nothing is chosen yet: the choice arrives
        // later as a change message and is carried out by selectType().
        typeSelector->index_ = type;
        for (size_t i = 0; i < typeSelector->choices_.size(); ++i)
            typeSelector->choices_[i]->setToggleState(static_cast<int>(i) == type, juce::dontSendNotification);
        typeSelector->setVisible(true);
    }
    else if (button == bandSwitch.get())
    {
        // Band flags are stored as 1 and -1, unlike eqOn and fxOn further down, which use 1 and 0.
        api->setParameterFromGUI(pid::eqFirstEnabled + b, bandSwitch->getToggleState() ? 1.0f : -1.0f);
        panel->updateFinalMagnitudeResponseCurve();
        panel->repaint();
    }
    else if (button == soloSwitch.get())
    {
        const bool on = soloSwitch->getToggleState();
        // Solo is not a parameter: it goes straight to the EQ, with -1 for none. It has to be set
        // before the recompute below, which compares the band with the requested solo.
        eq.setSoloInstanceIndex(on ? b : -1);
        if (on)
            recomputeSoloIfSoloed(b);
        gainReadout->isActive = !on;
        gainReadout->repaint();
        panel->repaint();
    }
    else if (button == removeButton.get())
    {
        // A band that is already gone is left alone, so a repeated click sends no second write.
        if (!FXDisplayRule::isOn(*list, pid::eqFirstActivated + b))
            return;
        // Removing a band means clearing its activated flag; its other parameters are not touched
        // here. updateControls() runs last because it asks again which band is selected.
        api->setParameterFromGUI(pid::eqFirstActivated + b, -1.0f);
        refreshCurves(b);
        updateControls();
    }
}

// Changes the selected band's filter type and gives gain and order a sensible start for it, then
// refreshes the curves and the controls that depend on the type.
void EQUICore::selectType(int t)
{
    const int b = selectedBand();
    if (b < 0 || t < 0 || t > 4)
        return;
    // Read before the writes below, since the choice of start values depends on the type being
    // left.
    const int current = EQBandSettings::read(*list, b).type;
    {
        // Gain, order and type land together: the EQ rebuilds the band once.
        NXEQBatch batch(&eq);
        // Going from a gain type to a cut resets gain to 0 and order to 2, while going from one
        // cut to another keeps the slope. The shelves, types 1 and 3, start at +6 dB so that they
        // show a visible step. Example: a peak at -4 dB switched to type 3 ends at +6 dB; switched
        // on to type 4 it ends at 0 dB with order 2. Switching to a peak keeps the gain found.
        if (EQBandSettings::isCutType(t) && EQBandSettings::isGainType(current))
        {
            api->setParameterFromGUI(pid::eqFirstGain + b, 0.0f);
            api->setParameterFromGUI(pid::eqFirstOrder + b, 2.0f);
        }
        else if (t == 1 || t == 3)
        {
            api->setParameterFromGUI(pid::eqFirstGain + b, 6.0f);
        }
        api->setParameterFromGUI(pid::eqFirstType + b, float(t));
    }
    // The batch has ended with its block, so the display calls from here on follow the finished
    // set of writes.
    setTypeButtonImage(t);
    recomputeSoloIfSoloed(b);
    refreshCurves(b);
    updateFilterGainSlider(b);
    updateFilterQSlider(b);
}

void EQUICore::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // The selector has already stored the clicked choice in index_; selectType() rejects an index
    // outside 0 to 4.
    if (source == typeSelector.get())
        selectType(typeSelector->index_);
    else if (source == panel.get())
        updateControls();
}

// Answers parameter changes that did not come from this page's own handlers. It refreshes all
// eight points without asking which one changed, builds the total curve once after them, and
// clears the pending flag last.
void EQUICore::update()
{
    updateControls();
    for (int b = 0; b < 8; ++b)
        panel->updatePoint(b);
    panel->updateFinalMagnitudeResponseCurve();
    panel->repaint();
    setNeedsUpdate(false);
}

// --- EQPanel: the page frame --------------------------------------------------------------------

EQPanel::EQPanel(NXPluginExtAPI* a, QOMParameterList* l, NXEQV1& e) : EQUICore(a, l, e)
{
    const auto tab = [this](const char* data, int size, const char* tip)
    {
        auto t = std::make_unique<FXRadioButton>(this, data, size);
        t->setTooltip(juce::translate(tip));
        return t;
    };
    compTab = tab(BinaryData::FXTabCompressor_png, BinaryData::FXTabCompressor_pngSize, "Compressor");
    eqTab = tab(BinaryData::FXTabEQ_png, BinaryData::FXTabEQ_pngSize, "EQ");
    delayTab = tab(BinaryData::FXTabEcho_png, BinaryData::FXTabEcho_pngSize, "Echo");
    reverbTab = tab(BinaryData::FXTabReverb_png, BinaryData::FXTabReverb_pngSize, "Reverb");
    // This page is the EQ tab, so it starts lit; silent, as nothing has been clicked.
    eqTab->setToggleState(true, juce::dontSendNotification);

    eqOnButton = std::make_unique<FXStateButton>(this, BinaryData::FXOnOffSwitch_png, BinaryData::FXOnOffSwitch_pngSize,
                                                 list, pid::eqOn);
    eqOnButton->setTooltip(juce::translate("OnOff"));
    presetBar = std::make_unique<PresetComponent>(list, PresetFXEQ, list->instrument);
    rackSwitch = std::make_unique<FXStateButton>(this, BinaryData::FXRackSwitch_png, BinaryData::FXRackSwitch_pngSize,
                                                 nullptr, -1);
    rackSwitch->setTooltip(juce::translate("Bypass"));
    // The rack switch is bound to no parameter (id -1), so it does not follow fxOn by itself. Its
    // state is read once here and later set by setNotBypass().
    rackSwitch->setToggleState(FXDisplayRule::isOn(*list, pid::fxOn), juce::dontSendNotification);
    makeupFader = std::make_unique<FXSlider>(this, list, pid::eqMakeupGain);
    makeupFader->setTooltip(juce::translate("ManuGain"));
    makeupFader->setAlwaysOnTop(true);
    // Second control on the same makeup gain as the fader. sliderValueChanged() copies the value
    // from whichever was moved to the other.
    makeupReadout =
        std::make_unique<NXTextSlider>(this, 0.1, BinaryData::FXValue35x26_png, BinaryData::FXValue35x26_pngSize, list,
                                       pid::eqMakeupGain, "EQGainMakeupVSlider", false);
    makeupReadout->setTooltip(juce::translate("ManuGain"));
    makeupReadout->addChangeListener(this);
    juce::Image bar = juce::ImageCache::getFromMemory(BinaryData::FXEQMeterBar_png, BinaryData::FXEQMeterBar_pngSize);
    outputMeter = std::make_unique<FXMeter>(bar, -60.0f, -60.0f, 0.0f);
    outputMeter->setTooltip(juce::translate("OutMeter"));
}

EQPanel::~EQPanel()
{
    // The listener goes before the readout is destroyed. The band controls are released afterwards
    // by EQUICore's own destructor.
    makeupReadout->removeChangeListener(this);
    outputMeter.reset();
    makeupReadout.reset();
    makeupFader.reset();
    rackSwitch.reset();
    presetBar.reset();
    eqOnButton.reset();
    reverbTab.reset();
    delayTab.reset();
    eqTab.reset();
    compTab.reset();
}

void EQPanel::sliderValueChanged(juce::Slider* slider)
{
    if (slider != makeupFader.get() && slider != makeupReadout.get())
    {
        EQUICore::sliderValueChanged(slider);
        return;
    }
    const float value = static_cast<float>(slider->getValue());
    // The gate covers just the parameter write. The twin control below is updated either way, so
    // fader and readout agree on screen even when the value is held back.
    if (ParameterGesture::passesOn(*api, list->params[static_cast<size_t>(pid::eqMakeupGain)]))
        api->setParameterFromGUI(pid::eqMakeupGain, value);
    // Silent, or the two controls would keep calling this method through each other.
    if (slider == makeupReadout.get())
        makeupFader->setValue(value, juce::dontSendNotification);
    else
        makeupReadout->setValue(value, juce::dontSendNotification);
}

void EQPanel::sliderDragStarted(juce::Slider* slider)
{
    // Both makeup controls open a gesture on the same fixed id, so the edit looks the same from
    // either one.
    if (slider == makeupFader.get() || slider == makeupReadout.get())
        gestureStarted(pid::eqMakeupGain);
    else
        EQUICore::sliderDragStarted(slider);
}

void EQPanel::sliderDragEnded(juce::Slider* slider)
{
    if (slider == makeupFader.get() || slider == makeupReadout.get())
        gestureEnded(pid::eqMakeupGain);
    else
        EQUICore::sliderDragEnded(slider);
}

// The tabs do not switch pages themselves: they send an action message and leave the change to its
// listener. A click on the EQ tab is swallowed, since this page is already open; buttons unknown
// here go on to the band controls.
void EQPanel::buttonClicked(juce::Button* button)
{
    if (button == compTab.get())
        sendActionMessage("EnableComp");
    else if (button == delayTab.get())
        sendActionMessage("EnableDelay");
    else if (button == reverbTab.get())
        sendActionMessage("EnableReverb");
    else if (button == eqOnButton.get())
        api->setParameterFromGUI(pid::eqOn, eqOnButton->getToggleState() ? 1.0f : 0.0f);
    else if (button == rackSwitch.get())
    {
        // The parameter is written before the message goes out, so a listener that reads fxOn
        // finds the new state.
        api->setParameterFromGUI(pid::fxOn, rackSwitch->getToggleState() ? 1.0f : 0.0f);
        sendActionMessage("ChangeBypass");
    }
    else if (button != eqTab.get())
        EQUICore::buttonClicked(button);
    // Comes after the writes above, because the display rule reads the switch from the parameter
    // list.
    if (button == eqOnButton.get() || button == rackSwitch.get())
        applyDisplayRule();
}

void EQPanel::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // A change message from the EQ switch is treated as a click, so both ways run the same write
    // and display update.
    if (source == eqOnButton.get())
        buttonClicked(eqOnButton.get());
    else if (source == makeupReadout.get())
    {
        sliderValueChanged(makeupReadout.get());
        // The value has just been passed on, so the readout's pending flag is cleared.
        makeupReadout->setNeedsUpdate(false);
    }
    else
        EQUICore::changeListenerCallback(source);
}

// --- EQGLCore: the analyser ---------------------------------------------------------------------

const char* const EQGLCore::vertexShader_ =
    "attribute float frequency;\n"
    "attribute float amplitude;\n"
    "uniform float fftLength;\n"
    "uniform vec2 xRange;\n"
    "uniform vec2 yRange;\n"
    "uniform vec2 freqInLog10Range;\n"
    "uniform vec4 sourceColour;\n"
    "varying vec4 destinationColour;\n"
    "void main()\n"
    "{\n"
    "  destinationColour = sourceColour;\n"
    // A silent point would take log2 of 0: it lies on the floor instead.
    "  float level = max(log2(max(amplitude / fftLength, 1.0e-30)) / log2(10.0) * 20.0,"
    " -200.0);\n"
    "  float y = yRange.x + ((level + 90.0) / 90.0) * (yRange.y - yRange.x);\n"
    "  float x = xRange.x + (xRange.y - xRange.x) * (frequency - freqInLog10Range.x)"
    " / (freqInLog10Range.y - freqInLog10Range.x);\n"
    "  gl_Position = vec4(x, y, 0.0, 1.0);\n"
    "}\n";

// The fragment stage shared through FXGLPanel. It has to supply the fragYRange uniform, which the
// vertex shader above does not declare: renderGL() draws nothing if one of its uniforms is
// missing.
const char* const EQGLCore::fragmentShader_ = FXGLPanel::floorFragmentShader;

namespace
{
// The graph's rectangle in editor pixels. resized() repeats it in literal numbers for the grid,
// and the panel lies 9 pixels outside it on each side, so these have to change together.
constexpr int eqAreaX = 129, eqAreaY = 48, eqAreaW = 1002, eqAreaH = 187;
// White at four strengths, in drawing order: fill and line before the EQ, then fill and line after
// it.
constexpr float eqColours[4][4] = { { 1, 1, 1, 0.06f }, { 1, 1, 1, 0.15f }, { 1, 1, 1, 0.03f }, { 1, 1, 1, 0.5f } };
} // namespace

// The linked program with its variable locations. They start at -1, the value OpenGL also returns
// for a name it cannot find, and renderGL() refuses to draw while one of them is negative.
struct EQGLCore::GLState
{
    explicit GLState(juce::OpenGLContext& c) : program(c) {}
    void locate(GLuint id)
    {
        using namespace juce::gl;
        amplitude = glGetAttribLocation(id, "amplitude");
        frequency = glGetAttribLocation(id, "frequency");
        sourceColour = glGetUniformLocation(id, "sourceColour");
        xRangeU = glGetUniformLocation(id, "xRange");
        yRangeU = glGetUniformLocation(id, "yRange");
        freqRange = glGetUniformLocation(id, "freqInLog10Range");
        fftLengthU = glGetUniformLocation(id, "fftLength");
        fragYRange = glGetUniformLocation(id, "fragYRange");
    }
    juce::OpenGLShaderProgram program;
    GLint frequency = -1, amplitude = -1;
    GLint sourceColour = -1, xRangeU = -1, yRangeU = -1, freqRange = -1, fftLengthU = -1, fragYRange = -1;
};

EQGLCore::EQGLCore(juce::Rectangle<int> area, int fft) : editorArea(area), fftLength(fft)
{
    // An empty area counts as one pixel, which keeps the divisions below from dividing by zero.
    const int w = juce::jmax(1, area.getWidth()), h = juce::jmax(1, area.getHeight());
    // Rows count from the bottom here, as in OpenGL, while the area constants count from the top.
    // With a height of 300 the graph spans rows 64 to 251, and yRange runs from about -0.57 to
    // 0.68.
    bottomRow = h - 1 - (eqAreaY + eqAreaH);
    topRow = h - 1 - eqAreaY;
    xRange[0] = 2.0f * eqAreaX / float(w) - 1.0f;
    xRange[1] = 2.0f * (eqAreaX + eqAreaW) / float(w) - 1.0f;
    yRange[0] = 1.0f - 2.0f * (eqAreaY + eqAreaH) / float(h);
    yRange[1] = 1.0f - 2.0f * eqAreaY / float(h);
    // With N points, step 1 gives 0, 1, N, N, N+1, 1. Drawn as one strip this makes the triangles
    // (0, 1, N) and (N, N+1, 1), which fill the cell between two points. The repeated indices
    // yield triangles without area, which also join one cell to the next.
    for (juce::uint32 j = 1; j < juce::uint32(pointCount); ++j)
        for (const juce::uint32 i : { j - 1, j, pointCount + j - 1, pointCount + j - 1, pointCount + j, j })
            stripIndices.push_back(i);
    // Two rows in one buffer: the first half is the curve, the second a baseline at the same
    // frequencies that closes the fill from below.
    preHistory.resize(2 * pointCount);
    for (int j = 0; j < pointCount; ++j)
    {
        // Points are spaced evenly in log10 of the frequency, so j = 0 lies on the lowest
        // frequency and the last point on the highest.
        const float f =
            EQParamsRange::minFreqInLog10 +
            float(j) * (EQParamsRange::maxFreqInLog10 - EQParamsRange::minFreqInLog10) / float(pointCount - 1);
        preHistory[static_cast<size_t>(j)].abscissa = preHistory[static_cast<size_t>(j + pointCount)].abscissa = f;
    }
    const float floorAmplitude = std::pow(10.0f, floorDb / 20.0f);
    for (auto& v : preHistory)
        v.magnitude = floorAmplitude;
    postHistory = preHistory;
    // These copies get their full size here: renderGL() copies into them without resizing, so they
    // must stay as long as the histories.
    drawPre = preHistory;
    drawPost = postHistory;
}

EQGLCore::~EQGLCore() = default;

// The same mapping as in the vertex shader, but in editor pixels. An amplitude equal to fft is 0
// dB and gives y = 48, the top edge; a level of floorDb gives y = 235, the bottom. The shader has
// its 90 dB span written in, so a change of floorDb must be made there too.
juce::Point<float> EQGLCore::pointOnScreen(float log10Frequency, float amplitude, int fft)
{
    const float minLog = EQParamsRange::minFreqInLog10, maxLog = EQParamsRange::maxFreqInLog10;
    // The lower bound keeps a silent point from taking the logarithm of 0.
    const float level = 20.0f * std::log10(juce::jmax(amplitude / float(fft), 1.0e-30f));
    return { float(eqAreaX) + float(eqAreaW) * (log10Frequency - minLog) / (maxLog - minLog),
             float(eqAreaY + eqAreaH) - float(eqAreaH) * (level - floorDb) / -floorDb };
}

void EQGLCore::resetHistories()
{
    const float floorAmplitude = floorDb > -100.0f ? std::pow(10.0f, floorDb / 20.0f) : 0.0f;
    // A frame copies the histories under this same lock, so it cannot catch them half reset.
    const juce::SpinLock::ScopedLockType hold(historyLock);
    // Just the curve row is reset; the baseline in the second half is left as it is.
    for (int j = 0; j < pointCount; ++j)
        preHistory[static_cast<size_t>(j)].magnitude = postHistory[static_cast<size_t>(j)].magnitude = floorAmplitude;
    // Stops the drawing until takeSpectra() brings new data, and makes that next delivery count as
    // a change whatever it holds.
    noData = true;
}

// Fetches the newest spectra and returns true when the picture would differ. The old curves are
// kept first, since the fetch overwrites them in place; without new data the result is false and
// noData stays as it was.
bool EQGLCore::takeSpectra(NXEQHistory& history)
{
    bool changed = false;
    {
        const juce::SpinLock::ScopedLockType hold(historyLock);
        keptPre = preHistory;
        keptPost = postHistory;
        if (history.getHistoryData(preHistory, postHistory))
            changed = noData || !looksTheSame(keptPre, preHistory) || !looksTheSame(keptPost, postHistory);
    }
    // Cleared after the histories are filled, so a frame that sees the flag down finds real data
    // to draw.
    if (changed)
        noData = false;
    return changed;
}

bool EQGLCore::looksTheSame(const std::vector<EQHistoryData>& a, const std::vector<EQHistoryData>& b) const
{
    // The curve is cut at the area's bottom row: whatever lies below the floor shows as the floor.
    const auto row = [this](const EQHistoryData& point)
    { return juce::jmin(pointOnScreen(0.0f, point.magnitude, fftLength).y, float(eqAreaY + eqAreaH)); };
    // Less than half a pixel row counts as equal. Over 187 rows for 90 dB that is about 0.24 dB,
    // so tiny movements cost no frame. Curves of different length compare as different.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&row](const EQHistoryData& x, const EQHistoryData& y)
                      { return std::abs(row(x) - row(y)) < 0.5f; });
}

void EQGLCore::releaseGL()
{
    // The flag goes down before the program is destroyed. This must run with the context active,
    // since destroying the program frees an OpenGL object.
    programReady = false;
    gl.reset();
}

void EQGLCore::initGL(juce::OpenGLContext& context)
{
    // Drops an earlier program first, so the method can be called again for a new context. If
    // linking fails, gl stays null and renderGL() simply draws nothing.
    releaseGL();
    gl = FXGLPanel::linkProgram<GLState>(context, vertexShader_, fragmentShader_);
    if (gl == nullptr)
    {
        std::cerr << std::endl;
        return;
    }
    programReady = true;
    std::cerr << "GLSL: v" << juce::String(juce::OpenGLShaderProgram::getLanguageVersion(), 2) << std::endl;
}

// Draws both spectra over the background. The state checks come first, then the copy under the
// lock, and the slow OpenGL work runs with the lock released so that it does not hold up the
// timer.
void EQGLCore::renderGL(juce::OpenGLContext&, float scale)
{
    using namespace juce::gl;
    if (noData || gl == nullptr)
        return;
    auto& s = *gl;
    if (s.frequency < 0 || s.amplitude < 0 || s.sourceColour < 0 || s.xRangeU < 0 || s.yRangeU < 0 || s.freqRange < 0 ||
        s.fftLengthU < 0 || s.fragYRange < 0)
        return;
    {
        // A frame never sees a half-written spectrum: it draws its own copy.
        const juce::SpinLock::ScopedLockType hold(historyLock);
        std::copy(preHistory.begin(), preHistory.end(), drawPre.begin());
        std::copy(postHistory.begin(), postHistory.end(), drawPost.begin());
    }
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    s.program.use();
    glUniform2f(s.yRangeU, yRange[0], yRange[1]);
    glUniform2f(s.xRangeU, xRange[0], xRange[1]);
    glUniform2f(s.freqRange, EQParamsRange::minFreqInLog10, EQParamsRange::maxFreqInLog10);
    glUniform1f(s.fftLengthU, float(fftLength));
    // Turns the graph's rows into rows of the frame: at scale 2, row 64 becomes 128.
    glUniform2f(s.fragYRange, float(bottomRow) * scale, float(topRow) * scale);

    // Describes the buffer that is bound at the moment of the call, so it must follow
    // glBindBuffer. It relies on EQHistoryData starting with the frequency as a float and the
    // magnitude directly after it.
    const auto enableAttributes = [&s]
    {
        glVertexAttribPointer(static_cast<GLuint>(s.frequency), 1, GL_FLOAT, GL_FALSE, sizeof(EQHistoryData), nullptr);
        glEnableVertexAttribArray(static_cast<GLuint>(s.frequency));
        glVertexAttribPointer(static_cast<GLuint>(s.amplitude), 1, GL_FLOAT, GL_FALSE, sizeof(EQHistoryData),
                              reinterpret_cast<void*>(sizeof(float)));
        glEnableVertexAttribArray(static_cast<GLuint>(s.amplitude));
    };
    const auto disableAttributes = [&s]
    {
        glDisableVertexAttribArray(static_cast<GLuint>(s.frequency));
        glDisableVertexAttribArray(static_cast<GLuint>(s.amplitude));
    };
    const auto drawFill = [&](const std::vector<EQHistoryData>& history)
    {
        // The buffers live for a single draw, so no buffer names need to be kept or freed when the
        // context closes.
        GLuint buffers[2] = {};
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(history.size() * sizeof(EQHistoryData)), history.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(stripIndices.size() * sizeof(juce::uint32)),
                     stripIndices.data(), GL_STATIC_DRAW);
        enableAttributes();
        glDrawElements(GL_TRIANGLE_STRIP, GLsizei(stripIndices.size()), GL_UNSIGNED_INT, nullptr);
        disableAttributes();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(2, buffers);
    };
    const auto drawLine = [&](const std::vector<EQHistoryData>& history)
    {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Uploads just the curve row. With the baseline included, the line would run back along
        // the bottom of the graph.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pointCount * sizeof(EQHistoryData)), history.data(), GL_STATIC_DRAW);
        enableAttributes();
        glLineWidth(1.0f);
        glDrawArrays(GL_LINE_STRIP, 0, pointCount);
        disableAttributes();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &buffer);
    };
    const auto colour = [&s](int k)
    { glUniform4f(s.sourceColour, eqColours[k][0], eqColours[k][1], eqColours[k][2], eqColours[k][3]); };
    // The spectrum before the EQ is drawn first, so the one after it lies on top. The colour has
    // to be set before each draw, as the uniform keeps its last value.
    colour(0);
    drawFill(drawPre);
    colour(1);
    drawLine(drawPre);
    colour(2);
    drawFill(drawPost);
    colour(3);
    drawLine(drawPost);
    // Unbinds the program so that later drawing in this context does not run through it.
    glUseProgram(0);
}

// --- NXEQUIV1 -----------------------------------------------------------------------------------

NXEQUIV1::NXEQUIV1(NXPluginExtAPI* a, QOMParameterList* l, const juce::Image& background, juce::OpenGLContext& context,
                   juce::Rectangle<int> area)
    : EQPanel(a, l, l->fxModule->eq), EQGLCore(area, l->fxModule->eq.interpolator.fftSize),
      FXGLPanel(context, background)
{
    // Matches the 9 pixels by which the panel overlaps the graph on each side in resized(), 120
    // against 129. paint() builds its axis mapping from the same value.
    panelMargin = 9;
    typeSelector->setVisible(false);
    // Added without being made visible: the selector stays closed until the type button is
    // clicked.
    addChildComponent(*typeSelector);
    // The grid comes before the panel, so the points and curves lie above the lines.
    for (juce::Component* c :
         { static_cast<juce::Component*>(grid.get()),        static_cast<juce::Component*>(panel.get()),
           static_cast<juce::Component*>(compTab.get()),     static_cast<juce::Component*>(delayTab.get()),
           static_cast<juce::Component*>(eqTab.get()),       static_cast<juce::Component*>(reverbTab.get()),
           static_cast<juce::Component*>(eqOnButton.get()),  static_cast<juce::Component*>(presetBar.get()),
           static_cast<juce::Component*>(rackSwitch.get()),  static_cast<juce::Component*>(bandLabel.get()),
           static_cast<juce::Component*>(bandSwitch.get()),  static_cast<juce::Component*>(soloSwitch.get()),
           static_cast<juce::Component*>(typeButton.get()),  static_cast<juce::Component*>(freqReadout.get()),
           static_cast<juce::Component*>(gainReadout.get()), static_cast<juce::Component*>(qReadout.get()),
           static_cast<juce::Component*>(slopeBox.get()),    static_cast<juce::Component*>(removeButton.get()),
           static_cast<juce::Component*>(makeupFader.get()), static_cast<juce::Component*>(makeupReadout.get()),
           static_cast<juce::Component*>(outputMeter.get()) })
        addAndMakeVisible(*c);
    // The loop above has just made every child in it visible, and the slope box must not cover the
    // gain field.
    slopeBox->setVisible(false);
    // Last, because a change of size calls resized(), which needs the children in place and ends
    // in updateControls().
    setBounds(area);
}

NXEQUIV1::~NXEQUIV1()
{
    // The timer stops first, so that no callback runs into an editor being taken apart.
    stopTimer();
    eq.displayActive = false;
    // The children are owned by the base classes and are destroyed after this body, so they are
    // detached while their parent is still whole.
    removeAllChildren();
}

void NXEQUIV1::paint(juce::Graphics& g)
{
    // The base look goes first, or it would cover the captions and scales drawn below.
    GLSubComponent::paint(g);
    NXCaptions::paintMeterScale(g, *outputMeter, 0.0f, -60.0f, 12.0f, true);
    NXCaptions::paint(g, { { makeupFader.get(), "Gain" } });
    NXCaptions::paintUnderReadouts(g, { { freqReadout.get(), "Freq" },
                                        { gainReadout.get(), "Gain" },
                                        { slopeBox.get(), "Slope" },
                                        { qReadout.get(), "Q" } });
    // The axes in the panel's own mapping: frequencies under the graph, gains to its left.
    const EQPanelMapping mapping(panelMargin);
    const auto origin = panel->getPosition().toFloat();
    g.setFont(NXFontInfo::fts()[0].withHeight(9.0f));
    g.setColour(juce::Colour(NXPalette::Image::scaleNumber));
    for (const auto& [hz, text] : { std::pair { 20.0f, "20" },
                                    { 50.0f, "50" },
                                    { 100.0f, "100" },
                                    { 200.0f, "200" },
                                    { 500.0f, "500" },
                                    { 1000.0f, "1k" },
                                    { 2000.0f, "2k" },
                                    { 5000.0f, "5k" },
                                    { 10000.0f, "10k" },
                                    { 20000.0f, "20k Hz" } })
    {
        const float x = origin.x + mapping.frequencyToX(hz);
        // The text box is 40 pixels wide and centred on the frequency. The last label is set to
        // the right instead, so "20k Hz" ends 20 pixels past its mark.
        g.drawText(text,
                   juce::Rectangle<float>(x - 20.0f, origin.y + float(EQPanelMapping::height) - 8.0f, 40.0f, 10.0f),
                   hz < 15000.0f ? juce::Justification::centred : juce::Justification::centredRight);
    }
    // Seven labels from "+18" through "0 dB" to "-18". Each box ends 6 pixels inside the panel,
    // within its 9 pixel margin, so the text stays clear of the graph.
    for (int db = 18; db >= -18; db -= 6)
    {
        const float y = origin.y + mapping.gainToY(float(db));
        g.drawText((db > 0 ? "+" : "") + juce::String(db) + (db == 0 ? " dB" : ""),
                   juce::Rectangle<float>(origin.x - 30.0f, y - 5.0f, 36.0f, 10.0f), juce::Justification::centredRight);
    }
}

void NXEQUIV1::resized()
{
    // The grid is one pixel taller than the analyser's 187 rows, which leaves room for a line on
    // the lower edge.
    grid->setBounds(129, 48, 1002, 188);
    panel->setBounds(120, 39, 1020, 205);
    typeSelector->setBounds(429, 218, 254, 26);
    compTab->setBounds(11, 56, 36, 35);
    eqTab->setBounds(11, 101, 36, 35);
    delayTab->setBounds(11, 146, 36, 35);
    reverbTab->setBounds(11, 192, 36, 35);
    rackSwitch->setBounds(84, 109, 26, 26);
    eqOnButton->setBounds(84, 159, 26, 26);
    presetBar->setBounds(10, 258, 241, 27);
    makeupFader->setBounds(1222, 43, 13, 201);
    makeupReadout->setBounds(1211, 258, 35, 26);
    outputMeter->setBounds(1211, 43, 35, 201);
    bandLabel->setBounds(442, 250, 30, 26);
    bandSwitch->setBounds(473, 250, 26, 26);
    soloSwitch->setBounds(502, 250, 26, 26);
    typeButton->setBounds(531, 250, 50, 26);
    freqReadout->setBounds(585, 250, 60, 26);
    gainReadout->setBounds(647, 250, 60, 26);
    // Deliberately the same place as the gain field; updateFilterGainSlider() shows one of the
    // two.
    slopeBox->setBounds(647, 250, 60, 26);
    qReadout->setBounds(710, 250, 60, 26);
    removeButton->setBounds(775, 250, 26, 26);
    updateControls();
}

void NXEQUIV1::applyDisplayRule()
{
    // An EQ that is off is not heard: its curves and points say so, dimmed.
    const float shown = FXDisplayRule::isOn(*list, pid::eqOn) ? 1.0f : 0.35f;
    panel->setAlpha(shown);
    grid->setAlpha(shown);
    // The timer interval follows from the display rate: 50 per second gives 20 ms. A rate of 0 is
    // raised to 1, giving 1000 ms instead of a division by zero.
    FXDisplayRule::apply(*this, *this, *list, pid::eqOn, 1000 / juce::jmax(1, static_cast<int>(eq.displayRate)),
                         eq.displayActive, [this] { resetDisplay(); });
}

// Returns analyser and meter to rest. Data still waiting in the EQ is thrown away too, or the next
// timer call would bring an old spectrum back.
void NXEQUIV1::resetDisplay()
{
    resetHistories();
    eq.discardWaiting();
    outputMeter->levels_[0] = outputMeter->levels_[1] = -60.0f;
    outputMeter->repaint();
}

void NXEQUIV1::setNotBypass(bool on)
{
    // Silent, because the change came from elsewhere and must not be written to fxOn again.
    rackSwitch->setToggleState(on, juce::dontSendNotification);
    showRackState(*eqOnButton, on);
    if (!rackSwitch->getToggleState())
        resetDisplay();
}

void NXEQUIV1::buttonClicked(juce::Button* button)
{
    EQPanel::buttonClicked(button);
}

void NXEQUIV1::visibilityChanged()
{
    applyDisplayRule();
}

void NXEQUIV1::timerCallback()
{
    // In a minimised window nothing is fetched and no frame is requested.
    if (inMinimisedWindow())
        return;
    // With the spectrum off, the test ends before takeSpectra(), so the histories stay untouched.
    // A frame is requested just for a visible change.
    if (eq.spectrumOn.load() && takeSpectra(eq))
        requestFrame();
    // The left queue is checked before both values are read, so the meter keeps its last reading
    // when no new level has arrived.
    if (eq.leftLevel.getSize() > 0)
        outputMeter->show(eq.leftLevel.getValue(), eq.rightLevel.getValue());
}

void NXEQUIV1::mouseDown(const juce::MouseEvent&)
{
    // A click on the editor's own surface closes an open type selector.
    if (typeSelector->isVisible())
        typeSelector->setVisible(false);
}

void NXEQUIV1::renderOverBackground(float scale)
{
    renderGL(poolContext, scale);
}

// The program belongs to one context: it is built when the context's objects are made and released
// in freeContextObjects(), so a new context gets a fresh one.
void NXEQUIV1::makeContextObjects()
{
    initGL(poolContext);
}

void NXEQUIV1::freeContextObjects()
{
    releaseGL();
}
