/*
 * Builds the settings window from its pages and tabs, and supplies the drawing, settings-file and
 * slider-pair helpers that the pages inherit. The constructor creates the pages hidden and then
 * lights the first tab with a synchronous notification, so that buttonClicked() shows the page
 * behind it. Later tab clicks hide currentPage, find the new one through page() and show that.
 * Closing hides the window and sends a change message for its owner to act on. In a slider pair
 * the moved half sends the value and the other follows silently, whether the move came from the
 * user or from a refresh.
 */
#include "gui/pages/settings/NXSettingsPanelV1.h"
#include "gui/pages/SliderPairs.h"

#include "BinaryData.h"
#include "base/LocalAppInfo.h"
#include "base/NXLocalisedStrings.h"
#include "base/NXPluginExtAPI.h"
#include "base/NXProperty.h"
#include "gui/pages/ParameterGesture.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXAutomationControl.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPalette.h"
#include "gui/toolkit/NXStateButton.h"
#include "params/QOMParameterList.h"

#define SETTINGS_PICTURE(name) BinaryData::name##_png, BinaryData::name##_pngSize

namespace
{
// One tab's tooltip key and picture. The order of the last two fields matters, because
// SETTINGS_PICTURE fills both at once.
struct SettingsTab
{
    const char* tooltipKey;
    const char* data;
    int size;
};

// The position in this table is the tab's index, which page() turns into a page, so the order here
// must match the cases there.
const std::array<SettingsTab, NXSettingsPanelV1::numPages> settingsTabs { {
    { NEEDS_TRANS("System"), SETTINGS_PICTURE(SettingsTabSystem) },
    { NEEDS_TRANS("MIDI"), SETTINGS_PICTURE(SettingsTabMIDI) },
    { NEEDS_TRANS("Sample"), SETTINGS_PICTURE(SettingsTabSample) },
    { NEEDS_TRANS("Riffer"), SETTINGS_PICTURE(SettingsTabRiffer) },
    { NEEDS_TRANS("Display"), SETTINGS_PICTURE(SettingsTabDisplay) },
    { NEEDS_TRANS("About"), SETTINGS_PICTURE(SettingsTabAbout) },
} };

// In window coordinates: it ends at x = 609 and y = 503 within the 620 by 540 window. The pages
// lay themselves out from its top left corner.
const juce::Rectangle<int> pageArea { 11, 60, 598, 443 };
} // namespace

// ---- what the pages share --------------------------------------------------------------------------

void NXSettingsPageBase::paintGround(juce::Graphics& g, std::initializer_list<std::pair<float, float>> boxes)
{
    g.fillAll(juce::Colour(NXPalette::White::page));
    g.setColour(juce::Colour(NXPalette::White::pageOutline));
    for (const auto& [top, height] : boxes)
        g.drawRoundedRectangle(17.5f, top, 543.0f, height, 3.0f, 1.0f);
}

// Language type 1 selects the Chinese font; every other value gets the English one.
void NXSettingsPageBase::useCaptionFont(juce::Graphics& g)
{
    g.setColour(juce::Colour(NXLookAndFeelWhite::textColour_));
    g.setFont((NXLocalisedStrings::langType_ == 1 ? NXLookAndFeelWhite::textCNFontInfo()
                                                  : NXLookAndFeelWhite::textENFontInfo())
                  .getFont());
}

// Allows one line, narrowed to no less than 70 percent of its width; what still does not fit is
// cut with an ellipsis.
void NXSettingsPageBase::caption(juce::Graphics& g, const char* key, int x, int y, int w, int h,
                                 juce::Justification justification)
{
    // Squeezed rather than cut short where a long caption meets the slider beside it.
    g.drawFittedText(juce::translate(key), x, y, w, h, justification, 1, 0.7f);
}

// The width is what remains between x and a 6-pixel gap before the slider: with x = 32 and a
// slider at 117 that is 79 pixels. The area reaches 4 pixels above and below the slider to make
// room for the second line.
void NXSettingsPageBase::sliderCaption(juce::Graphics& g, const char* key, int x, const juce::Component& slider)
{
    // A caption longer than the room before its slider takes a second line in the same size as
    // its neighbours rather than a smaller one.
    g.drawFittedText(juce::translate(key), x, slider.getY() - 4, slider.getX() - 6 - x, slider.getHeight() + 8,
                     juce::Justification::centredLeft, 2, 1.0f);
}

void NXSettingsPageBase::unitBeside(juce::Graphics& g, const juce::Component& readout, const juce::String& unit)
{
    g.drawText(unit, readout.getRight() + 4, readout.getY(), 40, readout.getHeight(), juce::Justification::centredLeft,
               false);
}

// The display page reads GLEnabled back with the same section and application name, so both places
// have to change together.
void NXSettingsPageBase::writeInfo(const juce::String& key, const juce::String& value)
{
    NXProperty::setKey("info", juce::String(LocalAppInfo::getInstance().getAppName()), key, value);
}

juce::Slider* NXSettingsPageBase::partnerOf(juce::Slider* slider) const
{
    return SliderPairs::partnerIn(sliderPairs, slider);
}

// The slider must be both a registered pair member and an automation control, because the
// parameter id comes from the latter. Otherwise nothing is sent or moved.
bool NXSettingsPageBase::movePair(NXPluginExtAPI& api, juce::Slider* slider)
{
    auto* partner = partnerOf(slider);
    auto* control = dynamic_cast<NXAutomationControl*>(slider);
    if (partner == nullptr || control == nullptr)
        return false;
    // This test decides just whether the value goes to the plugin; the partner below follows in
    // either case, so the two never show different values.
    if (ParameterGesture::passesOn(api, *control))
        api.setParameterFromGUI(control->getParamId(), static_cast<float>(slider->getValue()));
    // With a notification the partner would call back into movePair() and send the same value a
    // second time.
    partner->setValue(slider->getValue(), juce::dontSendNotification);
    return true;
}

// The gesture belongs to the half being dragged. A slider outside the registered pairs starts
// none, and endPairGesture() applies the same test, so starts and ends match.
void NXSettingsPageBase::beginPairGesture(NXPluginExtAPI& api, juce::Slider* slider)
{
    if (partnerOf(slider) != nullptr)
        ParameterGesture::begin(api, dynamic_cast<NXAutomationControl*>(slider));
}

void NXSettingsPageBase::endPairGesture(NXPluginExtAPI& api, juce::Slider* slider)
{
    if (partnerOf(slider) != nullptr)
        ParameterGesture::end(api, dynamic_cast<NXAutomationControl*>(slider));
}

bool NXSettingsPageBase::followRefresh(juce::ChangeBroadcaster* source)
{
    for (const auto& pair : sliderPairs)
        for (auto* slider : { pair.first, pair.second })
        {
            // The source arrives as a ChangeBroadcaster, so the control is converted to that base
            // before the pointers are compared.
            auto* control = dynamic_cast<NXAutomationControl*>(slider);
            if (control == nullptr || source != static_cast<juce::ChangeBroadcaster*>(control))
                continue;
            // The partner cannot be null here, since the slider was taken from the pair list
            // itself. The pending-update flag is cleared after the value has been copied.
            partnerOf(slider)->setValue(slider->getValue(), juce::dontSendNotification);
            control->setNeedsUpdate(false);
            return true;
        }
    return false;
}

// ---- the window -------------------------------------------------------------------------------------

NXSettingsPanelV1::NXSettingsPanelV1(NXPluginExtAPI* api, NXParameterList* list, NXInstrument* instrument,
                                     NXPluginController* controller, int /*unused*/)
    : WhiteComponent(this, false)
{
    setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    titleImage = juce::ImageCache::getFromMemory(SETTINGS_PICTURE(SettingsTitle));

    systemPage = std::make_unique<SystemPage>(this, api, list, instrument);
    midiPage = std::make_unique<MidiPage>(this, api, list, instrument);
    samplePage = std::make_unique<SamplePage>(this, api, list, instrument);
    rifferPage = std::make_unique<RifferPage>(this, api, list, controller);
    displayPage = std::make_unique<DisplayPage>(this, list, controller);
    aboutPage = std::make_unique<AboutPage>(this, api);
    // The pages are added without being made visible; the tab selection below shows the first one.
    for (int i = 0; i < numPages; ++i)
        addChildComponent(page(i));
    currentPage = systemPage.get();

    for (size_t i = 0; i < tabButtons.size(); ++i)
    {
        auto& tab = tabButtons[i];
        tab = std::make_unique<NXStateButton>(this, settingsTabs[i].data, settingsTabs[i].size, nullptr, -1, nullptr,
                                              juce::String());
        addAndMakeVisible(*tab);
        tab->setTooltip(juce::translate(settingsTabs[i].tooltipKey));
        // A shared group id makes the tabs exclude one another. It is set silently so that no page
        // change happens while the tabs are still being built.
        tab->setRadioGroupId(10, juce::dontSendNotification);
    }
    // Needs the pages and the tab array in place, because the notification runs buttonClicked()
    // straight away.
    tabButtons[0]->setToggleState(true, juce::sendNotificationSync);

    closeButton = std::make_unique<FXClickButton>(this, SETTINGS_PICTURE(WindowCloseWhite), true);
    closeButton->glowImage_ = juce::ImageCache::getFromMemory(SETTINGS_PICTURE(WindowButtonOverlay));
    addAndMakeVisible(*closeButton);

    setInterceptsMouseClicks(true, true);
    auto* params = dynamic_cast<QOMParameterList*>(list);
    // On top by default when there is no usable list, the same fallback the Display page shows in
    // its check box.
    setAlwaysOnTop(params == nullptr || params->dialogsOnTop);
    // Comes last so that the resulting resized() finds every child and can place it.
    setSize(width, height);
}

NXSettingsPanelV1::~NXSettingsPanelV1()
{
    closeButton.reset();
    for (auto it = tabButtons.rbegin(); it != tabButtons.rend(); ++it)
        it->reset();
    aboutPage.reset();
    displayPage.reset();
    rifferPage.reset();
    samplePage.reset();
    midiPage.reset();
    systemPage.reset();
    setLookAndFeel(nullptr);
}

// Returns a borrowed pointer, as the window keeps ownership. An index outside 0 to 5 gives null,
// and a new page needs a case here, a table entry and a larger numPages.
juce::Component* NXSettingsPanelV1::page(int index) const
{
    switch (index)
    {
    case 0:
        return systemPage.get();
    case 1:
        return midiPage.get();
    case 2:
        return samplePage.get();
    case 3:
        return rifferPage.get();
    case 4:
        return displayPage.get();
    case 5:
        return aboutPage.get();
    default:
        return nullptr;
    }
}

void NXSettingsPanelV1::paint(juce::Graphics& g)
{
    WhiteComponent::paint(g);
    g.setColour(juce::Colour(NXPalette::White::field));
    g.fillRect(pageArea.getX(), pageArea.getBottom(), pageArea.getWidth(), 1);
    if (titleImage.isValid())
        g.drawImageAt(titleImage, 22, 21);
    const bool chinese = NXLocalisedStrings::langType_ == 1;
    g.setFont((chinese ? NXLookAndFeelWhite::titleCNFontInfo() : NXLookAndFeelWhite::titleENFontInfo()).getFont());
    g.setColour(juce::Colour(NXLookAndFeelWhite::titleColour_));
    g.drawText(juce::translate("Settings"), 59, 26, 200, 16, juce::Justification::centredLeft, true);
}

// The null tests allow a resize before the constructor has created the children. Tabs stand 47
// pixels apart, from x = 129 to 364.
void NXSettingsPanelV1::resized()
{
    WhiteComponent::resized();
    for (size_t i = 0; i < tabButtons.size(); ++i)
        if (tabButtons[i] != nullptr)
            tabButtons[i]->setBounds(129 + 47 * static_cast<int>(i), 22, 27, 27);
    if (closeButton != nullptr)
        closeButton->setBounds(580, 23, 26, 26);
    for (int i = 0; i < numPages; ++i)
        if (auto* p = page(i))
            p->setBounds(pageArea);
}

void NXSettingsPanelV1::buttonClicked(juce::Button* button)
{
    // The change message is delivered asynchronously, so an owner that deletes the window in
    // response does so after this handler has returned.
    if (button == closeButton.get())
    {
        setVisible(false);
        sendChangeMessage();
        return;
    }
    for (size_t i = 0; i < tabButtons.size(); ++i)
        if (button == tabButtons[i].get())
        {
            // The old page is hidden before currentPage is replaced, as its pointer is lost
            // afterwards. Clicking the current tab hides and shows the same page.
            if (currentPage != nullptr)
                currentPage->setVisible(false);
            currentPage = page(static_cast<int>(i));
            break;
        }
    if (currentPage != nullptr)
        currentPage->setVisible(true);
}

void NXSettingsPanelV1::userTriedToCloseWindow()
{
    buttonClicked(closeButton.get());
}
