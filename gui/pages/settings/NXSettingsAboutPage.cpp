// The About page: version, credits, web links and the upgrade link that follows the update answer.
// The link targets are constants of the build; nothing from a reply or a setting is ever opened.
#include "gui/pages/settings/NXSettingsPanelV1.h"

#include "BinaryData.h"
#include "gui/pages/settings/NXUpdateCheck.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPalette.h"

// Expands to two comma-separated values, the picture's data and its byte count, so one use fills
// two arguments of a call or both members of a pair in a braced list.
#define ABOUT_PICTURE(name) BinaryData::name##_png, BinaryData::name##_pngSize

// The web addresses are a packager's to set at configure time (https only); by default the product
// has no pages, and a button without an address is not offered as a link.
#ifndef ZORV_SOCIAL_ADDRESS
#define ZORV_SOCIAL_ADDRESS ""
#endif
#ifndef ZORV_AUDIO_ADDRESS
#define ZORV_AUDIO_ADDRESS ""
#endif
#ifndef ZORV_VIDEO_ADDRESS
#define ZORV_VIDEO_ADDRESS ""
#endif
#ifndef ZORV_MICROBLOG_ADDRESS
#define ZORV_MICROBLOG_ADDRESS ""
#endif
#ifndef ZORV_FORUM_ADDRESS
#define ZORV_FORUM_ADDRESS ""
#endif
#ifndef ZORV_MAKER_ADDRESS
#define ZORV_MAKER_ADDRESS ""
#endif
#ifndef ZORV_ACCOUNT_ADDRESS
#define ZORV_ACCOUNT_ADDRESS ""
#endif

// Position is the only tie between an address and its button: entry i here, in linkPictures and in
// tips all describe linkButtons[i]. Adding or reordering a link means changing all three alike.
const std::array<const char*, NXSettingsPanelV1::AboutPage::numLinks> NXSettingsPanelV1::AboutPage::linkAddresses {
    ZORV_SOCIAL_ADDRESS, ZORV_AUDIO_ADDRESS, ZORV_VIDEO_ADDRESS, ZORV_MICROBLOG_ADDRESS, ZORV_FORUM_ADDRESS
};
const char* const NXSettingsPanelV1::AboutPage::makerAddress = ZORV_MAKER_ADDRESS;
const char* const NXSettingsPanelV1::AboutPage::accountAddress = ZORV_ACCOUNT_ADDRESS;

bool NXSettingsPanelV1::AboutPage::isLink(const char* address)
{
    return juce::String(address).startsWith("https://");
}

namespace
{
/** A button is a link only with an address: otherwise dimmed, with the plain pointer. */
void offerLink(juce::Button& button, bool link)
{
    // Disabling is what keeps a click from reaching buttonClicked, which does not test the address
    // again.
    button.setEnabled(link);
    button.setMouseCursor(link ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}
} // namespace

// Returns a reference to one function-local static, so assigning through it changes the opener for
// every About page in the process. It must never be left holding an empty function, since
// buttonClicked calls it unchecked.
std::function<void(const juce::String&)>& NXSettingsPanelV1::AboutPage::linkOpener()
{
    static std::function<void(const juce::String&)> opener = [](const juce::String& address)
    { juce::URL(address).launchInDefaultBrowser(); };
    return opener;
}

NXSettingsPanelV1::AboutPage::AboutPage(juce::Component* window, NXPluginExtAPI* api_)
    : NXSettingsPageBase(window), api(api_)
{
    const std::pair<const char*, int> linkPictures[numLinks] = { { ABOUT_PICTURE(AboutLinkSocial) },
                                                                 { ABOUT_PICTURE(AboutLinkAudio) },
                                                                 { ABOUT_PICTURE(AboutLinkVideo) },
                                                                 { ABOUT_PICTURE(AboutLinkMicroblog) },
                                                                 { ABOUT_PICTURE(AboutLinkForum) } };
    for (size_t i = 0; i < linkButtons.size(); ++i)
    {
        linkButtons[i] = std::make_unique<FXClickButton>(this, linkPictures[i].first, linkPictures[i].second, true);
        addAndMakeVisible(*linkButtons[i]);
    }
    makerPageButton = std::make_unique<FXClickButton>(this, ABOUT_PICTURE(AboutMakerButton), false);
    addAndMakeVisible(*makerPageButton);
    const auto hover = juce::ImageCache::getFromMemory(ABOUT_PICTURE(WindowButtonOverlay));
    // NEEDS_TRANS only marks the keys for translation; the lookup happens in the loop below, when
    // the tooltip is set.
    const char* tips[numLinks] = { NEEDS_TRANS("FBPage"), NEEDS_TRANS("SCPage"), NEEDS_TRANS("YTPage"),
                                   NEEDS_TRANS("TwPage"), NEEDS_TRANS("KVRPage") };
    for (size_t i = 0; i < linkButtons.size(); ++i)
    {
        linkButtons[i]->glowImage_ = hover;
        linkButtons[i]->setTooltip(juce::translate(tips[i]));
        offerLink(*linkButtons[i], isLink(linkAddresses[i]));
    }
    makerPageButton->setTooltip(juce::translate("NXPage"));
    offerLink(*makerPageButton, isLink(makerAddress));

    upgrade = std::make_unique<upgradeButton>();
    addAndMakeVisible(*upgrade);
    // Needs upgrade to exist already. Called even before an answer is in, because the button draws
    // nothing while its text is empty.
    showUpdateAnswer();
    // The answer arrives from the query's own thread; until then the page says "up to date".
    if (!NXUpdateCheck::hasAnswer())
        startTimer(250);
}

NXSettingsPanelV1::AboutPage::~AboutPage()
{
    // The timer goes first because timerCallback leads to showUpdateAnswer, which dereferences
    // upgrade without a check.
    stopTimer();
    upgrade.reset();
    for (auto it = linkButtons.rbegin(); it != linkButtons.rend(); ++it)
        it->reset();
    makerPageButton.reset();
}

// Can run repeatedly: listening_ remembers whether the page is registered with the button, so the
// listener is added or removed only on a change. A newer version without an https account address
// still reads "NeedUpdate", but as plain text with no listener.
void NXSettingsPanelV1::AboutPage::showUpdateAnswer()
{
    const bool newer = NXUpdateCheck::checkNeedUpdate();
    const bool leads = newer && isLink(accountAddress);
    if (leads && !listening_)
        upgrade->addListener(this);
    else if (!leads && listening_)
        upgrade->removeListener(this);
    listening_ = leads;
    offerLink(*upgrade, leads);
    // Without an update server nothing was asked: "up to date" would claim what nobody checked.
    const char* key = !NXUpdateCheck::hasServer() ? NEEDS_TRANS("NoUpdateCheck")
                      : newer                     ? NEEDS_TRANS("NeedUpdate")
                                                  : NEEDS_TRANS("AlreadyUpdate");
    upgrade->setButtonText(juce::translate(key));
}

// Polls every 250 ms until an answer exists, then stops for good, so the text is refreshed once.
void NXSettingsPanelV1::AboutPage::timerCallback()
{
    if (!NXUpdateCheck::hasAnswer())
        return;
    stopTimer();
    showUpdateAnswer();
}

void NXSettingsPanelV1::AboutPage::paint(juce::Graphics& g)
{
    paintGround(g, { { 16.5f, 71.0f }, { 105.5f, 191.0f } });
    useCaptionFont(g);
    struct Row
    {
        int y;
        const char* captionKey;
        juce::String value;
        int valueWidth;
    };
    // The version's box spans x 150 to 260, and resized() puts the upgrade text at x 188 inside
    // it, leaving 38 pixels clear for the version. Both are centred on y 67 (52 + 15 and 59 + 8),
    // so move them together.
    const Row rows[] = { { 52, NEEDS_TRANS("VerNum"), NXUpdateCheck::ownVersion, 110 },
                         { 111, NEEDS_TRANS("ProducedBy"), juce::translate("ProducedStaff"), 500 },
                         { 141, NEEDS_TRANS("ProgramBy"), juce::translate("ProgramStaff"), 500 },
                         { 171, NEEDS_TRANS("SampledBy"), juce::translate("SampleStaffJOX"), 500 },
                         { 201, NEEDS_TRANS("ArtDesignBy"), juce::translate("ProducedStaff"), 500 },
                         { 231, NEEDS_TRANS("RecordBy"), juce::translate("RecordStaffJOX"), 500 } };
    for (const auto& row : rows)
    {
        caption(g, row.captionKey, 23, row.y, 110, 30, juce::Justification::centredRight);
        g.drawText(row.value, 150, row.y, row.valueWidth, 30, juce::Justification::centredLeft, true);
    }
    caption(g, NEEDS_TRANS("CopyRightAt"), 264, 411, 300, 16, juce::Justification::centredRight);
}

void NXSettingsPanelV1::AboutPage::resized()
{
    // A step of 40 leaves 14 pixels between the 26-pixel buttons: index 0 starts at 377, index 4
    // at 377 + 160 = 537.
    for (size_t i = 0; i < linkButtons.size(); ++i)
        linkButtons[i]->setBounds(377 + 40 * static_cast<int>(i), 329, 26, 26);
    makerPageButton->setBounds(454, 364, 107, 31);
    upgrade->setBounds(188, 59, 150, 16);
}

// Buttons are told apart by pointer, and the first match ends the search. The upgrade text gets
// here only while showUpdateAnswer has the page registered as its listener.
void NXSettingsPanelV1::AboutPage::buttonClicked(juce::Button* button)
{
    for (size_t i = 0; i < linkButtons.size(); ++i)
        if (button == linkButtons[i].get())
            return linkOpener()(linkAddresses[i]);
    if (button == makerPageButton.get())
        return linkOpener()(makerAddress);
    if (button == upgrade.get())
        linkOpener()(accountAddress);
}

void NXSettingsPanelV1::AboutPage::upgradeButton::mouseEnter(const juce::MouseEvent&)
{
    if (!isEnabled())
        return; // a plain text, not a link
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    // The base class handler is not called, so this state change is what makes paintButton receive
    // highlighted as true.
    setState(juce::Button::buttonOver);
}

// Has no enabled check, unlike mouseEnter, so a button disabled under the pointer still drops its
// hover look.
void NXSettingsPanelV1::AboutPage::upgradeButton::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    setState(juce::Button::buttonNormal);
}

void NXSettingsPanelV1::AboutPage::upgradeButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    if (getButtonText().isEmpty())
        return;
    g.setFont(getLookAndFeel().getTextButtonFont(*this, getHeight()));
    const juce::Colour blue(NXPalette::accentBlue);
    // Alpha 0xbf is 191 of 255, so hovering fades the link to about 75 percent.
    const auto link = highlighted ? blue.withAlpha(static_cast<juce::uint8>(0xbf)) : blue;
    g.setColour(isEnabled() ? link : juce::Colour(NXLookAndFeelWhite::textColour_));
    // The text was already translated when set; juce::translate returns a text it has no entry for
    // unchanged, so this second lookup alters it only if it is itself a key.
    g.drawText(juce::translate(getButtonText()), getLocalBounds(), juce::Justification::centredLeft, false);
}
