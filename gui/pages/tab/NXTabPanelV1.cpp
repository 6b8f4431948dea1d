/*
 * Builds the tab page and carries events both ways between its controls and the player. What the
 * user does arrives in the button, combo box and slider callbacks, which write a parameter through
 * the plugin API, queue a command for the player, or load a file directly. Changes made elsewhere
 * arrive in changeListenerCallback, which refreshes the dependent controls. After a load the
 * viewer is told first, then the track list is rebuilt from the player's song. Loading, reloading,
 * the track choice and the pattern conversion are locked while the player runs, and loads check
 * this again when they execute.
 */
#include "gui/pages/tab/NXTabPanelV1.h"
#include "base/LocalAppInfo.h"
#include "base/NXCtrlMsg.h"
#include "base/NXPluginController.h"
#include "base/NXPluginExtAPI.h"
#include "base/NXProperty.h"
#include "gui/pages/ParameterGesture.h"
#include "gui/pages/tab/NXTab.h"
#include "gui/pages/tab/NXTabViewer.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXNoteButtons.h"
#include "gui/toolkit/NXPalette.h"
#include "gui/toolkit/NXPrompter.h"
#include "gui/toolkit/NXTextSlider.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "tab/NXTabConversion.h"
#include "tab/NXTabPlayer.h"
#include <BinaryData.h>

// Expands to two arguments, the picture's bytes and their size, so one use fills two parameters of
// the call around it.
#define TAB_PAGE_PICTURE(name) BinaryData::name##_png, BinaryData::name##_pngSize

// A named namespace: the product library compiles several files as one unit.
namespace tabpage
{
namespace id = QOMParamId;
// Distance from the panel's bottom edge to the top of the control row; the controls are 26 pixels
// high, so 9 pixels stay free beneath them.
constexpr int bottomRowOffset = 35;
/** The captions' x, each 27 pixels left of its slider. */
constexpr int captionX[4] = { 83, 180, 948, 1045 };
} // namespace tabpage
using namespace tabpage;

// Works in a fixed order: pictures, viewer, controls, their first enabled states, and the size
// last. A new control must be created before the size is set, and needs a place in resized and in
// the destructor.
NXTabPanelV1::NXTabPanelV1(NXTabPlayer& tabPlayer, NXPluginExtAPI* pluginApi, QOMParameterList* parameterList,
                           NXPluginController* ctrl, std::function<void(int)> pageSwitch)
    : player(tabPlayer), api(pluginApi), list(parameterList), controller(ctrl), showPage(std::move(pageSwitch))
{
    background = juce::ImageCache::getFromMemory(TAB_PAGE_PICTURE(TabPageBackground));
    captions[0] = juce::ImageCache::getFromMemory(TAB_PAGE_PICTURE(TabCaptionSwing));
    captions[1] = juce::ImageCache::getFromMemory(TAB_PAGE_PICTURE(TabCaptionHumanize));
    captions[2] = juce::ImageCache::getFromMemory(TAB_PAGE_PICTURE(TabCaptionVelocity));
    captions[3] = juce::ImageCache::getFromMemory(TAB_PAGE_PICTURE(TabCaptionStrumTime));

    viewer = std::make_unique<NXTabViewer>(this, player, controller, list);
    addAndMakeVisible(*viewer);

    // Creates a slider bound to a parameter and shows it; an empty suffix leaves the value text
    // without a unit, as for the humanize slider.
    const auto slider =
        [this](std::unique_ptr<NXTextSlider>& s, int paramId, const juce::String& name, const juce::String& suffix)
    {
        s = std::make_unique<NXTextSlider>(this, 1.0, TAB_PAGE_PICTURE(TabSliderHover), list, paramId, name, false);
        if (suffix.isNotEmpty())
            s->setTextValueSuffix(suffix);
        addAndMakeVisible(*s);
    };
    const auto click = [this](std::unique_ptr<FXClickButton>& b, const char* data, int size, const juce::String& tip)
    {
        b = std::make_unique<FXClickButton>(this, data, size, true);
        b->setTooltip(tip);
        addAndMakeVisible(*b);
    };
    // Unlike the click buttons, these take the parameter list and an id, so each one stands for an
    // on/off parameter.
    const auto toggle = [this](std::unique_ptr<FXStateButton>& b, const char* data, int size, int paramId)
    {
        b = std::make_unique<FXStateButton>(this, data, size, list, paramId);
        addAndMakeVisible(*b);
    };

    slider(swingSlider, id::tabSwing, "Tab Swing", "ticks");
    slider(humanizeSlider, id::tabVelocityHuman, "Tab Vel Hum", {});
    humanizeSlider->useCustomColour = true;
    humanizeSlider->customColour = juce::Colour(NXPalette::Image::text);
    trackList = std::make_unique<FXComboBox>(this, TAB_PAGE_PICTURE(TabTrackList), list, id::tabTrack);
    addAndMakeVisible(*trackList);
    // Takes the player where the other controls take the panel.
    dragButton = std::make_unique<NXExportClickButton>(&player, TAB_PAGE_PICTURE(TabDrag), juce::String());
    dragButton->setTooltip(juce::translate("Drag to Host\n*Move mouse over the button on the right for tips."));
    addAndMakeVisible(*dragButton);
    click(loadButton, TAB_PAGE_PICTURE(TabLoad), juce::translate("Load Tab"));
    click(reloadButton, TAB_PAGE_PICTURE(TabReload), juce::translate("Reload Tab"));
    click(firstMeasureButton, TAB_PAGE_PICTURE(TabFirstMeasure), juce::translate("Go to First Measure"));
    click(previousMarkerButton, TAB_PAGE_PICTURE(TabPreviousMarker), juce::translate("Go to Previous Marker"));
    click(previousMeasureButton, TAB_PAGE_PICTURE(TabPreviousMeasure), juce::translate("Go to Previous Measure"));
    toggle(playButton, TAB_PAGE_PICTURE(TabPlay), id::tabPlay);
    click(nextMeasureButton, TAB_PAGE_PICTURE(TabNextMeasure), juce::translate("Go to Next Measure"));
    click(nextMarkerButton, TAB_PAGE_PICTURE(TabNextMarker), juce::translate("Go to Next Marker"));
    click(lastMeasureButton, TAB_PAGE_PICTURE(TabLastMeasure), juce::translate("Go to Last Measure"));
    toggle(loopButton, TAB_PAGE_PICTURE(TabLoop), id::tabLoop);
    toggle(hostPlaybackButton, TAB_PAGE_PICTURE(TabHostPlayback), id::tabFollowsHost);
    toggle(syncButton, TAB_PAGE_PICTURE(TabSync), id::tabSync);
    click(riffButton, TAB_PAGE_PICTURE(TabRiff), juce::translate("Convert Current Measure to Riff"));
    slider(velocitySlider, id::tabVelocityProportion, "Tab Vel Proportion", "%");
    // The 8 agrees with the highest result that buttonClicked accepts from this button.
    patternButton = std::make_unique<NXPopUpClickButtonV1>(this, TAB_PAGE_PICTURE(TabPattern), nullptr, 8);
    patternButton->setTooltip(juce::translate("Convert Current Measure to Strum Pattern"));
    addAndMakeVisible(*patternButton);
    slider(strumTimeSlider, id::tabStrumTimeProportion, "Tab Strum Time Proportion", "%");
    toggle(fixedStrumButton, TAB_PAGE_PICTURE(TabFixedStrum), id::tabFixedByStrum);

    // The page can be built while the player already has a song and is even running, so the first
    // states come from the player. Without a song, whatever needs one is disabled, while the load
    // button stays usable to bring in the first.
    if (player.hasLoadedSong())
    {
        trackList->setEnabled(!playerRunning());
        refillTrackList();
        // Silent, because opening the page only shows the chosen track and must not write the
        // track parameter back through comboBoxChanged.
        selectChosenTrack(juce::dontSendNotification);
        loadButton->setEnabled(!playerRunning());
        reloadButton->setEnabled(!playerRunning());
        patternButton->setEnabled(!playerRunning());
    }
    else
        for (juce::Component* c :
             { static_cast<juce::Component*>(playButton.get()), static_cast<juce::Component*>(trackList.get()),
               static_cast<juce::Component*>(riffButton.get()), static_cast<juce::Component*>(patternButton.get()) })
            c->setEnabled(false);
    // Sync can be switched only while host playback is off; buttonClicked applies the same rule
    // after each change of these toggles.
    syncButton->setEnabled(!hostPlaybackButton->getToggleState());
    applyFixedStrum();

    setLookAndFeel(&NXLookAndFeelV1::getDefault());
    // Must stay last: setting the size calls resized, which dereferences the viewer and all the
    // controls.
    setSize(background.getWidth(), background.getHeight());
}

// Releases the children in exactly the reverse order of their creation, so the viewer, made first,
// goes last.
NXTabPanelV1::~NXTabPanelV1()
{
    // Children go before the look-and-feel they use.
    fixedStrumButton.reset();
    strumTimeSlider.reset();
    patternButton.reset();
    velocitySlider.reset();
    riffButton.reset();
    syncButton.reset();
    hostPlaybackButton.reset();
    loopButton.reset();
    lastMeasureButton.reset();
    nextMarkerButton.reset();
    nextMeasureButton.reset();
    playButton.reset();
    previousMeasureButton.reset();
    previousMarkerButton.reset();
    firstMeasureButton.reset();
    reloadButton.reset();
    loadButton.reset();
    dragButton.reset();
    trackList.reset();
    humanizeSlider.reset();
    swingSlider.reset();
    viewer.reset();
    // Detaches the panel itself, so that no reference to the look-and-feel remains when the base
    // class is destroyed.
    setLookAndFeel(nullptr);
}

void NXTabPanelV1::paint(juce::Graphics& g)
{
    g.drawImageAt(background, 0, 0);
    // The same y as in resized, which keeps the captions level with their sliders.
    const int y = getHeight() - bottomRowOffset;
    for (size_t k = 0; k < captions.size(); ++k)
        g.drawImageAt(captions[k], captionX[k], y);
}

void NXTabPanelV1::resized()
{
    const int y = getHeight() - bottomRowOffset;
    // Only the position is set; the viewer keeps the size it already has.
    viewer->setTopLeftPosition(97, 63);
    swingSlider->setBounds(110, y, 60, 26);
    humanizeSlider->setBounds(207, y, 60, 26);
    trackList->setBounds(278, y, 120, 26);
    dragButton->setBounds(408, y, 26, 26);
    // Fourteen buttons, 26 pixels wide with gaps of 10: the first starts at 444, the last at 444 +
    // 13 * 36 = 912 and ends at 938, 10 pixels before the velocity caption at 948. One more button
    // in this row would run into that caption.
    int x = 444;
    for (juce::Component* c :
         { static_cast<juce::Component*>(loadButton.get()), static_cast<juce::Component*>(reloadButton.get()),
           static_cast<juce::Component*>(firstMeasureButton.get()),
           static_cast<juce::Component*>(previousMarkerButton.get()),
           static_cast<juce::Component*>(previousMeasureButton.get()), static_cast<juce::Component*>(playButton.get()),
           static_cast<juce::Component*>(nextMeasureButton.get()),
           static_cast<juce::Component*>(nextMarkerButton.get()),
           static_cast<juce::Component*>(lastMeasureButton.get()), static_cast<juce::Component*>(loopButton.get()),
           static_cast<juce::Component*>(hostPlaybackButton.get()), static_cast<juce::Component*>(syncButton.get()),
           static_cast<juce::Component*>(riffButton.get()), static_cast<juce::Component*>(patternButton.get()) })
    {
        c->setBounds(x, y, 26, 26);
        x += 36;
    }
    velocitySlider->setBounds(975, y, 60, 26);
    strumTimeSlider->setBounds(1072, y, 60, 26);
    fixedStrumButton->setBounds(1142, y, 26, 26);
}

bool NXTabPanelV1::playerRunning() const noexcept
{
    // A momentary reading: the player can start or stop right after it, so code that acts later
    // has to ask again.
    return player.on.load();
}

// ---- the track list -------------------------------------------------------------------------------

void NXTabPanelV1::refillTrackList()
{
    // The shared reference keeps the song alive until the list is filled, even if another load
    // replaces it meanwhile. Items are only added here, so a caller must clear a list that already
    // has some.
    const auto song = player.shareSong();
    if (song == nullptr)
        return;
    // One flag per track of the song, however many it has; the list never offers more tracks than
    // the song holds, nor one the player cannot play.
    std::vector<bool> usable;
    usable.reserve(song->tracks.size());
    for (const auto& track : song->tracks)
        usable.push_back(track.isPlayableGuitar());
    // The track parameter's range follows the song (set on whichever thread loaded it), so the song
    // alone says how many tracks there are.
    const int last = static_cast<int>(usable.size()) - 1;
    // Item ids are the track index plus 1, since a combo box reserves 0 for no selection: track 0
    // becomes item 1, labelled "1". A song without tracks gives last = -1, and both loops are
    // skipped.
    for (int i = 0; i <= last; ++i)
        trackList->addItem(juce::String(i + 1), i + 1);
    for (int i = 0; i <= last; ++i)
        trackList->setItemEnabled(i + 1, usable[static_cast<size_t>(i)]);
}

// Shows the chosen track in the list. The parameter decides if there is a parameter list,
// otherwise the player does; a value of 2 selects item 3 and reads "Track 3". A silent call sets
// that text itself, while a notifying one leaves it to comboBoxChanged, which also writes the
// parameter and tells the viewer.
void NXTabPanelV1::selectChosenTrack(juce::NotificationType notification)
{
    const int chosen = list != nullptr ? static_cast<int>(list->getParameter(id::tabTrack)) : player.chosenTrack();
    trackList->setSelectedId(chosen + 1, notification);
    if (notification == juce::dontSendNotification)
        trackList->setText("Track " + juce::String(chosen + 1), juce::dontSendNotification);
}

void NXTabPanelV1::comboBoxChanged(juce::ComboBox* box)
{
    // Ignores other boxes, and a change that arrives while the player has no song.
    if (box != trackList.get() || !player.hasLoadedSong())
        return;
    // Has to be read before the text is replaced below: "Track 3" matches no item's label "3", so
    // setText clears the selected id.
    const int selected = trackList->getSelectedId();
    // No item is selected after a clear, or once the text has been replaced; passing that on would
    // write track -1.
    if (selected == 0)
        return;
    // Back from item id to track index: item 3 writes 2.
    api->setParameterFromGUI(id::tabTrack, static_cast<float>(selected - 1));
    viewer->trackSelected();
    trackList->setText("Track " + juce::String(selected), juce::dontSendNotification);
}

// ---- refreshes ------------------------------------------------------------------------------------

void NXTabPanelV1::tabLoaded()
{
    // Reached from a load on this page and from the viewer's change message, so it must not assume
    // which of them brought the song.
    viewer->songLoaded();
    for (juce::Component* c :
         { static_cast<juce::Component*>(playButton.get()), static_cast<juce::Component*>(trackList.get()),
           static_cast<juce::Component*>(riffButton.get()), static_cast<juce::Component*>(patternButton.get()) })
        c->setEnabled(true);
    // Both notifications are asynchronous, so comboBoxChanged runs after this method has returned
    // and finds the refilled list with its selection instead of the emptied one.
    trackList->clear(juce::sendNotificationAsync);
    refillTrackList();
    selectChosenTrack(juce::sendNotificationAsync);
}

void NXTabPanelV1::updateTab()
{
    viewer->renderer->updateTab();
}

void NXTabPanelV1::followPlayerState()
{
    const bool running = playerRunning();
    const bool song = player.hasLoadedSong();
    // The play and riff buttons are left alone: play must stay usable to stop the player, and a
    // riff can be made while it runs. Loading depends on the running state alone, since it must
    // also work before there is any song.
    trackList->setEnabled(song && !running);
    patternButton->setEnabled(song && !running);
    loadButton->setEnabled(!running);
    reloadButton->setEnabled(!running);
}

void NXTabPanelV1::applyFixedStrum()
{
    // With fixed strum on, the strum time slider is marked inactive; the repaint makes the new
    // state visible.
    strumTimeSlider->isActive = !fixedStrumButton->getToggleState();
    strumTimeSlider->repaint();
}

void NXTabPanelV1::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // The source is identified by address. The casts name the ChangeBroadcaster base of each
    // control, because that is the pointer the message carries.
    if (source == viewer.get())
        return tabLoaded();
    if (source == static_cast<juce::ChangeBroadcaster*>(playButton.get()))
    {
        // The player started or stopped elsewhere (its end, a command, the host): only the
        // controls that depend on it follow; nothing is queued back.
        list->takeEcho(id::tabPlay);
        playButton->setNeedsUpdate(false);
        return followPlayerState();
    }
    if (source == static_cast<juce::ChangeBroadcaster*>(trackList.get()))
        return comboBoxChanged(trackList.get());
    // These toggles go through the click handler so that what hangs on them follows an outside
    // change too: the sync button's enabled state and the strum time slider. Play is handled apart
    // because the click handler would queue a start or stop.
    for (auto* button : { loopButton.get(), hostPlaybackButton.get(), syncButton.get(), fixedStrumButton.get() })
        if (source == static_cast<juce::ChangeBroadcaster*>(button))
            return buttonClicked(button);
    for (auto* slider : { swingSlider.get(), humanizeSlider.get(), velocitySlider.get(), strumTimeSlider.get() })
        if (source == static_cast<juce::ChangeBroadcaster*>(slider))
        {
            sliderValueChanged(slider);
            slider->setNeedsUpdate(false);
            // Under VST3 the value is not sent back at all: the echo mark must not outlive the refresh.
            list->takeEcho(slider->getParamId());
            return;
        }
}

// ---- buttons --------------------------------------------------------------------------------------

void NXTabPanelV1::queueCommand(int code)
{
    // Without a controller there is no queue, and the command is dropped.
    if (controller == nullptr)
        return;
    NXCtrlMsg command;
    command.type = code;
    controller->queueCommand(command);
}

void NXTabPanelV1::buttonClicked(juce::Button* button)
{
    // Pairs each transport button with its command, so a new one needs just a row here. The player
    // is not moved from this thread; only the code is queued.
    const std::pair<juce::Button*, int> transport[] = {
        { firstMeasureButton.get(), NXTabPlayer::firstMeasureCommand },
        { previousMarkerButton.get(), NXTabPlayer::previousMarkerCommand },
        { previousMeasureButton.get(), NXTabPlayer::previousMeasureCommand },
        { nextMeasureButton.get(), NXTabPlayer::nextMeasureCommand },
        { nextMarkerButton.get(), NXTabPlayer::nextMarkerCommand },
        { lastMeasureButton.get(), NXTabPlayer::lastMeasureCommand },
    };
    for (const auto& [b, code] : transport)
        if (button == b)
        {
            // The page never disables these six buttons, so the song is checked at the click;
            // without one the click does nothing.
            if (player.hasLoadedSong())
                queueCommand(code);
            return;
        }

    if (button == playButton.get())
        queueCommand(playButton->getToggleState() ? NXTabPlayer::playCommand : NXTabPlayer::stopCommand);
    else if (button == loopButton.get() || button == hostPlaybackButton.get() || button == syncButton.get())
    {
        // Valid because the condition above admits only three buttons, all of them FXStateButton.
        auto* state = static_cast<FXStateButton*>(button);
        api->setParameterFromGUI(state->getParamId(), button->getToggleState() ? 1.0f : 0.0f);
        syncButton->setEnabled(!hostPlaybackButton->getToggleState());
    }
    else if (button == fixedStrumButton.get())
    {
        api->setParameterFromGUI(id::tabFixedByStrum, button->getToggleState() ? 1.0f : 0.0f);
        applyFixedStrum();
    }
    else if (button == loadButton.get())
        load();
    else if (button == reloadButton.get())
        reload();
    else if (button == riffButton.get())
        convertToRiff();
    else if (button == patternButton.get())
    {
        // A result outside 1 to 8 converts nothing. The conversion comes before showPage in the
        // condition, so the pattern is written even if no page switch was supplied, and the page
        // changes only when the conversion succeeded.
        const int item = patternButton->result_;
        if (item >= 1 && item <= 8 && list != nullptr &&
            NXTabConversion::convertCurrentMeasureToPattern(player, *list, item) && showPage)
            showPage(strumPageIndex);
    }
}

void NXTabPanelV1::convertToRiff()
{
    if (list == nullptr || list->ctrlModule == nullptr)
        return;
    // Every strummed beat of the measure takes the chord the strummer holds now: after a strummed
    // beat of the tab, the voicing built for that beat.
    NXChordV1 chord;
    // Fills chord and reports whether there is one; otherwise the conversion gets a null pointer
    // instead of the untouched default chord.
    const bool held = list->ctrlModule->strummer.publishedChord(chord);
    if (NXTabConversion::convertCurrentMeasureToRiff(player, list->ctrlModule->riffer, held ? &chord : nullptr) &&
        showPage)
        showPage(riffPageIndex);
}

void NXTabPanelV1::tellLoadFailed()
{
    NXPrompter::get().tell(failedTitle, failedText, [] {});
}

void NXTabPanelV1::load()
{
    const auto& info = LocalAppInfo::getInstance();
    const juce::String appName(info.getAppName());
    // Holds the folder of the last loaded file, not the file itself: loadChosenFile stores the
    // parent directory.
    const auto stored = NXProperty::readKey("info", appName, "TabPath").toString();
    NXPrompter::FileRequest request;
    request.title = loadTitle;
    // The two marker texts stand for a missing entry, and a path that is not absolute cannot be
    // given to juce::File; in these cases the chooser opens in the default tab folder.
    request.start = juce::File(
        stored == "KeyNotFound" || stored == "FileNotFound" || !juce::File::isAbsolutePath(stored) ? info.getTabPath()
                                                                                                   : stored);
    request.patterns = tabPatterns;
    // The answer comes later through a callback that uses this panel, hence the whileAlive wrapper
    // around it.
    NXPrompter::get().chooseFile(request,
                                 NXPrompter::whileAlive(this, [this](juce::File file) { loadChosenFile(file); }));
}

void NXTabPanelV1::loadChosenFile(const juce::File& file)
{
    // A cancelled chooser ends here; so does one answered after the player was started meanwhile
    // (a playing song is never swapped from the page).
    if (file == juce::File() || playerRunning())
        return;
    // Comes before anything is recorded: a file that fails to load leaves the page, the remembered
    // path and the stored folder as they were.
    if (!player.load(file.getFullPathName()))
        return tellLoadFailed();
    tabLoaded();
    if (list != nullptr)
    {
        // The named lock object lasts until the end of this block and covers just the path;
        // without a name it would be released before the assignment.
        const auto edit = list->lockForEditing();
        list->tabPath = file.getFullPathName();
    }
    const auto& info = LocalAppInfo::getInstance();
    NXProperty::setKey("info", juce::String(info.getAppName()), "TabPath", file.getParentDirectory().getFullPathName());
}

void NXTabPanelV1::reload()
{
    // Needs the path remembered from an earlier load, and like loading it is refused while the
    // player runs.
    if (list == nullptr || list->tabPath.isEmpty() || playerRunning())
        return;
    // The player itself resumes at the shown measure when it installs the reloaded song: the host
    // may move the position on the audio thread meanwhile, so the page never writes it.
    NXTabPlayer::Resume resume;
    // Carries the track choice into the new song, so that a reload does not fall back to another
    // track.
    resume.trackIndex = player.chosenTrack();
    resume.keepPosition = true;
    if (!player.load(list->tabPath, resume))
        return tellLoadFailed();
    viewer->songLoaded();
    // Cleared silently; the selection at the end then sends the one notification, which makes
    // comboBoxChanged write the track and set its text.
    trackList->clear(juce::dontSendNotification);
    trackList->setEnabled(!playerRunning());
    refillTrackList();
    selectChosenTrack(juce::sendNotificationAsync);
}

// ---- sliders --------------------------------------------------------------------------------------

void NXTabPanelV1::sliderValueChanged(juce::Slider* slider)
{
    // A slider of another type gives null and is ignored. For the page's own sliders, passesOn
    // decides whether the value may go on to the parameter, so refreshes routed here from
    // changeListenerCallback meet the same test as drags.
    auto* control = dynamic_cast<NXTextSlider*>(slider);
    if (control != nullptr && ParameterGesture::passesOn(*api, *control))
        api->setParameterFromGUI(control->getParamId(), static_cast<float>(slider->getValue()));
}

void NXTabPanelV1::sliderDragStarted(juce::Slider* slider)
{
    // Opens the gesture that sliderDragEnded closes; the values of the drag reach
    // sliderValueChanged in between, so the two calls must stay paired.
    ParameterGesture::begin(*api, dynamic_cast<NXAutomationControl*>(slider));
}

void NXTabPanelV1::sliderDragEnded(juce::Slider* slider)
{
    ParameterGesture::end(*api, dynamic_cast<NXAutomationControl*>(slider));
}
